#pragma once
// The timer panel: ten test tubes, each with a countdown of 3, 10, 15 or 30 minutes, a picture of the tube and an
// alarm that sounds while any tube has run out. The countdowns live in TTubeTimers; this window shows them.
#include "foundation/shell/TubeTimers.h"

#include <QDialog>
#include <QList>
#include <memory>

class AudioOutput;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TfrmTimerPanel : public QDialog
{
    Q_OBJECT
public:
    // alarm: the player of "Timer.RMI" (nullptr: the program's own); the panel does not own a given one.
    explicit TfrmTimerPanel(QWidget *owner = nullptr, AudioOutput *alarm = nullptr);
    ~TfrmTimerPanel() override;

    struct TubeWidgets {
        QGroupBox *box = nullptr;
        QLabel *picture = nullptr;
        QList<QPushButton *> buttons;
        QLineEdit *field = nullptr;
    };
    QList<TubeWidgets> tubes;
    QTimer *Timer1 = nullptr;

    const TTubeTimers &timers() const { return timers_; }
    bool soundAvailable() const { return soundAvailable_; }
    // One tick of Timer1 (every second).
    void Timer1Timer();

private:
    void buttonClick(int tube, int tag);
    void showTube(int tube);

    TTubeTimers timers_;
    std::unique_ptr<AudioOutput> ownAlarm_;
    AudioOutput *alarm_ = nullptr;
    bool soundAvailable_ = false;
};

// Creates the timer panel once (owned by the main window) and shows it; closing it only hides it.
void ShowTimerPanel(QWidget *owner);
