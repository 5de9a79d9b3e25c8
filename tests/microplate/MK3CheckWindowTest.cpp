// The 96-well window offscreen with a reader that records its commands: the link and shake of each reader, both
// reading commands, the clock, the stored rows, the guard against a lone second reading, silence and read errors,
// the result entry on a finished channel, clearing, closing and the print.
#include "foundation/settings/Clock.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "microplate/forms/MK3Check.h"
#include "microplate/forms/RegisterMicroplateWindows.h"
#include "platform/ShellOpen.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/RtfReader.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <set>
#include <stdexcept>

namespace {

// A plate reader that records every command with its arguments; a command named in `refused` throws.
class MK3WellReader : public SettingsInstrument
{
public:
    // Driver type the window reads to choose its commands. In the cases below, 13 gives the MK3
    // commands, 22 the HZTM96H ones and 23 the SF510 ones.
    int driver = 13;
    // Command names, the text before the first space, that throw after being recorded.
    // "SetMK3ShakeSpeed" matches "SetMK3ShakeSpeed 2".
    std::set<QString> refused;
    // Every command in the order sent, with its arguments folded into one string such as
    // "SendSF510Shake 2,3".
    QStringList calls;
    // Runs after a reading command (a reader that answers at once).
    std::function<void()> onRead;

    int DriverType() const override { return driver; }
    void SendMK3Link() override { record(QStringLiteral("SendMK3Link")); }
    // Goes through read() so that a test hook in onRead can answer the reading at once.
    void SendMK3Read() override { read(QStringLiteral("SendMK3Read")); }
    void SetMK3ShakeSpeed(int speed) override { record(QStringLiteral("SetMK3ShakeSpeed %1").arg(speed)); }
    void SendMK3Shake(const QString &seconds) override { record(QStringLiteral("SendMK3Shake ") + seconds); }
    void SendHZTM96HLink() override { record(QStringLiteral("SendHZTM96HLink")); }
    void SendHZTM96HMeasure(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) override
    {
        // The five bytes are joined with commas, so (1,2,3,4,5) is recorded as "SendHZTM96HMeasure
        // 1,2,3,4,5".
        read(QStringLiteral("SendHZTM96HMeasure %1,%2,%3,%4,%5").arg(p1).arg(p2).arg(p3).arg(p4).arg(p5));
    }
    void SendSF510Read(int mode) override { read(QStringLiteral("SendSF510Read %1").arg(mode)); }
    void SendSF510Stop() override { record(QStringLiteral("SendSF510Stop")); }
    void SendSF510Shake(int mode, int time) override { record(QStringLiteral("SendSF510Shake %1,%2").arg(mode).arg(time)); }

private:
    // The call is appended before the refusal check. A refused command therefore still shows in
    // calls, and the window sees the exception right after it.
    void record(const QString &call)
    {
        calls << call;
        if (refused.count(call.section(QLatin1Char(' '), 0, 0)))
            throw std::runtime_error("The Driver Doesn't active!");
    }
    // If record() throws, onRead is skipped, so a refused reading never answers.
    void read(const QString &call)
    {
        record(call);
        if (onRead)
            onRead();
    }
};

// Row by row: value i is row i div 12, column i mod 12.
QVector<double> mk3WindowPlate(double value, std::initializer_list<std::tuple<int, int, double>> wells = {})
{
    // Wells are given as (column, row, value), both 1-based. For example (12, 1) lands at index 11
    // and (1, 7) at index 72. This order is the reverse of SelectCells and CellText, which take
    // the row first.
    QVector<double> values(96, value);
    for (const auto &[column, row, v] : wells)
        values[(row - 1) * 12 + (column - 1)] = v;
    return values;
}

}  // namespace

