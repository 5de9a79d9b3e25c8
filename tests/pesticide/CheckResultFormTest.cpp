/*
 * Drives the pesticide check-result dialog through its static entry points, scripts each modal
 * window once its loop runs, and then reads T_VRESULT to see what was stored. Scripts run inside
 * the dialog's modal loop, so each outer call returns only after a script closes the form. The
 * static beforeExec hooks are reset in TearDown so that one test's script cannot fire in the next.
 * The tests cover several cases: saving before closing, leaving without a write, a verdict
 * recomputed from a typed rate, edits of stored rows, auto-saved readings, readings launched
 * through the registry, the pickers, and the cascade of eight channel windows.
 */
#include "tests/pesticide/CheckResultFixture.h"

#include "pesticide/forms/CheckDataSel.h"
#include "pesticide/forms/CheckResult.h"
#include "pesticide/forms/CheckResultWindows.h"

#include "foundation/shell/WindowRegistry.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {
// Reads what a grid row's editor shows, as the user sees it. The index picks among several editors
// of one row, such as the date and time parts of the test-time row.
QString text(TFrmCheckResult &form, const char *row, int index = 0)
{
    return form.editor(QLatin1String(row), index)->displayText();
}

// Simulates user input in a row. setText alone does not emit textEdited, so the signal is emitted
// by hand, and handlers that react to edits (such as the verdict recompute) then run.
void type(TFrmCheckResult &form, const char *row, const QString &value, int index = 0)
{
    // An editor may wrap its line edit inside a composite widget, so a child line edit is looked
    // for first and the editor's own widget second.
    auto *line = form.editor(QLatin1String(row), index)->widget()->findChild<QLineEdit *>();
    if (!line)
        line = qobject_cast<QLineEdit *>(form.editor(QLatin1String(row), index)->widget());
    // ASSERT_NE returns only from this void helper; the calling test goes on after a failure here.
    ASSERT_NE(line, nullptr);
    line->setText(value);
    emit line->textEdited(value);
}
}  // namespace

class CheckResultFormTest : public CheckResultTest
{
protected:
    void TearDown() override
    {
        // These hooks are static members, so clearing them keeps a script from one test away from
        // the dialogs of the next.
        TFrmCheckResult::beforeExec = {};
        TfrmCheckDataSel::beforeExec = {};
        CheckResultTest::TearDown();
    }
    // Runs `steps` once the dialog's modal loop has started; the test fails when they never run.
    void whenShown(std::function<void(TFrmCheckResult &)> steps,
                   const std::source_location &where = std::source_location::current())
    {
        shownScripts.whenShown(std::move(steps), where);
    }
};

TEST_F(CheckResultFormTest, InstrumentResultMustBeSavedBeforeClosing)
{
    // Set only at the end of the script, so the test fails if the script never ran or stopped
    // before that point.
    bool checked = false;
    whenShown([&](TFrmCheckResult &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("NORVEX第3通道检测结果"));
        EXPECT_EQ(form.lblChannel->text(), QStringLiteral("第3通道"));
        EXPECT_EQ(text(form, "cxVGResultMERRate"), QStringLiteral("55.00"));
        EXPECT_EQ(text(form, "cxVGResultMERStandard"), QStringLiteral("50.00"));
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultResult"))->value().toInt(), 1);
        EXPECT_EQ(text(form, "cxVGResultSampleNo"), QStringLiteral("26030001"));
        EXPECT_EQ(text(form, "cxVGResultChecker"), QStringLiteral("张三"));
        EXPECT_EQ(text(form, "cxVGResultSpecials"), QStringLiteral("白菜"));
        EXPECT_TRUE(form.row(QStringLiteral("cxVGResultMERMeasure"))->isVisible());
        EXPECT_FALSE(form.row(QStringLiteral("cxVGResultFarmer"))->isVisible());
        EXPECT_FALSE(form.row(QStringLiteral("cxVGResultCheckMode"))->isVisible());
        // For this instrument result, the test time and the rate come in as arguments and cannot
        // be edited.
        EXPECT_TRUE(qobject_cast<QLineEdit *>(form.editor(QStringLiteral("cxVGResultMERTimeDo"))->widget())->isReadOnly());
        EXPECT_TRUE(qobject_cast<QLineEdit *>(form.editor(QStringLiteral("cxVGResultMERRate"))->widget())->isReadOnly());
        EXPECT_FALSE(form.btnPrint->isHidden());
        EXPECT_FALSE(form.btnExit->isEnabled());

        // Rejecting an unsaved instrument result is refused: the form stays visible and the
        // presenter shows the save-first message.
        form.reject();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请您先保存数据！"));

        // Saving disables Save and enables Exit, which stayed disabled while the result was
        // unsaved.
        form.btnSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("检测数据保存成功！"));
        EXPECT_FALSE(form.btnSave->isEnabled());
        EXPECT_TRUE(form.btnExit->isEnabled());
        // Ready for the next result: a new key and the next sample number.
        EXPECT_EQ(text(form, "cxVGResultSampleNo"), QStringLiteral("26030002"));
        checked = true;
        form.btnExit->click();
    });
    // Channel 3 and rate 55 appear on the form as the title and as 55.00. A fourth argument of -1
    // opens a new record, whereas the edit test passes a stored id there.
    EXPECT_TRUE(TFrmCheckResult::ShowCheckResultForm(3, false, 55, -1, 0, 0));
    EXPECT_TRUE(checked);
    // Only one row exists, so scalar reads the saved record. A rate of 55 over the 50.00 standard
    // gave result 1, and the stored handling text follows that verdict.
    EXPECT_EQ(scalar(QStringLiteral("select PROVIDERTYPE || '|' || Channel || '|' || RATE || '|' || DealWithResult "
                                    "from T_VRESULT")),
              QStringLiteral("TAVONT|3|55.0|销毁"));
}

