// The qualitative/quantitative query window offscreen: its list, filters, pickers and sent colour; add, edit,
// delete and print; the export file, the workbook and the hidden import; uploads against a loopback server.
#include "tests/foodcheck/QueryFixture.h"
#include "tests/support/QueryWindowKeys.h"
#include "tests/support/LoopbackSoapServer.h"

#include "exchange/DataTransThread.h"
#include "foodcheck/forms/FoodCheckWindows.h"
#include "foodcheck/forms/QueryCheckGC.h"
#include "foodcheck/forms/QueryUploadRun.h"
#include "foodcheck/queries/FoodCheckFilters.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/text/WinColor.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/ButtonEdit.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/query/forms/SendColorSwatch.h"
#include "platform/ShellOpen.h"
#include "tests/support/OpenpyxlReader.h"
#include "tests/support/Tasks.h"
#include "tests/support/UploadTimes.h"
#include "platform/XlsxWriter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>


// Opens the qualitative/quantitative query window through the window registry. The entry window,
// audio prompts and report printing are replaced by recorders, so each test can check what the
// window asked for and with which arguments.
class QueryGCCheckTest : public FoodCheckQueryTest
{
protected:
    void SetUp() override
    {
        FoodCheckQueryTest::SetUp();
        WindowRegistry &r = WindowRegistry::instance();
        // The two stubs are registered after RegisterFoodCheckWindows. The tests rely on them
        // standing in for the real entry and prompt windows.
        r.clear();
        RegisterFoodCheckWindows();
        // The entry window is played by a script; prompts are recorded.
        r.registerShow(WindowKind::GCCheck, [this](QObject *, const QVariantList &args) {
            entryCalls << args;
            if (entryAction)
                entryAction(args);
            return QVariant(entrySaves);
        });
        r.registerShow(WindowKind::PlayAudioPrompt, [this](QObject *, const QVariantList &args) {
            prompts << args.value(0).toString();
            return QVariant();
        });
        // Each print request is captured as its list of keys instead of showing a report. TearDown
        // puts the report call back.
        TFrmQueryGCCheck::printReport = [this](const QStringList &ids) { printed << ids; };
        // Uploads go to the loopback server. The station password set here is the one the upload
        // test later finds inside the assembled package, and web requests get a 5000 ms timeout.
        setting(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), server.hostAndPort());
        setting(QStringLiteral("System"), QStringLiteral("MyRegPwd"), QStringLiteral("pw1"));
        setting(QStringLiteral("WebService"), QStringLiteral("RequestTimeoutMs"), QStringLiteral("5000"));

