/*
 * These tests exercise the two upload dialogs against a loopback SOAP server. `TfrmDataNetSend`
 * writes the chosen result rows into a package file under datatrans and hands back a WHERE clause
 * with its values that selects those rows. `TfrmUploadFile` goes through four kinds in turn: it
 * writes memo lines, advances `Gauge_Total`, and marks rows sent only after a server has taken
 * their package. A failure stops the batch with `CurrentKind` at -1. The tests inspect the package
 * files, the server's reassembled chunks, the memo and the stored upload times.
 */
#include "exchange/SentMarks.h"
#include "exchange/forms/DataNetSend.h"
#include "exchange/forms/UploadFile.h"
#include "foundation/text/DateText.h"
#include "foundation/widgets/OptionalDateEdit.h"
#include "tests/exchange/SecondServerFixture.h"
#include "tests/support/UploadTimes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>

using Reply = LoopbackSoapServer::Reply;

class BatchUploadFormsTest : public SecondServerTest
{
protected:
    void TearDown() override
    {
        // The prompt player is static, so it is reset here to keep a recording lambda from
        // reaching into a later test.
        TfrmUploadFile::SetPromptPlayer({});
        SecondServerTest::TearDown();
    }
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        return db().GetValueList(sql, QStringLiteral("v"), params);
    }
    QStringList packageFiles() const
    {
        // The package files are listed by name, one per package written.
        return QDir(path(QStringLiteral("datatrans"))).entryList(QDir::Files, QDir::Name);
    }
    // A working folder that cannot take a package.
    void blockPackages()
    {
        QDir(path(QStringLiteral("datatrans"))).removeRecursively();
        // A plain file sits where the folder should be, so writing a package fails while the rest
        // of the setup still works.
        writeFile(QStringLiteral("datatrans"), "not a folder");
    }
    void addFoodCheck(const QString &id, int checkType, const QString &date, int items)
    {
        exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, CheckType, GreatKind, LittleKind, SampleName, "
                            "CheckDate) VALUES (?, ?, '畜禽类', '畜肉', '猪肉', ?)"),
             {id, checkType, date});
        // Item ids are the record id with 1..items appended, so each food check brings `items`
        // rows into T_FoodCheckItem.
        for (int i = 1; i <= items; ++i)
            exec(QStringLiteral("INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject) "
                                "VALUES (?, ?, '瘦肉精')"),
                 {id + QString::number(i), id});
    }
    // Starts the batch and waits until it has ended (all four kinds, or a stop).
    void runBatch(TfrmUploadFile &form)
    {
        form.cxButton1Click();
        // The batch is finished once the gauge reaches 4 or a stop sets `CurrentKind` to -1. The
        // uploads still have to be waited for after that, before the rows can be inspected.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form.CurrentKind() == -1 || form.Gauge_Total->value() == 4; }, 30000));
        waitForUploads();
    }
    static QStringList memo(const TfrmUploadFile &form) { return form.Memo1->toPlainText().split(QLatin1Char('\n')); }
};

