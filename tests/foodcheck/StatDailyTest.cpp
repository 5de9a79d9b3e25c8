// Daily check reports: the entry's checks, defaults, unit list and save, the dialog's remembered rows, and the
// query window's delete, export and upload against a loopback server.
#include "tests/foodcheck/QueryFixture.h"
#include "tests/support/LoopbackSoapServer.h"
#include "tests/support/Tasks.h"
#include "tests/support/UploadTimes.h"

#include "exchange/DataTransThread.h"
#include "foodcheck/StatDailyEntry.h"
#include "foodcheck/forms/FoodCheckWindows.h"
#include "foodcheck/forms/QueryStatDaily.h"
#include "tests/support/QueryWindowKeys.h"
#include "foodcheck/forms/StatDaily.h"
#include "foundation/dictionaries/Dictionary.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/widgets/EnvironmentSave.h"
#include "resources/ProgramFolder.h"
#include "tests/support/EarlierSchemas.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// One step of the post-check table: the column to change, the text it gets, and the message
// PostMessage must then give.
struct DailyPostCase {
    const char *column;
    QString value;
    QString message;
};

}  // namespace

// Daily-report tests with the food-check windows registered and uploads pointed at a loopback
// server with a 5000 ms request timeout.
class StatDailyTest : public FoodCheckQueryTest
{
protected:
    void SetUp() override
    {
        FoodCheckQueryTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterFoodCheckWindows();
        ASSERT_TRUE(MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false,
                                       server.hostAndPort()));
        ASSERT_TRUE(MyReg::WriteString(QStringLiteral("WebService"), QStringLiteral("RequestTimeoutMs"), false,
                                       QStringLiteral("5000")));
    }
    void TearDown() override
    {
        // Transfer threads must end before the query window and the dialog hook are torn down.
        EXPECT_TRUE(QTest::qWaitFor([] { return DataTransThread::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
        // The query window is reached through a static accessor, so it is deleted here for every
        // test. A test that never opened it leaves nothing to delete.
        delete TfrmQueryStatDaily::Instance();
        TfrmStatDaily::beforeExec = nullptr;
        WindowRegistry::instance().clear();
        FoodCheckQueryTest::TearDown();
    }
    void addReport(const QString &key, const QString &checkDate, const QVariant &isSend,
                   const QString &sample = QStringLiteral("白菜"))
    {
        // Every report shares the unit S1, the kinds, verdict 1, amount 12, unit ID 5, result,
        // user and source. Only the key, date, sample name and IsSend vary. The dialog and the
        // list show unit 5 as 毫升.
        exec(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID, CheckUnitID, GreatKind, LittleKind, SampleName, "
                            "VerdictID, Amount, UseUnitID, CheckDate, Result, CheckUser, Source, IsSend) VALUES "
                            "(?, 'S1', '其它类', '其它', ?, 1, 12, 5, ?, '销毁', '张三', '集市', ?)"),
             {key, sample, checkDate, isSend});
    }
    // A report that passes every check.
    static TStatDailyEntry::Values complete()
    {
        // Amount 30 lies inside 0 to 999999, and unit 5 belongs to 其它类, so PostMessage returns an
        // empty string for this set.
        return {{QStringLiteral("GreatKind"), QStringLiteral("其它类")}, {QStringLiteral("SampleName"), QStringLiteral("杂项")},
                {QStringLiteral("Amount"), QStringLiteral("30")},      {QStringLiteral("VerdictID"), QStringLiteral("1")},
                {QStringLiteral("Result"), QStringLiteral("销毁")},    {QStringLiteral("UseUnitID"), QStringLiteral("5")}};
    }

    LoopbackSoapServer server;
};

TEST_F(StatDailyTest, PostChecksInOrderWithTheirTexts)
{
    const QString unitMessage = QStringLiteral("请先填写数量单位数据！\r缺少数据请从服务器下载完整基础数据！");
    const QString amountMessage = QStringLiteral("抽检样品数量应为0到999999之间的数字！");
    // Each case blanks or spoils one more value, so that the message shows the first failing check.
    const DailyPostCase cases[] = {
        {"UseUnitID", QString(), unitMessage},
        {"Result", QString(), QStringLiteral("请先填写处理结果！")},
        {"VerdictID", QString(), QStringLiteral("请先填写检测结论！")},
        {"Amount", QStringLiteral("1000000"), amountMessage},
        {"Amount", QStringLiteral("-1"), amountMessage},
        {"Amount", QStringLiteral("12a"), amountMessage},
        {"Amount", QString(), QStringLiteral("请先填写抽检样品数量！")},
        {"SampleName", QStringLiteral("  "), QStringLiteral("请先填写样品名称！")},
        {"GreatKind", QString(), QStringLiteral("请先填写食品大类！")},
    };
    TStatDailyEntry entry;
    entry.record = complete();
    EXPECT_EQ(entry.PostMessage(), QString());
    // 999999 is the top of the allowed range and still passes.
    entry.setText(QStringLiteral("Amount"), QStringLiteral("999999"));
    EXPECT_EQ(entry.PostMessage(), QString());
    // A unit ID of 0 counts as no unit.
    entry.setText(QStringLiteral("UseUnitID"), QStringLiteral("0"));
    EXPECT_EQ(entry.PostMessage(), unitMessage);
    // Each step spoils a column that is checked earlier than the ones already spoiled. The
    // expected messages therefore give the check order: GreatKind, SampleName, Amount blank, then
    // Amount range, VerdictID, Result and UseUnitID. A text of only spaces counts as a blank
    // sample name.
    for (const DailyPostCase &c : cases) {
        entry.setText(QLatin1String(c.column), c.value);
        EXPECT_EQ(entry.PostMessage(), c.message) << c.column << " " << c.value.toStdString();
    }
    // A refused save writes nothing and shows the message.
    entry.RecordID = QStringLiteral("{X}");
    EXPECT_EQ(entry.Save(), TStatDailyEntry::SaveOutcome::Refused);
    // The refusal shows its message once through the presenter.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请先填写食品大类！")});
    EXPECT_EQ(count(QStringLiteral("T_StatDaily")), 0);
}

// Every text column holds its width, in a new database and in one that an earlier build laid out and the start-up
// upgraded: the widest text is stored (counted in characters), one character more is refused on insert and on
// update, as a column check would refuse it. A row stored wider before the upgrade can still be marked sent.
TEST(StatDailyWidths, TextColumnsHoldTheirWidthsInANewAndAnUpgradedDatabase)
{
    // Widths per text column, in characters. Each column receives a text of exactly this width and
    // one a character longer.
    const std::pair<const char *, int> widths[] = {{"StatDailyID", 45}, {"CheckUnitID", 30}, {"GreatKind", 16},
                                                   {"LittleKind", 16},  {"SampleName", 40},  {"Result", 20},
                                                   {"CheckUser", 40},   {"Source", 80}};
    // The last of the earlier schema names builds the old database that the start-up upgrade then
    // runs on.
    const QString earlier = EarlierSchemas::Names().last();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    files << dir.filePath(QStringLiteral("new.mdb"));
    // The first file is a new database made by the program.
    ProgramFolder::CreateDatabase(files.last());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("station")));
    // The second file sits in a station folder under the name the layout step opens. It starts
    // with a Source of 81 characters, one past its width of 80.
    files << dir.filePath(QStringLiteral("station/NORVEXdb.mdb"));
    EarlierSchemas::MakeDatabase(files.last(), earlier,
                                 "INSERT INTO T_StatDaily (StatDailyID, Source, IsSend) VALUES ('{OLD}', '" +
                                     QString(81, QLatin1Char('x')).toUtf8() + "', 0);");
    // Layout must return an empty result for the station folder before its upgraded database is
    // checked.
    ASSERT_TRUE(ProgramFolder::Layout(dir.filePath(QStringLiteral("station"))).isEmpty());

    for (const QString &file : std::as_const(files)) {
        SCOPED_TRACE(file.toStdString());
        // Each file gets its own connection name built from its base name, widths-new and
        // widths-NORVEXdb, so each can be opened and removed in turn.
        const QString name = QStringLiteral("widths-") + QFileInfo(file).baseName();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // run returns an empty string on success and the driver's own text otherwise, so each
            // expectation compares the exact error.
            const auto run = [&](const QString &sql, const QVariantList &values) {
                q.prepare(sql);
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values[i]);
                return q.exec() ? QString() : q.lastError().databaseText();
            };
            int key = 0;
            for (const auto &[column, width] : widths) {
                SCOPED_TRACE(column);
                const QString c = QLatin1String(column);
                // The constraint is named after the column with _width, so the refused text is
                // exact for each column.
                const QString refused = QStringLiteral("CHECK constraint failed: ") + c + QStringLiteral("_width");
                const QString fits(width, QChar(0x5B57));  // one GBK character of two bytes each
                // One more ASCII character is enough to be refused. Counted in bytes, the fitting
                // text would already be too long, so these cases show that width is counted in
                // characters.
                const QString wider = fits + QLatin1Char('x');
                // The key column is its own row's key; another column goes into a row of a key of its own.
                const auto insert = [&](const QString &text) {
                    // StatDailyID is tested as its own row's key. Any other column gets a fresh
                    // key, {K1}, {K2} and so on, so no two inserts clash.
                    if (c == QLatin1String("StatDailyID"))
                        return run(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID) VALUES (?)"), {text});
                    return run(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID, %1) VALUES (?, ?)").arg(c),
                               {QStringLiteral("{K%1}").arg(++key), text});
                };
                // The wider insert fails first, so lastInsertId below refers to the fitting row.
                EXPECT_EQ(insert(wider), refused);
                EXPECT_EQ(insert(fits), QString());
                const QVariant row = q.lastInsertId();
                // Updates locate the row by rowid, so the key column can be rewritten the same way
                // as the others.
                const QString update = QStringLiteral("UPDATE T_StatDaily SET %1 = ? WHERE rowid = ?").arg(c);
                EXPECT_EQ(run(update, {wider, row}), refused);
                EXPECT_EQ(run(update, {fits, row}), QString());
                // Exactly one row must hold the fitting text, which shows the refused update
                // changed nothing.
                EXPECT_EQ(run(QStringLiteral("SELECT count(*) FROM T_StatDaily WHERE %1 = ?").arg(c), {fits}), QString());
                EXPECT_TRUE(q.next() && q.value(0).toInt() == 1);
            }
            // Only the upgraded file holds the row stored with an over-wide Source. Marking it
            // sent without touching Source must succeed and affect that one row.
            if (file.endsWith(QLatin1String("NORVEXdb.mdb"))) {
                EXPECT_EQ(run(QStringLiteral("UPDATE T_StatDaily SET UploadDate = '2026-03-05 09:08:07', IsSend = 1 "
                                             "WHERE StatDailyID = '{OLD}'"),
                              {}),
                          QString());
                EXPECT_EQ(q.numRowsAffected(), 1);
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
}