TEST_F(CheckResultFormTest, NothingIsWrittenWhenTheFormIsLeft)
{
    // Leaving straight away returns false and writes no row.
    whenShown([](TFrmCheckResult &form) { form.btnExit->click(); });
    EXPECT_FALSE(TFrmCheckResult::ShowCheckResultForm(1, false, 0, -1, 2, 0));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("0"));
}

TEST_F(CheckResultFormTest, TypedResultRecomputesItsVerdict)
{
    whenShown([&](TFrmCheckResult &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("其它检测仪检测结果"));
        EXPECT_FALSE(qobject_cast<QLineEdit *>(form.editor(QStringLiteral("cxVGResultMERRate"))->widget())->isReadOnly());
        EXPECT_FALSE(form.row(QStringLiteral("cxVGResultMERMeasure"))->isVisible());
        // 62.5 yields result 1 and 49.99 yields 0, so the verdict follows each edit and not the
        // value the form opened with.
        type(form, "cxVGResultMERRate", QStringLiteral("62.5"));
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultResult"))->value().toInt(), 1);
        type(form, "cxVGResultMERRate", QStringLiteral("49.99"));
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultResult"))->value().toInt(), 0);
        type(form, "cxVGResultMERBaseNum", QStringLiteral("3"));
        form.btnSave->click();
        // After a typed result is saved, Save stays enabled, unlike the instrument case.
        EXPECT_TRUE(form.btnSave->isEnabled());
        form.btnExit->click();
    });
    // The return stays false even though a row was written, so the return value alone does not
    // report whether a save happened. The base number typed as 3 reads back as 3.0.
    EXPECT_FALSE(TFrmCheckResult::ShowCheckResultForm(1, false, 0, -1, 2, 0));
    EXPECT_EQ(scalar(QStringLiteral("select RATE || '|' || SONGJIANBASENUM from T_VRESULT")), QStringLiteral("49.99|3.0"));
}

TEST_F(CheckResultFormTest, TestCardVerdictSetsTheRate)
{
    whenShown([&](TFrmCheckResult &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("速测卡检测结果"));
        auto *verdict = qobject_cast<QComboBox *>(form.editor(QStringLiteral("cxVGResultResult"))->widget());
        ASSERT_NE(verdict, nullptr);
        EXPECT_TRUE(verdict->isEnabled());
        // setCurrentIndex does not emit activated, so the signal is emitted by hand for the
        // handler that sets the rate. Index 1 sets the rate to 100.00.
        verdict->setCurrentIndex(1);
        emit verdict->activated(1);
        EXPECT_EQ(text(form, "cxVGResultMERRate"), QStringLiteral("100.00"));
        form.btnExit->click();
    });
    EXPECT_FALSE(TFrmCheckResult::ShowCheckResultForm(1, false, 0, -1, 1, 0));
}

