#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>

namespace {
QMutex mutex;
ShellOpen::Opener &installed()
{
    static ShellOpen::Opener opener;
    return opener;
}

bool desktopOpen(const QString &target)
{
    QUrl url;
    if (target.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
        target.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        url = QUrl(target, QUrl::StrictMode);
    else
        url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    return url.isValid() && QDesktopServices::openUrl(url);
}
}  // namespace

namespace ShellOpen {

bool Open(const QString &target)
{
    const bool web = target.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                     target.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    if (!web && (target.isEmpty() || target.contains(QStringLiteral("://")) || !QFileInfo::exists(target)))
        return false;
    Opener opener;
    {
        QMutexLocker lock(&mutex);
        opener = installed();
    }
    return opener ? opener(target) : desktopOpen(target);
}

void SetOpener(Opener opener)
{
    QMutexLocker lock(&mutex);
    installed() = std::move(opener);
}

}  // namespace ShellOpen