// Relies on the base fixture's db(), presenter and path(). Each test gets a fresh program folder
// and a fresh message presenter.
class MK3CheckWindowTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // Opens the database before any window needs it.
        db();
        // The fixed time makes the sample numbers start with 2405 and names the print file
        // mk3result093000.rtf.
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0)));
        // Leaves no window registered or shown by an earlier test.
        WindowRegistry::instance().clear();
        MainInstrument::attach(&reader);
        // Printing goes through this opener. It records each target and reports that a program
        // opened it.
        ShellOpen::SetOpener([this](const QString &target) {
            opened << target;
            return true;
        });
    }
    void TearDown() override
    {
        // A window left open is deleted after its testing flag is cleared. The rest of SetUp is
        // then undone in reverse order.
        if (TfrmMK3Check *w = TfrmMK3Check::Instance()) {
            w->session().ClearTesting();
            delete w;
        }
        ShellOpen::SetOpener({});
        MainInstrument::attach(nullptr);
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    static void setting(const QString &section, const QString &key, const QString &value)
    {
        // ASSERT inside a void helper ends only this helper, but the failure still marks the test.
        ASSERT_TRUE(MyReg::WriteString(section, key, false, value));
    }
    TfrmMK3Check &open()
    {
        // Registration is repeated on every open because SetUp and deleted windows leave the
        // registry empty.
        RegisterMicroplateWindows();
        auto shown = WindowRegistry::instance().show(WindowKind::MK3Check);
        EXPECT_TRUE(shown);
        // The registry hands the window back as a QObject inside a QVariant. It must also be the
        // single instance the class keeps. Callers own the returned window and delete it.
        auto *w = qobject_cast<TfrmMK3Check *>(shown->value<QObject *>());
        EXPECT_EQ(w, TfrmMK3Check::Instance());
        return *w;
    }
    // Blank at A12, channels A1 (1), G1 (7) and A2 (9).
    static void chooseWells(TfrmMK3Check &w)
    {
        // SelectCells takes (top row, left column, bottom row, right column). So (1, 12, 1, 12) is
        // row 1, column 12.
        w.actSelBlank->trigger();
        w.SelectCells(1, 12, 1, 12);
        w.actSel->trigger();
        // Row 1, columns 1 to 2: wells A1 (channel 1) and A2 (channel 9).
        w.SelectCells(1, 1, 1, 2);
        w.SelectCells(7, 1, 7, 1);
    }
    // Both readings through the window: blank +0.5, A1 +0.2, G1 +0.6, A2 -0.1.
    static void runCheck(TfrmMK3Check &w)
    {
        // The first plate is all 0.1. Timer2Timer then ends the wait and asks for the second
        // reading.
        w.actCheck->trigger();
        w.ReceivePlateData(mk3WindowPlate(0.1), 96);
        w.Timer2Timer();
        // Rises of 0.5 for the blank and 0.2 for A1 give a rate of (0.5 - 0.2) / 0.5 = 60%. G1
        // rises 0.6, more than the blank, giving 0. A2 falls, giving 100.
        w.ReceivePlateData(mk3WindowPlate(0.1, {{12, 1, 0.6}, {1, 1, 0.3}, {1, 7, 0.7}, {2, 1, 0.0}}), 96);
    }
    QStringList storedRows()
    {
        QSqlQuery q(db().Database());
        // VRESULTID order is insertion order, so the rows come out as the window stored them.
        EXPECT_TRUE(q.exec(QStringLiteral("select SampleNo, Channel, RATE, PROVIDERTYPE from T_VRESULT order by VRESULTID")));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join(QLatin1Char('|'));
        return rows;
    }

    // Attached by address in SetUp. It outlives every window a test opens.
    MK3WellReader reader;
    QStringList opened;
};

