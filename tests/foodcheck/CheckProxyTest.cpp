// Entrustments and the sample registration sheet: numbering, fees, the query's filters and the sheet's numbers as
// tables; the entrustment dialog, the query window and the sheet dialog offscreen with the report calls recorded.
#include "tests/foodcheck/EntryFixture.h"
#include "tests/support/Tasks.h"

#include "foodcheck/CheckProxyEntry.h"
#include "foodcheck/CheckProxyQuery.h"
#include "foodcheck/SampleRegSheet.h"
#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/CheckOthersResult.h"
#include "foodcheck/forms/CheckProxy.h"
#include "foodcheck/forms/FoodCheckWindows.h"
#include "foodcheck/forms/QueryCheckProxy.h"
#include "foodcheck/forms/SampleRegForm.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/dictionaries/forms/PublicEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Installs a hook that every later exec of a Form runs. It posts `steps` with a zero-delay timer,
// so they run once the dialog's modal loop is already going and can click, type and close it from
// inside. The hook stays set, and runs again for each dialog of that type shown, until it is
// replaced or TearDown clears it.
template <typename Form> void whenProxyShown(std::function<void(Form &)> steps)
{
    // The timer's context is the form, so if the form is destroyed before the timer fires, the
    // steps are dropped. `steps` is copied into both lambdas, so the hook does not depend on the
    // caller's copy.
    Form::beforeExec = [steps](Form &form) { QTimer::singleShot(0, &form, [&form, steps] { steps(form); }); };
}

// The picker that opens next chooses its row `row` (or is cancelled for -1).
void pickNextRow(int row)
{
    // Like whenProxyShown, this stays in force for every later picker until it is replaced or
    // cleared. That is why each test calls it again right before each action that opens a picker.
    TFrmPublicEdit::beforeExec = [row](TFrmPublicEdit &picker) {
        QTimer::singleShot(0, &picker, [&picker, row] {
            if (row < 0) {
                picker.reject();
                return;
            }
            // Makes row `row` (column 0) current, then lets the picker take its current row as the
            // choice.
            picker.cxGrid1DBTableView1->setCurrentIndex(picker.cxGrid1DBTableView1->model()->index(row, 0));
            picker.choose();
        });
    };
}

// The report calls a window made, as text.
struct ReportRecorder {
    // Holds the calls in the order they were made, one line of text per call, so a test can
    // compare the whole sequence at once.
    QStringList calls;
    // Each callback captures `this`, so the recorder must outlive any window that holds these
    // reports. In the tests it is a local that lives until the dialog's steps have finished.
    CheckProxyReports reports()
    {
        CheckProxyReports r;
        // For example, id "{1}" and unit "U-1" record "consign {1} U-1".
        r.consign = [this](const QString &id, const QString &unit) {
            calls << QStringLiteral("consign ") + id + ' ' + unit;
        };
        r.notice = [this](const QString &id) { calls << QStringLiteral("notice ") + id; };
        // The first arg call fills %1 to %3 and the second fills %4. So prefix "B", range 260016
        // to 260020 and 7 per row record "sheet B 260016 260020 7".
        r.sampleRegist = [this](const QString &prefix, const QString &from, const QString &to, int perRow) {
            calls << QStringLiteral("sheet %1 %2 %3 %4").arg(prefix, from, to).arg(perRow);
        };
        return r;
    }
};

}  // namespace

// Adds entrustment helpers to the food-check fixture and resets the dialogs' static hooks after
// each test.
class CheckProxyTest : public FoodCheckEntryTest
{
protected:
    // The hooks are static and their lambdas capture a finished test's locals by reference, so
    // they must be emptied. Otherwise the next test's dialogs would run stale steps.
    void TearDown() override
    {
        TFrmCheckProxy::beforeExec = {};
        TFrmSampleReg::beforeExec = {};
        TFrmPublicEdit::beforeExec = {};
        TFrmCheckOthersResult::chooseTemplate = {};
        TfrmGCCheck::chooseTemplate = {};
        // The query window is a single instance, so it is deleted here. This lets the next test's
        // Instance() start with no window.
        if (TFrmQueryCheckProxy *w = TFrmQueryCheckProxy::Instance())
            delete w;
        WindowRegistry::instance().clear();
        // Every answer queued with presenter.answer must have been used by a question. A leftover
        // answer fails the test.
        EXPECT_FALSE(presenter.pendingAnswers());
        FoodCheckEntryTest::TearDown();
    }
    // An entrustment of the given number with the given columns (name, value pairs).
    void proxy(const QString &id, const QString &no, const QList<QPair<QString, QVariant>> &columns = {})
    {
        // Column names and placeholders grow in step, so each value binds to its own column.
        QString names = QStringLiteral("CheckProxyID, CheckProxyNo"), marks = QStringLiteral("?, ?");
        QVariantList values{id, no};
        for (const auto &[name, value] : columns) {
            names += QStringLiteral(", ") + name;
            marks += QStringLiteral(", ?");
            values << value;
        }
        // With one extra column, ProxyCompany, the statement becomes "insert into T_CheckProxy
        // (CheckProxyID, CheckProxyNo, ProxyCompany) values (?, ?, ?)".
        exec(QStringLiteral("insert into T_CheckProxy (%1) values (%2)").arg(names, marks), values);
    }
    // Runs the query's own select as a subquery and returns the matching entrustment numbers
    // sorted and joined with commas, such as "26A001,26B001".
    QString numbers(const CheckProxyQuery::Filter &filter)
    {
        // The condition is built once, so the SQL text and the values bound to it come from the
        // same object.
        const QueryCondition c = CheckProxyQuery::Condition(filter);
        return scalar(QStringLiteral("select group_concat(CheckProxyNo, ',') from (select CheckProxyNo from (") +
                          CheckProxyQuery::Select(c) + QStringLiteral(") order by CheckProxyNo)"),
                      c.values());
    }
};

