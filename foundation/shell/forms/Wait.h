#pragma once
// The wait form shown while a server download runs: a small borderless box on top of the main window with an
// animated picture and a text that the download may change. At most one exists; it times out by itself after
// 73.2 s ("连接服务器超时！"), which closes the box but leaves the download running.
#include "foundation/shell/WaitAnimation.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QTimer;

class TFrmWait : public QWidget
{
    Q_OBJECT
public:
    // Creates the form when none exists, restarts its cycle count and shows it without waiting.
    static void ShowWaitForm();
    // Closes (and so frees) the form when one exists.
    static void CloseWaitForm();
    // The form now shown, or nullptr.
    static TFrmWait *Instance();

    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QList<QPixmap> ImageList1;  // the twelve animation frames
    QTimer *Timer1 = nullptr;

    const TWaitAnimation &animation() const { return animation_; }
    // One tick of Timer1 (every 100 ms).
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit TFrmWait(QWidget *parent = nullptr);
    ~TFrmWait() override;

    TWaitAnimation animation_;
};