        // Today is 2026-03-05: two records of the last three days, an older unsent one, another family.
        addRecord(QStringLiteral("{R1}"), QStringLiteral("B2"), QStringLiteral("2026-03-05 08:00:00"),
                  {{QStringLiteral("IsSend"), 1}, {QStringLiteral("VerdictID"), 1},
                   {QStringLiteral("UploadDate"), QStringLiteral("2026-03-05 08:30:00")}});
        addItem(QStringLiteral("{R1}"), QStringLiteral("铅"), QStringLiteral("0.1"));
        // R2 is two days old and failed (VerdictID 2). It has no IsSend value, yet the upload
        // tests treat it as unsent.
        addRecord(QStringLiteral("{R2}"), QStringLiteral("B1"), QStringLiteral("2026-03-03 10:00:00"),
                  {{QStringLiteral("VerdictID"), 2}, {QStringLiteral("SampleName"), QStringLiteral("白菜")}});
        addItem(QStringLiteral("{R2}"), QStringLiteral("镉"), QStringLiteral("0.5"), 2);
        // R3 is older than the default start date of 2026-03-02, so it is not listed. It is still
        // unsent, so an upload of all unsent records packs it.
        addRecord(QStringLiteral("{R3}"), QStringLiteral("B3"), QStringLiteral("2026-03-01 10:00:00"),
                  {{QStringLiteral("IsSend"), 0}});
        // R4 lies inside the dates but belongs to the other-methods family. This window's list
        // never shows it, and no upload here marks it.
        addRecord(QStringLiteral("{R4}"), QStringLiteral("B4"), QStringLiteral("2026-03-04 10:00:00"),
                  {{QStringLiteral("CheckType"), FoodCheck::OtherMethods}});
    }
    void TearDown() override
    {
        // Waiting for uploads first means no transfer thread is still running when the window is
        // deleted and the static hooks are reset.
        waitForUploads();
        // Deleting a null pointer does nothing. This covers tests that never opened a window, and
        // the early-end cases whose window has already deleted itself.
        delete window.data();
        // The static hooks outlive each test, so all three are reset here. Printing goes back to
        // the report, and the picker hook and shell opener are cleared.
        TFrmQueryGCCheck::printReport = [](const QStringList &ids) { TShowReport::ShowRpGCCheckResult(ids); };
        TFrmPublicEdit::beforeExec = nullptr;
        ShellOpen::SetOpener({});
        WindowRegistry::instance().clear();
        FoodCheckQueryTest::TearDown();
    }

    void setting(const QString &section, const QString &key, const QString &value)
    {
        // ASSERT in a void helper returns only from the helper, so the test itself carries on
        // after a failed write.
        ASSERT_TRUE(MyReg::WriteString(section, key, false, value));
    }
    TFrmQueryGCCheck &open()
    {
        // The registry returns the window as a QObject inside a QVariant, and the cast gives null
        // for any other type. The QPointer lets TearDown and the early-end test see when the
        // window deletes itself.
        window = qobject_cast<TFrmQueryGCCheck *>(
            WindowRegistry::instance().show(WindowKind::QueryGCCheck, nullptr)->value<QObject *>());
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(Tasks::WaitAll());  // its query
        return *window;
    }
    // The rows listed once the list's query has landed.
    QStringList listed(const char *field = "FoodCheckID")
    {
        EXPECT_TRUE(Tasks::WaitAll());
        QStringList out;
        // fetchAll is called before fetchedCount is read, so the loop sees every row of the result
        // and not just those fetched so far.
        window->ADOQuery1->fetchAll();
        for (int row = 0; row < window->ADOQuery1->fetchedCount(); ++row)
            out << window->ADOQuery1->text(row, QLatin1String(field));
        return out;
    }
    QString cell(int row, const char *field, int role = Qt::DisplayRole)
    {
        QueryListModel &list = *window->ADOQuery1;
        const QVariant v = list.data(list.index(row, list.columnOfField(QLatin1String(field))), role);
        // Background colours are compared by name. An uncoloured cell gives an invalid QColor,
        // whose name() is "#000000", the same as the expected QColor().name().
        return role == Qt::BackgroundRole ? v.value<QColor>().name() : v.toString();
    }
    QStringList sent()
    {
        // A record counts as sent only when it has both IsSend = 1 and an upload date. Sorting by
        // key makes the comparison independent of upload order.
        return column(QStringLiteral("select FoodCheckID from T_FoodCheck where IsSend = 1 and UploadDate is not null "
                                     "order by FoodCheckID"));
    }
    // The uploads' end, and the list queried again after them.
    static void waitForUploads()
    {
        // DataTransThread::Instances counts live transfer threads. Once it reaches zero, posted
        // events are processed so the thread's queued results reach the window, and then the tasks
        // the window started, such as the list's requery, are waited for.
        EXPECT_TRUE(QTest::qWaitFor([] { return DataTransThread::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(Tasks::WaitAll());
    }
    // Sends from the menu and waits until the upload has ended.
    void send(QAction *item)
    {
        EXPECT_TRUE(Tasks::WaitAll());
        item->trigger();
        waitForUploads();
        // The sending flag is polled because it may still be set just after the thread count
        // drops. The send button must be enabled again on every path.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->IsSending(); }, 5000));
        EXPECT_TRUE(window->tbSend->isEnabled());
    }

    // Each test gets its own server; SetUp writes its host and port into the settings.
    LoopbackSoapServer server;
    QPointer<TFrmQueryGCCheck> window;
    QList<QVariantList> entryCalls;
    std::function<void(const QVariantList &)> entryAction;
    // Returned by the stubbed entry window. True reports the entry as saved.
    bool entrySaves = true;
    QStringList prompts;
    QList<QStringList> printed;
};

TEST_F(QueryGCCheckTest, ListsTheLastThreeDaysWithItsColumnsAndTheSentColour)
{
    TFrmQueryGCCheck &w = open();
    // A second show returns the same object, so the registry keeps one instance of this window.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::QueryGCCheck, nullptr)->value<QObject *>(), &w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("定性定量检测查询"));
    // The default range runs from three days before today to today: 2026-03-05 minus three days is
    // 2026-03-02. That range takes in R1 and R2 but not R3, which is dated 2026-03-01.
    EXPECT_EQ(w.deBegin->value(), QDate(2026, 3, 2));
    EXPECT_EQ(w.deEnd->value(), QDate(2026, 3, 5));
    // R1 (03-05) comes before R2 (03-03) although its sample number B2 sorts after B1, so the list
    // runs by check date, newest first.
    EXPECT_EQ(listed(), QStringList({QStringLiteral("{R1}"), QStringLiteral("{R2}")}));
    EXPECT_EQ(w.lblRecordNum->text(), QStringLiteral("共2条记录"));
    QueryListModel &list = *w.ADOQuery1;
    EXPECT_EQ(list.columnCount(), 17);
    EXPECT_EQ(list.headerData(0, Qt::Horizontal).toString(), QStringLiteral("样品编号"));
    EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("样品大类"));
    EXPECT_EQ(list.headerData(6, Qt::Horizontal).toString(), QStringLiteral("户/档主"));
    EXPECT_EQ(cell(0, "VerdictID"), QStringLiteral("合格"));
    EXPECT_EQ(cell(1, "VerdictID"), QStringLiteral("不合格"));
    EXPECT_FALSE(w.edtProxyNo->isVisibleTo(&w));
    EXPECT_FALSE(w.cmbIsCheckOut->isVisibleTo(&w));
    EXPECT_FALSE(w.IsToolButtonVisible(w.tbImport));
    EXPECT_TRUE(w.IsToolButtonVisible(w.tbPrintAll));
    EXPECT_EQ(w.cmbCompanyType->count(), 2);  // a blank entry and the unlocked company type
    EXPECT_EQ(w.cmbCompanyType->itemText(1), QStringLiteral("批发市场"));
    EXPECT_EQ(w.cxSplitter1->toolTip(), QStringLiteral("隐藏查询窗体"));
    // The splitter button toggles the query panel, and its tool tip follows the state.
    w.cxSplitter1->click();
    EXPECT_EQ(w.cxSplitter1->toolTip(), QStringLiteral("显示查询窗体"));

    // Sent rows in the tool-tip background until another colour is chosen on the label.
    EXPECT_EQ(cell(0, "BillNo", Qt::BackgroundRole), WinColor::ToColor(WinColor::InfoBackground).name());
    // R2 is unsent, so its cell has no background colour.
    EXPECT_EQ(cell(1, "BillNo", Qt::BackgroundRole), QColor().name());
    // An empty answer plays a cancelled colour dialog, and the colour must stay the tool-tip
    // background.
    presenter.answerColor(std::nullopt);
    QTest::mouseDClick(w.lblSendColor, Qt::LeftButton);
    EXPECT_EQ(w.SendColor(), WinColor::InfoBackground);
    presenter.answerColor(WinColor::Red);
    QTest::mouseDClick(w.lblSendColor, Qt::LeftButton);
    // The chosen colour is written to the System section as a number, 255 for red. It applies at
    // once to the sent row and to the label.
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("System"), QStringLiteral("SendColor"), false, {}),
              QStringLiteral("255"));
    EXPECT_EQ(cell(0, "BillNo", Qt::BackgroundRole), QColor(Qt::red).name());
    EXPECT_EQ(w.lblSendColor->palette().color(QPalette::Window), QColor(Qt::red));

    // The panel's filters reach the list.
    w.edtSampleNo->setText(QStringLiteral("B1"));
    w.btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    // Of the listed records only R2 has sample number B1.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("{R2}")});
}