TEST_F(MK3CheckWindowTest, EachReaderRunsACheckToStoredResults)
{
    struct Case {
        int driver;
        const char *parameter;
        // Link commands are cleared before the check, so only the readings, and SF510's stop, are
        // compared.
        QStringList commands;  // after the link, in order
        const char *provider;
    };
    const Case cases[] = {
        {13, "1,2,3,4,5", {"SendMK3Read", "SendMK3Read"}, "MK3"},
        {22, "1,2,3,4,5", {"SendHZTM96HMeasure 1,2,3,4,5", "SendHZTM96HMeasure 1,0,0,4,5"}, "HZTM96H"},
        {22, "1,2,3", {"SendHZTM96HMeasure 0,0,0,0,0", "SendHZTM96HMeasure 0,0,0,0,0"}, "HZTM96H"},
        {23, "1,2,3,4,5", {"SendSF510Read 1", "SendSF510Read 1", "SendSF510Stop"}, "SF510"},
    };
    // A wait of 2 minutes becomes a Timer2 interval of 2 × 60000 = 120000 ms.
    setting(QStringLiteral("CheckPesticideOptions"), QStringLiteral("检测时间"), QStringLiteral("2"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.provider);
        reader.driver = c.driver;
        reader.calls.clear();
        setting(QStringLiteral("System"), QStringLiteral("MBYParameter"), QString::fromLatin1(c.parameter));
        // Emptying the table keeps each case's sample numbers at 24050001 followed by the channel.
        // Existing rows move that prefix on.
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("delete from T_VRESULT"), false));
        TfrmMK3Check &w = open();
        // Only the MK3 waits for a link acknowledgement before checking is allowed.
        if (c.driver == 13)
            w.HandleCommandSuccess();
        EXPECT_TRUE(w.actCheck->isEnabled());
        EXPECT_EQ(w.Timer2->interval(), 120000);
        EXPECT_EQ(w.PanelText(1), QStringLiteral("检测时间：2分钟"));
        chooseWells(w);
        // Drops the link and shake commands sent while opening.
        reader.calls.clear();

        w.actCheck->trigger();
        EXPECT_TRUE(w.session().Testing());
        EXPECT_FALSE(w.actCheck->isEnabled());
        EXPECT_FALSE(w.actSel->isEnabled());
        EXPECT_FALSE(w.actClear->isEnabled());
        EXPECT_TRUE(w.Timer2->isActive());
        EXPECT_EQ(w.PanelText(2), QStringLiteral("开始检测请等待..."));
        // One tick per second: 61 ticks show as 01:01.
        for (int i = 0; i < 61; ++i)
            w.Timer3Timer();
        EXPECT_EQ(w.ClockText(), QStringLiteral("01:01"));

        // Only chosen wells show the first reading. B2, chosen as neither blank nor channel, stays
        // empty.
        w.ReceivePlateData(mk3WindowPlate(0.1, {{1, 1, 0.125}}), 96);
        EXPECT_EQ(w.CellText(1, 1), QStringLiteral("0.125"));
        EXPECT_EQ(w.CellText(1, 12), QStringLiteral("0.1"));
        EXPECT_EQ(w.CellText(2, 2), QString());
        // The end of the wait stops Timer2, clears the testing flag and sends the second reading
        // command.
        w.Timer2Timer();
        EXPECT_FALSE(w.Timer2->isActive());
        EXPECT_FALSE(w.session().Testing());
        // A1 goes from 0.125 to 0.325, a rise of 0.2. Against the blank's 0.5 that is 60.0%.
        w.ReceivePlateData(mk3WindowPlate(0.1, {{12, 1, 0.6}, {1, 1, 0.325}, {1, 7, 0.7}, {2, 1, 0.0}}), 96);

        EXPECT_EQ(reader.calls, c.commands);
        EXPECT_EQ(w.CellText(1, 1), QStringLiteral("0.125\n0.325\n60.0%"));
        EXPECT_EQ(w.CellText(1, 12), QStringLiteral("0.1\n0.6\n空白"));
        EXPECT_EQ(w.PanelText(2), QStringLiteral("检测完毕，请点击通道保存数据"));
        // Finishing resets the countdown clock and re-enables checking.
        EXPECT_EQ(w.ClockText(), QStringLiteral("00:00"));
        EXPECT_TRUE(w.actCheck->isEnabled());
        const QString p = QString::fromLatin1(c.provider);
        // Listed row 1 across the columns first: A1, A2, then G1.
        EXPECT_EQ(storedRows(), (QStringList{"2405000101|01|60|" + p, "2405000109|09|100|" + p,
                                             "2405000107|07|0|" + p}));
        // The blank and channel cells get different fixed colours, and an unchosen cell gets none.
        EXPECT_EQ(w.CellBackground(1, 12), QColor(173, 255, 47));
        EXPECT_EQ(w.CellBackground(1, 1), QColor(102, 255, 204));
        EXPECT_FALSE(w.CellBackground(2, 2).isValid());
        // The blank's number cell shows C, while channels show their channel number.
        EXPECT_EQ(w.CellNumber(1, 12), QStringLiteral("C"));
        EXPECT_EQ(w.CellNumber(7, 1), QStringLiteral("7"));
        EXPECT_EQ(w.CellTextColor(1, 1), QColor(Qt::red));  // 60 at or above 50
        EXPECT_EQ(w.CellTextColor(7, 1), QColor(Qt::red));  // 0.00: not above 0
        // Deleting the window lets the next case open a new instance that picks up the new driver
        // and parameters.
        delete &w;
    }
    // Across all four readers no message box was raised.
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MK3CheckWindowTest, LinkAndShakeOfEachReader)
{
    // The MK3 parameter holds shake speed 2 and shake time 15.
    setting(QStringLiteral("System"), QStringLiteral("MK3Parameter"), QStringLiteral("2,15"));
    {
        TfrmMK3Check &w = open();
        // Opening sends the link at once and starts Timer1 to wait for the acknowledgement.
        // Checking stays disabled meanwhile.
        EXPECT_EQ(reader.calls, QStringList{"SendMK3Link"});
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_FALSE(w.actCheck->isEnabled());
        w.HandleCommandSuccess();
        w.HandleCommandSuccess();  // only while the link is waited for
        // The acknowledgement sends the stored shake speed. It then makes the shake action usable.
        EXPECT_EQ(reader.calls, (QStringList{"SendMK3Link", "SetMK3ShakeSpeed 2"}));
        EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器正常联机"));
        EXPECT_EQ(w.PanelText(2), QStringLiteral("请选择通道开始检测"));
        EXPECT_TRUE(w.actTremor->isEnabled());
        w.actTremor->trigger();
        EXPECT_EQ(reader.calls.last(), QStringLiteral("SendMK3Shake 15"));

        // Timer1 firing before any acknowledgement counts as a failed link. Checking is disabled
        // again.
        w.actLink->trigger();
        w.Timer1Timer();  // no acknowledgement
        EXPECT_EQ(presenter.lastText(), QStringLiteral("设置仪器计算机控制失败！请确认仪器连接是否正确"));
        EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器不能正常联机"));
        EXPECT_FALSE(w.actCheck->isEnabled());
        delete &w;
    }
    reader.calls.clear();
    reader.driver = 22;
    {
        TfrmMK3Check &w = open();
        EXPECT_EQ(reader.calls, QStringList{"SendHZTM96HLink"});
        // The HZTM96H has no shake action and no acknowledgement wait.
        EXPECT_FALSE(w.actTremor->isVisible());
        EXPECT_FALSE(w.Timer1->isActive());
        delete &w;
    }
    reader.calls.clear();
    reader.driver = 23;
    {
        TfrmMK3Check &w = open();
        EXPECT_TRUE(w.actTremor->isEnabled());
        // The SF510 is ready at once, with shake and check both enabled.
        EXPECT_TRUE(w.actCheck->isEnabled());
        setting(QStringLiteral("System"), QStringLiteral("MBYParameter"), QStringLiteral("1,2,3,4,5"));
        // The shake reads the current MBYParameter each time. Its second and third numbers become
        // the mode and the time, so "1,2,3,4,5" gives "SendSF510Shake 2,3".
        w.actTremor->trigger();
        setting(QStringLiteral("System"), QStringLiteral("MBYParameter"), QStringLiteral("1,2,3,4"));
        w.actTremor->trigger();  // not five numbers: no shake
        EXPECT_EQ(reader.calls, QStringList{"SendSF510Shake 2,3"});
        delete &w;
    }
    // A refused link is logged and told; nothing waits for its acknowledgement.
    reader.calls.clear();
    reader.driver = 13;
    // The window catches the exception from the refused link. It logs it under the command's name,
    // tells the operator and never starts Timer1.
    reader.refused = {QStringLiteral("SendMK3Link")};
    presenter.clear();
    TfrmMK3Check &w = open();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(presenter.texts(), QStringList{"仪器连接失败，请确定仪器连接是否正常"});
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("SendMK3Link"));
}

