// The other-methods query window offscreen in both modes: its list, colours and filters, the entry dialogs it opens,
// delete and print, the export file, the workbook and the list reopened on given records; uploads against a loopback
// server; a period typed key by key.
#include "tests/foodcheck/QueryFixture.h"
#include "tests/support/Keyboard.h"
#include "tests/support/OpenpyxlReader.h"
#include "tests/support/Keyboard.h"
#include "tests/support/QueryWindowKeys.h"
#include "tests/support/Tasks.h"
#include "tests/support/LoopbackSoapServer.h"
#include "tests/support/UploadTimes.h"

#include "exchange/DataTransThread.h"
#include "foodcheck/forms/CheckOthersResult.h"
#include "foodcheck/forms/FoodCheckWindows.h"
#include "foodcheck/forms/OptizenPanelWidget.h"
#include "foodcheck/forms/QueryCheckOthers.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/text/WinColor.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/ButtonEdit.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/widgets/TaskPanel.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/query/forms/SendColorSwatch.h"
#include "platform/ShellOpen.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

// Fixture for the query window: it clears and refills the window registry, swaps the entry
// dialogs, the audio prompt and the report printer for recorders, points uploads at a loopback
// SOAP server, and seeds four records. Each test opens the window through the registry, just as
// the main window would.
class QueryCheckOthersTest : public FoodCheckQueryTest
{
protected:
    void SetUp() override
    {
        FoodCheckQueryTest::SetUp();
        // The registry is cleared first so that registrations left by an earlier test cannot
        // answer here.
        WindowRegistry &r = WindowRegistry::instance();
        r.clear();
        // The scripted shows below come after this call, so they take the place of its entries for
        // the same kinds; the work-area test calls it again to get the real entry dialog back.
        RegisterFoodCheckWindows();
        // The entry dialogs are played by a script that records how they were opened.
        for (const QString &kind : {WindowKind::CheckOthersResult, WindowKind::CheckMeatResult}) {
            // Each call is recorded as the kind followed by the window's arguments, for example
            // {CheckOthersResult, true, "{R2}", false} for an edit of R2, so tests compare whole
            // calls. Returning true plays an accepted dialog.
            r.registerShow(kind, [this, kind](QObject *, const QVariantList &args) {
                entryCalls << (QVariantList{kind} + args);
                // entryAction runs while the dialog is "open", so a test can store a record there
                // as a saved entry would, before the window queries again.
                if (entryAction)
                    entryAction();
                return QVariant(true);
            });
        }
        r.registerShow(WindowKind::PlayAudioPrompt, [this](QObject *, const QVariantList &args) {
            // Only the prompt's name, the first argument, is kept; the upload test expects exactly
            // one.
            prompts << args.value(0).toString();
            return QVariant();
        });
        // Printing is recorded as the title followed by the keys, together with whether it ran on
        // the application thread. The print-all test expects it to run on the worker, not there.
        TFrmQueryCheckOthers::printReport = [this](const QStringList &ids, const QString &title) {
            printed << (QStringList{title} + ids);
            printedOnMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        };
        // The upload address is the loopback server's host and port. The request timeout of 5 s is
        // well under the 30 s that waitForUploads allows.
        setting(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), server.hostAndPort());
        setting(QStringLiteral("System"), QStringLiteral("MyRegPwd"), QStringLiteral("pw1"));
        setting(QStringLiteral("WebService"), QStringLiteral("RequestTimeoutMs"), QStringLiteral("5000"));

