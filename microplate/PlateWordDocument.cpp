/*
 * Fills an RTF template from the application folder into a time-stamped file under TMP/ and opens
 * it. On any failure the error is logged quietly under SaveWordError, the user sees a short error
 * box, and an empty string is returned instead of the path.
 */
#include "microplate/PlateWordDocument.h"

#include "foundation/data/SavedDocument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "platform/RtfTemplate.h"

#include <QDir>

namespace PlateWordDocument {

QString Write(RtfTemplate &report, const QString &templateName, const QString &name, const QDateTime &now)
{
    const QString folder = MyApp::AppPath() + QStringLiteral("TMP/");
    // The time is appended to the name with no separator. For example, name "Plate" at 14:03:05
    // gives TMP/Plate140305.rtf under the application path.
    const QString output = folder + name + now.toString(QStringLiteral("hhmmss")) + QStringLiteral(".rtf");
    QString error;
    if (!QDir().mkpath(folder))
        error = QStringLiteral("%1 cannot be made").arg(folder);
    else if (!report.generate(MyApp::AppPath() + templateName, output, &error))
        error = error.isEmpty() ? QStringLiteral("%1 was not written").arg(output) : error;
    if (error.isEmpty()) {
        SavedDocument::Open(output);  // a station without a program for documents keeps the file all the same
        return output;
    }
    Mylog::WriteQuietly(error, QStringLiteral("SaveWordError"));
    MyApp::ShowError(QStringLiteral("转存失败！"));
    return {};
}

}  // namespace PlateWordDocument
