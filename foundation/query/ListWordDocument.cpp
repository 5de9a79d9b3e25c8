#include "foundation/query/ListWordDocument.h"

#include "foundation/data/SavedDocument.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "platform/RtfTemplate.h"

#include <QDir>

namespace ListWordDocument {

QString Save(QueryListModel &list, const QString &templateName, const QString &dataSetName,
             const QStringList &variables)
{
    const QString folder = MyApp::AppPath() + QStringLiteral("TMP/");
    QDir().mkpath(folder);
    const QString output =
        folder + QStringLiteral("result") + Clock::now().toString(QStringLiteral("hhmmss")) + QStringLiteral(".rtf");
    RtfTemplate filler;
    filler.addVariableLines(variables);
    RtfDataSet set;
    set.name = dataSetName;
    set.fields = list.fieldNames();
    list.fetchAll();
    for (int row = 0; row < list.fetchedCount(); ++row) {
        QStringList texts;
        for (const QString &field : set.fields)
            texts << list.text(row, field);
        set.rows << texts;
    }
    filler.addDataSet(set);
    QString error;
    if (!filler.generate(MyApp::AppPath() + templateName, output, &error)) {
        Mylog::WriteQuietly(error, QStringLiteral("SaveWordError"));
        MyApp::ShowError(QStringLiteral("转存失败！"));
        return {};
    }
    SavedDocument::Open(output);  // a station without a program for documents keeps the file all the same
    return output;
}

}  // namespace ListWordDocument