        // Today is 2026-03-05. R1: sent, two items; R2: a positive clenbuterol record; R3: older and unsent; R4:
        // another family.
        addOthers(QStringLiteral("{R1}"), QStringLiteral("B2"), QStringLiteral("2026-03-05 08:00:00"),
                  {{QStringLiteral("IsSend"), 1}, {QStringLiteral("VerdictID"), 1},
                   {QStringLiteral("UploadDate"), QStringLiteral("2026-03-05 08:30:00")}});
        // Two items, so R1 is listed as two rows, and printing all gives its key twice.
        addItem(QStringLiteral("{R1}"), QStringLiteral("铅"), QStringLiteral("0.1"));
        addItem(QStringLiteral("{R1}"), QStringLiteral("镉"), QStringLiteral("0.2"));
        addOthers(QStringLiteral("{R2}"), QStringLiteral("B1"), QStringLiteral("2026-03-03 10:00:00"),
                  {{QStringLiteral("VerdictID"), 2}, {QStringLiteral("IsCheckMeat"), 1},
                   {QStringLiteral("EarCode"), QStringLiteral("E7")}});
        addItem(QStringLiteral("{R2}"), QStringLiteral("盐酸克伦特罗"), QStringLiteral("阳性"), 2);
        // R3 is checked earlier than the window's default period, so the default list leaves it
        // out; only uploads of all unsent records and the typed period reach it.
        addOthers(QStringLiteral("{R3}"), QStringLiteral("B3"), QStringLiteral("2026-03-01 10:00:00"),
                  {{QStringLiteral("IsSend"), 0}});
        // Seeded with addRecord and not addOthers, R4 carries no other-methods check type and no
        // listing here ever shows it.
        addRecord(QStringLiteral("{R4}"), QStringLiteral("B4"), QStringLiteral("2026-03-04 10:00:00"));
    }
    void TearDown() override
    {
        // Uploads are waited out first, so no upload thread outlives the window or the server it
        // talks to.
        waitForUploads();
        // The window is a single instance; deleting it lets the next test open a fresh one with
        // fresh settings.
        if (TFrmQueryCheckOthers *w = TFrmQueryCheckOthers::Instance())
            delete w;
        // The real report is put back as the printer, and every hook is reset, so no script leaks
        // into the next test.
        TFrmQueryCheckOthers::printReport = [](const QStringList &ids, const QString &title) {
            TShowReport::ShowRpUniversalCheckResult(ids, title);
        };
        TFrmPublicEdit::beforeExec = nullptr;
        TFrmCheckOthersResult::beforeExec = nullptr;
        ShellOpen::SetOpener({});
        WindowRegistry::instance().clear();
        FoodCheckQueryTest::TearDown();
    }

    void addOthers(const QString &key, const QString &billNo, const QString &checkDate, QVariantMap columns = {})
    {
        // insert replaces any CheckType the caller passed, so every record added here belongs to
        // the other-methods list.
        columns.insert(QStringLiteral("CheckType"), FoodCheck::OtherMethods);
        addRecord(key, billNo, checkDate, columns);
    }
    void setting(const QString &section, const QString &key, const QString &value)
    {
        // A failed ASSERT here only returns from this helper; the test itself goes on.
        ASSERT_TRUE(MyReg::WriteString(section, key, false, value));
    }
    TFrmQueryCheckOthers &open(bool clenbuterol = false)
    {
        // The single argument picks the mode: true opens the clenbuterol query, false the normal
        // one.
        auto *w = qobject_cast<TFrmQueryCheckOthers *>(
            WindowRegistry::instance().show(WindowKind::QueryCheckOthers, nullptr, {clenbuterol})->value<QObject *>());
        EXPECT_NE(w, nullptr);
        // The window queries as it opens, so waiting here means callers see its first rows.
        EXPECT_TRUE(Tasks::WaitAll());  // its query
        return *w;
    }
    // The caller must have a window open, because Instance() is dereferenced without a check.
    TFrmQueryCheckOthers &window() { return *TFrmQueryCheckOthers::Instance(); }
    // The rows listed once the list's query has landed.
    QStringList listed(const char *field = "FoodCheckID")
    {
        EXPECT_TRUE(Tasks::WaitAll());
        QStringList out;
        QueryListModel &list = *window().ADOQuery1;
        // fetchAll pulls every row before counting, so long lists are not cut short at the first
        // fetch. There is one entry per listed row, so a record with two items appears twice.
        list.fetchAll();
        for (int row = 0; row < list.fetchedCount(); ++row)
            out << list.text(row, QLatin1String(field));
        return out;
    }
    QVariant cell(int row, const char *field, int role = Qt::DisplayRole)
    {
        QueryListModel &list = *window().ADOQuery1;
        return list.data(list.index(row, list.columnOfField(QLatin1String(field))), role);
    }
    QStringList sent()
    {
        // A record counts as sent only when both the flag and the upload time are set; the
        // ordering makes comparisons independent of insertion order.
        return column(QStringLiteral("select FoodCheckID from T_FoodCheck where IsSend = 1 and UploadDate is not null "
                                     "order by FoodCheckID"));
    }
    // The uploads' end, and the list queried again after them.
    static void waitForUploads()
    {
        // DataTransThread::Instances counts live upload threads. The queued signals of finished
        // threads are then delivered, and the requery they start is waited out.
        EXPECT_TRUE(QTest::qWaitFor([] { return DataTransThread::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(Tasks::WaitAll());
    }
    void send(QAction *item)
    {
        // Pending queries settle first, so the menu item acts on the list the test just set up.
        EXPECT_TRUE(Tasks::WaitAll());
        // A QPointer, because a test may replace the window while the package travels; the checks
        // after the upload are then skipped.
        QPointer<TFrmQueryCheckOthers> w = &window();
        item->trigger();
        waitForUploads();
        // Once sending ends, the send button must be usable again, on success, refusal or a stop
        // alike.
        EXPECT_TRUE(QTest::qWaitFor([w] { return !w || !w->IsSending(); }, 5000));
        if (w)
            EXPECT_TRUE(w->tbSend->isEnabled());
    }
    QStringList packagedKeys()
    {
        QStringList keys;
        // Each GetFileIndex call names a package by FileGUID. Its reassembled bytes are searched
        // for the known keys. Keys come out per call in the fixed order of the list below, not in
        // package order: a package holding R3 and then R2 yields {R2},{R3}.
        for (const auto &call : server.calls(QStringLiteral("GetFileIndex"))) {
            const QByteArray package = server.assembled(call.params.value(QStringLiteral("FileGUID")));
            for (const QString &key : {QStringLiteral("{R1}"), QStringLiteral("{R2}"), QStringLiteral("{R3}"),
                                       QStringLiteral("{R5}"), QStringLiteral("{LATE}")})
                if (package.contains(key.toUtf8()))
                    keys << key;
        }
        return keys;
    }

    LoopbackSoapServer server;
    QList<QVariantList> entryCalls;
    std::function<void()> entryAction;
    QStringList prompts;
    QList<QStringList> printed;
    QList<bool> printedOnMainThread;
};

TEST_F(QueryCheckOthersTest, BothModesListOneRowPerItemWithTheirColumnsAndColours)
{
    // The default period runs from three days before today through today.
    TFrmQueryCheckOthers &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("其它速测法检测数据查询"));
    EXPECT_EQ(w.deBegin->value(), QDate(2026, 3, 2));
    EXPECT_EQ(w.deEnd->value(), QDate(2026, 3, 5));
    // Two rows for the record with two items; the clenbuterol record is listed in the normal mode too.
    EXPECT_EQ(listed(), QStringList({QStringLiteral("{R1}"), QStringLiteral("{R1}"), QStringLiteral("{R2}")}));
    EXPECT_EQ(listed("CheckProjecti"),
              QStringList({QStringLiteral("铅"), QStringLiteral("镉"), QStringLiteral("盐酸克伦特罗")}));
    // The count is of rows, one per item, so two records show as three.
    EXPECT_EQ(w.lblRecordNum->text(), QStringLiteral("共3条记录"));
    QStringList headers;
    for (int c = 0; c < w.ADOQuery1->columnCount(); ++c)
        headers << w.ADOQuery1->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"样品大类", "样品小类", "样品编号", "样品名称", "检测人", "检测时间", "检测项目",
                                    "产地", "被检企业", "检测结论", "处理结果"}));
    // Verdict IDs 1 and 2 show as verdict words, not numbers.
    EXPECT_EQ(cell(0, "VerdictID").toString(), QStringLiteral("合格"));
    EXPECT_EQ(cell(2, "VerdictID").toString(), QStringLiteral("不合格"));
    // Sent rows in the sent colour, failed rows in red.
    EXPECT_EQ(cell(0, "BillNo", Qt::BackgroundRole).value<QColor>(), WinColor::ToColor(WinColor::InfoBackground));
    EXPECT_FALSE(cell(2, "BillNo", Qt::BackgroundRole).isValid());
    EXPECT_EQ(cell(2, "BillNo", Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(cell(0, "BillNo", Qt::ForegroundRole).isValid());
    // A double click on the swatch asks for a colour. The answer is written to [System] SendColor
    // and the list repaints with it.
    presenter.answerColor(WinColor::Red);
    QTest::mouseDClick(w.lblSendColor, Qt::LeftButton);
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("System"), QStringLiteral("SendColor"), false, {}),
              QStringLiteral("255"));
    EXPECT_EQ(cell(0, "BillNo", Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // The normal mode hides the ear code, the method choice, the Optizen panel and the import
    // button.
    EXPECT_FALSE(w.edtEarCode->isVisibleTo(&w));
    EXPECT_FALSE(w.cmbCheckMethod->isVisibleTo(&w));
    EXPECT_FALSE(w.pnlMecasys->isVisibleTo(&w));
    EXPECT_FALSE(w.property("OptizenMode").toBool());
    EXPECT_FALSE(w.IsToolButtonVisible(w.tbImport));

    // Opening it for a query frees the open window and makes one in the mode asked for.
    QPointer<TFrmQueryCheckOthers> normal = &w;
    // A second open deletes the first window rather than reusing it; the QPointer shows it gone.
    TFrmQueryCheckOthers &meat = open(true);
    EXPECT_TRUE(normal.isNull());
    EXPECT_EQ(meat.windowTitle(), QStringLiteral("瘦肉精检测结果查询"));
    // Only R2 has IsCheckMeat set, so only R2 lists in this mode.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("{R2}")});
    // The same stored verdict reads in this mode's own wording.
    EXPECT_EQ(cell(0, "VerdictID").toString(), QStringLiteral("阳性"));
    EXPECT_EQ(cell(0, "EarCode").toString(), QStringLiteral("E7"));
    // This mode's list has no Company column: columnOfField gives -1.
    EXPECT_EQ(meat.ADOQuery1->columnOfField(QStringLiteral("Company")), -1);
    EXPECT_TRUE(meat.edtEarCode->isVisibleTo(&meat));
    EXPECT_EQ(meat.cmbCheckVerdict->itemText(0), QStringLiteral("阴性"));
    // R2's verdict is not the chosen one, so the filtered list is empty and the count reads zero.
    meat.cmbCheckVerdict->setCurrentText(QStringLiteral("阴性"));
    meat.btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(meat.lblRecordNum->text(), QStringLiteral("共0条记录"));
}

TEST_F(QueryCheckOthersTest, OptizenPanelTakesTheOpenWindowAndForwardsTheMainWindowsCalls)
{
    // Both settings are read when the panel is shown; CheckItem is the value that comes back below
    // as the panel's rule index.
    setting(QStringLiteral("System"), QStringLiteral("DeviceIndicator"), QStringLiteral("8"));
    setting(QStringLiteral("Optizen2120"), QStringLiteral("CheckItem"), QStringLiteral("9"));
    const auto showPanel = [] {
        return qobject_cast<TFrmQueryCheckOthers *>(
            WindowRegistry::instance().show(WindowKind::Optizen2120, nullptr)->value<QObject *>());
    };
    QPointer<TFrmQueryCheckOthers> query = &open();
    TFrmQueryCheckOthers *panel = showPanel();
    // The panel takes over the open window instead of making one, so the three rows already listed
    // stay without a requery.
    ASSERT_EQ(panel, query.data());  // the open window is reused, its list kept
    EXPECT_EQ(listed().size(), 3);
    EXPECT_TRUE(panel->OptizenMode());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("美卡希斯Optizen2120检测"));
    EXPECT_TRUE(panel->pnlMecasys->isVisibleTo(panel));
    // The panel sits above the list in the body, and the query filters are hidden in this mode.
    EXPECT_LT(panel->BodyLayout()->indexOf(panel->pnlMecasys), panel->BodyLayout()->indexOf(panel->pnlList));
    EXPECT_FALSE(panel->IsQueryPanelShown());
    // The 2120's choice is restored from [Optizen2120].
    EXPECT_TRUE(panel->findChild<QGroupBox *>(QStringLiteral("rgCheckItem"))->isVisibleTo(panel));
    EXPECT_EQ(panel->pnlMecasys->rules().itemIndex(), 9);
    // The main window reaches the panel through the window as its OptizenReceiver.
    OptizenReceiver *receiver = WindowRegistry::instance().window<OptizenReceiver>(WindowKind::QueryCheckOthers);
    ASSERT_EQ(receiver, static_cast<OptizenReceiver *>(panel));
    receiver->setOptizenUnit(QStringLiteral("<mg/kg>"));
    EXPECT_EQ(panel->pnlMecasys->OptizenUnit(), QStringLiteral("<mg/kg>"));
    panel->pnlMecasys->setOptizenItemName(QStringLiteral("硝酸盐"));
    EXPECT_EQ(receiver->OptizenItemName(), QStringLiteral("硝酸盐"));
    auto *start = panel->findChild<QPushButton *>(QStringLiteral("btnBeginCheck"));
    start->setEnabled(false);
    receiver->EnableBeginCheck();
    EXPECT_TRUE(start->isEnabled());
    // Showing the panel again returns the same window.
    EXPECT_EQ(showPanel(), panel);

    // A query opens a new window without the panel; the panel then takes that one.
    TFrmQueryCheckOthers &plain = open();
    EXPECT_TRUE(query.isNull());
    EXPECT_FALSE(plain.OptizenMode());
    EXPECT_FALSE(plain.pnlMecasys->isVisibleTo(&plain));
    EXPECT_TRUE(plain.IsQueryPanelShown());
    EXPECT_EQ(showPanel(), &plain);
    // With no window left, showing the panel builds one in Optizen mode, and that one becomes the
    // single instance.
    delete &plain;
    TFrmQueryCheckOthers *fresh = showPanel();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->OptizenMode());
    EXPECT_EQ(TFrmQueryCheckOthers::Instance(), fresh);
}