// Entrustment numbers are the two-digit year, the letter and a three-digit serial. Sample numbers
// are the letter, the two-digit year and a four-digit serial.
TEST_F(CheckProxyTest, EntrustmentAndSampleNumbersAcrossYearsAndLetters)
{
    const QDate y24(2024, 5, 1), y25(2025, 1, 2);
    // With no rows stored, the first number for year 24 and letter A is serial 001.
    EXPECT_EQ(CheckProxyRules::NextProxyNo(y24, QStringLiteral("A")), QStringLiteral("24A001"));
    proxy(QStringLiteral("{a1}"), QStringLiteral("24A001"));
    proxy(QStringLiteral("{a2}"), QStringLiteral("24A009"));
    proxy(QStringLiteral("{b7}"), QStringLiteral("24B007"));
    proxy(QStringLiteral("{old}"), QStringLiteral("23A019"));
    struct Case {
        QDate day;
        const char *letter;
        const char *expected;
    };
    // The next serial is the largest stored one for that year and letter plus one, not a count. A
    // holds 001 and 009, so the next is 24A010. B holds 007, so the next is 24B008. Year 25 has
    // none and starts at 25A001. 23A019 leads to 23A020, while 23B has none and gives 23B001.
    for (const Case &c : {Case{y24, "A", "24A010"}, Case{y24, "B", "24B008"}, Case{y25, "A", "25A001"},
                          Case{QDate(2023, 12, 31), "A", "23A020"}, Case{QDate(2023, 12, 31), "B", "23B001"}})
        EXPECT_EQ(CheckProxyRules::NextProxyNo(c.day, QLatin1String(c.letter)), QLatin1String(c.expected))
            << c.expected;

    // Samples count across every entrustment, by letter and the year of the day they are made.
    EXPECT_EQ(CheckProxyRules::NextSampleNo(QStringLiteral("24A001"), y24), QStringLiteral("A240001"));
    // Sample A240009 belongs to entrustment 24A009. This shows that sample serials are shared by
    // all entrustments of a letter.
    exec(QStringLiteral("insert into T_CheckProxySample (CheckProxyID, SampleName, SampleNo) values "
                        "('{a1}', 'x', 'A240001'), ('{a2}', 'y', 'A240009'), ('{b7}', 'z', 'B240003')"));
    struct SampleCase {
        const char *proxyNo;
        QDate day;
        const char *expected;
    };
    // The letter comes from the entrustment number, but the year comes from the day. So 23B001 on
    // a day in 24 continues B24 to B240004. Year 25 starts at A250001. An empty entrustment number
    // also gets B240004.
    for (const SampleCase &c : {SampleCase{"24A001", y24, "A240010"}, SampleCase{"24B007", y24, "B240004"},
                                SampleCase{"24A009", y25, "A250001"}, SampleCase{"23B001", y24, "B240004"},
                                SampleCase{"", y24, "B240004"}})
        EXPECT_EQ(CheckProxyRules::NextSampleNo(QLatin1String(c.proxyNo), c.day), QLatin1String(c.expected))
            << c.expected;
}

