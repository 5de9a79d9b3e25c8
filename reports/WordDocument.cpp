/*
 * Fills an RTF template from the program folder into a time-stamped document in the temp folder
 * and opens it. A failure after a cancel returns silently. Any other failure is logged under
 * WordError and shown as one warning. The empty return tells the caller nothing was made.
 */
#include "reports/WordDocument.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "platform/DurableFile.h"
#include "platform/ReportViewer.h"
#include "reports/ReportLib.h"

namespace reportslib {

QString GenerateWordDocument(const QString &templateName, const QString &documentName, RtfTemplate &filler)
{
    const QString templateFile = MyApp::AppPath() + templateName + QStringLiteral(".rtf");
    // The time stamp gives each export a new file name.
    const QString output = TempFolder() + documentName + TimeStamp() + QStringLiteral(".doc");
    QString error;
    if (!filler.generate(templateFile, output, &error)) {
        if (DurableFile::Cancelled())
            return {};  // the operator no longer waits for it: nothing was written, nothing to tell
        Mylog::WriteQuietly(error, QStringLiteral("WordError"));
        MyApp::ShowWarning(QStringLiteral("导出文件已经存在并被打开，请重试！"));
        return {};
    }
    DocumentOpener::openDocument(output);
    return output;
}

}  // namespace reportslib