TEST_F(QueryGCCheckTest, PickersFillTheirFilters)
{
    TFrmQueryGCCheck &w = open();
    // pickWith installs a hook that runs once the picker's own event loop is running (a zero-delay
    // timer). The hook makes the picker active, filters by the given pinyin text, requires exactly
    // one visible row and chooses it.
    auto pickWith = [](const QString &pinyin) {
        TFrmPublicEdit::beforeExec = [pinyin](TFrmPublicEdit &form) {
            // Because the form is the timer's context, the lambda is dropped if the form is
            // destroyed before the timer fires.
            QTimer::singleShot(0, &form, [&form, pinyin] {
                QApplication::setActiveWindow(&form);
                form.applyPinyinFilter(pinyin);
                // A failed ASSERT here returns from the lambda only, so nothing is chosen.
                ASSERT_EQ(form.visibleRowCount(), 1);
                form.choose();
            });
        };
    };
    pickWith(QStringLiteral("jl"));
    w.beGreatKind->button->click();
    EXPECT_EQ(w.beGreatKind->text(), QStringLiteral("酒类"));
    // Picking a great kind fills both the visible name and the hidden ID field.
    EXPECT_EQ(w.txtGreatKindID->text(), QStringLiteral("02"));
    // The little kinds of the picked great kind only.
    pickWith(QString());
    // Even with an empty filter, exactly one row remains, because the picker lists only the little
    // kinds of 酒类.
    w.beLittleKind->button->click();
    EXPECT_EQ(w.beLittleKind->text(), QStringLiteral("白酒"));
    // A cancelled picker leaves the filter.
    TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &form) { QTimer::singleShot(0, &form, [&form] { form.reject(); }); };
    // The typed text must come through the rejected picker unchanged.
    w.beChecker->edit->setText(QStringLiteral("张"));
    w.beChecker->button->click();
    EXPECT_EQ(w.beChecker->text(), QStringLiteral("张"));
}