// Cases are the typed text and the stored text; nullopt means the text is refused.
TEST_F(CheckProxyTest, FeesAsTheMoneyEditorTakesThem)
{
    // Blank stays blank, spaces are trimmed and trailing zeros dropped. Decimals round to four
    // places, so 0.12345 becomes 0.1235. Negatives are kept. 922337203685477 is the largest value
    // these cases accept; one more, or a huge negative, is taken as 0. Letters and a comma as the
    // decimal mark are refused.
    const QList<QPair<QString, std::optional<QString>>> cases = {
        {QString(), QString()},
        {QStringLiteral(" 120 "), QStringLiteral("120")},
        {QStringLiteral("120.50"), QStringLiteral("120.5")},
        {QStringLiteral("0.12345"), QStringLiteral("0.1235")},
        {QStringLiteral("-5"), QStringLiteral("-5")},
        {QStringLiteral("922337203685477"), QStringLiteral("922337203685477")},
        {QStringLiteral("922337203685478"), QStringLiteral("0")},   // "值超出范围": 0 is taken
        {QStringLiteral("-99999999999999999999"), QStringLiteral("0")},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("12,5"), std::nullopt},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(CheckProxyRules::FeeText(typed), expected) << typed.toStdString();
}

// The next sheet range starts after the stored last number and spans seven numbers, the start plus
// six.
TEST_F(CheckProxyTest, SheetNumbersFollowTheLastOnePrinted)
{
    struct Case {
        const char *lastNo, *begin, *end;
    };
    // The trailing four digits are counted up and the prefix is kept. 240015 gives 240016 to
    // 240022, and AB9999 grows to AB10000 to AB10006. A bare four-digit value, an empty one, or
    // one not ending in four digits, such as 24001X or 24-015, gives empty bounds.
    for (const Case &c : {Case{"240015", "240016", "240022"}, Case{"A240015", "A240016", "A240022"},
                          Case{"AB9999", "AB10000", "AB10006"}, Case{"24000", "24001", "24007"},
                          Case{"0015", "", ""}, Case{"", "", ""}, Case{"24001X", "", ""}, Case{"24-015", "", ""}}) {
        // Each case is checked on both bounds, with the stored value printed on failure.
        const SampleRegSheet::Range r = SampleRegSheet::NumbersAfter(QLatin1String(c.lastNo));
        EXPECT_EQ(r.begin, QLatin1String(c.begin)) << c.lastNo;
        EXPECT_EQ(r.end, QLatin1String(c.end)) << c.lastNo;
    }
    // Nothing stored, or a blank value: the year and "0000".
    EXPECT_EQ(SampleRegSheet::LastNo(QDate(2026, 3, 5)), QStringLiteral("260000"));
    // A value of only spaces is stored under SampleReg/LastNo. It must read back the same as
    // nothing stored: the day's two-digit year followed by 0000.
    MyReg::WriteString(QStringLiteral("SampleReg"), QStringLiteral("LastNo"), false, QStringLiteral("  "));
    EXPECT_EQ(SampleRegSheet::LastNo(QDate(2026, 3, 5)), QStringLiteral("260000"));
    // Once a real number is stored, it is returned as it is, whatever the day.
    SampleRegSheet::StoreLastNo(QStringLiteral("260015"));
    EXPECT_EQ(SampleRegSheet::LastNo(QDate(2026, 3, 5)), QStringLiteral("260015"));
}