TEST_F(StatDailyTest, UnitListFollowsTheGreatKind)
{
    // Adds an unlocked kind, 药材, with unit type 9. The test expects that kind to have no units.
    exec(QStringLiteral("INSERT INTO T_GreatKind (GreatKindID, GreatKind, UseUnitTypeID, IsLock) VALUES "
                        "('05', '药材', 9, 0)"));
    TStatDailyEntry entry;
    entry.Show();
    const auto names = [&] {
        QStringList out;
        for (const auto &u : entry.units)
            out << u.first;
        return out;
    };
    // 其它类 gives two units and two little kinds.
    entry.GreatKindChanged(QStringLiteral("其它类"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("升"), QStringLiteral("毫升")}));
    EXPECT_EQ(entry.littleKinds, QStringList({QStringLiteral("其它"), QStringLiteral("果冻")}));
    // A kind of the list whose unit type has no unit, or that has no unit type: no unit to choose, and the post asks.
    for (const QString &kind : {QStringLiteral("药材"), QStringLiteral("酒类")}) {
        entry.GreatKindChanged(kind);
        EXPECT_TRUE(entry.units.isEmpty()) << kind.toStdString();
    }
    // With no unit to pick, a blank UseUnitID makes the post ask for unit data.
    entry.record = complete();
    entry.GreatKindChanged(QStringLiteral("药材"));
    entry.setText(QStringLiteral("UseUnitID"), QString());
    EXPECT_TRUE(entry.PostMessage().startsWith(QStringLiteral("请先填写数量单位数据！")));
    // A kind not in the list (a locked one): every unit.
    entry.GreatKindChanged(QStringLiteral("停用类"));
    // The whole T_UseUnit list in stored order, more than the two units of any single kind.
    EXPECT_EQ(names(), column(QStringLiteral("select UseUnitName from T_UseUnit order by rowid")));
    EXPECT_GT(names().size(), 2);
}

