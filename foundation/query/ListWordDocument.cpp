/*
 * Builds an RTF document from a template by adding the caller's variable lines and one data set
 * whose rows come from walking the list's statement, then generating it into a file named by the
 * time of day under the program folder's TMP folder. All rows are gathered in memory first. The
 * template is filled only after the walk ends and one more cancellation check passes. A failed
 * generate becomes an AppError carrying the generator's message, and ReportFailure logs a reason
 * and shows a fixed message.
 */
#include "foundation/query/ListWordDocument.h"

#include "foundation/data/BackgroundTask.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "platform/RtfTemplate.h"

#include <QDir>

namespace ListWordDocument {

QString Write(const ListStatement &list, const QString &templateName, const QString &dataSetName,
              const QStringList &variables, const QList<Calculated> &calculated, TaskControl *control)
{
    const QString folder = MyApp::AppPath() + QStringLiteral("TMP/");
    QDir().mkpath(folder);
    // Example: written at 14:05:09 the document is TMP/result140509.rtf under the program folder.
    const QString output =
        folder + QStringLiteral("result") + Clock::now().toString(QStringLiteral("hhmmss")) + QStringLiteral(".rtf");
    RtfTemplate filler;
    filler.addVariableLines(variables);
    RtfDataSet set;
    set.name = dataSetName;
    int columns = -1;
    QList<int> placeOf;  // the field each calculated one fills
    // With a task control the rows are read on its database, without one on the data module's
    // connection.
    list.forEach(control ? control->database() : dmPublic->Database(), control, [&](const BulkStatement &row) {
        // The first row fixes the layout: the list's column names, then each calculated field
        // either takes the slot of the list column with its name or is appended, and placeOf keeps
        // each one's slot. Example: columns a,b,c with calculated b and x give placeOf 1,3 and
        // fields a,b,c,x.
        if (columns < 0) {
            columns = row.columnCount();
            set.fields = row.columnNames();
            for (const Calculated &c : calculated) {
                int place = row.columnIndex(c.name);
                if (place < 0) {
                    place = int(set.fields.size());
                    set.fields << c.name;
                }
                placeOf << place;
            }
        }
        QStringList texts;
        texts.reserve(set.fields.size());
        for (int c = 0; c < columns; ++c)
            texts << TDataSet::ValueText(row.value(c));
        // Pads the appended calculated slots with empty strings; the loop below fills them and
        // overwrites a same-named column's text.
        texts.resize(set.fields.size());
        for (int i = 0; i < calculated.size(); ++i)
            texts[placeOf[i]] = calculated[i].text(row);
        set.rows << texts;
    });
    filler.addDataSet(set);
    // Cancellation is checked once more before generating the file.
    if (control)
        control->check();
    QString error;
    if (!filler.generate(MyApp::AppPath() + templateName, output, &error))
        throw AppError(error);
    return output;
}

void ReportFailure(const QString &reason)
{
    Mylog::WriteQuietly(reason, QStringLiteral("SaveWordError"));
    MyApp::ShowError(QStringLiteral("转存失败！"));
}

}  // namespace ListWordDocument