TEST_F(CheckResultFormTest, EditKeepsTheStoredProviderAndCloses)
{
    // The stored rate 12.345 shows as 12.35 and is written back rounded. Provider, user, channel
    // and GUID must survive the edit unchanged.
    exec(QStringLiteral("INSERT INTO T_VRESULT (Channel, SpecialsID, ProducePlaceID, UserID, RATE, TIMEDO, COMPANY, "
                        "ICTNames, PROVIDERTYPE, SampleNo, VResultGUID, UseUnitID, Descript, SONGJIANDATE) VALUES "
                        "('2', '010101', 'P1', 'U2', 12.345, '2026-03-01 10:11:12', '城西市场', '超市', 'GDYN', "
                        "'26030077', '{G}', 3, '旧', NULL)"));
    const int id = scalar(QStringLiteral("select VRESULTID from T_VRESULT")).toInt();
    whenShown([&](TFrmCheckResult &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("吉大检测仪检测结果"));
        EXPECT_EQ(form.btnExit->text(), QStringLiteral("取消(&C)"));
        EXPECT_TRUE(form.btnExit->isEnabled());
        EXPECT_TRUE(form.btnPrint->isHidden());
        EXPECT_EQ(text(form, "cxVGResultMERRate"), QStringLiteral("12.35"));
        EXPECT_EQ(text(form, "cxVGResultMERTimeDo"), QStringLiteral("2026-03-01"));
        EXPECT_EQ(text(form, "cxVGResultMERTimeDo", 1), QStringLiteral("10:11:12"));
        EXPECT_EQ(text(form, "cxVGResultChecker"), QStringLiteral("李四"));
        EXPECT_EQ(text(form, "cxVGResultInspectedCompanyType"), QStringLiteral("超市"));
        EXPECT_EQ(text(form, "cxVGResultMERBaseNum", 1), QStringLiteral("克"));
        EXPECT_EQ(text(form, "cxVGResultSampleNo"), QStringLiteral("26030077"));
        EXPECT_EQ(text(form, "cxVGResultSJDate"), QStringLiteral("2026-03-05"));  // no stored date: today stays
        type(form, "cxVGResultMemo", QStringLiteral("复核"));
        form.btnSave->click();
    });
    // True as second argument, together with the stored id, opens that row for editing. The
    // channel argument 1 and kind 0 do not replace the stored channel 2 or its provider.
    EXPECT_TRUE(TFrmCheckResult::ShowCheckResultForm(1, true, 0, id, 0, 0));
    EXPECT_EQ(scalar(QStringLiteral("select PROVIDERTYPE || '|' || Descript || '|' || UserID || '|' || Channel || '|' || "
                                    "RATE || '|' || VResultGUID from T_VRESULT")),
              QStringLiteral("GDYN|复核|U2|2|12.35|{G}"));
    // An edit updates the row in place, so the count stays at one.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("1"));
}