TEST_F(QueryCheckOthersTest, APanelMadeAnewListsTheRecordsOfItsPeriodAtOnce)
{
    setting(QStringLiteral("System"), QStringLiteral("DeviceIndicator"), QStringLiteral("8"));
    auto *panel = qobject_cast<TFrmQueryCheckOthers *>(
        WindowRegistry::instance().show(WindowKind::Optizen2120, nullptr)->value<QObject *>());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->OptizenMode());
    // A panel built this way runs the default-period query itself: the same three rows as a plain
    // open.
    EXPECT_EQ(listed(), QStringList({QStringLiteral("{R1}"), QStringLiteral("{R1}"), QStringLiteral("{R2}")}));
    EXPECT_EQ(panel->lblRecordNum->text(), QStringLiteral("共3条记录"));
}

TEST_F(QueryCheckOthersTest, CancelledPickerEmptiesItsFilter)
{
    TFrmQueryCheckOthers &w = open();
    // The reject is posted with a zero timer, so it runs once the picker's modal loop has started.
    // The form is the context, so the call is dropped if the form is gone first.
    TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &form) { QTimer::singleShot(0, &form, [&form] { form.reject(); }); };
    w.beGreatKind->setText(QStringLiteral("饮料"));
    w.txtGreatKindID->setText(QStringLiteral("01"));
    // Cancelling clears both the shown name and the hidden ID, so the filter no longer narrows by
    // the old kind.
    w.beGreatKind->button->click();
    EXPECT_EQ(w.beGreatKind->text(), QString());
    EXPECT_EQ(w.txtGreatKindID->text(), QString());
    // The checker picker follows the same rule.
    w.beChecker->setText(QStringLiteral("张"));
    w.beChecker->button->click();
    EXPECT_EQ(w.beChecker->text(), QString());
}