TEST_F(StatDailyTest, DialogSavesANewReportAndRemembersItsKeptRows)
{
    bool savedOverTheReport = false;
    // The hook types into each editor once the dialog's loop is running. The great and little
    // kinds are the two parts of one row, and the amount and unit are the two parts of another;
    // then OK is clicked.
    TfrmStatDaily::beforeExec = [this, &savedOverTheReport](TfrmStatDaily &form) {
        QTimer::singleShot(0, &form, [this, &savedOverTheReport, &form] {
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 0), QStringLiteral("其它类"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1), QStringLiteral("果冻"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultSampleName")), QStringLiteral("杂项"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERNum"), 0), QStringLiteral("25.5"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERNum"), 1), QStringLiteral("升"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultVerdictID")), QStringLiteral("不合格"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultResult")), QStringLiteral("退货"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultSource")), QStringLiteral("城南批发市场"));
            form.BtnOK->click();
            // The success message must be shown over the dialog itself, with the form as its
            // owner.
            savedOverTheReport = !presenter.shown().isEmpty() && presenter.shown().last().owner == &form;
        });
    };
    // The arguments {false, empty key} ask for a new report, and true comes back for a saved one.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::StatDaily, nullptr, {false, QString()})->toBool(), true);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功！")});
    EXPECT_TRUE(savedOverTheReport);
    const QStringList rows = column(QStringLiteral(
        "select StatDailyID || '|' || CheckUnitID || '|' || GreatKind || '|' || LittleKind || '|' || SampleName || '|' || "
        "VerdictID || '|' || Amount || '|' || UseUnitID || '|' || CheckDate || '|' || Result || '|' || CheckUser || '|' "
        "|| Source || '|' || IsSend || '|' || ifnull(UploadDate, '-') from T_StatDaily"));
    ASSERT_EQ(rows.size(), 1);
    // The key is an upper-case GUID in braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\|"))
                    .match(rows[0])
                    .hasMatch())
        << rows[0].toStdString();
    // Everything after the key: station 3301000042 from the fixture, 不合格 stored as verdict 2, 升 as
    // unit 6, today's date, the fixture's user, IsSend 0 and no upload date.
    EXPECT_EQ(rows[0].section(QLatin1Char('|'), 1),
              QStringLiteral("3301000042|其它类|果冻|杂项|2|25.5|6|2026-03-05|退货|张三|城南批发市场|0|-"));

    // The next new report starts from the kept rows; the others start afresh. Cancel writes nothing.
    TfrmStatDaily::beforeExec = [](TfrmStatDaily &form) {
        QTimer::singleShot(0, &form, [&form] {
            // Kind, sample name and result carry over from the last saved report. The amount
            // starts blank, and the kind's two units are loaded.
            EXPECT_EQ(form.entry().text(QStringLiteral("GreatKind")), QStringLiteral("其它类"));
            EXPECT_EQ(form.entry().text(QStringLiteral("SampleName")), QStringLiteral("杂项"));
            EXPECT_EQ(form.entry().text(QStringLiteral("Result")), QStringLiteral("退货"));
            EXPECT_EQ(form.entry().text(QStringLiteral("Amount")), QString());
            EXPECT_EQ(form.entry().units.size(), 2);
            EXPECT_EQ(form.editor(QStringLiteral("cxDBVGResultResult"))->displayText(), QStringLiteral("退货"));
            form.BtnCancel->click();
        });
    };
    // Cancel returns false and leaves the single saved row.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::StatDaily, nullptr, {})->toBool(), false);
    EXPECT_EQ(count(QStringLiteral("T_StatDaily")), 1);
}