TEST_F(MK3CheckWindowTest, ASecondReadingNeedsAKeptFirstOne)
{
    reader.driver = 23;
    TfrmMK3Check &w = open();
    // Checking needs at least one channel and then a blank, and each lack is reported with its own
    // message.
    w.actCheck->trigger();
    EXPECT_EQ(presenter.texts(), QStringList{"请先选择检测通道"});
    w.actSel->trigger();
    w.SelectCells(1, 1, 1, 1);
    w.actCheck->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请先设置空白对照孔位！"));
    EXPECT_FALSE(w.session().Testing());
    w.actSelBlank->trigger();
    w.SelectCells(2, 1, 2, 1);

    // A plate nobody asked for.
    w.ReceivePlateData(mk3WindowPlate(0.2), 96);
    EXPECT_EQ(w.PanelText(2), QStringLiteral("出现错误，请重新检测！"));
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("ErrorLog"));

    // The wait ended by silence: the later second reading has no first one.
    w.actCheck->trigger();
    // One reading and one tick, then silence: HandleNoData drops the first reading and resets the
    // clock and the well choice. Timer2 keeps running.
    w.ReceivePlateData(mk3WindowPlate(0.1), 96);
    w.Timer3Timer();
    w.HandleNoData();
    EXPECT_FALSE(w.session().Testing());
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.ClockText(), QStringLiteral("00:00"));
    EXPECT_TRUE(w.actSel->isEnabled());
    EXPECT_TRUE(w.actClear->isEnabled());
    w.Timer2Timer();
    w.ReceivePlateData(mk3WindowPlate(0.3), 96);
    EXPECT_EQ(w.PanelText(2), QStringLiteral("出现错误，请重新检测！"));
    // The rejected second reading leaves the first reading's text in the cell.
    EXPECT_EQ(w.CellText(1, 1), QStringLiteral("0.1"));

    // A plate of other than 96 values.
    w.actCheck->trigger();
    w.ReceivePlateData(mk3WindowPlate(0.1), 96);
    w.Timer2Timer();
    // A plate of 95 values is refused even after a good first reading.
    w.ReceivePlateData(mk3WindowPlate(0.3).mid(0, 95), 95);
    EXPECT_EQ(w.PanelText(2), QStringLiteral("出现错误，请重新检测！"));

    // An unreadable reading: both timers stop, the testing flag stays.
    w.actCheck->trigger();
    w.HandleDataError();
    EXPECT_EQ(w.PanelText(2), QStringLiteral("读取检测数据出错"));
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_FALSE(w.Timer3->isActive());
    EXPECT_TRUE(w.session().Testing());
    EXPECT_TRUE(w.actCheck->isEnabled());

    // None of these failed runs stored a row.
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("0"));
}

