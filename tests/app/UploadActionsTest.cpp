// The main window's hidden upload actions end to end: the package dialog and the batch upload, with their real
// dialogs, against loopback servers.
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "exchange/DataTransThread.h"
#include "exchange/forms/DataNetSend.h"
#include "exchange/forms/UploadFile.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "tests/app/FakeComponent.h"
#include "tests/support/LoopbackSoapServer.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAction>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class UploadActionsTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // A fixed clock makes "today" 2024-05-10 and "the week" a fixed range, so the times of the
        // inserted rows decide which rows a package carries.
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        WindowRegistry::instance().clear();
        RegisterProgramWindows();
        db();
        // Two loopback servers are given as the two transfer addresses, each with its own station
        // ID and password, so each test can see which server received what.
        setting(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), first.hostAndPort());
        setting(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress1"), second.hostAndPort());
        setting(QStringLiteral("System"), QStringLiteral("MyRegID"), QStringLiteral("S-1"));
        setting(QStringLiteral("System"), QStringLiteral("MyRegPwd"), QStringLiteral("pw1"));
        setting(QStringLiteral("System"), QStringLiteral("MyRegID1"), QStringLiteral("S-2"));
        setting(QStringLiteral("System"), QStringLiteral("MyRegPwd1"), QStringLiteral("pw2"));
        window = std::make_unique<TfrmMain>(std::make_unique<FakeComponent>());
    }
    void TearDown() override
    {
        // Uploads run on `DataTransThread` objects. Waiting for the count to reach zero keeps any
        // thread from outliving the window, and processing events delivers the signals those
        // threads queued when they ended.
        EXPECT_TRUE(QTest::qWaitFor([] { return DataTransThread::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
        TfrmDataNetSend::beforeExec = nullptr;
        TfrmUploadFile::beforeExec = nullptr;
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    void setting(const QString &section, const QString &key, const QString &value)
    {
        ASSERT_TRUE(MyReg::WriteString(section, key, false, value));
    }
    QString addResult(const QString &timedo, const QVariant &isSend = QVariant())
    {
        // ISSEND is left null unless given, and the tests treat a null the same as 0, meaning
        // unsent.
        db().ExecSQL(QStringLiteral("INSERT INTO T_VRESULT (CHECKUNIT, RATE, TIMEDO, ISSEND) VALUES ('站', 12.5, ?, ?)"),
                     false, {timedo, isSend});
        // The new row's id is taken as the largest VRESULTID after the insert.
        return db().Scalar(QStringLiteral("select max(VRESULTID) from T_VRESULT"));
    }
    QStringList sent()
    {
        // A row counts as sent only when ISSEND is 1 and it has an upload date.
        return db().GetValueList(QStringLiteral("select VRESULTID from T_VRESULT where ISSEND=1 and UPLOADDATE is not "
                                                "null order by VRESULTID"),
                                 QStringLiteral("VRESULTID"));
    }
    // Each package a server received, as it reassembled it, beside the file the station wrote.
    void expectPackagesArrivedWhole(const LoopbackSoapServer &server, int count)
    {
        const auto indexes = server.calls(QStringLiteral("GetFileIndex"));
        EXPECT_EQ(indexes.size(), count);
        for (const auto &call : indexes) {
            // The GUID each GetFileIndex call named is both the key of the chunks the server
            // reassembled and the name of the file in datatrans, so the two can be compared byte
            // for byte.
            const QString guid = call.params.value(QStringLiteral("FileGUID"));
            EXPECT_EQ(server.assembled(guid), readFile(QStringLiteral("datatrans/") + guid + QStringLiteral(".txt")))
                << guid.toStdString();
        }
    }

    LoopbackSoapServer first, second;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(UploadActionsTest, PackageDialogUploadsAndMarksTheCarriedRows)
{
    const QStringList carried{addResult(QStringLiteral("2024-05-10 08:00:00")),
                              addResult(QStringLiteral("2024-05-10 08:10:00"), 0)};
    addResult(QStringLiteral("2024-05-10 07:00:00"), 1);  // sent before: not carried
    addResult(QStringLiteral("2024-05-09 08:00:00"));      // not today
    // A result saved while the package travels is today's and unsent, but not carried.
    QString late;
    // `onChip` fires on each chunk the first server receives. The empty-string guard adds the late
    // row only once, while the upload is under way.
    first.onChip = [&](int) {
        if (late.isEmpty())
            late = addResult(QStringLiteral("2024-05-10 08:55:00"));
    };
    TfrmDataNetSend::beforeExec = [](TfrmDataNetSend &d) {
        // The dialog's default choice is kept, and OK is clicked once the dialog's event loop
        // runs.
        QTimer::singleShot(0, &d, [&d] { d.btn_OK->click(); });  // "today", unsent rows
    };

    window->action(QStringLiteral("actDataNetSend"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DataTransThread::Instances == 0; }, 30000));
    QCoreApplication::processEvents();

    expectPackagesArrivedWhole(first, 1);
    EXPECT_EQ(sent(), carried);
    EXPECT_FALSE(late.isEmpty());
    EXPECT_TRUE(presenter.texts().isEmpty());
    // SecondServerActive is not set here, so the second server must see no call at all.
    EXPECT_TRUE(second.calls().isEmpty());
}

TEST_F(UploadActionsTest, BatchUploadSendsEveryKindToBothServers)
{
    setting(QStringLiteral("SystemOptions"), QStringLiteral("SecondServerActive"), QStringLiteral("Y"));
    // The week ends on 2024-05-10. A row at 2024-05-03 00:00:01 is inside it, and one at
    // 2024-05-02 23:59:59 is outside it.
    const QStringList carried{addResult(QStringLiteral("2024-05-09 08:00:00")),
                              addResult(QStringLiteral("2024-05-03 00:00:01"))};
    addResult(QStringLiteral("2024-05-02 23:59:59"));  // before the week
    db().ExecSQL(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID, SampleName, CheckDate) VALUES ('{D1}', '白菜', "
                                "'2024-05-08')"),
                 false);
    int total = -1;
    TfrmUploadFile::beforeExec = [&](TfrmUploadFile &f) {
        QTimer::singleShot(0, &f, [&f] { f.cxButton1->click(); });
        auto *poll = new QTimer(&f);
        // Every 10 ms the poll closes the dialog once all four kinds are done (gauge at 4) or the
        // batch has stopped (`CurrentKind` is -1). It records the gauge in `total` so the test can
        // tell which of the two ended it.
        QObject::connect(poll, &QTimer::timeout, &f, [&f, &total] {
            if (f.Gauge_Total->value() == 4 || f.CurrentKind() == -1) {
                total = f.Gauge_Total->value();
                f.reject();
            }
        });
        poll->start(10);
    };

    window->action(QStringLiteral("ActUploadFile"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DataTransThread::Instances == 0; }, 30000));
    QCoreApplication::processEvents();

    EXPECT_EQ(total, 4);
    // Of the four kinds only results and daily statistics have data, so each server gets exactly
    // two packages.
    expectPackagesArrivedWhole(first, 2);
    expectPackagesArrivedWhole(second, 2);
    EXPECT_EQ(sent(), carried);
    EXPECT_EQ(db().Scalar(QStringLiteral("select IsSend from T_StatDaily")), QStringLiteral("1"));
    EXPECT_TRUE(presenter.texts().isEmpty());
}