TEST_F(QueryGCCheckTest, AddEditDeleteAndPrint)
{
    TFrmQueryGCCheck &w = open();
    // A saved new record appears.
    entryAction = [this](const QVariantList &) {
        addRecord(QStringLiteral("{R5}"), QStringLiteral("B5"), QStringLiteral("2026-03-05 09:00:00"));
    };
    w.tbAdd->click();
    EXPECT_TRUE(Tasks::WaitAll());
    // An add passes false and an empty key to the entry window.
    EXPECT_EQ(entryCalls.value(0), (QVariantList{false, QString()}));
    // R5, at 09:00 on the fifth, lists before R1 at 08:00 because of the newest-first order.
    EXPECT_EQ(listed(), QStringList({QStringLiteral("{R5}"), QStringLiteral("{R1}"), QStringLiteral("{R2}")}));

    // An edit saved returns to its record, wherever it now stands; a double click edits too.
    w.setCurrentRow(2);
    // Moving R2 to 10:00 on the fifth makes it the newest record. It moves from row 2 to row 0,
    // and the current row follows it there.
    entryAction = [this](const QVariantList &) {
        exec(QStringLiteral("update T_FoodCheck set CheckDate = '2026-03-05 10:00:00' where FoodCheckID = '{R2}'"));
    };
    w.tbEdit->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(entryCalls.value(1), (QVariantList{true, QStringLiteral("{R2}")}));
    EXPECT_EQ(listed().value(0), QStringLiteral("{R2}"));
    EXPECT_EQ(w.currentRow(), 0);
    // Without an action the stub saves nothing new, but the double click must still reach the
    // entry window for a third call.
    entryAction = nullptr;
    emit w.cxGrid1->doubleClicked(w.ADOQuery1->index(1, 0));
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(entryCalls.size(), 3);

    // Print the current record, print all in list order.
    w.setCurrentRow(1);
    // After the edit the list reads R2, R5, R1, so row 1 prints R5 alone, and print all sends the
    // three keys in that order.
    w.tbPrint->click();
    w.tbPrintAll->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(printed, (QList<QStringList>{{QStringLiteral("{R5}")},
                                           {QStringLiteral("{R2}"), QStringLiteral("{R5}"), QStringLiteral("{R1}")}}));

    // Delete asks first; the record goes with its items.
    w.setCurrentRow(0);
    // The first answer is no, so all five records, R1 to R5, remain.
    presenter.answer(false);
    w.tbDelete->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("该操作将会删除当前选中的检测记录及子项，\r\n确定要进行吗？"));
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 5);
    presenter.answer(true);
    // Row 0 is R2. It is removed together with its item.
    w.tbDelete->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed(), QStringList({QStringLiteral("{R5}"), QStringLiteral("{R1}")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_FoodCheckItem where FoodCheckID = '{R2}'")),
              QStringLiteral("0"));
    // Every queued answer has been used by the two delete prompts.
    EXPECT_FALSE(presenter.pendingAnswers());
}

