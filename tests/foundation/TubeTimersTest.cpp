// The timer panel's countdowns and alarm, driven tick by tick, and the panel window on a recording alarm.
#include "foundation/shell/AudioPrompt.h"
#include "foundation/shell/TubeTimers.h"
#include "foundation/shell/forms/TimerPanel.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using Alarm = TTubeTimers::AlarmAction;
using Picture = TTubeTimers::Picture;

namespace {
// Ticks as the panel does, keeping the alarm's state as a player would.
struct Driver {
    // The timers under test; the Driver passes its own sound and playing flags into every Tick, as
    // the panel does with its player.
    TTubeTimers timers;
    bool sound = true;
    // Mirrors a player. It turns true on Start and false on Stop, and it is passed back into the
    // next Tick, so a tick that finds the alarm already playing asks for nothing.
    bool playing = false;
    QList<Alarm> actions;  // the non-None actions, in order
    int beeps = 0;

    TTubeTimers::TickResult tick()
    {
        // The result is folded into the Driver before it is returned: beeps are added, then
        // playing is updated, then any non-None action is recorded.
        const auto r = timers.Tick(sound, playing);
        beeps += r.beeps;
        if (r.alarm == Alarm::Start)
            playing = true;
        if (r.alarm == Alarm::Stop)
            playing = false;
        if (r.alarm != Alarm::None)
            actions.append(r.alarm);
        return r;
    }
};
}  // namespace

