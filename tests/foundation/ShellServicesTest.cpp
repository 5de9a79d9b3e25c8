// The wait form with its time-out, the voice prompts' file and silence rules, and the about box.
#include "foundation/shell/AudioPrompt.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WaitAnimation.h"
#include "foundation/shell/forms/About.h"
#include "foundation/shell/forms/Wait.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

// Thirteen ticks show frames 0 to 11 and the wrap back to 0, which completes one cycle.
TEST(WaitAnimation, TimesOutAfterSixtyOneCyclesOfTwelveFrames)
{
    TWaitAnimation a;
    QList<int> frames;
    for (int i = 0; i < 13; ++i)
        frames << a.Tick().frame;
    EXPECT_EQ(frames, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}));
    EXPECT_EQ(a.Cycles(), 1);

    // ticks starts at the 13 ticks made; the loop adds one per tick that did not time out, and the
    // ++ after it counts the tick that did, giving 732 = 61 × 12.
    int ticks = 13;
    while (!a.Tick().timedOut)
        ++ticks;
    ++ticks;
    EXPECT_EQ(ticks, 61 * 12);  // 73.2 s of 100 ms ticks
    EXPECT_EQ(ticks * TWaitAnimation::IntervalMs, 73200);
}

class WaitFormTest : public ProgramFolderTest
{
protected:
    // A form a test left open is closed and its deferred deletion run here, so the next test
    // starts with no wait form.
    void TearDown() override
    {
        TFrmWait::CloseWaitForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramFolderTest::TearDown();
    }
};

TEST_F(WaitFormTest, ShownTwiceIsOneFormWhoseCyclesRestart)
{
    TFrmWait::ShowWaitForm();
    TFrmWait *form = TFrmWait::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("正在连接服务器......"));
    EXPECT_EQ(form->size(), QSize(232, 50));
    EXPECT_EQ(form->ImageList1.size(), 12);
    // 30 ticks are two full cycles of 12 plus 6 frames, so Cycles is 2.
    for (int i = 0; i < 30; ++i)
        form->Timer1Timer();
    EXPECT_EQ(form->animation().Cycles(), 2);

    // Showing again reuses the form and resets its cycle count to 0, so the time-out starts over.
    TFrmWait::ShowWaitForm();
    EXPECT_EQ(TFrmWait::Instance(), form);
    EXPECT_EQ(form->animation().Cycles(), 0);
    EXPECT_EQ(QApplication::topLevelWidgets().count(QPointer<QWidget>(form).data()), 1);

    QPointer<TFrmWait> guard(form);
    // Instance is cleared at once, but the form itself goes only when deferred deletions run, as
    // the guard shows.
    TFrmWait::CloseWaitForm();
    EXPECT_EQ(TFrmWait::Instance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    TFrmWait::CloseWaitForm();  // nothing to close: no harm
}

TEST_F(WaitFormTest, TimeOutClosesTheFormAndReportsButLeavesTheDownloadToFinish)
{
    TFrmWait::ShowWaitForm();
    QPointer<TFrmWait> form = TFrmWait::Instance();
    // 731 ticks, one short of the time-out, leave the form open and nothing shown.
    for (int i = 0; i < 61 * 12 - 1; ++i)
        form->Timer1Timer();
    EXPECT_TRUE(presenter.texts().isEmpty());
    EXPECT_NE(TFrmWait::Instance(), nullptr);

    // The 732nd tick shows the time-out message, clears Instance and stops the timer; the object
    // lives until deferred deletion, so form can still be read here.
    form->Timer1Timer();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("连接服务器超时！")});
    EXPECT_EQ(TFrmWait::Instance(), nullptr);
    EXPECT_FALSE(form->Timer1->isActive());

    // The download still ends its own way: its closing call finds nothing and its own message follows.
    TFrmWait::CloseWaitForm();
    MyApp::ShowInfo(QStringLiteral("下载完成"));
    EXPECT_EQ(presenter.texts(), (QStringList{QStringLiteral("连接服务器超时！"), QStringLiteral("下载完成")}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

namespace {
// Stands in for the audio device: device and playing steer HasDevice and IsPlaying, and Play only
// records the file it is given.
class PromptAudio : public AudioOutput
{
public:
    bool device = true;
    bool playing = false;
    QStringList played;

    bool HasDevice() const override { return device; }
    bool IsPlaying() const override { return playing; }
    void Play(const QString &file) override { played.append(file); }
    void Stop() override {}
};
}  // namespace

class AudioPromptTest : public ProgramFolderTest
{
protected:
    // Voice prompts are switched on and three prompt files written under Audio; their content is
    // never read here, only their paths passed on.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), false, QStringLiteral("Y"));
        QDir().mkpath(path(QStringLiteral("Audio")));
        for (const char *name : {"welcome", "cpContrast", "ResultY3"})
            writeFile(QStringLiteral("Audio/%1.wav").arg(QLatin1String(name)), QByteArray("RIFF"));
    }
    PromptAudio audio;
};

TEST_F(AudioPromptTest, PlaysTheWaveFileNamedByThePrompt)
{
    // A prompt name maps to Audio/<name>.wav in the program folder.
    EXPECT_EQ(AudioPrompt::FileOf(QStringLiteral("welcome")), path(QStringLiteral("Audio/welcome.wav")));
    for (const char *name : {"welcome", "cpContrast", "ResultY3"})
        AudioPrompt::Play(audio, QLatin1String(name));
    EXPECT_EQ(audio.played, (QStringList{path("Audio/welcome.wav"), path("Audio/cpContrast.wav"),
                                         path("Audio/ResultY3.wav")}));
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(AudioPromptTest, SilenceAndRefusals)
{
    // A missing file is reported and nothing plays.
    AudioPrompt::Play(audio, QStringLiteral("AnalysisEnd"));
    EXPECT_EQ(presenter.lastText(), path(QStringLiteral("Audio/AnalysisEnd.wav")) + QStringLiteral("不存在！"));

    // A prompt while another plays is refused.
    audio.playing = true;
    AudioPrompt::Play(audio, QStringLiteral("welcome"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请播放结束后再操作！"));
    audio.playing = false;
    // Neither the missing file nor the refused prompt reached Play.
    EXPECT_TRUE(audio.played.isEmpty());
    presenter.clear();

    // No audio device: silent, no message.
    audio.device = false;
    AudioPrompt::Play(audio, QStringLiteral("welcome"));
    audio.device = true;

    // Voice prompts off: silent, even for a missing file.
    MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), false, QStringLiteral("N"));
    // With UseAudio "N" a missing file is not reported either.
    AudioPrompt::Play(audio, QStringLiteral("welcome"));
    AudioPrompt::Play(audio, QStringLiteral("AnalysisEnd"));
    EXPECT_TRUE(audio.played.isEmpty());
    EXPECT_TRUE(presenter.texts().isEmpty());
}

class AboutTest : public ProgramFolderTest
{
};

TEST_F(AboutTest, ShowsNameVersionAndMaker)
{
    TfrmAbout about;
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于"));
    // The label carries the built-in version 10.03.560 with "(2010)" after it.
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("版本:PLUMERA 10.03.560(2010)"));
    EXPECT_EQ(about.lblSoftName->text(), MyApp::SoftName());
    EXPECT_FALSE(about.lblCorp->text().isEmpty());
    EXPECT_FALSE(about.lblClient->isVisible());
    EXPECT_EQ(about.btnOK->text(), QStringLiteral("确定"));
    // OK hides the box and ends it as Accepted.
    about.btnOK->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}
