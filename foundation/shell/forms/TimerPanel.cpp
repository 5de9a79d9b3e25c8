/*
 * Lays out one group box per tube in a grid of five columns, each holding a picture, one button
 * per entry of TTubeTimers::ButtonTags and a disabled field. Button presses and the one-second
 * Timer1 ticks both go to TTubeTimers, after which showTube copies the tube's state into its
 * widgets. Each tick result also gives the number of system beeps and whether to start or stop the
 * alarm. The alarm is either the caller's AudioOutput or a LoopAudioOutput the panel owns, and
 * ShowTimerPanel keeps one panel across calls.
 */
#include "foundation/shell/forms/TimerPanel.h"

#include "foundation/settings/MyApp.h"
#include "foundation/shell/forms/PlayAudio.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Paired by index with TTubeTimers::ButtonTags; the constructor reads buttonCaptions[b] for each b
// below ButtonTags.size().
const char *const buttonCaptions[] = {"3分钟", "10分钟", "15分钟", "30分钟", "结束"};

QString alarmFile()
{
    return MyApp::AppPath() + QStringLiteral("Timer.RMI");
}
}  // namespace

TfrmTimerPanel::TfrmTimerPanel(QWidget *owner, AudioOutput *alarm) : QDialog(owner), alarm_(alarm)
{
    setObjectName(QStringLiteral("frmTimerPanel"));
    setWindowTitle(QStringLiteral("计时工具"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    resize(514, 339);
    // Only a missing alarm is replaced; ownAlarm_ keeps the replacement alive as long as alarm_
    // points at it.
    if (!alarm_) {
        ownAlarm_ = std::make_unique<LoopAudioOutput>();
        alarm_ = ownAlarm_.get();
    }
    // Asked once, at construction, and then passed to every Tick.
    soundAvailable_ = alarm_->HasDevice();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    for (int i = 0; i < TTubeTimers::TubeCount; ++i) {
        TubeWidgets w;
        w.box = new QGroupBox(QStringLiteral("%1号试管").arg(i + 1), this);
        w.box->setObjectName(QStringLiteral("GroupBox%1").arg(i + 1));
        auto *column = new QVBoxLayout(w.box);
        column->setContentsMargins(2, 2, 2, 2);
        column->setSpacing(1);
        w.picture = new QLabel(w.box);
        w.picture->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        w.picture->setFixedSize(26, 100);
        w.picture->setScaledContents(true);
        column->addWidget(w.picture, 0, Qt::AlignHCenter);
        for (size_t b = 0; b < TTubeTimers::ButtonTags.size(); ++b) {
            const int tag = TTubeTimers::ButtonTags[b];
            auto *button = new QPushButton(QString::fromUtf8(buttonCaptions[b]), w.box);
            button->setProperty("Tag", tag);
            // i and tag are captured by value, so each button reports its own tube and tag.
            connect(button, &QPushButton::clicked, this, [this, i, tag] { buttonClick(i, tag); });
            column->addWidget(button);
            w.buttons.append(button);
        }
        w.field = new QLineEdit(w.box);
        w.field->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        w.field->setEnabled(false);
        w.field->setAlignment(Qt::AlignCenter);
        column->addWidget(w.field);
        // Tube index i goes to row i / 5, column i % 5: index 6 lands at row 1, column 1.
        grid->addWidget(w.box, i / 5, i % 5);
        tubes.append(w);
        // Fills the new tube's widgets before the first tick.
        showTube(i);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmTimerPanel::Timer1Timer);
    Timer1->start();
}

TfrmTimerPanel::~TfrmTimerPanel()
{
    // Stops the alarm whether it was given or owned; ownAlarm_ itself is destroyed after this
    // body.
    if (alarm_)
        alarm_->Stop();
}

void TfrmTimerPanel::buttonClick(int tube, int tag)
{
    timers_.Press(tube, tag);
    showTube(tube);
}

void TfrmTimerPanel::showTube(int index)
{
    const TTubeTimers::Tube &t = timers_.tube(index);
    TubeWidgets &w = tubes[index];
    w.box->setProperty("Tag", t.boxTag);
    // The Tag properties keep the box tag and the remaining seconds on the widgets themselves.
    w.field->setProperty("Tag", t.secondsLeft);
    w.field->setText(t.text);
    const QString file = MyApp::AppPath() + TTubeTimers::PictureFile(t.picture);
    w.picture->setProperty("pictureFile", TTubeTimers::PictureFile(t.picture));
    w.picture->setPixmap(QPixmap(file));  // a missing picture leaves the tube blank
}

void TfrmTimerPanel::Timer1Timer()
{
    // The alarm's playing state goes in so that Tick can choose between starting it, stopping it
    // or leaving it.
    const TTubeTimers::TickResult r = timers_.Tick(soundAvailable_, alarm_->IsPlaying());
    for (int i = 0; i < TTubeTimers::TubeCount; ++i)
        showTube(i);
    for (int b = 0; b < r.beeps; ++b)
        QApplication::beep();
    if (r.alarm == TTubeTimers::AlarmAction::Start) {
        // Without a Timer.RMI file the alarm stays silent; the beeps still sound.
        if (QFileInfo(alarmFile()).isFile())
            alarm_->Play(alarmFile());
    } else if (r.alarm == TTubeTimers::AlarmAction::Stop) {
        alarm_->Stop();
    }
}

void ShowTimerPanel(QWidget *owner)
{
    // QPointer clears itself when the panel is destroyed, for instance with its owner, so the next
    // call builds a new one; otherwise the same panel is shown again.
    static QPointer<TfrmTimerPanel> panel;
    if (!panel)
        panel = new TfrmTimerPanel(owner);
    panel->show();
    panel->raise();
    panel->activateWindow();
}