TEST(TubeTimers, FormatsMinutesAndSeconds)
{
    const QList<std::pair<int, QString>> cases = {
        {0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {179, "02:59"}, {180, "03:00"}, {1800, "30:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(TTubeTimers::FormatSeconds(seconds), text) << seconds;
}

TEST(TubeTimers, ThreeMinutesCountDownAndRunOutWithTwoBeepsThenTheAlarmOneTickLater)
{
    Driver d;
    const auto &tube = d.timers.tube(0);
    EXPECT_EQ(tube.secondsLeft, -1);
    EXPECT_EQ(tube.text, "--:--");
    EXPECT_EQ(tube.picture, Picture::Empty);

    // Pressing sets the seconds and the picture at once, but the text waits for the next tick.
    d.timers.Press(0, 180);
    EXPECT_EQ(tube.secondsLeft, 180);
    EXPECT_EQ(tube.picture, Picture::Running);
    EXPECT_EQ(tube.text, "--:--");  // the field shows the time only at the next tick

    // The first tick shows the full 180 seconds before any counting. That is why 00:01 shows after
    // 180 ticks and 00:00 after 181, not after 180.
    d.tick();
    EXPECT_EQ(tube.text, "03:00");
    d.tick();
    EXPECT_EQ(tube.text, "02:59");
    for (int i = 0; i < 178; ++i)
        d.tick();
    EXPECT_EQ(tube.text, "00:01");
    EXPECT_EQ(tube.boxTag, 0);
    EXPECT_EQ(d.beeps, 0);

    // This is the 181st tick: the field runs out, the box tag is set, and two beeps come, all in
    // the same tick.
    const auto runOut = d.tick();
    EXPECT_EQ(tube.text, "00:00");
    EXPECT_EQ(tube.boxTag, 1);
    EXPECT_EQ(tube.secondsLeft, -1);
    EXPECT_EQ(tube.picture, Picture::RunOut);
    EXPECT_EQ(runOut.beeps, 2);
    EXPECT_EQ(runOut.alarm, Alarm::None);  // the box tag was noted before the field ran out

    // Tick 182 finds the box tag set, with sound on and nothing playing, so it returns Start.
    EXPECT_EQ(d.tick().alarm, Alarm::Start);
    EXPECT_EQ(d.tick().alarm, Alarm::None);  // already playing
    EXPECT_EQ(d.beeps, 2);                   // a run-out tube beeps once (two beeps), not every tick
    EXPECT_EQ(tube.text, "00:00");
}

TEST(TubeTimers, EndingTheRunOutTubeStopsTheAlarmAtTheNextTick)
{
    Driver d;
    d.timers.Press(3, 180);
    // 181 ticks run the tube out, and tick 182 starts the alarm.
    for (int i = 0; i < 182; ++i)
        d.tick();
    ASSERT_TRUE(d.playing);

    // Stop clears the tube's state straight away, without a tick, but the player is only told to
    // stop by the next Tick.
    d.timers.Press(3, TTubeTimers::Stop);
    const auto &tube = d.timers.tube(3);
    EXPECT_EQ(tube.text, "--:--");
    EXPECT_EQ(tube.picture, Picture::Empty);
    EXPECT_EQ(tube.boxTag, 0);
    EXPECT_EQ(tube.secondsLeft, -1);
    EXPECT_EQ(d.tick().alarm, Alarm::Stop);
    EXPECT_EQ(d.actions, (QList<Alarm>{Alarm::Start, Alarm::Stop}));
}

TEST(TubeTimers, TwoTubesRunningOutAtDifferentTimesStartTheAlarmOnceUntilBothAreEnded)
{
    Driver d;
    d.timers.Press(0, 180);
    d.timers.Press(1, 600);
    // Tube 0 runs out at tick 181 and starts the alarm at 182. Tube 1 runs out at tick 601 while
    // the alarm is playing, so it adds two beeps (4 in all) and no second Start.
    for (int i = 0; i < 605; ++i)
        d.tick();
    EXPECT_EQ(d.timers.tube(0).boxTag, 1);
    EXPECT_EQ(d.timers.tube(1).boxTag, 1);
    EXPECT_EQ(d.beeps, 4);
    EXPECT_EQ(d.actions, QList<Alarm>{Alarm::Start});

    d.timers.Press(0, TTubeTimers::Stop);
    // Tube 1 still holds its box tag, so this tick keeps the alarm playing.
    d.tick();
    EXPECT_TRUE(d.playing);
    // Restarting a run-out tube also ends its alarm share.
    d.timers.Press(1, 900);
    EXPECT_EQ(d.timers.tube(1).boxTag, 0);
    EXPECT_EQ(d.timers.tube(1).picture, Picture::Running);
    // With no tube tagged any more, this tick returns Stop, and it also shows the restarted tube's
    // full 900 seconds as 15:00.
    d.tick();
    EXPECT_FALSE(d.playing);
    EXPECT_EQ(d.timers.tube(1).text, "15:00");
    EXPECT_EQ(d.actions, (QList<Alarm>{Alarm::Start, Alarm::Stop}));
}

TEST(TubeTimers, WithoutSoundTheAlarmNeverStarts)
{
    Driver d;
    d.sound = false;
    d.timers.Press(9, 180);
    // 200 ticks is well past the 182 that would start the alarm with sound on.
    for (int i = 0; i < 200; ++i)
        d.tick();
    EXPECT_EQ(d.timers.tube(9).boxTag, 1);
    EXPECT_EQ(d.beeps, 2);
    EXPECT_TRUE(d.actions.isEmpty());
}

namespace {
// An audio output that records each file played and counts Stop calls, so the test can see what
// the panel asked of the player.
class AlarmAudio : public AudioOutput
{
public:
    bool device = true;
    bool playing = false;
    QStringList played;
    int stops = 0;

    bool HasDevice() const override { return device; }
    bool IsPlaying() const override { return playing; }
    void Play(const QString &file) override
    {
        played.append(file);
        playing = true;
    }
    void Stop() override
    {
        ++stops;
        playing = false;
    }
};
}  // namespace

class TimerPanelTest : public ProgramFolderTest
{
};

TEST_F(TimerPanelTest, ButtonsDriveTheTubesAndTheAlarmPlaysTimerRmi)
{
    // The alarm file must exist in the program folder; the path the panel plays is compared below
    // with path() of this file.
    writeFile(QStringLiteral("Timer.RMI"), QByteArray("MThd"));
    AlarmAudio alarm;
    TfrmTimerPanel panel(nullptr, &alarm);
    panel.Timer1->stop();  // the test ticks by hand
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("计时工具"));
    ASSERT_EQ(panel.tubes.size(), 10);
    EXPECT_EQ(panel.tubes[9].box->title(), QStringLiteral("10号试管"));
    QStringList captions;
    QList<int> tags;
    for (QPushButton *b : panel.tubes[0].buttons) {
        captions << b->text();
        tags << b->property("Tag").toInt();
    }
    EXPECT_EQ(captions, (QStringList{"3分钟", "10分钟", "15分钟", "30分钟", "结束"}));
    // Each button's Tag is the seconds it passes to the tube; 结束 carries -1.
    EXPECT_EQ(tags, (QList<int>{180, 600, 900, 1800, -1}));
    // The field is disabled, so the time is only shown and never typed.
    EXPECT_FALSE(panel.tubes[0].field->isEnabled());

    panel.tubes[2].buttons[0]->click();
    EXPECT_EQ(panel.tubes[2].field->property("Tag").toInt(), 180);
    // A running tube shows full0.bmp, a run-out tube full.bmp, and an ended tube empty.bmp.
    EXPECT_EQ(panel.tubes[2].picture->property("pictureFile").toString(), QStringLiteral("full0.bmp"));
    panel.Timer1Timer();
    EXPECT_EQ(panel.tubes[2].field->text(), QStringLiteral("03:00"));
    // This makes 182 ticks in all: tick 181 runs the tube out and tick 182 starts the alarm.
    for (int i = 0; i < 181; ++i)
        panel.Timer1Timer();
    EXPECT_EQ(panel.tubes[2].box->property("Tag").toInt(), 1);
    EXPECT_EQ(panel.tubes[2].picture->property("pictureFile").toString(), QStringLiteral("full.bmp"));
    EXPECT_EQ(alarm.played, QStringList{path(QStringLiteral("Timer.RMI"))});

    panel.tubes[2].buttons[4]->click();
    EXPECT_EQ(panel.tubes[2].field->text(), QStringLiteral("--:--"));
    EXPECT_EQ(panel.tubes[2].picture->property("pictureFile").toString(), QStringLiteral("empty.bmp"));
    // This tick stops the player, and the file is not played again, so played keeps one entry.
    panel.Timer1Timer();
    EXPECT_FALSE(alarm.playing);
    EXPECT_EQ(alarm.played.size(), 1);
}