TEST_F(CheckResultFormTest, EditOfARowThatCannotBeReadOpensNothing)
{
    // Set directly instead of through whenShown, so that any showing of the form fails the test
    // and then closes it, keeping the test from hanging in the modal loop.
    TFrmCheckResult::beforeExec = [](TFrmCheckResult &form) {
        QTimer::singleShot(0, &form, [&form] {
            ADD_FAILURE() << "the form was shown";
            form.reject();
        });
    };
    // Id 4711 names no stored row, so the call returns false after only a message, and nothing is
    // inserted.
    EXPECT_FALSE(TFrmCheckResult::ShowCheckResultForm(1, true, 0, 4711, 0, 0));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("要修改的检测记录已不存在或无法读取，不能修改！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("0"));
}

TEST_F(CheckResultFormTest, AutoSavedReadingKeepsItsCheckerAndTime)
{
    // This time is shown and stored in place of the current time.
    const QDateTime checked(QDate(2026, 3, 4), QTime(7, 6, 5));
    whenShown([&](TFrmCheckResult &form) {
        EXPECT_EQ(text(form, "cxVGResultChecker"), QStringLiteral("李四"));
        EXPECT_EQ(text(form, "cxVGResultMERTimeDo", 1), QStringLiteral("07:06:05"));
        EXPECT_TRUE(qobject_cast<QLineEdit *>(form.editor(QStringLiteral("cxVGResultMERTimeDo"), 1)->widget())->isReadOnly());
        // The checker is shown, not chosen: neither typed nor picked.
        const TcxRowEditor *checker = form.editor(QStringLiteral("cxVGResultChecker"));
        EXPECT_TRUE(checker->lineEdit()->isReadOnly());
        EXPECT_FALSE(checker->widget()->findChild<QToolButton *>()->isEnabled());
        EXPECT_FALSE(form.btnPrint->isHidden());
        form.btnSave->click();   // closes: an auto-saved reading is completed once
    });
    // The rate 44.444 is stored as 44.44, and the user id U2 is shown by the checker's name.
    EXPECT_TRUE(TFrmCheckResult::ShowAutoSavedResult(4, QStringLiteral("U2"), 44.444, checked));
    EXPECT_EQ(scalar(QStringLiteral("select UserID || '|' || TIMEDO || '|' || PROVIDERTYPE || '|' || Channel || '|' || "
                                    "RATE from T_VRESULT")),
              QStringLiteral("U2|2026-03-04 07:06:05|TAVONT|4|44.44"));
}

TEST_F(CheckResultFormTest, InstrumentReadingWithItsTimeThroughTheRegistry)
{
    // The registry is a single shared instance, so it is cleared before and after to keep
    // registrations from leaking between tests.
    WindowRegistry::instance().clear();
    RegisterCheckResultWindows();
    EXPECT_TRUE(WindowRegistry::instance().hasShow(WindowKind::CheckResult));
    whenShown([&](TFrmCheckResult &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("PR-202检测仪检测结果"));
        EXPECT_EQ(text(form, "cxVGResultMERTimeDo"), QStringLiteral("2026-02-28"));
        form.btnSave->click();
        form.btnExit->click();
    });
    // show returns an optional that is present when the kind has a handler; its value converts
    // with toBool to the dialog's outcome.
    const auto shown = WindowRegistry::instance().show(
        WindowKind::InstrumentResult, nullptr,
        {1, 4, 70.0, QDateTime(QDate(2026, 2, 28), QTime(23, 0, 1))});
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->toBool());
    EXPECT_EQ(scalar(QStringLiteral("select TIMEDO || '|' || PROVIDERTYPE from T_VRESULT")),
              QStringLiteral("2026-02-28 23:00:01|PR202"));
    WindowRegistry::instance().clear();
}

TEST_F(CheckResultFormTest, RecheckPickerFillsTheKeyAndPrintReachesTheReportBridge)
{
    exec(QStringLiteral("INSERT INTO T_VRESULT (SpecialsID, RATE, TIMEDO, SampleNo, VResultGUID) VALUES "
                        "('010101', 80, '2026-03-05 08:00:00', '26030009', '{OLD}')"));
    // Stays -1 until the picker script runs, so the count check also proves that the picker
    // opened.
    int listed = -1;
    TfrmCheckDataSel::beforeExec = [&](TfrmCheckDataSel &picker) {
        // A zero-delay timer posts the script, so it runs inside the picker's modal loop once exec
        // has started.
        QTimer::singleShot(0, &picker, [&picker, &listed] {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("复检记录"));
            listed = picker.rowCount();
            picker.choose();
        });
    };
    whenShown([&](TFrmCheckResult &form) {
        // Clicking the row's first button opens the recheck picker. Choosing its only row puts
        // that row's GUID into the field.
        form.editor(QStringLiteral("cxVGResultRecheckNo"))->clickButton(0);
        EXPECT_EQ(text(form, "cxVGResultRecheckNo"), QStringLiteral("{OLD}"));
        // No report library in the test folder: the bridge's own message shows that the call arrived.
        form.btnPrint->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("不能装载动态连接库!"));
        form.btnExit->click();
    });
    TFrmCheckResult::ShowCheckResultForm(1, false, 0, -1, 2, 0);
    EXPECT_EQ(listed, 1);
}