TEST_F(StatDailyTest, ReportForAGreatKindMadeInTheProgram)
{
    // The station makes its own great kind in the great-kind dictionary, with the unit type of its amounts.
    TDictionary greatKinds(DictionaryKind::GreatKind);
    ASSERT_TRUE(greatKinds.Open());
    ASSERT_TRUE(greatKinds.qryMain().append());
    greatKinds.qryMain().setFieldValue(QStringLiteral("GreatKind"), QStringLiteral("水产品"));
    greatKinds.qryMain().setFieldValue(QStringLiteral("UseUnitTypeID"), 2);
    ASSERT_TRUE(greatKinds.qryMain().post());

    const QString unitMessage = QStringLiteral("请先填写数量单位数据！\r缺少数据请从服务器下载完整基础数据！");
    TfrmStatDaily::beforeExec = [this, &unitMessage](TfrmStatDaily &form) {
        QTimer::singleShot(0, &form, [this, &unitMessage, &form] {
            TcxRowEditor *kind = form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 0);
            TcxRowEditor *unit = form.editor(QStringLiteral("cxDBVGResultMERNum"), 1);
            typeInto(kind, QStringLiteral("水产品"));
            EXPECT_EQ(unit->imageItemCount(), 2);  // 升 and 毫升, the kind's unit type
            typeInto(unit, QStringLiteral("升"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultSampleName")), QStringLiteral("草鱼"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERNum"), 0), QStringLiteral("12"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultVerdictID")), QStringLiteral("合格"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultResult")), QStringLiteral("销毁"));
            // A kind whose units lack the chosen one: the unit is no longer chosen, shown or saved.
            typeInto(kind, QStringLiteral("饮料"));
            EXPECT_EQ(unit->displayText(), QString());
            EXPECT_EQ(form.entry().text(QStringLiteral("UseUnitID")), QString());
            form.BtnOK->click();
            // While no unit is chosen, the save is refused with the unit message.
            EXPECT_EQ(presenter.texts(), QStringList{unitMessage});
            // Back to the station's kind, whose unit is chosen again.
            typeInto(kind, QStringLiteral("水产品"));
            typeInto(unit, QStringLiteral("升"));
            presenter.clear();
            form.BtnOK->click();
        });
    };
    ASSERT_TRUE(TfrmStatDaily::ShowStatDailyForm(nullptr, false, {}));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功！")});
    const QString key = scalar(QStringLiteral("select StatDailyID from T_StatDaily"));
    EXPECT_EQ(scalar(QStringLiteral("select GreatKind || '|' || SampleName || '|' || Amount || '|' || UseUnitID from "
                                    "T_StatDaily")),
              QStringLiteral("水产品|草鱼|12.0|6"));

    // 修改 shows the unit it was saved with; nothing changed, it closes without a question.
    TfrmStatDaily::beforeExec = [](TfrmStatDaily &form) {
        QTimer::singleShot(0, &form, [&form] {
            EXPECT_EQ(form.editor(QStringLiteral("cxDBVGResultMERNum"), 1)->displayText(), QStringLiteral("升"));
            form.BtnCancel->click();
        });
    };
    presenter.clear();
    // Cancelling an unchanged report returns false and asks no question.
    EXPECT_FALSE(TfrmStatDaily::ShowStatDailyForm(nullptr, true, key));
    EXPECT_EQ(presenter.texts(), QStringList());
}

