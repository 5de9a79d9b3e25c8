// A pesticide result with its control curve under a power cut (tests/support/PowerCut): the curve, the result and
// the settings that name them are on the disk when the program says so, the setting of the channel's last curve
// never names a curve the disk lacks, and a start on what the disk held loads the curve back, or says that the
// channel's control is gone when the setting names one the library does not hold.
#include "tests/pesticide/CheckResultFixture.h"

#include "foundation/settings/IniFile.h"
#include "foundation/shell/WindowRegistry.h"
#include "pesticide/CheckResultEntry.h"
#include "pesticide/ContrastLibrary.h"
#include "pesticide/CurvePoints.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/ContrastCurveLibrary.h"
#include "pesticide/forms/RegisterChannelWindows.h"
#include "pesticide/forms/RegisterContrastLibrary.h"
#include "tests/support/PowerCut.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

namespace {

class PesticidePowerCutTest : public CheckResultTest
{
protected:
    void SetUp() override
    {
        CheckResultTest::SetUp();
        db().CloseAll();  // opened again on the watched disk
        cut = std::make_unique<PowerCut>(folder());
        WindowRegistry::instance().clear();
        RegisterChannelWindows(WindowRegistry::instance());
        RegisterContrastLibrary();
    }
    void TearDown() override
    {
        delete window.data();
        WindowRegistry::instance().clear();
        ContrastCurveLibrary::Install({});
        CheckResultTest::TearDown();
        cut.reset();
    }

    // Starts on a disk as the power cut left it: the program folder is that disk, the data module opens it anew,
    // and channel 1's window opens as at a start.
    TFrmCheckPesticideChild *startOn(const QString &disk)
    {
        qputenv("QUILLFIELD_HOME", disk.toUtf8());
        EXPECT_TRUE(db().ConnectDatabase()) << presenter.lastText().toStdString();
        const auto shown = WindowRegistry::instance().show(WindowKind::CheckPesticideChild, nullptr, {1});
        window = qobject_cast<TFrmCheckPesticideChild *>(shown.value().value<QObject *>());
        return window;
    }

    std::unique_ptr<PowerCut> cut;
    QPointer<TFrmCheckPesticideChild> window;
};

// What a disk holds of the control curve, the result and the settings naming the curve.
Held curveAndResultHeld(const QString &disk, const QString &guid)
{
    const QString database = disk + QStringLiteral("/NORVEXdb.mdb");
    const std::optional<QString> last = IniFile(disk + QStringLiteral("/SysSetup.ini"))
                                            .value(QStringLiteral("System"), ContrastLibrary::LastCurveKey(1));
    const QStringList parts = {
        QStringLiteral("(select count(*) from T_CONTRASTNOSTD where INDICATOR = 'C1')"),
        QStringLiteral("(select count(*) from T_CONTRAST)"),
        QStringLiteral("(select count(*) from T_VRESULT where VResultGUID = '%1' and RATE = 74.99)").arg(guid),
        QStringLiteral("(select count(*) from T_CONTRASTNOSTD where 'N' || CONTRASTNOSTDID = '%1')")
            .arg(last.value_or(QString())),
    };
    const QStringList rows = PowerCut::Shell(
        database, QStringLiteral("pragma integrity_check; select ") + parts.join(QStringLiteral(" || '|' || ")) + ';');
    if (rows.size() != 2 || rows[0] != QLatin1String("ok"))
        return Held::half(rows.join(QLatin1Char(' ')));
    const QStringList n = rows[1].split(QLatin1Char('|'));
    if (last && !last->isEmpty() && n[3] != QLatin1String("1"))
        return Held::half(QStringLiteral("the setting names %1, which the disk lacks").arg(*last));
    const bool curve = n[0] == QLatin1String("1") && n[1] == QLatin1String("37");
    if (!curve && (n[0] != QLatin1String("0") || n[1] != QLatin1String("0")))
        return Held::half(QStringLiteral("the curve is half there: ") + rows[1]);
    if (curve && n[2] == QLatin1String("1") && last)
        return Held::whole();
    return Held::absent();  // not all of it yet, nothing half
}

}  // namespace

TEST_F(PesticidePowerCutTest, ResultAndControlCurveAreWholeAndTheLastCurveSettingNeverRunsAhead)
{
    // The readings of the control phase, as a channel stores them (their commits do not wait for the disk).
    for (int i = 0; i <= 36; ++i)
        ASSERT_TRUE(CurvePoints::Store(CurvePoints::Kind::Control, 1, i, 5 * i, 95 - i));
    TCheckResultEntry entry;
    const auto save = [&] {
        ContrastLibrary::SaveRequest control;
        control.channel = 1;
        control.date = QDate(2026, 3, 5);
        control.silent = true;  // as a control that ran its time is stored
        if (ContrastLibrary::SaveControl(control) != ContrastLibrary::SaveOutcome::Saved)
            return false;
        entry.Create();
        entry.SetProviderKind(2);
        entry.values.rate = QStringLiteral("74.99");
        entry.values.threshold = QStringLiteral("50.00");
        entry.values.testTime = QStringLiteral("09:08:07");
        entry.values.guid = QStringLiteral("{22222222-2222-2222-2222-222222222222}");
        entry.RateChanged();
        entry.values.dealResult = QStringLiteral("销毁");
        return entry.Save() == TCheckResultEntry::SaveOutcome::SavedStayOpen && entry.values.verdict == 1;
    };
    const QString guid = QStringLiteral("{22222222-2222-2222-2222-222222222222}");
    EXPECT_EQ(cut->CheckCuts(save, [&](const QString &disk) { return curveAndResultHeld(disk, guid); }), "");

    // A start on what the disk held after the save: channel 1 has its control back.
    QTemporaryDir afterCut;
    cut->image().writeTo(afterCut.path());
    ASSERT_NE(startOn(afterCut.path()), nullptr);
    EXPECT_TRUE(window->ControlDone());
    EXPECT_EQ(window->StopNotice(), QString());
}