// Each filter field on its own and one combination, run through the real query against four
// entrustments.
TEST_F(CheckProxyTest, QueryConditionsPerFilter)
{
    using P = QList<QPair<QString, QVariant>>;
    // The apostrophe in the company name checks that a quote in data and in the filter neither
    // breaks the SQL nor stops the match.
    proxy("{1}", "26A001", P{{"ProxyCompany", "城东'超市"}, {"GetDate", "2026-03-01"}, {"CheckType", "委托"},
                             {"CheckStandard", "由本所选定合适标准"}, {"PayWay", "自取"}, {"IsQuick", 1},
                             {"PayDate", "2026-03-11"}});
    proxy("{2}", "26A002", P{{"ProxyCompany", "西城菜场"}, {"GetDate", "2026-03-05"}, {"CheckType", "委托"},
                             {"PayWay", "代邮"}, {"PayDate", "2026-03-15 10:00:00"}});
    proxy("{3}", "26B001", P{{"ProxyCompany", "城东超市二店"}, {"GetDate", "2026-03-06"}, {"CheckType", "监督"},
                             {"PayWay", "快递"}});
    // Left without a pay way, dates or a quick flag, to show which filters treat missing values as
    // a mismatch.
    proxy("{4}", "26B002", P{{"ProxyCompany", "南区"}, {"CheckType", "监督"}});   // no way, no dates

    using F = CheckProxyQuery::Filter;
    // Starts from an empty filter, which matches all four, and applies one setter, so each case
    // names only what it changes.
    auto with = [](std::function<void(F &)> set) {
        F f;
        set(f);
        return f;
    };
    // The company matches as a substring: 城东 finds {1} and {3}. Padded 全部 means all. Date bounds
    // include their own day: a from-date equal to {2}'s GetDate keeps {2}. 否 matches every row not
    // marked quick, including {4}, which has no value. {2}'s PayDate carries 10:00 on the to-day
    // and is still in range, so the upper bound covers the whole day.
    const QList<QPair<F, QString>> cases = {
        {F{}, "26A001,26A002,26B001,26B002"},
        {with([](F &f) { f.proxyCompany = "城东"; }), "26A001,26B001"},
        {with([](F &f) { f.proxyCompany = "东'超"; }), "26A001"},
        {with([](F &f) { f.proxyCompany = " 全部 "; }), "26A001,26A002,26B001,26B002"},
        {with([](F &f) { f.getFrom = QDate(2026, 3, 5); }), "26A002,26B001"},
        {with([](F &f) { f.getTo = QDate(2026, 3, 5); }), "26A001,26A002"},
        {with([](F &f) { f.checkType = "监督"; }), "26B001,26B002"},
        {with([](F &f) { f.checkType = "全部"; }), "26A001,26A002,26B001,26B002"},
        {with([](F &f) { f.checkStandard = "由本所选定合适标准"; }), "26A001"},
        {with([](F &f) { f.payWay = "代邮"; }), "26A002"},
        // "其他": a way that is none of the three named ones; an entrustment without a way is in neither list.
        {with([](F &f) { f.payWay = "其他"; }), "26B001"},
        {with([](F &f) { f.isQuick = "是"; }), "26A001"},
        {with([](F &f) { f.isQuick = "否"; }), "26A002,26B001,26B002"},
        {with([](F &f) { f.payFrom = QDate(2026, 3, 12); f.payTo = QDate(2026, 3, 15); }), "26A002"},
        {with([](F &f) { f.checkType = "委托"; f.payWay = "自取"; f.isQuick = "是"; }), "26A001"},
    };
    // Each expected string is printed on failure, so the failing case can be told apart.
    for (const auto &[filter, expected] : cases)
        EXPECT_EQ(numbers(filter), expected) << expected.toStdString();
}