TEST_F(MK3CheckWindowTest, AFinishedChannelOpensItsStoredResult)
{
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_SPECIALS (SpecialsID, Specials) values ('S9', '白菜')"), false));
    QVariantList asked;
    // The result window's arguments are captured. args[3] is the stored row id, which is then
    // given species S9.
    WindowRegistry::instance().registerShow(WindowKind::CheckResult, [&](QObject *, const QVariantList &args) {
        asked = args;
        db().ExecSQL(QStringLiteral("update T_VRESULT set SpecialsID = 'S9' where VRESULTID = ?"), false, {args.value(3)});
        return QVariant(true);
    });
    reader.driver = 23;
    TfrmMK3Check &w = open();
    chooseWells(w);
    w.actCheck->trigger();
    w.SelectCells(1, 1, 1, 1);  // no choice while testing
    EXPECT_TRUE(asked.isEmpty());
    w.ReceivePlateData(mk3WindowPlate(0.1), 96);
    w.Timer2Timer();
    w.ReceivePlateData(mk3WindowPlate(0.1, {{12, 1, 0.6}, {1, 1, 0.3}, {1, 7, 0.7}, {2, 1, 0.0}}), 96);

    w.actSelBlank->trigger();
    w.SelectCells(2, 2, 2, 2);  // not a channel: nothing opens
    EXPECT_TRUE(asked.isEmpty());
    w.actSel->trigger();
    // The rectangle covers rows 1 to 3 and columns 2 to 3. Only its top-left cell opens a result.
    w.SelectCells(1, 2, 3, 3);  // top-left A2 = channel 9
    const QString id = db().Scalar(QStringLiteral("select VRESULTID from T_VRESULT where Channel = '09'"));
    // Channel 9's stored rate is 100, and its row id comes from the database.
    EXPECT_EQ(asked, (QVariantList{9, true, 100.0, id.toInt(), 8, 0}));
    // Once the result window returns, the species name is added below the rate as a fourth line.
    EXPECT_EQ(w.CellText(1, 2), QStringLiteral("0.1\n0\n100.00%\n白菜"));
    // A rate of 100 is at or above the 50 threshold, so the text is red.
    EXPECT_EQ(w.CellTextColor(1, 2), QColor(Qt::red));
}

