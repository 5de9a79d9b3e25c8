#pragma once
// The message download, started once with every main window: the station's new short messages from the file
// service are stored in T_Messages (each with the download time), and when any came the new-message handler gets
// their number on the main thread (it shows the message window). A row the table refuses ends the run silently
// with the rows before it stored and nothing shown; a table that cannot be opened is logged under
// "MessageThreadDataError".
#include "exchange/DownloadThread.h"
#include "exchange/FileServiceAccess.h"

#include <QStringList>
#include <QVector>
#include <functional>

class TDownMessagesThread : public DownloadThread
{
    Q_OBJECT
public:
    explicit TDownMessagesThread(QObject *parent = nullptr);
    ~TDownMessagesThread() override;

    void SetOnNewMessages(std::function<void(int count)> handler) { onNewMessages_ = std::move(handler); }

    // Stores the rows (number, title, publication time, publisher) on the calling thread's connection; the number
    // of rows, or -1 at the first row that cannot be stored (the rows before it stay).
    static int StoreMessages(const QVector<QStringList> &rows);

protected:
    void run() override;

private:
    FileServiceAccess service_;
    QString stationID_;
    std::function<void(int)> onNewMessages_;
};