// One long run through the entrustment dialog. The steps run inside the modal dialog, and the
// final check runs after ShowCheckProxyForm returns.
TEST_F(CheckProxyTest, EntrustmentMadeFilledPrintedAndDeleted)
{
    // An earlier client with full particulars, so choosing that client in the new entrustment can
    // copy them in. Its ResultStandard makes up the standards list.
    proxy("{prev}", "25A004", {{"ProxyCompany", "城东超市"}, {"ProxyAddr", "东街1号"}, {"ProxyTel", "0571-1"},
                               {"ProxyFax", "0571-2"}, {"ProxyLinkman", "王五"}, {"ProxyZip", "310000"},
                               {"ResultStandard", "GB 2762"}});
    // Only 城东检测站 contains 城东, which decides which unit id the consign report receives later.
    exec(QStringLiteral("INSERT INTO T_CHECKUNIT (CheckUnitID, CheckUnit) VALUES ('U-9', '滨江检测站'), "
                        "('U-1', '城东检测站')"));
    // One project for the project picker's row 0, with the unit the item takes.
    exec(QStringLiteral("INSERT INTO T_CheckProject (CheckProjectID, CheckProject, CheckStandard, StandardValue, "
                        "Unit, IsLock) VALUES ('100000', '铅', 'GB 2762', '0.2', 'mg/kg', 0)"));
    exec(QStringLiteral("INSERT INTO t_checkmodel (ModelID, ModelName, IsLock) VALUES (7, '饮料常规', 0)"));
    // Template 7 has two items, which replace or join the existing item list.
    exec(QStringLiteral("INSERT INTO t_modelitem (ModelID, CheckProject, CheckStandard, StandardValue, Unit) VALUES "
                        "(7, '甜蜜素', 'GB 2760', '0.65', 'g/kg'), (7, '糖精钠', 'GB 2760', '0.15', 'g/kg')"));
    ReportRecorder recorder;
    QString key;
    whenProxyShown<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
        TCheckProxyEntry &e = form.entry();
        e.reports = recorder.reports();
        // A new entrustment is stored at once with its defaults and stays in editing.
        key = e.ProxyID();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("检验业务委托书"));
        // No year-26 A number exists yet (the earlier one is 25A004), so the first one is 26A001.
        EXPECT_EQ(form.edtProxyNo->text(), QStringLiteral("26A001"));
        EXPECT_EQ(e.qryCheckProxy.state(), TDataSet::State::Edit);
        // The defaults are joined with "/". IsQuick and IsKeepSample have no separator between
        // them, so their two zeros read as "00".
        EXPECT_EQ(scalar(QStringLiteral("select CheckType || '/' || SampleState || '/' || SampleDeal || '/' || GetDate "
                                        "|| '/' || CheckStandard || '/' || Result || '/' || PayWay || '/' || IsQuick "
                                        "|| IsKeepSample || '/' || ReportNum || '/' || PayDate from T_CheckProxy "
                                        "where CheckProxyID = ?"),
                         {key}),
                  QStringLiteral("委托/鲜样/委托检验单位处理/2026-03-05/由本所选定合适标准/提供实测值下结论/自取/00/1/"
                                 "2026-03-15"));
        EXPECT_EQ(form.editor(QStringLiteral("cxvgMainGetDate"))->displayText(), QStringLiteral("2026-03-05"));
        // The lists were read when the dialog was shown; a client from the list brings his particulars.
        EXPECT_TRUE(form.editor(QStringLiteral("cxvgMainCheckUnit"))->items().contains(QStringLiteral("城东检测站")));
        EXPECT_EQ(form.editor(QStringLiteral("cxvgMainResultStandard"))->items(),
                  QStringList{QStringLiteral("GB 2762")});
        // 城东超市 is an item in the client list, so typeInto picks it, and picking it copies the
        // earlier client's linkman and zip.
        typeInto(form.editor(QStringLiteral("cxvgProxy1ProxyCompany")), QStringLiteral("城东超市"));
        EXPECT_EQ(e.qryCheckProxy.fieldText(QStringLiteral("ProxyLinkman")), QStringLiteral("王五"));
        EXPECT_EQ(form.editor(QStringLiteral("cxvgProxy2ProxyZip"))->displayText(), QStringLiteral("310000"));
        // Editors hold at most the column's width; a fee out of the editor's range becomes 0.
        EXPECT_EQ(form.editor(QStringLiteral("cxvgProxy2ProxyZip"))->lineEdit()->maxLength(), 6);
        // Reproduces a user edit: the text, then textEdited, then editingFinished, which is when
        // the fee is converted. The 17-digit value is over the range, so 0 is stored, as in the
        // FeeText cases.
        QLineEdit *fee = form.editor(QStringLiteral("cxvgMainCheckFee"))->lineEdit();
        fee->setText(QStringLiteral("99999999999999999"));
        emit fee->textEdited(fee->text());
        emit fee->editingFinished();
        EXPECT_EQ(e.qryCheckProxy.fieldText(QStringLiteral("CheckFee")), QStringLiteral("0"));
        // 城东 is not an exact list item, so it is typed as text and stored as typed.
        typeInto(form.editor(QStringLiteral("cxvgMainCheckUnit")), QStringLiteral("城东"));

        // A sample gets its number; it needs a name, which the species picker gives.
        form.btnAddSample->click();
        // No year-26 A sample exists yet, so the first is A260001.
        EXPECT_EQ(e.qrySampleInfo.fieldText(QStringLiteral("SampleNo")), QStringLiteral("A260001"));
        form.btnSaveSample->click();
        // Saving without a name is refused and the sample stays in insert state.
        EXPECT_EQ(presenter.lastText(), QStringLiteral("样品名称不能为空！"));
        EXPECT_EQ(e.qrySampleInfo.state(), TDataSet::State::Insert);
        // Row 0 of the species picker gives 橙汁, as the stored sample checked below shows.
        pickNextRow(0);
        form.SampleNameButtonClick();
        // The number is cleared to reach the second refusal, then restored so the next add can
        // save the sample.
        e.qrySampleInfo.setFieldValue(QStringLiteral("SampleNo"), QString());
        form.btnSaveSample->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("样品编号不能为空！"));
        e.qrySampleInfo.setFieldValue(QStringLiteral("SampleNo"), QStringLiteral("A260001"));
        // "增加" saves the pending sample first.
        form.btnAddSample->click();
        // The add button saved the pending A260001 first, so the next number is A260002.
        EXPECT_EQ(e.qrySampleInfo.fieldText(QStringLiteral("SampleNo")), QStringLiteral("A260002"));
        // Deleting the new, unsaved sample leaves only the saved one.
        form.btnDelSample->click();   // the new one is dropped
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(SampleName || ' ' || SampleNo) from T_CheckProxySample "
                                        "where CheckProxyID = ?"),
                         {key}),
                  QStringLiteral("橙汁 A260001"));

        // Items: a project is needed; the picker fills four fields; a template replaces or joins them.
        form.btnAddItem->click();
        // An item without a project is refused.
        form.btnSaveProject->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("检测项目不能为空！"));
        pickNextRow(0);
        form.CheckProjectButtonClick();
        form.btnSaveProject->click();
        // No other entrustment has items, so this query over the whole table shows only this one.
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject || ' ' || Unit) from T_CheckProxyDetails")),
                  QStringLiteral("铅 mg/kg"));
        pickNextRow(0);
        // The answer is queued before the click so the keep-or-replace question asked after the
        // template choice takes it. Keeping gives the existing 1 plus the template's 2, so 3
        // items.
        presenter.answer(true);   // "保留现有项目"
        form.btnSelModel->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("保留现有项目"));
        EXPECT_EQ(e.qryProxyDetails.recordCount(), 3);
        pickNextRow(0);
        // Declining replaces the items with the template's two, stored in OrderNo order.
        presenter.answer(false);
        form.btnSelModel->click();
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject) from (select CheckProject from "
                                        "T_CheckProxyDetails where CheckProxyID = ? order by OrderNo)"),
                         {key}),
                  QStringLiteral("甜蜜素,糖精钠"));

        // The documents: the laboratory whose name contains the entrustment's; none, no document.
        form.btnWord->click();
        // The notice gets only the key.
        form.btnNoticeBill->click();
        // The consign call carries U-1 because 城东检测站 contains the stored unit text 城东. The stored
        // text itself is not replaced.
        EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("consign ") + key + QStringLiteral(" U-1"),
                                               QStringLiteral("notice ") + key}));
        EXPECT_EQ(scalar(QStringLiteral("select CheckUnit from T_CheckProxy where CheckProxyID = ?"), {key}),
                  QStringLiteral("城东"));
        // No unit's name contains 不存在的站, so the document is not made and no call is recorded.
        typeInto(form.editor(QStringLiteral("cxvgMainCheckUnit")), QStringLiteral("不存在的站"));
        form.btnWord->click();
        EXPECT_EQ(recorder.calls.size(), 2);
        // A library that cannot be loaded is shown.
        e.reports.notice = [](const QString &) { throw EDLLLoadError(); };
        form.btnNoticeBill->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("不能装载动态连接库!"));

        // Deleted whole, without a question.
        form.btnDelete->click();
        // The entrustment, its samples and its items are all gone.
        for (const char *table : {"T_CheckProxy", "T_CheckProxySample", "T_CheckProxyDetails"})
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where CheckProxyID = ?").arg(QLatin1String(table)),
                             {key}),
                      QStringLiteral("0"))
                << table;
        // With nothing stored, adding a sample does nothing.
        EXPECT_FALSE(e.HasStoredProxy());
        form.btnAddSample->click();
        EXPECT_EQ(e.qrySampleInfo.recordCount(), 0);

        // A supervision entrustment and its samples take "B".
        form.btnNew2->click();
        // The second new button makes a supervision entrustment with letter B; none exists yet, so
        // it is 26B001.
        EXPECT_EQ(form.edtProxyNo->text(), QStringLiteral("26B001"));
        EXPECT_EQ(e.qryCheckProxy.fieldText(QStringLiteral("CheckType")), QStringLiteral("监督"));
        form.btnAddSample->click();
        EXPECT_EQ(e.qrySampleInfo.fieldText(QStringLiteral("SampleNo")), QStringLiteral("B260001"));
        // What was typed is kept: a new entrustment saves the current one first, and neither a new one nor
        // closing goes on while the pending sample cannot be saved.
        typeInto(form.editor(QStringLiteral("cxvgProxy1ProxyCompany")), QStringLiteral("北郊农场"));
        // Saving the current entrustment first fails on the pending sample with no name, so the
        // number stays 26B001.
        form.btnNew1->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("样品名称不能为空！"));
        EXPECT_EQ(form.edtProxyNo->text(), QStringLiteral("26B001"));
        // Closing is refused for the same reason, and the form stays visible.
        form.close();
        EXPECT_TRUE(form.isVisible());
        // Once the pending sample is dropped, the current entrustment saves and a new A one is
        // made. 26A001 is free again because the first one was deleted.
        form.btnDelSample->click();
        form.btnNew1->click();
        EXPECT_EQ(form.edtProxyNo->text(), QStringLiteral("26A001"));
        // The steps end by closing the dialog, which lets ShowCheckProxyForm return.
        form.close();
    });
    // Opened with 1 and an empty key; everything above happens inside this call.
    TFrmCheckProxy::ShowCheckProxyForm(nullptr, 1, QString());
    // The deleted entrustment is gone. 26B001 kept the client typed before the new one was made.
    // The last one has no client, so ifnull gives it an empty name.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProxyNo || ' ' || ifnull(ProxyCompany, '')) from "
                                    "T_CheckProxy")),
              QStringLiteral("25A004 城东超市,26B001 北郊农场,26A001 "));
}

