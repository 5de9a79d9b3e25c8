/*
 * Turns the file service's check-task answer into the title and rows the task window shows, and
 * fetches that answer on the worker thread for the main thread.
 */
#include "exchange/DownTaskThread.h"

#include "exchange/MainThread.h"
#include "foundation/settings/MyApp.h"

#include <QNetworkAccessManager>

TDownTaskThread::TaskList TDownTaskThread::ReadAnswer(const QStringList &answer)
{
    TaskList list;
    if (answer.isEmpty() || answer.first() == QLatin1String("-1"))
        return list;
    list.title = QStringLiteral("未完成检测任务情况：") + answer.first();
    // The bound i + 1 < size leaves out the last element: for {"3", "A,2", "B,1", "x"} the title
    // ends in "3" and the items are A and B.
    for (qsizetype i = 1; i + 1 < answer.size(); ++i) {
        const qsizetype comma = answer[i].indexOf(QLatin1Char(','));
        if (comma < 0)
            break;
        list.items.append({answer[i].left(comma),
                           QStringLiteral("还需完成") + answer[i].mid(comma + 1) + QStringLiteral("个样的检测任务")});
    }
    return list;
}

TDownTaskThread::TDownTaskThread(QObject *parent)
    : DownloadThread(parent)
    , service_(FileServiceAccess::Of(0))
    , stationID_(MyApp::StationID(0))
{
}

TDownTaskThread::~TDownTaskThread() = default;

void TDownTaskThread::run()
{
    try {
        QNetworkAccessManager network;
        const QStringList answer = service_.Client(&network)->GetCheckTask(stationID_);
        // The handler is copied into the posted call, so the worker may be deleted before the main
        // thread runs it.
        if (onAnswer_)
            MainThread::post([handler = onAnswer_, answer] { handler(answer); });
    } catch (const std::exception &) {
        // Unreachable or unreadable: the list stays as it is.
    }
}
