#pragma once
// A download worker: it runs once on a thread of its own (with the data module's connection of that thread and
// network objects of its own), hands every step that touches a window, a gauge or a message box to the main
// thread, and deletes itself once its run has ended. Set up, start, forget.
#include <QThread>

class DownloadThread : public QThread
{
    Q_OBJECT
public:
    explicit DownloadThread(QObject *parent = nullptr);
    ~DownloadThread() override;

    // Workers created and not yet deleted (the program never waits for them; tests do, before their folder goes).
    static int Alive();
};
