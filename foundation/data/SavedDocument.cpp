#include "foundation/data/SavedDocument.h"

#include "foundation/settings/MyApp.h"
#include "platform/ReportViewer.h"

#include <QDir>
#include <QFileInfo>

namespace SavedDocument {

bool Open(const QString &path)
{
    if (DocumentOpener::openDocument(path))
        return true;
    MyApp::ShowInfo(NotOpenedText(path));
    return false;
}

QString NotOpenedText(const QString &path)
{
    return QStringLiteral("文件已保存：%1\n本机没有设置打开.%2文件的程序。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), QFileInfo(path).suffix());
}

}  // namespace SavedDocument