// Each key is shown in turn, with steps that try every action on a dialog holding nothing.
TEST_F(CheckProxyTest, UnknownKeyOpensAnEmptyDialogThatRefusesSamplesAndItems)
{
    proxy("{known}", "26A001", {{"ProxyCompany", "城东超市"}});
    // "%" and the quoted text must not match {known}. The key is matched exactly, not as a pattern
    // or as SQL text.
    for (const QString &key : {QStringLiteral("{unknown}"), QStringLiteral("%"), QStringLiteral("x' or '1'='1")}) {
        whenProxyShown<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
            EXPECT_EQ(form.edtProxyNo->text(), QString());
            EXPECT_EQ(form.entry().qryCheckProxy.recordCount(), 0);
            form.btnAddSample->click();
            form.btnAddItem->click();
            EXPECT_EQ(form.entry().qrySampleInfo.recordCount(), 0);
            EXPECT_EQ(form.entry().qryProxyDetails.recordCount(), 0);
            form.btnWord->click();
            form.btnDelete->click();
            form.close();
        });
        // Opened with 2 and the key under test.
        TFrmCheckProxy::ShowCheckProxyForm(nullptr, 2, key);
    }
    // Nothing was added or deleted, and no message was shown for any of the refused actions.
    EXPECT_EQ(count(QStringLiteral("T_CheckProxy")), 1);
    EXPECT_EQ(count(QStringLiteral("T_CheckProxySample")) + count(QStringLiteral("T_CheckProxyDetails")), 0);
    EXPECT_TRUE(presenter.texts().isEmpty());
}