TEST_F(StatDailyTest, DialogEditsAStoredReportAndKeepsItsUploadDate)
{
    addReport(QStringLiteral("{D1}"), QStringLiteral("2026-03-01"), 1);
    // The report starts out sent with an upload date, and editing must keep that date.
    exec(QStringLiteral("update T_StatDaily set UploadDate = '2026-03-02 08:00:00' where StatDailyID = '{D1}'"));
    TfrmStatDaily::beforeExec = [](TfrmStatDaily &form) {
        QTimer::singleShot(0, &form, [&form] {
            // Unit 5 from addReport shows as 毫升, and the check date shows as stored.
            EXPECT_EQ(form.editor(QStringLiteral("cxDBVGResultMERNum"), 1)->displayText(), QStringLiteral("毫升"));
            EXPECT_EQ(form.editor(QStringLiteral("cxDBVGResultCheckDate"))->displayText(), QStringLiteral("2026-03-01"));
            typeInto(form.editor(QStringLiteral("cxDBVGResultMERNum"), 0), QStringLiteral("40"));
            form.BtnOK->click();
        });
    };
    EXPECT_TRUE(TfrmStatDaily::ShowStatDailyForm(nullptr, true, QStringLiteral("{D1}")));
    // Only the amount changes, stored as 40.0. The upload date and sample name stay as they were.
    EXPECT_EQ(scalar(QStringLiteral("select Amount || '|' || UploadDate || '|' || SampleName from T_StatDaily")),
              QStringLiteral("40.0|2026-03-02 08:00:00|白菜"));
    // A report that is gone opens no dialog.
    EXPECT_FALSE(TfrmStatDaily::ShowStatDailyForm(nullptr, true, QStringLiteral("{GONE}")));
}