TEST_F(QueryCheckOthersTest, EntryDialogsByModeDeleteAndPrint)
{
    TFrmQueryCheckOthers &w = open();
    // The add dialog "saves" R5, which is later than R1 on the same day, so the requery lists it
    // first.
    entryAction = [this] { addOthers(QStringLiteral("{R5}"), QStringLiteral("B5"), QStringLiteral("2026-03-05 09:00:00")); };
    w.tbAdd->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed().value(0), QStringLiteral("{R5}"));
    entryAction = nullptr;
    // The normal mode edits every record, a clenbuterol one too, in the other-method entry.
    w.setCurrentRow(3);
    w.tbEdit->click();
    EXPECT_TRUE(Tasks::WaitAll());
    w.setCurrentRow(3);
    emit w.cxGrid1->doubleClicked(w.ADOQuery1->index(3, 0));
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(entryCalls, (QList<QVariantList>{{WindowKind::CheckOthersResult, false, QString(), true},
                                               {WindowKind::CheckOthersResult, true, QStringLiteral("{R2}"), false},
                                               {WindowKind::CheckOthersResult, true, QStringLiteral("{R2}"), false}}));

    // Print the current record; print all gives a record once per listed item.
    w.setCurrentRow(1);
    w.tbPrint->click();
    w.tbPrintAll->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(printed, (QList<QStringList>{
                           {QStringLiteral("检测报告"), QStringLiteral("{R1}")},
                           {QStringLiteral("食品检测结果报告"), QStringLiteral("{R5}"), QStringLiteral("{R1}"),
                            QStringLiteral("{R1}"), QStringLiteral("{R2}")}}));

    // Delete asks; on yes the record goes with its items.
    presenter.answer(false);
    w.tbDelete->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("该操作将会删除当前选中的检测记录及子项，\r\n确定要进行吗？"));
    EXPECT_EQ(count(QStringLiteral("T_FoodCheckItem")), 3);
    // Yes deletes the current row's record, R1, and both of its items, so both of its rows leave
    // the list.
    presenter.answer(true);
    w.tbDelete->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed(), QStringList({QStringLiteral("{R5}"), QStringLiteral("{R2}")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_FoodCheckItem where FoodCheckID = '{R1}'")),
              QStringLiteral("0"));

    // The clenbuterol mode adds and edits clenbuterol records in their own entry.
    entryCalls.clear();
    // Marked as clenbuterol, R5 now lists in that mode ahead of R2, so row 0 there is R5.
    exec(QStringLiteral("update T_FoodCheck set IsCheckMeat = 1 where FoodCheckID = '{R5}'"));
    TFrmQueryCheckOthers &meat = open(true);
    // In this mode add and edit open the clenbuterol entry, and both prints use this mode's title.
    meat.tbAdd->click();
    EXPECT_TRUE(Tasks::WaitAll());
    meat.setCurrentRow(0);
    meat.tbEdit->click();
    EXPECT_TRUE(Tasks::WaitAll());
    meat.tbPrint->click();
    meat.tbPrintAll->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(entryCalls, (QList<QVariantList>{{WindowKind::CheckMeatResult, false, QString(), true},
                                               {WindowKind::CheckMeatResult, true, QStringLiteral("{R5}"), false}}));
    EXPECT_EQ(printed.value(2), (QStringList{QStringLiteral("瘦肉精检测结果报告"), QStringLiteral("{R5}")}));
    EXPECT_EQ(printed.value(3).value(0), QStringLiteral("瘦肉精检测结果报告"));
    // Each queued answer was consumed by a question.
    EXPECT_FALSE(presenter.pendingAnswers());
}