TEST_F(QueryGCCheckTest, ExportFileWorkbookAndHiddenImport)
{
    TFrmQueryGCCheck &w = open();
    // The save dialog answers a path without an extension, and the file appears with .tav added.
    presenter.answerFile(path(QStringLiteral("gc")));
    w.TAV1->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("保存完成!"));
    EXPECT_EQ(presenter.fileRequests.value(0).fileName, QStringLiteral("定性定量检测结果"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("gc.tav"))));

    // The workbook lists the records by sample number; the window keeps its own order.
    const QStringList before = listed("BillNo");
    QString opened;
    // The shell opener is replaced, so nothing is opened; the test keeps the path that would have
    // been opened.
    ShellOpen::SetOpener([&](const QString &target) {
        opened = target;
        return true;
    });
    w.EXECL1->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_FALSE(opened.isEmpty());
    // Writing the workbook in sample-number order must not reorder the window's list.
    EXPECT_EQ(listed("BillNo"), before);
    const auto book = OpenpyxlReader::Read(opened);
    ASSERT_TRUE(book);
    // Row 0 of the sheet is the header, so rows 1 and 2 hold B1 and B2 in sample-number order,
    // although the window lists B2 first.
    EXPECT_EQ(book->value(0).rows.value(1).value(0), QStringLiteral("B1"));
    EXPECT_EQ(book->value(0).rows.value(2).value(0), QStringLiteral("B2"));

    // The hidden import adds a record of this family and queries again.
    {
        // One sheet holds the six headers with one data row under them, and a second sheet is left
        // empty.
        XlsxWriter book(path(QStringLiteral("in.xlsx")));
        book.addSheet();
        const QStringList header{QStringLiteral("样本编号（检测编号）"), QStringLiteral("样品大类"),
                                 QStringLiteral("样品名称"), QStringLiteral("检测日期"), QStringLiteral("检测单位"),
                                 QStringLiteral("检测结果")};
        const QStringList row{QStringLiteral("B9"), QStringLiteral("蔬菜类"), QStringLiteral("芹菜"),
                              QStringLiteral("2026-03-04"), QStringLiteral("站1"), QStringLiteral("1")};
        for (int c = 0; c < header.size(); ++c) {
            book.writeText(0, c, header[c]);
            book.writeText(1, c, row[c]);
        }
        book.addSheet();
        ASSERT_TRUE(book.close());
    }
    presenter.clear();
    presenter.answerFile(path(QStringLiteral("in.xlsx")));
    // The import button is hidden (and so cannot be clicked); its handler stays.
    w.ImportWorkbook();
    // The file request must carry this filter text exactly as written.
    EXPECT_EQ(presenter.fileRequests.last().filter, QStringLiteral(" Excel File(*.xls)|*.xls"));
    // Both messages are shown in this order: the tally of the one row read, then the closing text.
    EXPECT_EQ(presenter.texts(), QStringList({QStringLiteral("检测数据共1条，已存在0条，不完整数据0条，导入1条"),
                                              QStringLiteral("没有导入检测结果！")}));
    // B9, dated 2026-03-04, lists between B2 (03-05) and B1 (03-03) by check date.
    EXPECT_EQ(listed("BillNo"), QStringList({QStringLiteral("B2"), QStringLiteral("B9"), QStringLiteral("B1")}));

    // Nothing listed: neither export runs.
    w.edtSampleNo->setText(QStringLiteral("none"));
    w.btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    presenter.clear();
    w.TAV1->trigger();
    w.EXECL1->trigger();
    // The two exports end their message with different exclamation marks, one ASCII and one
    // full-width, so each text is compared exactly.
    EXPECT_EQ(presenter.texts(), QStringList({QStringLiteral("您还没有选定数据!"), QStringLiteral("您还没有选定数据！")}));
}