// The query window opened through the registry, then its filter, document, edit, add and delete
// buttons.
TEST_F(CheckProxyTest, QueryWindowFindsEditsDeletesAndPrints)
{
    proxy("{1}", "26A001", {{"ProxyCompany", "城东超市"}, {"CheckUnit", "城东检测站"}, {"IsKeepSample", 1}});
    proxy("{2}", "26A002", {{"ProxyCompany", "西城菜场"}});
    exec(QStringLiteral("INSERT INTO T_CheckProxySample (CheckProxyID, SampleName, SampleNo) VALUES "
                        "('{1}', '白菜', 'A260001'), ('{2}', '萝卜', 'A260002')"));
    exec(QStringLiteral("INSERT INTO T_CheckProxyDetails (ProxyDetailsID, CheckProxyID, CheckProject) VALUES "
                        "('{d1}', '{1}', '铅')"));
    exec(QStringLiteral("INSERT INTO T_CHECKUNIT (CheckUnitID, CheckUnit) VALUES ('U-1', '城东检测站')"));
    // Registering the windows also sets the template choosers of the two result forms, which
    // TearDown clears.
    RegisterFoodCheckWindows();
    EXPECT_TRUE(TFrmCheckOthersResult::chooseTemplate != nullptr);
    EXPECT_TRUE(TfrmGCCheck::chooseTemplate != nullptr);
    // The window loads its rows in a background task, so Tasks::WaitAll must finish before its
    // counts are read.
    ASSERT_TRUE(WindowRegistry::instance().show(WindowKind::QueryCheckProxy).has_value());
    TFrmQueryCheckProxy *w = TFrmQueryCheckProxy::Instance();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Tasks::WaitAll());  // its query
    EXPECT_EQ(w->windowTitle(), QStringLiteral("检验委托书查询"));
    EXPECT_EQ(w->lblRecordNum->text(), QStringLiteral("共2条记录"));
    // The client list holds the two stored clients.
    EXPECT_EQ(w->cmbProxyCompany->count(), 2);
    EXPECT_TRUE(w->deBeginGet->isBlank());
    EXPECT_TRUE(w->deEndPay->isBlank());
    EXPECT_EQ(w->tbSaveto->text(), QStringLiteral("委托书"));
    // These tool buttons are hidden in this window.
    for (QToolButton *hidden : {w->tbSend, w->tbPrint, w->tbPrintAll})
        EXPECT_FALSE(w->IsToolButtonVisible(hidden));
    EXPECT_FALSE(w->gauge->isVisibleTo(w));
    // The column must exist; IsKeepSample 1 is shown under its header as 是.
    const int keep = w->ADOQuery1->columnOfField(QStringLiteral("IsKeepSample"));
    ASSERT_GE(keep, 0);
    EXPECT_EQ(w->ADOQuery1->headerData(keep, Qt::Horizontal).toString(), QStringLiteral("是否留样"));
    EXPECT_EQ(w->ADOQuery1->index(0, keep).data().toString(), QStringLiteral("是"));
    // A second show gives an empty value and brings up the same window instead of making another.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::QueryCheckProxy), std::optional<QVariant>(QVariant()));
    EXPECT_EQ(TFrmQueryCheckProxy::Instance(), w);   // one window

    // A filter; the document of the current row.
    ReportRecorder recorder;
    // The reports are replaced before any print, so the document call is recorded instead of run.
    w->reports = recorder.reports();
    w->cmbProxyCompany->setEditText(QStringLiteral("城东"));
    w->btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(w->RecordCount(), 1);
    // Only {1} is listed, so the current row is {1}, and its unit text resolves to U-1.
    w->tbSaveto->click();
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("consign {1} U-1")});

    // "修改" opens the current entrustment in the dialog; "增加" makes a new one.
    w->cmbProxyCompany->setEditText(QString());
    w->btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    // Unfiltered, row 1 holds 26A002, as the opened number shows.
    w->setCurrentRow(1);
    QString opened;
    whenProxyShown<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
        opened = form.edtProxyNo->text();
        form.close();
    });
    // The dialog runs from the edit action, and the hook records its number and closes it.
    w->tbEdit->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(opened, QStringLiteral("26A002"));
    whenProxyShown<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
        typeInto(form.editor(QStringLiteral("cxvgProxy1ProxyCompany")), QStringLiteral("北郊农场"));
        form.close();
    });
    // The new entrustment keeps the client typed before closing, so the row count and the client
    // list both reach 3.
    w->tbAdd->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(w->RecordCount(), 3);
    EXPECT_EQ(w->cmbProxyCompany->count(), 3);   // the new client is in the list

    // "删除" asks, then deletes the entrustment whole.
    w->setCurrentRow(0);
    // Declining the question leaves all three rows.
    presenter.answer(false);
    w->tbDelete->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(w->RecordCount(), 3);
    presenter.answer(true);
    w->tbDelete->click();
    EXPECT_TRUE(Tasks::WaitAll());
    // The question names the selected entrustment; row 0 is {1}.
    EXPECT_EQ(presenter.lastText(), QStringLiteral("该操作将会删除当前选中的委托书，你确定要删除吗？"));
    EXPECT_EQ(w->RecordCount(), 2);
    // scalar returns text, so two zero counts joined read "00". Both of {1}'s samples and items
    // went with it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_CheckProxySample where CheckProxyID = '{1}'")) +
                  scalar(QStringLiteral("select count(*) from T_CheckProxyDetails where CheckProxyID = '{1}'")),
              QStringLiteral("00"));
    // Only {2}'s sample remains.
    EXPECT_EQ(count(QStringLiteral("T_CheckProxySample")), 1);
}