TEST_F(StatDailyTest, QueryWindowDeletesExportsAndUploadsThePackedReportsOnly)
{
    // D1 (today, IsSend 0) and D2 (yesterday, IsSend null) fall inside the default dates, and both
    // count as unsent.
    addReport(QStringLiteral("{D1}"), QStringLiteral("2026-03-05"), 0);
    addReport(QStringLiteral("{D2}"), QStringLiteral("2026-03-04"), QVariant(), QStringLiteral("芹菜"));
    addReport(QStringLiteral("{D3}"), QStringLiteral("2026-02-01"), 0);  // outside the dates
    auto *w = qobject_cast<TfrmQueryStatDaily *>(
        WindowRegistry::instance().show(WindowKind::QueryStatDaily, nullptr)->value<QObject *>());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Tasks::WaitAll());  // its query
    // A second show returns the same window.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::QueryStatDaily, nullptr)->value<QObject *>(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("检测日报数据查询"));
    EXPECT_FALSE(w->IsToolButtonVisible(w->tbPrint));
    // Two reports are listed; D3, dated 2026-02-01, is outside the dates.
    EXPECT_EQ(w->RecordCount(), 2);
    // Unit 5 and verdict 1 are listed by their names.
    EXPECT_EQ(w->ADOQuery1->text(0, QStringLiteral("UseUnit")), QStringLiteral("毫升"));
    EXPECT_EQ(w->ADOQuery1->text(0, QStringLiteral("VerdictName")), QStringLiteral("合格"));
    EXPECT_EQ(w->ADOQuery1->headerData(0, Qt::Horizontal).toString(), QStringLiteral("食品大类"));

    // Export file: the listed reports.
    presenter.answerFile(path(QStringLiteral("daily")));
    w->tbSaveto->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.fileRequests.value(0).fileName, QStringLiteral("检测日报"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("保存完成!"));

    // Upload: a report added while the package travels is inside the dates but was not packed.
    presenter.clear();
    bool added = false;
    // The flag makes the late report go in only once, however many chips arrive.
    server.onChip = [&](int) {
        if (!added) {
            added = true;
            addReport(QStringLiteral("{LATE}"), QStringLiteral("2026-03-05"), 0);
        }
    };
    w->tbSend->click();
    // Both the thread count and the window's sending flag must settle before the results are read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DataTransThread::Instances == 0 && !w->IsSending(); }, 30000));
    ASSERT_TRUE(Tasks::WaitAll());  // the reports listed again
    EXPECT_TRUE(added);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传完毕！")});
    // D1 and D2 were packed and carry the upload time this test expects. D3, outside the dates,
    // and the late report, which was not packed, keep IsSend 0.
    EXPECT_EQ(column(QStringLiteral("select StatDailyID from T_StatDaily where IsSend = 1 and UploadDate = "
                                    "'2026-03-05 09:08:07' order by StatDailyID")),
              QStringList({QStringLiteral("{D1}"), QStringLiteral("{D2}")}));
    EXPECT_EQ(column(QStringLiteral("select StatDailyID from T_StatDaily where IsSend = 0 order by StatDailyID")),
              QStringList({QStringLiteral("{D3}"), QStringLiteral("{LATE}")}));
    EXPECT_TRUE(w->tbSend->isEnabled());
    // The progress gauge is back at zero once the upload has ended.
    EXPECT_EQ(w->gauge->value(), 0);

    // Delete asks, then removes the current report.
    presenter.clear();
    presenter.answer(true);
    w->setCurrentRow(0);
    // The key is read before the delete, because the requery changes what row 0 holds.
    const QString first = w->ADOQuery1->text(0, QStringLiteral("StatDailyID"));
    w->tbDelete->click();
    EXPECT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("该操作将会删除当前选中的记录，\r\n确定要继续吗？"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_StatDaily where StatDailyID = ?"), {first}),
              QStringLiteral("0"));

    // Nothing listed: nothing to send, and sending is enabled again.
    presenter.clear();
    // Only unsent reports from 2026-03-06 on are asked for, and there are none, so the list is
    // empty.
    w->cmbIsSend->setCurrentText(QStringLiteral("否"));
    w->deBegin->setValue(QDate(2026, 3, 6));
    w->btnQuery->click();
    EXPECT_TRUE(Tasks::WaitAll());
    w->tbSend->click();
    // An empty list ends the send at once with this message.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("您还没有选定数据!")});
    EXPECT_FALSE(w->IsSending());
    EXPECT_TRUE(w->tbSend->isEnabled());
}

