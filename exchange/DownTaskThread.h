#pragma once
// The check-task fetch of the task window: the station's open check tasks from the file service. The answer goes
// to the answer handler on the main thread, which must drop it when its window has gone; an unreachable service
// or an answer of the wrong type gives no answer at all.
#include "exchange/DownloadThread.h"
#include "exchange/FileServiceAccess.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>
#include <optional>

class TDownTaskThread : public DownloadThread
{
    Q_OBJECT
public:
    // What the task window shows of an answer. Element 0 is the title's count, or "-1" when there is nothing;
    // elements 1 to the second-last are "kind,samples" (the last element is not listed).
    struct TaskList {
        std::optional<QString> title;             // "未完成检测任务情况：" + element 0; none: the title stays
        QList<QPair<QString, QString>> items;     // (kind, "还需完成" + samples + "个样的检测任务")
    };
    // An empty answer lists nothing and keeps the title; an item without a comma ends the list before it.
    static TaskList ReadAnswer(const QStringList &answer);

    explicit TDownTaskThread(QObject *parent = nullptr);
    ~TDownTaskThread() override;

    void SetOnAnswer(std::function<void(const QStringList &answer)> handler) { onAnswer_ = std::move(handler); }

protected:
    void run() override;

private:
    FileServiceAccess service_;
    QString stationID_;
    std::function<void(const QStringList &)> onAnswer_;
};