// The sheet dialog proposes the range after the stored number, prints it, stores its end, and
// keeps the stored number when printing fails.
TEST_F(CheckProxyTest, SheetDialogPrintsAndRemembersItsLastNumber)
{
    // 260015 is stored, so the dialog must offer 260016 to 260022.
    SampleRegSheet::StoreLastNo(QStringLiteral("260015"));
    ReportRecorder recorder;
    RegisterFoodCheckWindows();
    whenProxyShown<TFrmSampleReg>([&](TFrmSampleReg &form) {
        form.reports = recorder.reports();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("样品登记表"));
        EXPECT_EQ(form.edtBeginNo->text(), QStringLiteral("260016"));
        EXPECT_EQ(form.edtEndNo->text(), QStringLiteral("260022"));
        // Type index 1 gives prefix B, as the recorded call shows.
        form.cmbType->setCurrentIndex(1);
        // The padded end number is trimmed before printing.
        form.edtEndNo->setText(QStringLiteral(" 260020 "));
        form.btnPrint->click();
        // Seven per row, with the begin and the trimmed end.
        EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("sheet B 260016 260020 7")});
        // The printed end becomes the stored last number, and the fields move on to the next
        // seven.
        EXPECT_EQ(SampleRegSheet::LastNo(QDate(2026, 3, 5)), QStringLiteral("260020"));
        EXPECT_EQ(form.edtBeginNo->text(), QStringLiteral("260021"));
        EXPECT_EQ(form.edtEndNo->text(), QStringLiteral("260027"));
        // A sheet that could not be printed leaves the last number.
        form.reports.sampleRegist = [](const QString &, const QString &, const QString &, int) {
            throw EDLLLoadError();
        };
        form.btnPrint->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("不能装载动态连接库!"));
        EXPECT_EQ(SampleRegSheet::LastNo(QDate(2026, 3, 5)), QStringLiteral("260020"));
        form.btnCancel->click();
    });
    // Shown through the registry this time, and the steps above run inside it.
    ASSERT_TRUE(WindowRegistry::instance().show(WindowKind::SampleReg).has_value());

    // A stored number that does not end in four digits offers nothing.
    SampleRegSheet::StoreLastNo(QStringLiteral("26-A"));
    whenProxyShown<TFrmSampleReg>([](TFrmSampleReg &form) {
        EXPECT_EQ(form.edtBeginNo->text(), QString());
        EXPECT_EQ(form.edtEndNo->text(), QString());
        form.btnCancel->click();
    });
    // Shown directly this time, not through the registry.
    TFrmSampleReg::ShowSampleReg(nullptr);
}