// A refused upload of the listed reports, one sent before among them: nothing is marked and no upload time moves.
TEST_F(StatDailyTest, ARefusedUploadLeavesEveryUploadTimeAsItWas)
{
    addReport(QStringLiteral("{D1}"), QStringLiteral("2026-03-05"), 1);
    exec(QStringLiteral("update T_StatDaily set UploadDate = '2026-03-05 08:00:00' where StatDailyID = '{D1}'"));
    addReport(QStringLiteral("{D2}"), QStringLiteral("2026-03-04"), 0);
    // indexResult 1 makes the server refuse the file index, as in the refused cases of the
    // qualitative/quantitative window.
    server.indexResult = 1;
    const QStringList before = StoredUploadTimes();
    auto *w = qobject_cast<TfrmQueryStatDaily *>(
        WindowRegistry::instance().show(WindowKind::QueryStatDaily, nullptr)->value<QObject *>());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Tasks::WaitAll());  // its query
    ASSERT_EQ(w->RecordCount(), 2);
    w->tbSend->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DataTransThread::Instances == 0 && !w->IsSending(); }, 30000));
    // Exactly one index call was made, so the upload reached the server before it was refused.
    EXPECT_EQ(server.calls(QStringLiteral("GetFileIndex")).size(), 1);
    EXPECT_FALSE(presenter.texts().contains(QStringLiteral("上传完毕！")));
    // D1's earlier upload time stays, and D2 still has none.
    EXPECT_EQ(StoredUploadTimes(), before);
}

TEST_F(StatDailyTest, QueryWindowTabsInScreenOrderAndOpensAReportByReturn)
{
    addReport(QStringLiteral("{D1}"), QStringLiteral("2026-03-05"), 0);
    addReport(QStringLiteral("{D2}"), QStringLiteral("2026-03-04"), 0);
    auto *w = qobject_cast<TfrmQueryStatDaily *>(
        WindowRegistry::instance().show(WindowKind::QueryStatDaily, nullptr)->value<QObject *>());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Tasks::WaitAll());  // its query
    QueryWindowKeys::ExpectScreenOrder(*w);
    const QString second = w->ADOQuery1->text(1, QStringLiteral("CheckDate"));
    QString opened;
    // The script answers the dialog that Return opens: it reads the check date shown and rejects
    // the dialog.
    shownScripts.whenShown<TfrmStatDaily>([&opened](TfrmStatDaily &form) {
        opened = form.editor(QStringLiteral("cxDBVGResultCheckDate"))->displayText();
        form.reject();
    });
    QueryWindowKeys::OpenRowByReturn(*w, 1);
    // The list's CheckDate may hold more than the date, so only its first ten characters,
    // yyyy-MM-dd, are compared.
    EXPECT_EQ(opened, second.left(10));
}