TEST_F(QueryGCCheckTest, UploadOfAllUnsentMarksOnlyThePackedRows)
{
    // With audio turned on, the upload plays a prompt through the stubbed prompt window.
    setting(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), QStringLiteral("Y"));
    TFrmQueryGCCheck &w = open();
    // A record saved while the package travels is unsent, but was not packed.
    bool added = false;
    // onChip runs while package chips reach the server, which is after the package was written.
    // The flag makes it add the late record only once, however many chips arrive.
    server.onChip = [&](int) {
        if (!added) {
            added = true;
            addRecord(QStringLiteral("{LATE}"), QStringLiteral("B8"), QStringLiteral("2026-03-05 09:30:00"));
        }
    };
    send(w.pmiSendUnSendedData);

    EXPECT_TRUE(added);
    // R2 and R3 were unsent and packed, so both are now marked. R1 was already sent, and the late
    // record stays unmarked.
    EXPECT_EQ(sent(), QStringList({QStringLiteral("{R1}"), QStringLiteral("{R2}"), QStringLiteral("{R3}")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_FoodCheck where FoodCheckID = '{LATE}' and IsSend is null "
                                    "and UploadDate is null")),
              QStringLiteral("1"));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传完毕")});
    EXPECT_EQ(prompts, QStringList{QStringLiteral("UploadFile")});
    const auto indexes = server.calls(QStringLiteral("GetFileIndex"));
    ASSERT_EQ(indexes.size(), 1);
    const QByteArray package = server.assembled(indexes[0].params.value(QStringLiteral("FileGUID")));
    // The assembled package carries the station number from the entry fixture and the password set
    // in SetUp.
    EXPECT_TRUE(package.contains("3301000042\x14pw1\r\nv2010_gc1\r\n"));
    // R1 had been sent before, so it is not in the package.
    EXPECT_TRUE(package.contains("{R2}") && package.contains("{R3}") && !package.contains("{R1}"));
    // The list was read again: the late record shows.
    EXPECT_EQ(listed().value(0), QStringLiteral("{LATE}"));
}