// "打印所有" reads the keys on the window's worker: held at its first row, the window's thread goes on and the print
// buttons wait; Escape in the list cancels it and the report library is asked for nothing. Run to its end, the
// library gets every listed row's key in the grid's order, on the worker.
TEST_F(QueryCheckOthersTest, PrintAllRunsBesideTheWindowAndACancelAsksTheLibraryForNothing)
{
    TFrmQueryCheckOthers &w = open();
    QApplication::setActiveWindow(&w);
    w.cxGrid1->setFocus();
    {
        // The hold stops the worker at its first row until the scope ends; clicking Escape inside
        // the scope cancels it before it is released.
        Tasks::HeldStep hold;
        w.tbPrintAll->click();
        ASSERT_TRUE(hold.waitHeld());
        bool fired = false;
        // A zero timer that fires shows the window's thread still runs its event loop while the
        // worker waits.
        QTimer::singleShot(0, &w, [&fired] { fired = true; });
        EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }));
        EXPECT_TRUE(w.IsTaskRunning());
        EXPECT_TRUE(w.pnlTask->isVisible());
        // Both print buttons stay disabled while the task runs and the task panel shows.
        EXPECT_FALSE(w.tbPrintAll->isEnabled());
        EXPECT_FALSE(w.tbPrint->isEnabled());
        QTest::keyClick(w.cxGrid1, Qt::Key_Escape);
    }
    ASSERT_TRUE(Tasks::WaitAll());
    // After the cancel, nothing reached the printer, no message was shown, and print all works
    // again.
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(w.tbPrintAll->isEnabled());
    EXPECT_TRUE(presenter.shown().isEmpty());

    w.tbPrintAll->click();
    ASSERT_TRUE(Tasks::WaitAll());
    // Run to its end, it gives every listed row's key in the grid's order, R1 twice, and it prints
    // from the worker.
    EXPECT_EQ(printed, (QList<QStringList>{{QStringLiteral("食品检测结果报告"), QStringLiteral("{R1}"),
                                           QStringLiteral("{R1}"), QStringLiteral("{R2}")}}));
    EXPECT_EQ(printedOnMainThread, QList<bool>{false});
}