TEST_F(CheckResultFormTest, CompanyPickerBringsCodeAddressAndType)
{
    exec(QStringLiteral("INSERT INTO T_INSPECTEDCOMPANY (INSPECTEDCOMPANYID, CompanyName, ADDRESS, CompanyType, IsLock) "
                        "VALUES ('C9', '城南批发', '南路1号', '超市', 0)"));
    // Picker script for the dictionary edit form. The fixture's TearDown does not clear this
    // form's hook, so the test clears it at the end.
    shownScripts.whenShown<TFrmPublicEdit>([](TFrmPublicEdit &picker) {
        ASSERT_EQ(picker.visibleRowCount(), 1);
        picker.choose();
    });
    whenShown([&](TFrmCheckResult &form) {
        // A single pick fills four rows from the chosen company.
        form.editor(QStringLiteral("cxVGResultInspectedCompany"))->clickButton(0);
        EXPECT_EQ(text(form, "cxVGResultInspectedCompanyNo"), QStringLiteral("C9"));
        EXPECT_EQ(text(form, "cxVGResultInspectedCompany"), QStringLiteral("城南批发"));
        EXPECT_EQ(text(form, "cxVGResultInspectedAddr"), QStringLiteral("南路1号"));
        EXPECT_EQ(text(form, "cxVGResultInspectedCompanyType"), QStringLiteral("超市"));
        form.btnExit->click();
    });
    TFrmCheckResult::ShowCheckResultForm(1, false, 0, -1, 2, 0);
    TFrmPublicEdit::beforeExec = {};
}

// The eight result windows of an eight-channel round, over the main window of a screen of 1366x768 (less a task
// bar): each lies inside the main window with its buttons, apart from the others, showing its title bar and the label
// of its channel beside the next window, and is titled with its channel; the last opened, which takes the input, is
// on top of those before it.
TEST_F(CheckResultFormTest, TheResultWindowsOfOneRoundOpenCascadedOverTheMainWindow)
{
    // The main window spans the screen less a task bar. The eight plain child widgets are the
    // per-channel parents handed to each result form.
    QWidget main;
    main.setGeometry(0, 0, 1366, 740);
    main.show();
    QList<QWidget *> channelWindows;
    for (int channel = 1; channel <= 8; ++channel)
        channelWindows << new QWidget(&main);
    QList<TFrmCheckResult *> opened;
    bool checked = false;
    // Each form, once its loop runs, opens the next channel's form from inside its own modal loop.
    // The eight loops therefore nest, and all eight windows are up when the eighth runs the
    // checks.
    TFrmCheckResult::beforeExec = [&](TFrmCheckResult &shown) {
        QTimer::singleShot(0, &shown, [&, windowPtr = &shown] {
            TFrmCheckResult &form = *windowPtr;
            opened << &form;
            if (opened.size() < 8) {
                // The next channel's analysis ends while this window waits for the operator.
                const int channel = opened.size() + 1;
                TFrmCheckResult::ShowCheckResultForm(channel, false, 75, -1, 0, 0, channelWindows[channel - 1]);
            } else {
                checked = true;
                // The last form opened must be the active modal widget, the one taking input.
                EXPECT_EQ(QApplication::activeModalWidget(), &form);
                for (int i = 0; i < 8; ++i) {
                    SCOPED_TRACE(i + 1);
                    TFrmCheckResult &w = *opened[i];
                    const QRect frame = w.frameGeometry();
                    EXPECT_TRUE(main.frameGeometry().contains(frame)) << frame.x() << "," << frame.y();
                    EXPECT_TRUE(frame.contains(QRect(w.btnSave->mapToGlobal(QPoint(0, 0)), w.btnSave->size())));
                    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("第%1通道").arg(i + 1)))
                        << w.windowTitle().toStdString();
                    EXPECT_EQ(w.lblChannel->text(), QStringLiteral("第%1通道").arg(i + 1));
                    if (i == 0)
                        continue;
                    TFrmCheckResult &before = *opened[i - 1];
                    // Each window is transient for the one before it, which keeps it stacked above
                    // that window.
                    EXPECT_EQ(w.windowHandle()->transientParent(), before.windowHandle());
                    // The window before shows its own title bar's start and its channel's label left of this one.
                    const QLabel *label = before.lblChannel;
                    // The right edge is measured from the label's text, not from its widget,
                    // because the label may be wider than its text.
                    const int labelRight = label->mapToGlobal(QPoint(0, 0)).x() +
                                           label->fontMetrics().horizontalAdvance(label->text());
                    EXPECT_GT(frame.left(), labelRight);
                    // ... and its whole title bar above it.
                    EXPECT_GE(frame.top() - before.frameGeometry().top(),
                              before.geometry().top() - before.frameGeometry().top());
                }
            }
            // Accepting each form unwinds the nested loops from the eighth back to the first.
            form.accept();
        });
    };
    TFrmCheckResult::ShowCheckResultForm(1, false, 75, -1, 0, 0, channelWindows[0]);
    // The flag is set only by the eighth form, so it shows that the whole cascade opened.
    EXPECT_TRUE(checked);
    EXPECT_EQ(opened.size(), 8);
}