TEST_F(MK3CheckWindowTest, ClearingClosingAndPrinting)
{
    reader.driver = 23;
    TfrmMK3Check &w = open();
    // Printing before any finished check only tells the operator there is nothing to print.
    w.actPrint->trigger();
    EXPECT_EQ(presenter.texts(), QStringList{"没有可打印的检测数据"});
    chooseWells(w);
    w.actCheck->trigger();
    // Clearing is disabled while testing, so it is enabled by hand to reach the action's own
    // guard.
    w.actClear->setEnabled(true);
    w.actClear->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("正在检测中，不能清除数据！"));
    auto *sub = w.parentWidget();
    // The window lives inside a sub-window when it has a parent. Whichever one is closed refuses
    // while testing, and the instance survives.
    EXPECT_FALSE(sub ? sub->close() : w.close());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("检测未完成，请不要退出"));
    EXPECT_EQ(TfrmMK3Check::Instance(), &w);

    w.ReceivePlateData(mk3WindowPlate(0.1), 96);
    w.Timer2Timer();
    w.ReceivePlateData(mk3WindowPlate(0.1, {{12, 1, 0.6}, {1, 1, 0.3}, {1, 7, 0.7}, {2, 1, 0.0}}), 96);
    setting(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), QStringLiteral("40"));  // read once
    w.actPrint->trigger();
    // The print file is named from the fixed clock's 09:30:00 and handed to the opener.
    ASSERT_EQ(opened, QStringList{path(QStringLiteral("TMP/mk3result093000.rtf"))});
    const QString text = RtfReader::ReadFile(opened[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("50%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2024-05-10 09:30:00")));
    // Each line holds the channel, first reading, second reading, rate and verdict, separated by
    // tabs.
    for (const char *line : {"01\t0.1\t0.3\t60.0%\t阳性*", "09\t0.1\t0\t100.00%\t阳性*", "07\t0.1\t0.7\t0.00%\t阴性"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();

    // Without a program for documents the document is kept, and the operator is told where it lies.
    ShellOpen::SetOpener([](const QString &) { return false; });
    w.actPrint->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("文件已保存：%1\n本机没有设置打开.rtf文件的程序。")
                                        .arg(QDir::toNativeSeparators(opened[0])));
    EXPECT_TRUE(QFile::exists(opened[0]));

    // With MK3Result.rtf gone from the program folder, printing fails, tells the operator and logs
    // SaveWordError.
    QFile::remove(path(QStringLiteral("MK3Result.rtf")));
    w.actPrint->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("转存失败！"));
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("SaveWordError"));

    // A declined confirmation keeps everything. An accepted one clears the blank, the channels and
    // the cells.
    presenter.answer(false);
    w.actClear->trigger();
    EXPECT_TRUE(w.session().HasBlank());
    presenter.answer(true);
    w.actClear->trigger();
    EXPECT_FALSE(w.session().HasBlank());
    EXPECT_TRUE(w.session().ChannelKeys().isEmpty());
    EXPECT_EQ(w.CellText(1, 1), QString());
    // Column headers in row 0 survive the clear.
    EXPECT_EQ(w.CellText(0, 2), QStringLiteral("  2"));
    EXPECT_TRUE(w.actSelBlank->isChecked());
    // No queued answer is left over, so each clear asked exactly once.
    EXPECT_FALSE(presenter.pendingAnswers());
}