TEST_F(QueryCheckOthersTest, ExportFileWorkbookAndReopenedList)
{
    TFrmQueryCheckOthers &w = open();
    // The chosen path has no extension; the export writes "others.tav" beside it. The dialog was
    // offered the default name checked next.
    presenter.answerFile(path(QStringLiteral("others")));
    w.TAV1->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("保存完成!"));
    EXPECT_EQ(presenter.fileRequests.value(0).fileName, QStringLiteral("其它速测法检测结果"));
    {
        // Each record once, its items by key.
        QSqlDatabase tav = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherstav"));
        // The export is an SQLite file: the records table holds each record once and the items
        // table holds all three items by key.
        tav.setDatabaseName(path(QStringLiteral("others.tav")));
        ASSERT_TRUE(tav.open());
        QSqlQuery q(tav);
        ASSERT_TRUE(q.exec(QStringLiteral("select (select group_concat(FoodCheckID) from EXPORTFOODCHECK), "
                                          "(select count(*) from EXPORTFOODCHECKITEM)")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("{R1},{R2}"));
        EXPECT_EQ(q.value(1).toInt(), 3);
        // The query is released before close and removeDatabase, which Qt needs so the connection
        // can be removed without a live query on it.
        q = QSqlQuery();
        tav.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otherstav"));

    // The workbook lists the records once each by sample number from a statement of its own: the window keeps its
    // list, its order and every column, the items' project among them.
    const auto headers = [&w] {
        QStringList out;
        for (int c = 0; c < w.ADOQuery1->columnCount(); ++c)
            out << w.ADOQuery1->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    // Snapshots taken before the workbook is built, to prove the export leaves the window's list,
    // order and columns alone.
    const QStringList columnsBefore = headers();
    const QStringList rowsBefore = listed();
    ASSERT_TRUE(columnsBefore.contains(QStringLiteral("检测项目")));
    QString opened;
    // The opener is replaced, so the built workbook's path is captured instead of being launched.
    ShellOpen::SetOpener([&](const QString &target) {
        opened = target;
        return true;
    });
    w.EXECL1->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(headers(), columnsBefore);
    EXPECT_EQ(listed(), rowsBefore);
    const auto book = OpenpyxlReader::Read(opened);
    ASSERT_TRUE(book);
    // One title row plus one row per record. Sorted by sample number, B1 (R2) comes ahead of B2
    // (R1), although R1 is listed first.
    EXPECT_EQ(book->value(0).rows.size(), 3);  // the titles, B1 and B2 once each
    EXPECT_EQ(book->value(0).rows.value(1).value(0), QStringLiteral("B1"));

    // The list reopened on the records an instrument has just stored.
    const QueryCondition c = QueryCondition().equals(QStringLiteral("T_FoodCheck.FoodCheckID"), QStringLiteral("{R3}"));
    // ReopenableQuery is how the main window finds the window, so the call goes through it here
    // too.
    ReopenableQuery *query = WindowRegistry::instance().window<ReopenableQuery>(WindowKind::QueryCheckOthers);
    ASSERT_EQ(query, static_cast<ReopenableQuery *>(&w));  // as the main window finds it
    // The condition takes the place of the filters, so R3 lists although it lies before the
    // period.
    query->ReopenQuery(OthersCheckQuery::ListSelect(c), c.values());
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("{R3}")});
    EXPECT_EQ(w.lblRecordNum->text(), QStringLiteral("共1条记录"));
}

TEST_F(QueryCheckOthersTest, TheEntryKeepsTheCheckerApartFromTheStationInTheRecordListAndExport)
{
    // The station shows beside the checker and cannot be typed over; the checker is typed.
    TFrmCheckOthersResult::beforeExec = [](TFrmCheckOthersResult &form) {
        // The checker row has two editors: index 0 is the station, read-only and filled in
        // beforehand, and index 1 is the checker, which can be typed over.
        QTimer::singleShot(0, &form, [&form] {
            TcxRowEditor *station = form.editor(QStringLiteral("cxDBVGResultMERChecker"), 0);
            TcxRowEditor *checker = form.editor(QStringLiteral("cxDBVGResultMERChecker"), 1);
            EXPECT_EQ(form.row(QStringLiteral("cxDBVGResultMERChecker"))->caption(), QStringLiteral("检测单位"));
            EXPECT_EQ(form.findChild<QLabel *>(checker->widget()->objectName() + QStringLiteral("Caption"))->text(),
                      QStringLiteral("检测人"));
            EXPECT_TRUE(station->lineEdit()->isReadOnly());
            EXPECT_EQ(station->displayText(), QStringLiteral("3301000042"));
            EXPECT_EQ(checker->displayText(), QStringLiteral("张三"));
            // Typing a checker must leave the station as it was.
            typeInto(checker, QStringLiteral("李四"));
            EXPECT_EQ(station->displayText(), QStringLiteral("3301000042"));
            // The kind, subkind and sample are filled in and one item with a project is added, so
            // the form can be confirmed with OK.
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 0), QStringLiteral("饮料"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1), QStringLiteral("果汁"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERSample")), QStringLiteral("橙汁"));
            form.btnAdd->click();
            TCheckOthersItemModel &items = form.itemModel();
            items.setData(items.index(0, TCheckOthersItemModel::column(QStringLiteral("CheckProject"))),
                          QStringLiteral("铅"));
            form.BtnOK->click();
        });
    };
    ASSERT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
    // The new record is found by the bill number the entry gave it.
    const QString key = scalar(QStringLiteral("select FoodCheckID from T_FoodCheck where BillNo = 'J260001'"));
    // Both fields are joined into one value so a single comparison checks them: the typed checker
    // goes to CheckUser and the station to FarmID.
    EXPECT_EQ(scalar(QStringLiteral("select CheckUser || '|' || FarmID from T_FoodCheck where FoodCheckID = ?"), {key}),
              QStringLiteral("李四|3301000042"));

    TFrmQueryCheckOthers &w = open();
    const int row = int(listed().indexOf(key));
    ASSERT_GE(row, 0);
    EXPECT_EQ(cell(row, "CheckUser").toString(), QStringLiteral("李四"));

    // The export must carry the two fields apart in the same way.
    presenter.answerFile(path(QStringLiteral("apart")));
    w.TAV1->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("保存完成!"));
    {
        QSqlDatabase tav = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aparttav"));
        tav.setDatabaseName(path(QStringLiteral("apart.tav")));
        ASSERT_TRUE(tav.open());
        QSqlQuery q(tav);
        ASSERT_TRUE(q.prepare(QStringLiteral("select CheckUser, FarmID from EXPORTFOODCHECK where FoodCheckID = ?")));
        q.addBindValue(key);
        ASSERT_TRUE(q.exec());
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("李四"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("3301000042"));
        q = QSqlQuery();
        tav.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("aparttav"));

    // Edited again: the stored checker and station, each in its own editor.
    TFrmCheckOthersResult::beforeExec = [](TFrmCheckOthersResult &form) {
        QTimer::singleShot(0, &form, [&form] {
            EXPECT_EQ(form.editor(QStringLiteral("cxDBVGResultMERChecker"), 0)->displayText(),
                      QStringLiteral("3301000042"));
            EXPECT_EQ(form.editor(QStringLiteral("cxDBVGResultMERChecker"), 1)->displayText(), QStringLiteral("李四"));
            form.reject();
        });
    };
    EXPECT_FALSE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, true, key, false));
}