// A setting that names a curve the library does not hold (lost by an earlier build, or deleted) is told on the
// channel and ignored: the channel has no control and says why.
TEST_F(PesticidePowerCutTest, ALastCurveTheLibraryLacksIsToldOnTheChannel)
{
    MyReg::WriteSystemString(ContrastLibrary::LastCurveKey(1), QStringLiteral("N20260305090807654"));
    QTemporaryDir disk;
    cut->image().writeTo(disk.path());
    ASSERT_NE(startOn(disk.path()), nullptr);
    EXPECT_FALSE(window->ControlDone());
    EXPECT_EQ(window->StopNotice(), ContrastLibrary::MissingCurveText());
    EXPECT_TRUE(presenter.shown().isEmpty());
}

// An upload under a cut: rows are marked sent only after the server accepted them, by the upload's own worker for
// the XML upload and after the package's chips for a package, which is on the disk whole before it is sent. A cut
// before the mark leaves the rows unsent (the next upload sends them again), a cut after it leaves them marked, and
// never a mark without the package the server took.
TEST_F(PesticidePowerCutTest, AnUploadsPackageAndSentMarkAreWholeOrNotYet)
{
    using Reply = LoopbackSoapServer::Reply;
    setOption("System", "MyRegID", QStringLiteral("S0001"));
    setOption("System", "MyRegPwd", QStringLiteral("pw"));
    setOption("SystemOptions", "AutoUpload", QStringLiteral("Y"));
    struct Case {
        const char *name;
        int xmlAnswer;  // the XML upload's answer: 1 accepted, -1 refused (the package goes instead)
        const char *guid;
    };
    for (const Case &c : {Case{"as XML", 1, "{33333333-3333-3333-3333-333333333331}"},
                          Case{"as a package", -1, "{33333333-3333-3333-3333-333333333332}"}}) {
        SCOPED_TRACE(c.name);
        const int answer = c.xmlAnswer;
        server->on(QStringLiteral("ImportCheckData"), [answer](const auto &) { return Reply::integer(answer); });
        const QString guid = QLatin1String(c.guid);
        const QStringList packagesBefore = QDir(path(QStringLiteral("datatrans"))).entryList({QStringLiteral("UDF*")});
        QByteArray package;
        QString packageName;
        const auto upload = [&] {
            Clock::advance(1000);
            TCheckResultEntry entry;
            entry.Create();
            entry.SetProviderKind(2);
            entry.values.rate = QStringLiteral("30.00");
            entry.values.threshold = QStringLiteral("50.00");
            entry.values.guid = guid;
            if (entry.Save() != TCheckResultEntry::SaveOutcome::SavedStayOpen)
                return false;
            const auto marked = [&] {
                return scalar(QStringLiteral("select ISSEND from T_VRESULT where VResultGUID = ?"), {guid}) == "1";
            };
            if (!QTest::qWaitFor(marked, 15000))
                return false;
            QStringList files = QDir(path(QStringLiteral("datatrans"))).entryList({QStringLiteral("UDF*")});
            for (const QString &old : packagesBefore)
                files.removeAll(old);
            if (c.xmlAnswer > 0)
                return files.isEmpty();
            packageName = QStringLiteral("datatrans/") + files.value(0);
            package = readFile(packageName);
            return files.size() == 1 && server->assembled(QFileInfo(files[0]).completeBaseName()) == package;
        };
        const auto held = [&](const QString &disk) {
            const QStringList row = PowerCut::Shell(
                disk + QStringLiteral("/NORVEXdb.mdb"),
                QStringLiteral("select ifnull(ISSEND, 0) from T_VRESULT where VResultGUID = '%1';").arg(guid));
            const Held file = package.isEmpty() ? Held::whole() : PowerCut::FileHeld(disk, packageName, {}, package);
            if (file.kind == Held::Half)
                return file;
            if (row == QStringList{QStringLiteral("1")})
                return file.kind == Held::Whole ? Held::whole()
                                                : Held::half(QStringLiteral("marked sent without its package"));
            if (row.isEmpty() || row == QStringList{QStringLiteral("0")})
                return Held::absent();
            return Held::half(row.join(QLatin1Char(' ')));
        };
        EXPECT_EQ(cut->CheckCuts(upload, held), "");
    }
}