TEST_F(QueryGCCheckTest, UploadOfTheQueriedRows)
{
    TFrmQueryGCCheck &w = open();
    // B1 lists R2 alone, so only R2 is packed. R1 stays sent from before, and R3 keeps IsSend 0.
    w.edtSampleNo->setText(QStringLiteral("B1"));
    w.btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    send(w.pmiSendQueryData);
    EXPECT_EQ(sent(), QStringList({QStringLiteral("{R1}"), QStringLiteral("{R2}")}));
    EXPECT_EQ(scalar(QStringLiteral("select ifnull(IsSend, '-') from T_FoodCheck where FoodCheckID = '{R3}'")),
              QStringLiteral("0"));
    // UseAudio is not set in this test, so no prompt is played.
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(QueryGCCheckTest, EveryEarlyEndEnablesSendingAgain)
{
    const QString failed = QStringLiteral("上传失败，请检查系统设置！");
    // Each case ends the upload before anything is marked. A non-empty text must appear among the
    // messages, and queried chooses the send-queried-rows menu item over send-all-unsent.
    struct EarlyEnd {
        const char *name;
        std::function<void(TFrmQueryGCCheck &)> setUp;
        bool queried;
        QString text;  // shown among the messages
    } cases[] = {
        {"the queried rows when none are listed",
         [](TFrmQueryGCCheck &w) {
             w.edtSampleNo->setText(QStringLiteral("none"));
             w.btnQuery->click();
             EXPECT_TRUE(Tasks::WaitAll());
         },
         true, QStringLiteral("没有可发送的数据")},
        {"second server without a station",
         [this](TFrmQueryGCCheck &) {
             // Turning the second server on without a second station ID ends the upload with the
             // unregistered message.
             setting(QStringLiteral("SystemOptions"), QStringLiteral("SecondServerActive"), QStringLiteral("Y"));
         },
         false, QStringLiteral("软件没有注册第二服务器，不能上传数据！")},
        {"the two-server window, which has no second selection for this window",
         [this](TFrmQueryGCCheck &) {
             setting(QStringLiteral("SystemOptions"), QStringLiteral("SecondServerActive"), QStringLiteral("Y"));
             // Even with a second station ID and address set, this window ends with the failure
             // text.
             setting(QStringLiteral("System"), QStringLiteral("MyRegID1"), QStringLiteral("S-2"));
             setting(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress1"), server.hostAndPort());
         },
         false, failed},
        {"the server refuses the package",
         [this](TFrmQueryGCCheck &) {
             // Every GetFileData call is answered with a fault, so the package never gets through.
             server.on(QStringLiteral("GetFileData"), [](auto &) { return LoopbackSoapServer::Reply::faultWith(QStringLiteral("full")); });
         },
         false, QString()},
        {"the server refuses the queried rows, one sent before among them",
         [this](TFrmQueryGCCheck &) { server.indexResult = 1; }, true, QString()},
        {"no package can be written",
         [this](TFrmQueryGCCheck &) {
             // A plain file now occupies the path of the datatrans folder, so no package can be
             // written there.
             QDir(path(QStringLiteral("datatrans"))).removeRecursively();
             writeFile(QStringLiteral("datatrans"), "a file in the way");
         },
         false, failed},
    };
    // Upload times are read once before the cases, and each case must leave them exactly as they
    // were.
    const QStringList uploadTimes = StoredUploadTimes();
    for (const EarlyEnd &c : cases) {
        // Every case opens a fresh window, because the one before it was closed and deleted at the
        // end of the loop.
        TFrmQueryGCCheck &w = open();
        c.setUp(w);
        presenter.clear();
        send(c.queried ? w.pmiSendQueryData : w.pmiSendUnSendedData);
        if (!c.text.isEmpty())
            EXPECT_TRUE(presenter.texts().contains(c.text)) << c.name << ": " << presenter.texts().join('/').toStdString();
        EXPECT_FALSE(presenter.texts().contains(QStringLiteral("上传完毕"))) << c.name;
        // Only R1, sent in SetUp, may count as sent after any early end.
        EXPECT_EQ(sent(), QStringList{QStringLiteral("{R1}")}) << c.name;
        EXPECT_EQ(StoredUploadTimes(), uploadTimes) << c.name;  // no upload time moves
        // The window may close again.
        EXPECT_TRUE(w.close()) << c.name;
        // The window is deleted through a deferred delete, so those events are flushed before the
        // QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << c.name;
        // The second server is switched off again, so the next case starts with one server.
        setting(QStringLiteral("SystemOptions"), QStringLiteral("SecondServerActive"), QStringLiteral("N"));
    }
}

// A query window whose package writer is stopped by the user (the other-methods writer asks about unfinished
// records): the upload ends there, nothing is sent, and the window may close again.
class StoppedWriterWindow : public TFrmQueryForm
{
public:
    // Counts the calls to the package writer; the test expects exactly one.
    int writes = 0;

protected:
    void tbSendClick() override
    {
        // The kind names the table, its key column, the caller name and the unsent filter for
        // GCType records.
        UploadKind kind;
        kind.table = QStringLiteral("T_FoodCheck");
        kind.keyColumn = QStringLiteral("FoodCheckID");
        kind.callerName = QStringLiteral("FrmQueryGCCheck");
        kind.unsent = FoodCheckFilters::Unsent(FoodCheck::GCType);
        // The writer writes nothing and returns result 0, which stands here for a writer the user
        // stopped.
        kind.writer = [this](const QString &, const QString &, const QString &, const QString &, const QVariantList &) {
            ++writes;
            PackageResult stopped;
            stopped.result = 0;
            return stopped;
        };
        RunQueryUpload(*this, kind, 0, QueryCondition(), {});
    }
};

TEST_F(QueryGCCheckTest, AStoppedWriterEndsTheUploadToo)
{
    // Built directly rather than through the registry; it is destroyed when the test ends.
    StoppedWriterWindow w;
    presenter.clear();
    w.Send();
    EXPECT_EQ(w.writes, 1);
    EXPECT_FALSE(w.IsSending());
    EXPECT_TRUE(w.tbSend->isEnabled());
    // A stopped writer shows no message at all.
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join('/').toStdString();
    EXPECT_EQ(sent(), QStringList{QStringLiteral("{R1}")});
    // The upload ends before the server is ever asked for a file index.
    EXPECT_TRUE(server.calls(QStringLiteral("GetFileIndex")).isEmpty());
}

TEST_F(QueryGCCheckTest, TabFollowsTheScreenAndReturnOpensARecord)
{
    TFrmQueryGCCheck &w = open();
    // ExpectScreenOrder checks the tab order against the screen layout. OpenRowByReturn presses
    // Return on row 1, which must open that row's key for editing.
    QueryWindowKeys::ExpectScreenOrder(w);
    const QString second = listed().value(1);
    QueryWindowKeys::OpenRowByReturn(w, 1);
    EXPECT_EQ(entryCalls.value(0), (QVariantList{true, second}));
}