TEST_F(QueryCheckOthersTest, UploadOfAllUnsentGoesOnWithAnEmptyWindowAndMarksOnlyThePackedRecords)
{
    // Audio is switched on so the upload's end can be checked as one prompt.
    setting(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), QStringLiteral("Y"));
    TFrmQueryCheckOthers &w = open();
    // A sample filter that matches nothing leaves the list empty. "All unsent" reads the database
    // and not the list, so it goes on anyway.
    w.cmbSampleNo->setCurrentText(QStringLiteral("none"));
    w.btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    ASSERT_EQ(w.RecordCount(), 0);
    bool added = false;
    // LATE is stored while the first chunk travels, after the package was built. It is neither
    // packed nor marked.
    server.onChip = [&](int) {
        if (!added) {
            added = true;
            addOthers(QStringLiteral("{LATE}"), QStringLiteral("B8"), QStringLiteral("2026-03-05 09:30:00"));
        }
    };
    send(w.pmiSendUnSendedData);
    EXPECT_TRUE(added);
    // R1 was sent before, so only R2 and R3 are packed and then marked.
    EXPECT_EQ(packagedKeys(), QStringList({QStringLiteral("{R2}"), QStringLiteral("{R3}")}));
    EXPECT_EQ(sent(), QStringList({QStringLiteral("{R1}"), QStringLiteral("{R2}"), QStringLiteral("{R3}")}));
    EXPECT_EQ(scalar(QStringLiteral("select ifnull(IsSend, '-') || ifnull(UploadDate, '-') from T_FoodCheck "
                                    "where FoodCheckID = '{LATE}'")),
              QStringLiteral("--"));
    // The end shows exactly one message and plays exactly one prompt.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传完毕")});
    EXPECT_EQ(prompts, QStringList{QStringLiteral("UploadFile")});
}

TEST_F(QueryCheckOthersTest, UploadOfTheQueriedRecords)
{
    TFrmQueryCheckOthers &w = open();
    w.cmbSampleNo->setCurrentText(QStringLiteral("none"));
    w.btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    // With an empty list there is nothing to send: a message is shown and the server is never
    // called.
    send(w.pmiSendQueryData);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("没有可发送的数据")});
    EXPECT_TRUE(server.calls().isEmpty());

    // The failed filter selects the clenbuterol record, not the older unsent one.
    presenter.clear();
    w.cmbSampleNo->setCurrentText(QString());
    // The failed filter matches R2 only. R3 has no failed verdict, so an upload of the queried
    // records leaves it unsent.
    w.cmbCheckVerdict->setCurrentText(QStringLiteral("不合格"));
    w.btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    send(w.pmiSendQueryData);
    EXPECT_EQ(packagedKeys(), QStringList{QStringLiteral("{R2}")});
    EXPECT_EQ(sent(), QStringList({QStringLiteral("{R1}"), QStringLiteral("{R2}")}));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传完毕")});
}

// A refused upload, of the queried records (one sent before among them) and of every unsent one: nothing is marked
// and no upload time moves.
TEST_F(QueryCheckOthersTest, ARefusedUploadLeavesEveryUploadTimeAsItWas)
{
    // A non-zero index result makes the server refuse each package. The upload times are taken
    // before the upload so every one can be compared after.
    server.indexResult = 1;
    const QStringList before = StoredUploadTimes();
    TFrmQueryCheckOthers &w = open();
    ASSERT_TRUE(listed().contains(QStringLiteral("{R1}")));
    // The queried list holds R1, which was sent before; neither upload may touch its time.
    for (QAction *item : {w.pmiSendQueryData, w.pmiSendUnSendedData})
        send(item);
    // Both uploads reach the index call once each, and neither reports completion.
    EXPECT_EQ(server.calls(QStringLiteral("GetFileIndex")).size(), 2);
    EXPECT_FALSE(presenter.texts().contains(QStringLiteral("上传完毕")));
    EXPECT_EQ(StoredUploadTimes(), before);
}