TEST_F(MK3CheckWindowTest, ClosingWithRowsNotStoredAsksToStoreThem)
{
    reader.driver = 23;
    TfrmMK3Check &w = open();
    const auto closeWindow = [&w] {
        auto *sub = w.parentWidget();
        return sub ? sub->close() : w.close();
    };
    chooseWells(w);
    // The database takes the plate's first row and refuses the others.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("create trigger refuseVResult before insert on T_VRESULT when "
                                            "(select count(*) from T_VRESULT) >= 1 begin select raise(abort, "
                                            "'database or disk is full'); end"),
                             false));
    runCheck(w);
    ASSERT_EQ(storedRows().size(), 1);
    // The rows left unstored count as unsaved work, which the close check below asks about.
    ASSERT_TRUE(w.HasUnsavedWork());

    // "取消" keeps the window; "保存" refused again keeps it too.
    presenter.clear();
    presenter.answerSave(SaveAnswer::Cancel);
    // The close asks whether to save. "Cancel" keeps the window open.
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(presenter.texts(), QStringList{"检测数据还没有保存，要保存吗"});
    presenter.answerSave(SaveAnswer::Save);
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(TfrmMK3Check::Instance(), &w);
    EXPECT_EQ(storedRows().size(), 1);

    // Once the database takes them, "保存" stores the rest of the plate (under its sample numbers) and closes.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("drop trigger refuseVResult"), false));
    // Once the database accepts inserts, saving stores the two missing rows with the plate's
    // original sample numbers and lets the close go ahead.
    presenter.answerSave(SaveAnswer::Save);
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(storedRows(),
              (QStringList{"2405000101|01|60|SF510", "2405000109|09|100|SF510", "2405000107|07|0|SF510"}));
}

TEST_F(MK3CheckWindowTest, ADragOverTheGridChoosesItsRectangle)
{
    reader.driver = 23;
    TfrmMK3Check &w = open();
    w.actSel->trigger();
    // Choosing A1 first shows that the drag adds to the choice rather than replacing it.
    w.SelectCells(1, 1, 1, 1);
    QWidget *viewport = w.strgrdData->viewport();
    const auto centre = [&w](int row, int column) {
        // The centre of a cell in viewport coordinates, where the mouse events are sent.
        return w.strgrdData->visualRect(w.strgrdData->model()->index(row, column)).center();
    };
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(1, 1));
    EXPECT_FALSE(w.CellBackground(1, 1).isValid());  // the selection shows while it is dragged
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(2, 3));
    // Press at row 1, column 1 and release at row 2, column 3 give rows 1 to 2 and columns 1 to 3.
    // The keys are listed as "column,row".
    EXPECT_EQ(w.session().ChannelKeys(), (QStringList{"1,1", "1,2", "2,1", "2,2", "3,1", "3,2"}));
    // After release, A1 shows the channel colour again.
    EXPECT_EQ(w.CellBackground(1, 1), QColor(102, 255, 204));
}