// The dialog packs the chosen rows and writes nothing to them: the package carries the time it was made as their
// upload date, and a row's stored upload time changes only once a server took it.
TEST_F(BatchUploadFormsTest, DataNetSendPacksTheChosenRowsWithTheTimeOfThePackage)
{
    const QString today = addResult(QStringLiteral("2024-05-10 08:00:00"), 10);
    const QString todaySent = addResult(QStringLiteral("2024-05-10 07:00:00"), 10, 1);
    const QString tomorrow = addResult(QStringLiteral("2024-05-11 00:00:00"), 10);
    const QString lastWeek = addResult(QStringLiteral("2024-05-04 09:00:00"), 10, 0);
    const QString lastMonth = addResult(QStringLiteral("2024-04-12 09:00:00"), 10);
    const QString older = addResult(QStringLiteral("2024-03-01 09:00:00"), 10, 1);
    enum Choice { Today, Week, Month, Range };
    struct Case {
        const char *name;
        Choice choice;
        std::optional<QDate> begin, end;
        bool includeSent;
        QStringList rows;
    };
    const QList<Case> cases{
        {"today, unsent", Today, {}, {}, false, {today}},
        {"today, sent too", Today, {}, {}, true, {today, todaySent}},
        {"week", Week, {}, {}, false, {today, lastWeek}},
        {"month", Month, {}, {}, false, {today, lastWeek, lastMonth}},
        {"range of two days", Range, QDate(2024, 5, 10), QDate(2024, 5, 11), false, {today, tomorrow}},
        {"range without dates: every row, sent ones too", Range, {}, {}, false,
         {today, todaySent, tomorrow, lastWeek, lastMonth, older}},
    };
    // Sent rows get a known upload time so that `StoredUploadTimes` would show any write the
    // dialog makes.
    exec(QStringLiteral("UPDATE T_VRESULT SET UPLOADDATE = '2024-05-09 14:28:35' WHERE ISSEND = 1"));
    const QStringList uploadTimes = StoredUploadTimes();
    int second = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs one second later than the one before, so each package carries its own
        // time and the check on UPLOADDATE cannot pass on a time left from an earlier case.
        const QDateTime now(QDate(2024, 5, 10), QTime(9, 0, ++second));
        Clock::setNow(now);
        TfrmDataNetSend form;
        // The radio buttons are listed in the order of `Choice`, so the enum value picks the
        // button.
        QList<QRadioButton *>{form.rdb_today, form.rdb_week, form.rdb_Month, form.rdb_time}[c.choice]->setChecked(true);
        form.dxDE_Begin->setValue(c.begin);
        form.dxDE_end->setValue(c.end);
        form.ckb_allrecord->setChecked(c.includeSent);

        form.btn_OKClick();

        ASSERT_EQ(form.result(), QDialog::Accepted);
        QStringList expected = c.rows;
        std::sort(expected.begin(), expected.end(), [](auto &a, auto &b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(StoredUploadTimes(), uploadTimes);
        // The condition handed back selects exactly the packed rows.
        EXPECT_EQ(column(QStringLiteral("select VRESULTID as v from T_VRESULT ") + form.WhereClause +
                             QStringLiteral(" order by 1"),
                         form.WhereValues),
                  expected);
        const QByteArray package = readFile(QStringLiteral("datatrans/") + QFileInfo(form.FileName).fileName());
        EXPECT_TRUE(package.startsWith("\x14\x13\x12\r\nS-1\x14pw1\r\nv2010_1\r\n"));
        const QList<QByteArray> lines = package.split('\n');
        // Three header lines, one line per row, then an empty piece after the final '\n'. With
        // "today, sent too" that is 3 + 2 + 1 = 6 pieces.
        ASSERT_EQ(lines.size(), 3 + expected.size() + 1);  // the last line's CR LF ends the file
        QStringList packed;
        for (const QByteArray &line : lines.mid(3, expected.size())) {
            const QList<QByteArray> fields = line.split('\x14');
            packed << QString::fromLatin1(fields.value(0));
            EXPECT_EQ(fields.value(8), DateText::Format(now).toLatin1());  // UPLOADDATE
        }
        std::sort(packed.begin(), packed.end(), [](auto &a, auto &b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(packed, expected);
        EXPECT_TRUE(presenter.texts().isEmpty());
    }
    // Each case wrote its own file, so no package overwrote another.
    EXPECT_EQ(packageFiles().size(), cases.size());
}

TEST_F(BatchUploadFormsTest, DataNetSendRefusesWithoutStationAndStaysOpenOnAWriteFailure)
{
    addResult(QStringLiteral("2024-05-10 08:00:00"), 10);
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QString());
    TfrmDataNetSend form;
    form.btn_OKClick();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请您先到系统选项中填写注册ID号!")});
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(packageFiles().isEmpty());

    presenter.clear();
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QStringLiteral("S-1"));
    blockPackages();
    // The log count is taken before the click, so `logCategories` reports only the entries this
    // attempt added.
    const int logs = Mylog::ReadLast(2000).size();
    form.btn_OKClick();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传失败，请检查系统设置！")});
    EXPECT_EQ(logCategories(logs), QStringList{QStringLiteral("DataNetSendError")});
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(BatchUploadFormsTest, NothingToSendSkipsEveryKind)
{
    TfrmUploadFile form;
    form.cxButton1Click();
    QStringList expected;
    // With no data, each kind adds four memo lines: a blank line, "generated (0 rows)", "skipped"
    // and "succeeded". The gauge still reaches 4 and the server gets no call.
    for (const char *name : {"农残检测", "通用检测", "气相色谱仪检测", "检测日报"}) {
        const QString quoted = QStringLiteral("'%1'").arg(QString::fromUtf8(name));
        expected << QStringLiteral("  ") << QStringLiteral("生成") + quoted + QStringLiteral("数据(0 条)")
                 << QStringLiteral("跳过上传 ") + quoted << quoted + QStringLiteral(" 数据上传成功!");
    }
    EXPECT_EQ(memo(form), expected);
    EXPECT_EQ(form.Gauge_Total->value(), 4);
    EXPECT_TRUE(server->calls().isEmpty());
}

TEST_F(BatchUploadFormsTest, PackagesCountRecordsAndItemsAndSuccessMarksOnlyTheCarriedRows)
{
    QStringList prompts;
    TfrmUploadFile::SetPromptPlayer([&](QWidget *, const QString &name) { prompts << name; });
    MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), false, QStringLiteral("Y"));
    const QString inRange = addResult(QStringLiteral("2024-05-03 00:00:00"), 10);
    // The date range is 2024-05-03 to 2024-05-10, and 23:59:59 on the last day still falls inside
    // it. 2024-05-02 23:59:59 does not, and the row already sent is left out as well. That leaves
    // two rows for the first kind.
    const QString lastDay = addResult(QStringLiteral("2024-05-10 23:59:59"), 10);
    const QString before = addResult(QStringLiteral("2024-05-02 23:59:59"), 10);
    const QString sentBefore = addResult(QStringLiteral("2024-05-05 10:00:00"), 10, 1);
    addFoodCheck(QStringLiteral("{F1}"), 1, QStringLiteral("2024-05-09 10:00:00"), 3);
    addFoodCheck(QStringLiteral("{F2}"), 1, QStringLiteral("2024-05-08 10:00:00"), 3);
    // A result saved while the first package travels is in the range but was not carried.
    QString late;
    server->onChip = [&](int) {
        if (late.isEmpty())
            late = addResult(QStringLiteral("2024-05-09 12:00:00"), 10);
    };
    TfrmUploadFile form;
    form.cxDateEdit1->setValue(QDate(2024, 5, 3));
    EXPECT_EQ(form.cxDateEdit2->value(), QDate(2024, 5, 10));

    runBatch(form);

    const QStringList lines = memo(form);
    EXPECT_TRUE(lines.contains(QStringLiteral("生成'农残检测'数据(2 条)")));
    // The general-check count of 8 is the two food checks plus their 3 items each: 2 + 6.
    EXPECT_TRUE(lines.contains(QStringLiteral("生成'通用检测'数据(8 条)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("开始上传 '通用检测'数据")));
    EXPECT_EQ(lines.last(), QStringLiteral("'检测日报' 数据上传成功!"));
    EXPECT_EQ(form.Gauge_Total->value(), 4);
    EXPECT_EQ(sentIds(), (QStringList{inRange, lastDay}));
    EXPECT_EQ(db().Scalar(QStringLiteral("select UPLOADDATE from T_VRESULT where VRESULTID=?"), {sentBefore}),
              QString());  // sent before and outside the unsent rows: untouched
    EXPECT_EQ(sentIds(QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID")),
              (QStringList{QStringLiteral("{F1}"), QStringLiteral("{F2}")}));
    EXPECT_FALSE(late.isEmpty());
    EXPECT_FALSE(sentIds().contains(late));
    EXPECT_FALSE(sentIds().contains(before));
    // With UseAudio set, the prompt named "UploadFile" plays exactly once, when the whole batch
    // has succeeded.
    EXPECT_EQ(prompts, QStringList{QStringLiteral("UploadFile")});
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(BatchUploadFormsTest, NoDataOnTheLastKindAndAFailureThatStops)
{
    QStringList prompts;
    TfrmUploadFile::SetPromptPlayer([&](QWidget *, const QString &name) { prompts << name; });
    MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), false, QStringLiteral("Y"));
    exec(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID, CheckDate) VALUES ('{D1}', '2024-05-09')"));
    // `finalStatus` -101 makes the last kind end as "succeeded (no data)". That still completes
    // the gauge, but it plays no prompt and marks no daily row.
    server->finalStatus = -101;
    {
        TfrmUploadFile form;
        runBatch(form);
        EXPECT_EQ(memo(form).last(), QStringLiteral("'检测日报' 上传成功(无数据)!"));
        EXPECT_EQ(form.Gauge_Total->value(), 4);
    }
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(sentIds(QStringLiteral("T_StatDaily"), QStringLiteral("StatDailyID")).isEmpty());

    addFoodCheck(QStringLiteral("{F1}"), 1, QStringLiteral("2024-05-09 10:00:00"), 1);
    // T_VRESULT is empty here, so the first kind is skipped and advances the gauge to 1. The
    // food-check kind then fails with -3, and the batch stops before kinds 3 and 4.
    server->finalStatus = -3;
    server->clearCalls();
    presenter.clear();
    TfrmUploadFile form;
    runBatch(form);
    const QStringList lines = memo(form);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("连接服务器失败! "), QStringLiteral("'通用检测' 数据上传失败(-3)!")}));
    EXPECT_EQ(form.CurrentKind(), -1);
    EXPECT_EQ(form.Gauge_Total->value(), 1);
    EXPECT_TRUE(sentIds(QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID")).isEmpty());
    EXPECT_EQ(server->calls(QStringLiteral("GetFileIndex")).size(), 1);  // kinds 3 and 4 never started
}

// Every row sent again, to both servers, and refused: no upload time moves, of the rows sent before or of any other.
TEST_F(BatchUploadFormsTest, ARefusedBatchLeavesEveryUploadTimeAsItWas)
{
    LoopbackSoapServer second;
    setSecondServer(second);
    MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("SecondServerActive"), false,
                       QStringLiteral("Y"));
    const QString sentBefore = addResult(QStringLiteral("2024-05-09 08:00:00"), 10, 1);
    exec(QStringLiteral("UPDATE T_VRESULT SET UPLOADDATE = '2024-05-09 14:28:35' WHERE VRESULTID = ?"), {sentBefore});
    addResult(QStringLiteral("2024-05-09 09:00:00"), 10);
    // An `indexResult` of 1 makes each server refuse the package after one GetFileIndex call. The
    // batch stops, and none of the upload times may change.
    server->indexResult = 1;
    second.indexResult = 1;
    const QStringList before = StoredUploadTimes();
    TfrmUploadFile form;
    // According to the comment above the test, this checkbox makes the batch take every row,
    // including rows sent before.
    form.cxCheckBox1->setChecked(true);
    runBatch(form);
    EXPECT_EQ(form.CurrentKind(), -1);
    EXPECT_EQ(server->calls(QStringLiteral("GetFileIndex")).size(), 1);
    EXPECT_EQ(second.calls(QStringLiteral("GetFileIndex")).size(), 1);
    EXPECT_EQ(StoredUploadTimes(), before);
}

TEST_F(BatchUploadFormsTest, AWriteFailureStopsTheBatchAndAClosedFormTakesNoResult)
{
    TfrmUploadFile form;
    blockPackages();
    const int logs = Mylog::ReadLast(2000).size();
    form.cxButton1Click();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传失败，请检查系统设置！")});
    EXPECT_TRUE(logCategories(logs).contains(QStringLiteral("DataNetSendError")));
    EXPECT_EQ(form.CurrentKind(), -1);
    // The write failed before any kind started, so the memo stays empty.
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());

    presenter.clear();
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QString());
    // The same form is reused after the failure, and with the ID cleared it refuses on the missing
    // registration ID before trying to write anything.
    form.cxButton1Click();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请您先到系统选项中填写注册ID号!")});
}