TEST_F(QueryCheckOthersTest, StoppedWriterSendsNothingAndAReplacedWindowStillGetsItsRowsMarked)
{
    // A record whose great kind was never chosen: the writer asks, and "no" stops the upload.
    addOthers(QStringLiteral("{R5}"), QStringLiteral("B5"), QStringLiteral("2026-03-05 09:00:00"),
              {{QStringLiteral("GreatKind"), QStringLiteral("食品大类")}});
    TFrmQueryCheckOthers &w = open();
    // Answering no stops the upload before the server is called. Only R1 stays sent, and the
    // window leaves the sending state.
    presenter.answer(false);
    send(w.pmiSendUnSendedData);
    EXPECT_TRUE(server.calls().isEmpty());
    EXPECT_EQ(sent(), QStringList{QStringLiteral("{R1}")});
    EXPECT_FALSE(w.IsSending());

    // Sent again with "yes": the record left out stays unsent; the window is replaced while the package travels.
    presenter.clear();
    presenter.answer(true);
    bool replaced = false;
    server.onChip = [&](int) {
        if (!replaced) {
            replaced = true;
            // The posted open replaces the window while the package is on the wire. The marks are
            // still written, by key, to the database.
            QTimer::singleShot(0, [this] { open(true); });
        }
    };
    send(w.pmiSendUnSendedData);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("瘦肉精检测结果查询"));
    // R5, left out by the writer, stays unsent; R2 and R3 are marked.
    EXPECT_EQ(sent(), QStringList({QStringLiteral("{R1}"), QStringLiteral("{R2}"), QStringLiteral("{R3}")}));
    EXPECT_FALSE(presenter.texts().contains(QStringLiteral("上传完毕")));
    EXPECT_FALSE(presenter.pendingAnswers());
}

TEST_F(QueryCheckOthersTest, TabFollowsTheScreenAndReturnOpensARecord)
{
    TFrmQueryCheckOthers &w = open();
    // Tab must move across the widgets in the order they appear on screen.
    QueryWindowKeys::ExpectScreenOrder(w);
    const QString second = listed().value(1);
    // Return on row 1 opens the entry for that row's record, which is the third argument of the
    // call.
    QueryWindowKeys::OpenRowByReturn(w, 1);
    ASSERT_EQ(entryCalls.size(), 1);
    EXPECT_EQ(entryCalls[0].value(2), QVariant(second));
}

TEST_F(QueryCheckOthersTest, APeriodTypedKeyByKeyIsTheOneQueried)
{
    TFrmQueryCheckOthers &w = open();
    QApplication::setActiveWindow(&w);
    w.cxGrid1->setFocus();
    // With separators into the first date, without into the second; Return in the filter queries.
    Keyboard::tabTo(w.deBegin);
    Keyboard::type(QStringLiteral("2026-02-28"));
    Keyboard::tabTo(w.deEnd);
    Keyboard::type(QStringLiteral("20260303"));
    EXPECT_EQ(w.deBegin->value(), QDate(2026, 2, 28));
    EXPECT_EQ(w.deEnd->value(), QDate(2026, 3, 3));
    // Return in a filter runs the query. Sorted keys make the check independent of the list's date
    // order: R3 and R2 fall inside the period, and R1, checked later, does not.
    Keyboard::press(Qt::Key_Return);
    QStringList records = listed();
    records.sort();
    EXPECT_EQ(records, QStringList({QStringLiteral("{R2}"), QStringLiteral("{R3}")}));
}

TEST_F(QueryCheckOthersTest, InTheWorkAreaTheListTakesTheKeysAndARecordLeftHandsThemBack)
{
    // A real main window with an MDI area, so focus and activation behave as in the application.
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    MdiHost::setArea(area);
    main.resize(1366, 768);
    main.show();
    QApplication::setActiveWindow(&main);
    // Registering again replaces the scripted entry with the real dialog.
    RegisterFoodCheckWindows();   // the real entry
    TFrmQueryCheckOthers &w = open();

    // The list has the keys as the window opens: Down goes along its rows, Tab on to the filters.
    EXPECT_EQ(QApplication::focusWidget(), w.cxGrid1);
    Keyboard::press(Qt::Key_Down);
    EXPECT_EQ(w.currentRow(), 1);
    Keyboard::press(Qt::Key_Tab);
    EXPECT_TRUE(w.pnlQuery->isAncestorOf(QApplication::focusWidget()));
    Keyboard::press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), w.cxGrid1);

    // A record opened by Return, something typed, and left by Esc and 确定: the keys are back in the list.
    shownScripts.whenActive<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &) {
        Keyboard::type(QStringLiteral("x"));
        presenter.answer(true);
        Keyboard::press(Qt::Key_Escape);
    });
    Keyboard::press(Qt::Key_Return);
    // Esc after typing asks whether to clear. Once it is answered, the main window, this subwindow
    // and the list hold activation and focus again, so Down moves on to row 2.
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请确认数据已经保存，要清除吗"));
    EXPECT_EQ(QApplication::activeWindow(), &main);
    ASSERT_NE(area->activeSubWindow(), nullptr);
    EXPECT_EQ(area->activeSubWindow()->widget(), &w);
    EXPECT_EQ(QApplication::focusWidget(), w.cxGrid1);
    Keyboard::press(Qt::Key_Down);
    EXPECT_EQ(w.currentRow(), 2);
    // The window is closed and the area unset before the main window, which owns the area, goes
    // out of scope.
    w.close();
    MdiHost::setArea(nullptr);
}
