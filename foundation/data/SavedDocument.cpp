/*
 * Opens a saved file through DocumentOpener; the failure callback logs the opener's reason under
 * OpenFileError, then tells the operator where the file lies.
 */
#include "foundation/data/SavedDocument.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "platform/ReportViewer.h"

#include <QDir>
#include <QFileInfo>

namespace SavedDocument {

bool Open(const QString &path)
{
    return DocumentOpener::openDocument(path, [path](const QString &reason) {
        Mylog::WriteQuietly(path + QStringLiteral(": ") + reason, QStringLiteral("OpenFileError"));
        MyApp::ShowInfo(NotOpenedText(path));
    });
}

QString NotOpenedText(const QString &path)
{
    // For C:/out/list.xlsx the box names the native path and the kind xlsx.
    return QStringLiteral("文件已保存：%1\n本机没有设置打开.%2文件的程序。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), QFileInfo(path).suffix());
}

}  // namespace SavedDocument