TEST_F(BatchUploadFormsTest, TheSecondServerGetsACopyOfEachPackage)
{
    LoopbackSoapServer second;
    setSecondServer(second);
    MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("SecondServerActive"), false,
                       QStringLiteral("Y"));
    const QString key = addResult(QStringLiteral("2024-05-09 08:00:00"), 10);
    TfrmUploadFile form;
    runBatch(form);

    EXPECT_EQ(form.Gauge_Total->value(), 4);
    EXPECT_EQ(sentIds(), QStringList{key});
    const auto firstIndex = server->calls(QStringLiteral("GetFileIndex"));
    const auto copyIndex = second.calls(QStringLiteral("GetFileIndex"));
    ASSERT_EQ(firstIndex.size(), 1);
    ASSERT_EQ(copyIndex.size(), 1);
    const QByteArray original = server->assembled(firstIndex[0].params.value(QStringLiteral("FileGUID")));
    const QByteArray copy = second.assembled(copyIndex[0].params.value(QStringLiteral("FileGUID")));
    // Each package opens with its own server's station ID and password, so only that header line
    // differs between the original and the copy.
    EXPECT_TRUE(original.startsWith("\x14\x13\x12\r\nS-1\x14pw1\r\n"));
    EXPECT_TRUE(copy.startsWith("\x14\x13\x12\r\nS-2\x14pw2\r\n"));
    // The same record (its upload stamp aside) in both.
    EXPECT_EQ(original.split('\x14').value(3), copy.split('\x14').value(3));
    EXPECT_EQ(original.count("\r\n"), copy.count("\r\n"));
}
