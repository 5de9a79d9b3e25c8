/*
 * Tests the dictionary layer (`TDictionary` over its main data set) and the maintenance and picker
 * window (`TFrmPublicEdit`), all against the database of the program-folder fixture.
 * `DictionaryTest` adds two tables the dictionaries read and fixes the clock, so time-stamp keys
 * and date defaults come out the same on every run. The data-layer tests drive `qryMain()`
 * directly: `append`, `setFieldValue`, `post`, `remove`, `cancel`. They read what the layer
 * reports through the fixture's `presenter`, which collects message texts and queues answers to
 * questions. `PublicEditFormTest` installs the static `TFrmPublicEdit::beforeExec` hook so a
 * script runs inside each modal window. Every script must close or reject the window so that
 * `ShowDictionaryForm` or `ChooseFromDictionary` can return, and `TearDown` clears the hook.
 */
#include "foundation/settings/Clock.h"
#include "foundation/dictionaries/Dictionary.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/text/Pinyin.h"
#include "foundation/data/PublicDM.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Fixture shared by every test here; the window tests derive from it, so they get the same tables
// and the same fixed clock.
class DictionaryTest : public ProgramFolderTest
{
protected:
    // Runs before each test: the base fixture first, then the extra tables, then the clock.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // Tables of other subsystems that the dictionaries read, where they are not there yet.
        db().ExecSQL(QStringLiteral("create table if not exists T_PesticideMeasure (PesticideMeasureNo integer "
                                    "primary key autoincrement, PesticideName text, StdValue real, Density real, "
                                    "MeasureRate real, MeasureTemperature real, MeasureHumidity real, "
                                    "MeasureTime text)"),
                     false);
        // `T_VRESULT` holds references to species, producing places and users;
        // `ARowInUseIsNotDeleted` inserts a row into it to make a species row count as in use.
        db().ExecSQL(QStringLiteral("create table if not exists T_VRESULT (VRESULTID integer primary key, "
                                    "SpecialsID text, ProducePlaceID text, UserID text)"),
                     false);
        // A fixed instant, so the time-stamp keys in `cases()` can be written out. With `addRow`
        // advancing the clock by one before each append, the first row's stamp ends in 655 instead
        // of the 654 set here. `BuildDate` defaults to the date part of this instant.
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7, 654)));
    }
    // Returns the query's single value as text, so counts are compared with strings such as "1";
    // `params` are bound to the `?` placeholders, so quoted values need no escaping.
    QString scalar(const QString &sql, const QVariantList &params = {}) { return db().Scalar(sql, params); }
};

namespace {
// One row of the table that drives the per-dictionary tests. The name field is the one written by
// the test and searched for afterwards.
struct Case {
    // Which dictionary the row describes; it selects both the descriptor and the `TDictionary` to
    // open.
    DictionaryKind kind;
    QString nameField;       // filled by the test
    // When `firstKey` is set and `secondKey` is empty, only the first generated key is checked;
    // that is so for the time-stamp keys.
    QString firstKey, secondKey;   // empty: the key is not made by the form
    // LittleKind and Specials cannot be saved without a parent key; both point at the kind row
    // with key 100000 that the tests seed.
    QString extraField, extraValue;   // a further field the save needs
};

// The cases as a function-local static, built on first use and shared by
// `EveryDictionaryAddsEditsLocksAndChooses` and `FieldWidthsHoldForASaveThatBypassesTheForm`.
// Counter keys step by one from a per-dictionary start (100000, 10000, 1000). Time-stamp keys are
// the fixed clock plus one tick; UserInfo uses the same stamp without its first two digits. An
// empty first key means the test does not check the key.
const QList<Case> &cases()
{
    static const QList<Case> all = {
        {DictionaryKind::GreatKind, "GreatKind", "100000", "100001"},
        {DictionaryKind::LittleKind, "LittleKind", "100000", "100001", "GreatKindID", "100000"},
        {DictionaryKind::Specials, "Specials", "10000", "10001", "LittleKindID", "100000"},
        {DictionaryKind::InspectedCompany, "CompanyName", "20260305090807655", ""},
        {DictionaryKind::CheckUnit, "CheckUnit", "20260305090807655", ""},
        {DictionaryKind::UserInfo, "UserCode", "260305090807655", ""},
        {DictionaryKind::ProducePlace, "ProducePlace", "10000", "10001"},
        {DictionaryKind::Producer, "PRODUCERNAMES", "20260305090807655", ""},
        {DictionaryKind::InspectedCompanyType, "ICTNames", "1000", "1001"},
        {DictionaryKind::PesticideMeasure, "PesticideName", "", ""},
        {DictionaryKind::Farmer, "farmername", "", ""},
        {DictionaryKind::FoodPack, "PackID", "", ""},
        {DictionaryKind::CheckProjectKind, "Names", "", ""},
        {DictionaryKind::CheckProject, "CheckProject", "100000", "100001"},
        {DictionaryKind::CompanyKind, "CompanyKind", "", ""},
        {DictionaryKind::CompanyType, "CompanyType", "", ""},
    };
    // A reference to the static is returned, so callers never copy the list.
    return all;
}

// Adds a row named `name` and saves it; the key as the form made it.
QString addRow(TDictionary &dict, const Case &c, const QString &name)
{
    // The data set holds the rows and the current record; `append` makes the new row current, and
    // `post` saves it.
    TDataSet &ds = dict.qryMain();
    Clock::advance(1);   // time-stamp keys differ
    // `append` fills the defaults, including a generated key, so the key can be read before
    // anything is typed.
    EXPECT_TRUE(ds.append());
    // The key is read right after `append`, the moment the form makes it. Dictionaries whose
    // descriptor has no key field return an empty string, which matches the empty `firstKey` of
    // their case.
    const QString key = dict.descriptor().keyField.isEmpty() ? QString() : ds.fieldText(dict.descriptor().keyField);
    ds.setFieldValue(c.nameField, name);
    if (!c.extraField.isEmpty())
        ds.setFieldValue(c.extraField, c.extraValue);
    // On failure the dictionary's caption is printed, so the failing kind can be told apart inside
    // the loop.
    EXPECT_TRUE(ds.post()) << dict.descriptor().caption.toStdString();
    return key;
}
}  // namespace

// For every dictionary: add two rows, check the generated keys and the row count, check that new
// rows are unlocked, edit a name containing a quote, lock the row, then reopen in choose mode to
// see the locked row hidden and the pinyin initials filled in.
TEST_F(DictionaryTest, EveryDictionaryAddsEditsLocksAndChooses)
{
    // Seeded great kind 100000: the parent of the LittleKind case, and the reason the first
    // generated GreatKind key is 100001.
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values ('100000', '蔬菜')"), false);
    // Seeded little kind 100000 under great kind 100000: the parent of the Specials case, and the
    // reason LittleKind's first key is 100001.
    db().ExecSQL(QStringLiteral("insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind, SortNumber) "
                                "values ('100000', '100000', '叶菜', 0)"),
                 false);
    for (const Case &c : cases()) {
        // The static descriptor of the kind, giving the table, caption and lock field without
        // opening anything.
        const DictionaryDescriptor &d = Dictionary(c.kind);
        SCOPED_TRACE(d.caption.toStdString());
        // The clock is reset for each case, so every dictionary sees the same stamps; otherwise
        // the advances made by earlier cases would shift the expected time-stamp keys.
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7, 654)));
        TDictionary dict(c.kind);
        ASSERT_TRUE(dict.Open()) << dict.qryMain().lastError().text().toStdString();
        // GreatKind and LittleKind start with the seeded row, so the growth is measured from here
        // and not from zero.
        const int before = dict.qryMain().recordCount();

        // Both names are later matched by `locate`; the second has a single quote, to show that
        // quoting does not break the save or the search.
        const QString first = addRow(dict, c, QStringLiteral("新鲜蔬菜"));
        const QString second = addRow(dict, c, QStringLiteral("水果'类"));
        // GreatKind and LittleKind are left out here because the seeded row shifts their keys by
        // one; they get their own check below.
        if (!c.firstKey.isEmpty() && c.kind != DictionaryKind::GreatKind && c.kind != DictionaryKind::LittleKind) {
            EXPECT_EQ(first, c.firstKey);
            if (!c.secondKey.isEmpty())
                EXPECT_EQ(second, c.secondKey);
        }
        // Only the first key is checked for these two kinds; it would be 100000 in an empty table.
        if (c.kind == DictionaryKind::GreatKind || c.kind == DictionaryKind::LittleKind)
            EXPECT_EQ(first, QStringLiteral("100001"));   // after the seeded "100000"
        // Exactly two more rows: each `post` saved once and neither `post` added a duplicate.
        ASSERT_EQ(dict.qryMain().recordCount(), before + 2);

        // New rows are unlocked (the check units leave the lock empty).
        if (!d.lockField.isEmpty())
            EXPECT_EQ(dict.qryMain().fieldText(d.lockField),
                      c.kind == DictionaryKind::CheckUnit ? QString() : QStringLiteral("0"));

        // Edit: the name with a quote is stored as typed.
        dict.qryMain().setFieldValue(c.nameField, QStringLiteral("水果'类2"));
        // The second row is still current after its save, so this `post` writes the edit into that
        // row.
        ASSERT_TRUE(dict.qryMain().post());
        // Bound parameter, so the quote needs no escaping in the query. A count of exactly 1 shows
        // that the edit replaced the name instead of adding a row, and that the quote was stored
        // as typed.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where %2=?").arg(d.table, c.nameField),
                         {QStringLiteral("水果'类2")}),
                  QStringLiteral("1"));

        // Lock the edited row: choose mode no longer shows it.
        if (!d.lockField.isEmpty()) {
            // The lock is set on the current, just-edited row, so that row is the one choose mode
            // must leave out.
            dict.qryMain().setFieldValue(d.lockField, 1);
            ASSERT_TRUE(dict.qryMain().post());
        }
        // A second dictionary over the same table, opened after the lock was saved, so it reads
        // the rows fresh.
        TDictionary chooser(c.kind);
        // Mode 9 is choose mode; in that mode the locked rows are filtered out and `PYIndex` is
        // filled in.
        chooser.Mode = 9;
        // `PYIndex` builds its initials from the field named here.
        chooser.NameField = c.nameField;
        ASSERT_TRUE(chooser.Open());
        const bool locked = !d.lockField.isEmpty();
        // `locate` returns the row index, or a negative value when no row matches. The edited row
        // is found only when the dictionary has no lock field to hide it.
        EXPECT_EQ(chooser.qryMain().locate(c.nameField, QStringLiteral("水果'类2")) >= 0, !locked);
        const int row = chooser.qryMain().locate(c.nameField, QStringLiteral("新鲜蔬菜"));
        ASSERT_GE(row, 0);
        // The upper-case pinyin initials of the four characters of the name.
        EXPECT_EQ(chooser.PYIndex(row), QStringLiteral("XXSC"));
        // Outside choose mode the pinyin index stays empty.
        EXPECT_EQ(dict.PYIndex(0), QString());
        // No message at all for a whole case: the saves, the edit and the lock passed every check
        // silently.
        EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join(QLatin1Char('|')).toStdString();
    }
}

// Each required field, left blank, stops the save with its own message and keeps the new row in
// insert state so it can be corrected.
TEST_F(DictionaryTest, ChecksBeforeSavingKeepTheRowInEdit)
{
    // Kind, the field left blank, and the expected message. LittleKind appears twice because both
    // its name and its great kind are required.
    const QList<std::tuple<DictionaryKind, QString, QString>> checks = {
        {DictionaryKind::GreatKind, "GreatKind", "请先填写食品大类名称！"},
        {DictionaryKind::LittleKind, "LittleKind", "请先填写食品小类名称！"},
        {DictionaryKind::LittleKind, "GreatKindID", "请先选择食品大类！"},
        {DictionaryKind::Specials, "LittleKindID", "请先选择样品种类！"},
        {DictionaryKind::InspectedCompany, "INSPECTEDCOMPANYID", "请输入被检单位编号！"},
        {DictionaryKind::InspectedCompany, "CompanyName", "请输入被检单位名称！"},
        {DictionaryKind::CheckUnit, "CheckUnit", "请输入检测单位名称！"},
        {DictionaryKind::UserInfo, "UserCode", "登录名称不能为空！"},
        {DictionaryKind::ProducePlace, "ProducePlace", "产地名称不能为空！"},
        {DictionaryKind::Producer, "PRODUCERNAMES", "请输入生产单位名称！"},
        {DictionaryKind::InspectedCompanyType, "ICTNames", "被检单位类型名称不能为空！"},
        {DictionaryKind::PesticideMeasure, "PesticideName", "请输入农药名称!"},
        {DictionaryKind::CheckProjectKind, "Names", "请先填写检测项目类型名称！"},
        {DictionaryKind::CheckProject, "CheckProject", "请先输入检测项目名称！"},
    };
    // Each check runs on a fresh dictionary, so a row left over from one check cannot affect the
    // next.
    for (const auto &[kind, field, message] : checks) {
        SCOPED_TRACE(message.toStdString());
        TDictionary dict(kind);
        ASSERT_TRUE(dict.Open());
        // The return value is not checked; any failure here would show up in the `post` check
        // below.
        dict.qryMain().append();
        // Fill every required field but the one under test (blanks count as empty).
        for (const auto &[other, text] : dict.descriptor().required)
            dict.qryMain().setFieldValue(other, QStringLiteral("x"));
        // The field under test was filled with "x" in the loop above; two spaces now replace it,
        // to show that blanks are trimmed before the check.
        dict.qryMain().setFieldValue(field, QStringLiteral("  "));
        // Cleared before the save, so `lastText` can only come from this `post`.
        presenter.clear();
        EXPECT_FALSE(dict.qryMain().post());
        EXPECT_EQ(presenter.lastText(), message);
        // The failed row stays in insert, with its values kept for correction.
        EXPECT_EQ(dict.qryMain().state(), TDataSet::State::Insert);
        // Drops the pending row so nothing is left in insert when the dictionary is destroyed.
        dict.qryMain().cancel();
    }
}

// The byte limits of the name fields are enforced by the data layer itself, so an import that
// writes straight to the data set, without the form's editors, is still held to them.
TEST_F(DictionaryTest, FieldWidthsHoldForASaveThatBypassesTheForm)
{
    // Counts the cases that have a limit, so the final check can tell when a descriptor lost its
    // widths.
    int limited = 0;
    for (const Case &c : cases()) {
        const DictionaryDescriptor &d = Dictionary(c.kind);
        int width = 0;
        QString label;
        // Names are compared without regard to case because the field names in `cases()` and the
        // descriptor may differ in case. The label falls back to the field name when the
        // descriptor gives none, and the message uses whichever of the two is left.
        for (const DictField &f : d.fields)
            if (f.name.compare(c.nameField, Qt::CaseInsensitive) == 0) {
                width = f.maxBytes;
                label = f.label.isEmpty() ? f.name : f.label;
            }
        // A name field without a byte limit has nothing to check here.
        if (width <= 0)
            continue;
        ++limited;
        SCOPED_TRACE(d.caption.toStdString());
        TDictionary dict(c.kind);
        ASSERT_TRUE(dict.Open());
        const int before = dict.qryMain().recordCount();
        // As an import would store it: straight through the data layer.
        dict.qryMain().append();
        if (!c.extraField.isEmpty())
            dict.qryMain().setFieldValue(c.extraField, c.extraValue);
        // 100000 characters is far beyond any limit, so the first save must fail whatever the
        // width is.
        dict.qryMain().setFieldValue(c.nameField, QString(100000, u'菜'));
        presenter.clear();
        EXPECT_FALSE(dict.qryMain().post());
        // The message names the field and its width in bytes, for example a label with width 40
        // gives "…不能超过40个字节！".
        EXPECT_EQ(presenter.lastText(), QStringLiteral("%1不能超过%2个字节！").arg(label).arg(width));
        EXPECT_EQ(dict.qryMain().state(), TDataSet::State::Insert);
        // The width counts GBK bytes: a full column saves, one byte more does not.
        dict.qryMain().setFieldValue(c.nameField, QString(width / 2, u'菜') + QString(width % 2 + 1, u'x'));
        EXPECT_FALSE(dict.qryMain().post());
        dict.qryMain().setFieldValue(c.nameField, QString(width / 2, u'菜') + QString(width % 2, u'x'));
        presenter.clear();
        // Any messages are printed if the exactly-full value is refused.
        EXPECT_TRUE(dict.qryMain().post()) << presenter.texts().join(QLatin1Char('|')).toStdString();
        // Only one row more: neither failed save wrote anything to the table.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(d.table)), QString::number(before + 1));
    }
    // Requires at least 10 of the 16 cases to have had a limit, so that the loop cannot pass by
    // skipping nearly every case.
    EXPECT_GE(limited, 10) << "the name fields of most dictionaries have a width";
}

// Each kind of duplicate has its own message: checks in the data layer for species and login
// names, and a refusal by the database for company kinds and types.
TEST_F(DictionaryTest, DuplicatesGetTheirOwnMessages)
{
    // Species: another species of the same name.
    db().ExecSQL(QStringLiteral("insert into T_Specials (SpecialsID, LittleKindID, Specials, SpecialsSort) "
                                "values ('10000', '100000', '菠菜', 10000)"),
                 false);
    // Return values are not checked here; the asserts that follow fail if the open or the append
    // did not work.
    TDictionary species(DictionaryKind::Specials);
    species.Open();
    species.qryMain().append();
    // The next key and the next sort number both follow the seeded 10000.
    EXPECT_EQ(species.qryMain().fieldText(QStringLiteral("SpecialsID")), QStringLiteral("10001"));
    EXPECT_EQ(species.qryMain().fieldText(QStringLiteral("SpecialsSort")), QStringLiteral("10001"));
    species.qryMain().setFieldValue(QStringLiteral("LittleKindID"), QStringLiteral("100000"));
    species.qryMain().setFieldValue(QStringLiteral("Specials"), QStringLiteral("菠菜"));
    // The same name under the same little kind is refused before it is written.
    EXPECT_FALSE(species.qryMain().post());
    // The message embeds the duplicate name.
    EXPECT_EQ(presenter.lastText(), QStringLiteral("样品菠菜已经存在"));
    EXPECT_EQ(species.qryMain().state(), TDataSet::State::Insert);
    species.qryMain().cancel();

    // Users: a login name shows its message once.
    db().ExecSQL(QStringLiteral("insert into T_UserInfo (UserID, UserName, UserCode) values ('1', '张三', 'zs')"), false);
    TDictionary users(DictionaryKind::UserInfo);
    users.Open();
    users.qryMain().append();
    // "ZS" against the stored "zs": the login-name check ignores case.
    users.qryMain().setFieldValue(QStringLiteral("UserCode"), QStringLiteral("ZS"));
    presenter.clear();
    EXPECT_FALSE(users.qryMain().post());
    // The whole list of texts is compared, so a second copy of the message would fail the test.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("登录名已经存在！")});
    users.qryMain().cancel();

    // Company kinds and types: the database refuses the key; an error box each.
    for (const auto &[kind, field, message] :
         {std::tuple{DictionaryKind::CompanyKind, QStringLiteral("CompanyKind"), QStringLiteral("单位性质不能重复！")},
          std::tuple{DictionaryKind::CompanyType, QStringLiteral("CompanyType"), QStringLiteral("单位类型不能重复！")}}) {
        // One dictionary for both saves, so the second save meets the first row already in the
        // table.
        TDictionary dict(kind);
        dict.Open();
        // The first save of "国有" succeeds; the second is refused.
        for (int i = 0; i < 2; ++i) {
            dict.qryMain().append();
            dict.qryMain().setFieldValue(field, QStringLiteral("国有"));
            presenter.clear();
            // `post` must return true only on the first round and false on the second.
            EXPECT_EQ(dict.qryMain().post(), i == 0);
        }
        // `presenter` was cleared before each save, so `shown()` holds only what the second save
        // showed, and that must be exactly one box.
        ASSERT_EQ(presenter.shown().size(), 1);
        EXPECT_EQ(presenter.lastText(), message);
        // Even a refusal by the database leaves the row in insert, as the layer's own checks do.
        EXPECT_EQ(dict.qryMain().state(), TDataSet::State::Insert);
        dict.qryMain().cancel();
    }
}

// A row that other rows refer to cannot be removed. The seeds form one chain: great kind, then
// little kind, then species, then a result that references the species.
TEST_F(DictionaryTest, ARowInUseIsNotDeleted)
{
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values ('100000', '蔬菜')"), false);
    db().ExecSQL(QStringLiteral("insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind) "
                                "values ('100000', '100000', '叶菜')"),
                 false);
    db().ExecSQL(QStringLiteral("insert into T_Specials (SpecialsID, LittleKindID, Specials) "
                                "values ('10000', '100000', '菠菜')"),
                 false);
    // The result row references species 10000, which makes the species row in use.
    db().ExecSQL(QStringLiteral("insert into T_VRESULT (VRESULTID, SpecialsID) values (1, '10000')"), false);
    // Each of the three dictionaries holds a single row, the current one after `Open`, and each
    // removal of it must be refused.
    for (auto kind : {DictionaryKind::GreatKind, DictionaryKind::LittleKind, DictionaryKind::Specials}) {
        TDictionary dict(kind);
        dict.Open();
        presenter.clear();
        EXPECT_FALSE(dict.qryMain().remove());
        EXPECT_EQ(presenter.lastText(), QStringLiteral("该数据含有关联数据，不能删除！"));
        // The row is still in the data set after the refused removal.
        EXPECT_EQ(dict.qryMain().recordCount(), 1);
    }
    // With the result gone, nothing refers to the species any more.
    db().ExecSQL(QStringLiteral("delete from T_VRESULT"), false);
    TDictionary species(DictionaryKind::Specials);
    species.Open();
    // The species row is removed without a message, while its little kind still points to the same
    // great kind.
    EXPECT_TRUE(species.qryMain().remove());
}

TEST_F(DictionaryTest, SortRepairAndDragMoves)
{
    // Two equal sort numbers: the whole dictionary is renumbered in list order, also rows a filter hides.
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values ('100000', 'g')"), false);
    // a and b share sort number 5, c sorts first with 2, d last with 9.
    db().ExecSQL(QStringLiteral("insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind, SortNumber) values "
                                "('100001', '100000', 'a', 5), ('100002', '100000', 'b', 5), "
                                "('100003', '100000', 'c', 2), ('100004', '100000', 'd', 9)"),
                 false);
    TDictionary little(DictionaryKind::LittleKind);
    // The value for the placeholder is bound, and the filter hides c from the list.
    little.SetFilter(QStringLiteral("LittleKind <> ?"), {QStringLiteral("c")});
    ASSERT_TRUE(little.Open());
    // Only a, b and d are in the filtered list.
    EXPECT_EQ(little.qryMain().recordCount(), 3);
    // The duplicate 5 among the listed rows is what calls for the repair.
    ASSERT_TRUE(little.NeedsSortRepair());
    ASSERT_TRUE(little.RepairSort());
    EXPECT_FALSE(little.NeedsSortRepair());
    // The renumbering starts at 0 and follows the old sort order over the whole table: c0, a1, b2,
    // d3. Row c, hidden by the filter, is renumbered too.
    EXPECT_EQ(db().GetQuotedList(QStringLiteral("select LittleKind || SortNumber as x from T_LittleKind "
                                                "order by SortNumber"),
                                 QStringLiteral("x")),
              QStringLiteral("'c0','a1','b2','d3'"));

    // Moving the row numbered 5 onto the row numbered 2.
    db().ExecSQL(QStringLiteral("delete from T_Specials"), false);
    // Six species s1 to s6 with sort numbers 1 to 6, so list row i holds s(i+1).
    for (int i = 1; i <= 6; ++i)
        db().ExecSQL(QStringLiteral("insert into T_Specials (SpecialsID, LittleKindID, Specials, SpecialsSort) "
                                    "values (?, '100001', ?, ?)"),
                     false, {QString::number(10000 + i), QStringLiteral("s%1").arg(i), i});
    TDictionary species(DictionaryKind::Specials);
    ASSERT_TRUE(species.Open());
    // Row 4 (s5) is moved onto row 1 (s2). s5 takes s2's place, and s2, s3 and s4 each move one
    // place down.
    ASSERT_TRUE(species.MoveSortRow(4, 1));
    EXPECT_EQ(db().GetQuotedList(QStringLiteral("select Specials from T_Specials order by SpecialsSort"),
                                 QStringLiteral("Specials")),
              QStringLiteral("'s1','s5','s2','s3','s4','s6'"));
    // The moved row stays the current record after the move.
    EXPECT_EQ(species.qryMain().fieldText(QStringLiteral("Specials")), QStringLiteral("s5"));
    // And back down: onto the row numbered 5.
    ASSERT_TRUE(species.MoveSortRow(1, 4));
    EXPECT_EQ(db().GetQuotedList(QStringLiteral("select Specials from T_Specials order by SpecialsSort"),
                                 QStringLiteral("Specials")),
              QStringLiteral("'s1','s2','s3','s4','s5','s6'"));
    // Not in choose mode.
    species.Mode = 9;
    // In choose mode a move is refused.
    EXPECT_FALSE(species.MoveSortRow(0, 2));
}

// Defaults filled by `append`: the first keys of empty tables, default names and sort numbers, the
// next key skipping keys that are not numbers, a type code with its display text, and the date
// field taken from the clock.
TEST_F(DictionaryTest, FirstKeysAndDefaults)
{
    // T_GreatKind is empty in this test, so the first generated key is the start value.
    TDictionary great(DictionaryKind::GreatKind);
    great.Open();
    great.qryMain().append();
    EXPECT_EQ(great.qryMain().fieldText(QStringLiteral("GreatKindID")), QStringLiteral("100000"));
    EXPECT_EQ(great.qryMain().fieldText(QStringLiteral("GreatKind")), QStringLiteral("新大类"));
    // The sort number starts at 1 here, while the repair in `SortRepairAndDragMoves` numbers from
    // 0.
    EXPECT_EQ(great.qryMain().fieldText(QStringLiteral("SortNumber")), QStringLiteral("1"));
    great.qryMain().cancel();

    TDictionary species(DictionaryKind::Specials);
    species.Open();
    species.qryMain().append();
    // For species, the key and the sort number share the same start value.
    EXPECT_EQ(species.qryMain().fieldText(QStringLiteral("SpecialsID")), QStringLiteral("10000"));
    EXPECT_EQ(species.qryMain().fieldText(QStringLiteral("SpecialsSort")), QStringLiteral("10000"));
    species.qryMain().cancel();

    // A key that is no number is passed over.
    db().ExecSQL(QStringLiteral("insert into T_InspectedCompanyType (InspectedCompanyTypeID, ICTNames) values "
                                "('1007', 'a'), ('1abc', 'b')"),
                 false);
    // The next key is one past the largest numeric key: 1007 becomes 1008. The key '1abc' is
    // skipped instead of spoiling the number.
    TDictionary types(DictionaryKind::InspectedCompanyType);
    types.Open();
    types.qryMain().append();
    EXPECT_EQ(types.qryMain().fieldText(QStringLiteral("InspectedCompanyTypeID")), QStringLiteral("1008"));
    types.qryMain().cancel();

    TDictionary places(DictionaryKind::ProducePlace);
    places.Open();
    places.qryMain().append();
    // New producing places get type 1 and sort number 1.
    EXPECT_EQ(places.qryMain().fieldText(QStringLiteral("ProducePlaceType")), QStringLiteral("1"));
    EXPECT_EQ(places.qryMain().fieldText(QStringLiteral("PlaceSort")), QStringLiteral("1"));
    // The table is empty, so the appended row is row 0. Its display value shows type 1 as 国内,
    // while `fieldText` gives the stored 1.
    EXPECT_EQ(places.qryMain().data(places.qryMain().index(0, places.qryMain().fieldIndex(
                                                                  QStringLiteral("ProducePlaceType"))))
                  .toString(),
              QStringLiteral("国内"));
    places.qryMain().cancel();

    TDictionary companies(DictionaryKind::InspectedCompany);
    companies.Open();
    companies.qryMain().append();
    // Only the date part of the fixed clock, in ISO form.
    EXPECT_EQ(companies.qryMain().fieldText(QStringLiteral("BuildDate")), QStringLiteral("2026-03-05"));
    companies.qryMain().cancel();
}

// ---- the window

class PublicEditFormTest : public DictionaryTest
{
protected:
    // The hook is static; clearing it keeps a script from this test from running in the windows of
    // later tests.
    void TearDown() override
    {
        TFrmPublicEdit::beforeExec = nullptr;
        DictionaryTest::TearDown();
    }
    // Runs `script` once the modal window is up; the test fails when it never runs.
    void whenShown(std::function<void(TFrmPublicEdit &)> script,
                   const std::source_location &where = std::source_location::current())
    {
        // `shownScripts.track` ties the script to the calling test's source location and marks it
        // as run, so a script that never runs fails the test there. The hook is called with the
        // form before its modal loop starts; the zero-delay timer runs the script once that loop
        // is processing events, that is, once the window is up.
        TFrmPublicEdit::beforeExec = [script = shownScripts.track(std::move(script), where)](TFrmPublicEdit &form) {
            // The form is the timer's context, so the script is dropped if the form is destroyed
            // before the timer fires; that is also why capturing the form by reference is
            // acceptable.
            QTimer::singleShot(0, &form, [&form, script] {
                // Made active first, so the simulated key presses reach the focus widget of this
                // window.
                QApplication::setActiveWindow(&form);
                script(form);
            });
        };
    }
};

// The picker's pinyin search box: the characters it accepts, substring matching on the initials,
// Backspace, Return with no match, and a choice made with Down and Return.
TEST_F(PublicEditFormTest, PinyinSearchAndEnterInThePicker)
{
    // Four species. 黄瓜 is locked with 1 and must not be offered; 新鲜红薯 has a null lock and counts
    // as unlocked.
    db().ExecSQL(QStringLiteral("insert into T_Specials (SpecialsID, Specials, IsLock, SpecialsSort) values "
                                "('10001', '西红柿', 0, 1), ('10002', '小黄瓜', 0, 2), ('10003', '新鲜红薯', null, 3), "
                                "('10004', '黄瓜', 1, 4)"),
                 false);
    // Preset so the test can see that a choice replaces the list's content.
    QStringList values{QStringLiteral("untouched")};
    whenShown([](TFrmPublicEdit &form) {
        // The locked row is left out, and the status bar counts only the three offered rows.
        EXPECT_EQ(form.visibleRowCount(), 3);   // the locked row is not offered
        EXPECT_EQ(form.StatusBar1->findChild<QLabel *>()->text(), QStringLiteral("总共有3条数据"));
        // A picker offers Choose instead of Close.
        EXPECT_FALSE(form.tbClose->isVisible());
        EXPECT_TRUE(form.tbChoose->isVisible());
        QTest::keyClicks(form.cxEditPY, QStringLiteral("x!h"));   // "!" is not taken
        EXPECT_EQ(form.cxEditPY->text(), QStringLiteral("xh"));
        // Matching is by substring and ignores case: the search text "xh" is compared with
        // upper-case initials.
        EXPECT_EQ(form.visibleRowCount(), 3);   // XHS, XHG, XXHS all contain "XH"
        QTest::keyClicks(form.cxEditPY, QStringLiteral("g"));
        // "xhg" matches only XHG (小黄瓜).
        EXPECT_EQ(form.visibleRowCount(), 1);
        QTest::keyClick(form.cxEditPY, Qt::Key_Backspace);
        EXPECT_EQ(form.visibleRowCount(), 3);
        QTest::keyClicks(form.cxEditPY, QStringLiteral("zz"));
        // "xhzz" matches nothing.
        EXPECT_EQ(form.visibleRowCount(), 0);
        // Return with an empty list chooses nothing, and the window stays open.
        QTest::keyClick(form.cxEditPY, Qt::Key_Return);   // nothing shown: nothing chosen
        EXPECT_TRUE(form.isVisible());
        form.cxEditPY->clear();
        QTest::keyClicks(form.cxEditPY, QStringLiteral("xhg"));
        // Down moves to the only row left, so the next Return chooses it.
        QTest::keyClick(form.cxEditPY, Qt::Key_Down);
        QTest::keyClick(form.cxEditPY, Qt::Key_Return);
    });
    // The chosen row's values of the listed fields come back in list order: key first, then name.
    EXPECT_TRUE(TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::Specials, nullptr, QStringLiteral("Specials"),
                                                     {QStringLiteral("SpecialsID"), QStringLiteral("Specials")},
                                                     values));
    EXPECT_EQ(values, (QStringList{QStringLiteral("10002"), QStringLiteral("小黄瓜")}));

    // Esc in the search box, which has the focus, first clears a search, then leaves without a choice: the values
    // stay. The picker under a field has no tool bar, so Esc is the way out.
    QWidget field;
    // Shown so the picker can be anchored to it.
    field.show();
    bool cleared = false, left = false;
    whenShown([&](TFrmPublicEdit &form) {
        // The picker under a field has no tool bar, and focus starts in the search box.
        EXPECT_FALSE(form.ToolBar1->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), form.cxEditPY);
        QTest::keyClicks(form.cxEditPY, QStringLiteral("zz"));
        EXPECT_EQ(form.visibleRowCount(), 0);
        QTest::keyClick(form.cxEditPY, Qt::Key_Escape);
        // The first Esc only clears the search, and all three rows come back.
        cleared = form.isVisible() && form.cxEditPY->text().isEmpty() && form.visibleRowCount() == 3;
        QTest::keyClick(form.cxEditPY, Qt::Key_Escape);
        left = !form.isVisible();
        // Rejected by hand if Esc did not close the window, so the modal loop ends and the test
        // cannot hang.
        if (!left)
            form.reject();
    });
    // `false` for a picker left without a choice. `values` is untouched, so it still holds the two
    // values of the earlier choice although only one field is asked for here.
    EXPECT_FALSE(TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::Specials, nullptr, QStringLiteral("Specials"),
                                                      {QStringLiteral("SpecialsID")}, values, &field));
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(left);
    EXPECT_EQ(values.size(), 2);
    // The same from the list.
    left = false;
    whenShown([&left](TFrmPublicEdit &form) {
        // Esc in the list closes the picker at once, since the list has no search to clear.
        QTest::keyClick(form.cxGrid1DBTableView1, Qt::Key_Escape);
        left = !form.isVisible();
        if (!left)
            form.reject();
    });
    EXPECT_FALSE(TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::Specials, nullptr, QStringLiteral("Specials"),
                                                      {QStringLiteral("SpecialsID")}, values));
    EXPECT_TRUE(left);
    EXPECT_EQ(values.size(), 2);
}

// Next to the bottom-right corner of the screen there is no room below the field, so the picker
// opens above it, right-aligned to the field.
TEST_F(PublicEditFormTest, AnchoredPickerOpensAboveAFieldInTheCorner)
{
    QWidget host;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A 100×20 field whose bottom edge is 20 pixels above the bottom of the available screen area.
    host.setGeometry(screen.right() - 120, screen.bottom() - 40, 100, 20);
    host.show();
    QStringList values;
    whenShown([&host](TFrmPublicEdit &form) {
        EXPECT_FALSE(form.ToolBar1->isVisible());
        // The tool bar is hidden and also disabled.
        EXPECT_FALSE(form.ToolBar1->isEnabled());
        EXPECT_LE(form.width(), 400);
        EXPECT_LE(form.height(), 300);
        const QPoint anchor = host.mapToGlobal(QPoint(0, 0));
        // The right edges match, so the picker does not run off the screen's right side.
        EXPECT_EQ(form.x() + form.width(), anchor.x() + host.width());
        // The picker's bottom edge meets the field's top edge.
        EXPECT_EQ(form.y() + form.height(), anchor.y());
        form.reject();
    });
    // The return value is not needed; the script checks the position and rejects.
    TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::GreatKind, nullptr, QStringLiteral("GreatKind"),
                                         {QStringLiteral("GreatKindID")}, values, &host);
}

// The maintenance window: repair on open, disabled shortcuts, adding with Ctrl+A, the question
// asked by 浏览 when a row is pending, editing in the vertical grid, and the save question on close.
TEST_F(PublicEditFormTest, MaintenanceButtonsKeysAndClosing)
{
    // Two equal sort numbers, so opening the window must repair them.
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind, SortNumber) values "
                                "('100000', 'a', 3), ('100001', 'b', 3)"),
                 false);
    whenShown([this](TFrmPublicEdit &form) {
        // Opened and repaired: 0, 1 in list order.
        EXPECT_EQ(form.qryMain().recordCount(), 2);
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(SortNumber) from T_GreatKind")), QStringLiteral("0,1"));
        // The button reads 刷新 on the list page and 浏览 on the edit page.
        EXPECT_EQ(form.tbBrowse->text(), QStringLiteral("刷新"));
        EXPECT_FALSE(form.tbSave->isEnabled());
        // Ctrl+S does nothing while Save is disabled, and the list page stays.
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);   // disabled: nothing happens
        EXPECT_EQ(form.PageControl1->currentWidget(), form.tsBrowse);

        // Ctrl+A adds a row: the edit page opens with a new row in insert, keyed 100002 after the
        // two seeded keys.
        QTest::keyClick(&form, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(form.PageControl1->currentWidget(), form.tsEdit);
        EXPECT_EQ(form.tbBrowse->text(), QStringLiteral("浏览"));
        EXPECT_EQ(form.qryMain().state(), TDataSet::State::Insert);
        EXPECT_EQ(form.qryMain().fieldText(QStringLiteral("GreatKindID")), QStringLiteral("100002"));
        // "浏览" with a pending row: Yes saves and stays; a second click goes to the list.
        presenter.answer(true);
        // The first click asks about the pending row; Yes saves it (three rows now) and stays on
        // the edit page.
        form.tbBrowse->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("您还有数据没有保存，要保存数据吗？"));
        EXPECT_EQ(form.PageControl1->currentWidget(), form.tsEdit);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_GreatKind")), QStringLiteral("3"));
        // Nothing is pending any more, so the second click goes to the list.
        form.tbBrowse->click();
        EXPECT_EQ(form.PageControl1->currentWidget(), form.tsBrowse);

        // Edit through the vertical grid, then close: "是否保存修改" Yes saves.
        form.tbEdit->click();
        // The editors of the vertical grid are named "row" plus the field name plus the row
        // number.
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("rowGreatKind0"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // Typing into the editor puts the data set in edit state; the text is appended to the
        // current name.
        QTest::keyClicks(name, QStringLiteral("xyz"));
        EXPECT_EQ(form.qryMain().state(), TDataSet::State::Edit);
        presenter.answer(true);
        // Closing with an unsaved edit asks "是否保存修改", and the queued Yes saves it.
        form.close();
    });
    // Returns once the script has closed the window.
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::GreatKind);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("是否保存修改"));
    // Some row's name now ends with the typed "xyz", so the edit was saved by the close.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_GreatKind where GreatKind like '%xyz'")),
              QStringLiteral("1"));
}

// The user dictionary keeps passwords out of the list, masks the password editor, and stores only
// a hash.
TEST_F(PublicEditFormTest, UserPasswordsAreHashedAndNeverShown)
{
    whenShown([](TFrmPublicEdit &form) {
        // The password column, matched without regard to case, is hidden in the list.
        for (int c = 0; c < form.qryMain().columnCount(); ++c)
            if (form.qryMain().fieldNames()[c].compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0)
                EXPECT_TRUE(form.cxGrid1DBTableView1->isColumnHidden(c));
        form.tbAdd->click();
        // The login editor is cleared before typing, so the stored login is exactly "li".
        form.findChild<QLineEdit *>(QStringLiteral("rowUserCode0"))->setText(QString());
        QTest::keyClicks(form.findChild<QLineEdit *>(QStringLiteral("rowUserCode0")), QStringLiteral("li"));
        auto *password = form.findChild<QLineEdit *>(QStringLiteral("rowPassword0"));
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, QStringLiteral("s3cret"));
        // Saved before closing, so the close asks no question.
        form.tbSave->click();
        form.close();
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::UserInfo);
    const QString stored = scalar(QStringLiteral("select Password from T_UserInfo where UserCode='li'"));
    EXPECT_TRUE(PasswordHash::IsHash(stored));
    // Anything but `Wrong` passes, so a verdict other than a plain match is also accepted.
    EXPECT_NE(PasswordHash::Verify(stored, QStringLiteral("s3cret")), PasswordHash::Verdict::Wrong);
}

// A click on a caption sorts the dictionary's rows by that column, a second one the other way round.
TEST_F(PublicEditFormTest, CaptionClicksSortTheRows)
{
    // Three great kinds in sort order 蔬菜, 水果, 茶叶.
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind, SortNumber, IsLock) values "
                                "('100000', '蔬菜', 0, 0), ('100001', '水果', 1, 0), ('100002', '茶叶', 2, 0)"),
                 false);
    whenShown([](TFrmPublicEdit &form) {
        const int column = form.qryMain().fieldIndex(QStringLiteral("GreatKind"));
        QHeaderView *header = form.cxGrid1DBTableView1->horizontalHeader();
        const auto names = [&] {
            QStringList out;
            // Rows are read from `form.list()`, the model the list shows, so the order seen is the
            // sorted one.
            for (int row = 0; row < form.list().rowCount(); ++row)
                out << form.list().index(row, column).data().toString();
            return out;
        };
        // The click lands in the middle of the caption, which works wherever the column sits.
        const auto clickCaption = [&] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                     header->height() / 2));
        };
        // Before any click the rows follow their sort numbers.
        EXPECT_EQ(names(), (QStringList{QStringLiteral("蔬菜"), QStringLiteral("水果"), QStringLiteral("茶叶")}));
        clickCaption();
        EXPECT_EQ(names(), (QStringList{QStringLiteral("水果"), QStringLiteral("茶叶"), QStringLiteral("蔬菜")}));
        clickCaption();
        // The second click reverses the order of the first.
        EXPECT_EQ(names(), (QStringList{QStringLiteral("蔬菜"), QStringLiteral("茶叶"), QStringLiteral("水果")}));
        form.close();
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::GreatKind);
}

// Choosing a great kind in the little-kind window filters the list to its little kinds, and 刷新
// reopens the list with that choice kept.
TEST_F(PublicEditFormTest, RefreshReopensTheLittleKindsOfTheChosenGreatKind)
{
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind, SortNumber, IsLock) values "
                                "('100000', '蔬菜', 0, 0), ('100001', '水果', 1, 0)"),
                 false);
    // Two little kinds under great kind 100000 and one under 100001.
    db().ExecSQL(QStringLiteral("insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind, SortNumber) values "
                                "('100000', '100000', '叶菜', 0), ('100001', '100000', '根茎', 1), "
                                "('100002', '100001', '浆果', 2)"),
                 false);
    // Names in data-set row order.
    const auto kinds = [](TFrmPublicEdit &form) {
        QStringList out;
        for (int row = 0; row < form.qryMain().recordCount(); ++row)
            out << form.qryMain().text(row, QStringLiteral("LittleKind"));
        return out;
    };
    whenShown([this, kinds](TFrmPublicEdit &form) {
        // All three little kinds are listed at first, before any great kind is chosen.
        EXPECT_EQ(kinds(form).size(), 3);
        // The great-kind picker: "sc" finds 蔬菜.
        whenShown([](TFrmPublicEdit &picker) {
            // "sc" matches only the initials of 蔬菜.
            QTest::keyClicks(picker.cxEditPY, QStringLiteral("sc"));
            QTest::keyClick(picker.cxEditPY, Qt::Key_Down);
            QTest::keyClick(picker.cxEditPY, Qt::Key_Return);
        });
        form.findChild<QToolButton *>(QStringLiteral("beGreatKindButton"))->click();
        // The chosen name fills the field, and the list keeps only that kind's little kinds.
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("beGreatKind"))->text(), QStringLiteral("蔬菜"));
        EXPECT_EQ(kinds(form), (QStringList{QStringLiteral("叶菜"), QStringLiteral("根茎")}));
        ASSERT_EQ(form.tbBrowse->text(), QStringLiteral("刷新"));
        // One more little kind under each great kind, written behind the window's back.
        db().ExecSQL(QStringLiteral("insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind, SortNumber) "
                                    "values ('100003', '100000', '瓜类', 3), ('100004', '100001', '柑橘', 4)"),
                     false);
        // Refreshing reopens the query with the filter kept: 瓜类 is added, 柑橘 under the other kind
        // is not.
        form.tbBrowse->click();
        EXPECT_EQ(kinds(form), (QStringList{QStringLiteral("叶菜"), QStringLiteral("根茎"), QStringLiteral("瓜类")}));
        form.close();
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::LittleKind);
}

TEST_F(PublicEditFormTest, PlaceNameSearchTakesWildcardsAsTyped)
{
    // Each pattern has a decoy it would also match if taken as a pattern: "10%" against 100产区,
    // "A_B" against AxB. The row C\D covers the backslash.
    db().ExecSQL(QStringLiteral("insert into T_PRODUCEPLACE (ProducePlaceID, ProducePlace, ProducePlaceType, PlaceSort, "
                                "IsLock) values ('10000', '10%产区', 1, 0, 0), ('10001', '100产区', 1, 1, 0), "
                                "('10002', 'A_B', 1, 2, 0), ('10003', 'AxB', 1, 3, 0), ('10004', 'C\\D', 1, 4, 0)"),
                 false);
    whenShown([](TFrmPublicEdit &form) {
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("edtPlaceName"));
        for (const auto &[typed, found] : {std::pair{"10%", "10%产区"}, std::pair{"A_B", "A_B"},
                                           std::pair{"C\\D", "C\\D"}}) {
            name->setText(QString::fromUtf8(typed));
            form.findChild<QPushButton *>(QStringLiteral("btnQuery"))->click();
            // Exactly one row, so the decoy was not matched.
            ASSERT_EQ(form.qryMain().recordCount(), 1) << typed;
            EXPECT_EQ(form.qryMain().fieldText(QStringLiteral("ProducePlace")), QString::fromUtf8(found));
        }
        form.close();
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::ProducePlace);
}

// The place search binds its values: a quote in the typed name is harmless, and the home and
// abroad buttons filter by type. A caller's filter passed to `ChooseFromDictionary` is bound the
// same way.
TEST_F(PublicEditFormTest, SearchControlsAndPickerFiltersBindTheirValues)
{
    // In SQL the doubled quote stores the name 北'京. There are two type-1 places and one of type 2.
    db().ExecSQL(QStringLiteral("insert into T_PRODUCEPLACE (ProducePlaceID, ProducePlace, ProducePlaceType, PlaceSort, "
                                "IsLock) values ('10000', '北''京', 1, 0, 0), ('10001', '南京', 1, 1, 0), "
                                "('10002', '东京', 2, 2, 0)"),
                 false);
    whenShown([](TFrmPublicEdit &form) {
        // The producing-place window shows the query panel, and it starts unfiltered.
        EXPECT_TRUE(form.pnlQuery->isVisible());
        EXPECT_EQ(form.qryMain().recordCount(), 3);
        // Home together with the name "北'" finds only 北'京.
        form.findChild<QRadioButton *>(QStringLiteral("rbHome"))->setChecked(true);
        form.findChild<QLineEdit *>(QStringLiteral("edtPlaceName"))->setText(QStringLiteral("北'"));
        form.findChild<QPushButton *>(QStringLiteral("btnQuery"))->click();
        ASSERT_EQ(form.qryMain().recordCount(), 1);
        EXPECT_EQ(form.qryMain().fieldText(QStringLiteral("ProducePlace")), QStringLiteral("北'京"));
        // Abroad with an empty name finds only the type-2 place 东京.
        form.findChild<QRadioButton *>(QStringLiteral("rbAbroad"))->setChecked(true);
        form.findChild<QLineEdit *>(QStringLiteral("edtPlaceName"))->clear();
        form.findChild<QPushButton *>(QStringLiteral("btnQuery"))->click();
        ASSERT_EQ(form.qryMain().recordCount(), 1);
        // Through the list's model, type 2 is displayed as 国外.
        EXPECT_EQ(form.cxGrid1DBTableView1->model()->data(form.cxGrid1DBTableView1->model()->index(
                      0, form.qryMain().fieldIndex(QStringLiteral("ProducePlaceType")))),
                  QStringLiteral("国外"));
        form.close();
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::ProducePlace);

    // A caller's filter is a condition of our own with its value bound; a quote in the value is harmless.
    QStringList values;
    whenShown([](TFrmPublicEdit &form) {
        // The caller's condition leaves one row.
        EXPECT_EQ(form.visibleRowCount(), 1);
        form.cxGrid1DBTableView1->setFocus();
        // Return in the list chooses its current row.
        QTest::keyClick(form.cxGrid1DBTableView1, Qt::Key_Return);
    });
    // The condition comes with `?`, and the quoted name is passed separately as its bound value.
    EXPECT_TRUE(TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::ProducePlace, nullptr,
                                                     QStringLiteral("ProducePlace"),
                                                     {QStringLiteral("ProducePlaceID")}, values, nullptr,
                                                     QStringLiteral("ProducePlace = ?"), false,
                                                     {QStringLiteral("北'京")}));
    EXPECT_EQ(values, QStringList{QStringLiteral("10000")});
}

namespace {
// The visible columns of a list in the order it shows them.
QList<int> shownColumns(const QTableView &list)
{
    // Walks the header by visual position and maps each position to its model column, so the
    // result lists model columns left to right as the user sees them, without the hidden ones.
    QList<int> columns;
    const QHeaderView *header = list.horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            columns << header->logicalIndex(v);
    return columns;
}

// The texts of a list that its columns cut short: captions and cells, measured as the header and the items draw
// them (the text between the margins of the style).
QStringList cutTexts(const QTableView &list)
{
    // Collects every shown caption and cell whose text, plus a margin on each side, is wider than
    // its column. Example: a caption 60 pixels wide with a header margin of 4 needs 68 pixels, so
    // in a column 66 pixels wide it is cut.
    QStringList cut;
    const QAbstractItemModel *model = list.model();
    const QHeaderView *header = list.horizontalHeader();
    const int captionMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The cell margin is the focus frame's horizontal margin plus one.
    const int cellMargin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    for (const int column : shownColumns(list)) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        if (header->fontMetrics().horizontalAdvance(caption) + 2 * captionMargin > list.columnWidth(column))
            cut << caption;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->data(model->index(row, column)).toString();
            if (list.fontMetrics().horizontalAdvance(text) + 2 * cellMargin > list.columnWidth(column))
                cut << text;
        }
    }
    return cut;
}
}  // namespace

// Every dictionary, as window and as picker, must show Chinese captions, show its switches as
// check boxes with no text, show pinyin initials only in the picker, and put the name of a
// referenced row in place of its key.
TEST_F(PublicEditFormTest, EveryListShowsChineseHeadersSwitchesAsCheckBoxesAndKeysByName)
{
    // A row in every dictionary, with the switches besides the lock set where there are any.
    for (const char *sql : {
             "insert into T_GreatKind (GreatKindID, GreatKind, UseUnitTypeID, IsLock, SortNumber) "
             "values ('100000', '蔬菜', 1, 0, 0)",
             "insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind, IsVeg, IsLock, SortNumber) "
             "values ('100000', '100000', '叶菜', 1, 0, 0)",
             "insert into T_Specials (SpecialsID, LittleKindID, Specials, IsLock, SpecialsSort) "
             "values ('10000', '100000', '白菜', 0, 0)",
             "insert into T_InspectedCompany (INSPECTEDCOMPANYID, CompanyName, IsLock) values ('1', '城东市场', 0)",
             "insert into T_CheckUnit (CheckUnitID, CheckUnit, IsLock) values ('1', '城东检测站', 0)",
             "insert into T_UserInfo (UserID, UserName, UserCode, IsLock, IsAdmin) values ('U1', '张三', 'zs', 0, 1)",
             "insert into T_ProducePlace (ProducePlaceID, ProducePlace, ProducePlaceType, PlaceSort, IsLock) "
             "values ('10000', '山东', 1, 0, 0)",
             "insert into T_Producer (PRODUCERID, PRODUCERNAMES, HABITATID, ISLOCK) values ('P1', '某农场', '10000', 0)",
             "insert into T_InspectedCompanyType (InspectedCompanyTypeID, ICTNames, IsLock) values ('1000', '批发市场', 0)",
             "insert into T_PesticideMeasure (PesticideName, StdValue) values ('敌敌畏', 0.5)",
             "insert into t_farmer (farmername, glebeinfo, islock) values ('李四', '东村', 0)",
             "insert into FoodPack (PackCode, PackID, PackDate, Productor) values ('C1', 'B1', '2026-03-01', '某厂')",
             "insert into T_CheckProjectType (Names, IsLock) values ('兽药残留', 0)",
             "insert into T_CheckProject (CheckProjectID, CheckProject, CheckProjectType, StandardValue, Unit, IsLock) "
             "values ('100000', '克伦特罗', '兽药残留', '不得检出', 'μg/kg', 0)",
             "insert into T_CompanyKind (CompanyKind, IsLock) values ('国有', 0)",
             "insert into T_CompanyType (CompanyType, IsLock) values ('批发', 0)",
             "insert into t_checkmodel (ModelName, IsLock) values ('蔬菜常规', 0)",
             "insert into Client (ClientID, Names, IsLock) values ('K1', '王五', 0)"})
        ASSERT_TRUE(db().ExecSQL(QString::fromUtf8(sql), false)) << sql;

    // Any ASCII letter in a caption counts as an untranslated field name.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // Both modes for each dictionary; `at` names the case in every failure message.
    for (const DictionaryDescriptor &d : AllDictionaries()) {
        for (const bool choosing : {false, true}) {
            const std::string at = d.caption.toStdString() + (choosing ? " picker" : " window");
            bool seen = false;
            whenShown([&](TFrmPublicEdit &form) {
                // Some windows open their list only on 刷新, so the button is clicked to load it.
                if (!form.qryMain().isOpen())
                    form.tbBrowse->click();   // a list opened by "刷新" only
                const QTableView &list = *form.cxGrid1DBTableView1;
                const QAbstractItemModel *model = list.model();
                // The one seeded row.
                EXPECT_EQ(model->rowCount(), 1) << at;
                QStringList headers;
                for (const int c : shownColumns(list)) {
                    const QString field = form.qryMain().fieldNames()[c];
                    const QString header = model->headerData(c, Qt::Horizontal).toString();
                    headers << header;
                    EXPECT_FALSE(header.contains(latin)) << at << " " << field.toStdString();
                    // A switch shows a check box and no text; nothing else shows a check box.
                    bool isSwitch = false;
                    for (const DictField &f : d.fields)
                        isSwitch |= f.editor == DictEditor::Check && f.name.compare(field, Qt::CaseInsensitive) == 0;
                    const QModelIndex cell = model->index(0, c);
                    // The check-state role is valid exactly for the fields whose editor is a check
                    // box; any other column showing a check box fails.
                    EXPECT_EQ(model->data(cell, Qt::CheckStateRole).isValid(), isSwitch) << at << " " << header.toStdString();
                    if (isSwitch)
                        EXPECT_EQ(model->data(cell).toString(), QString()) << at << " " << header.toStdString();
                }
                // The initials only in a picker, where they are searched (every picker has its search box).
                EXPECT_EQ(headers.contains(QStringLiteral("拼音码")), choosing) << at;
                // A key of another table: its name in its place, not the key.
                for (const DictField &f : d.fields) {
                    if (f.editor != DictEditor::Lookup)
                        continue;
                    const int key = form.qryMain().fieldIndex(f.name);
                    const int name = form.qryMain().fieldIndex(f.lookupName);
                    EXPECT_TRUE(list.isColumnHidden(key)) << at << " " << f.name.toStdString();
                    EXPECT_FALSE(list.isColumnHidden(name)) << at << " " << f.lookupName.toStdString();
                    EXPECT_EQ(list.horizontalHeader()->visualIndex(name), list.horizontalHeader()->visualIndex(key) + 1)
                        << at;
                }
                seen = true;
                // Rejected so the modal call returns and the next case can start.
                form.reject();
            });
            QStringList values;
            if (choosing)
                TFrmPublicEdit::ChooseFromDictionary(d.kind, nullptr, d.nameField, {d.nameField}, values);
            else
                TFrmPublicEdit::ShowDictionaryForm(d.kind);
            // Fails the case if the script never ran for this window.
            EXPECT_TRUE(seen) << at;
        }
    }

    // The names the keys stand for: a variety's kind, a producer's origin.
    QStringList shown;
    // The shown cells of the species picker's single row, in display order.
    whenShown([&shown](TFrmPublicEdit &form) {
        const QAbstractItemModel *model = form.cxGrid1DBTableView1->model();
        for (const int c : shownColumns(*form.cxGrid1DBTableView1))
            shown << model->data(model->index(0, c)).toString();
        form.reject();
    });
    QStringList values;
    TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::Specials, nullptr, QStringLiteral("Specials"),
                                         {QStringLiteral("Specials")}, values);
    // The little-kind key appears as its name 叶菜, the species as 白菜, and the picker's last column
    // holds its initials BC.
    EXPECT_EQ(shown, QStringList({"10000", "叶菜", "白菜", "", "0", "BC"}));
}

// Long check-item texts are shown whole in both the window and the picker, at two font sizes, and
// the window stays within the screen.
TEST_F(PublicEditFormTest, CheckItemsShowWholeTextsInTheirWindowAndPicker)
{
    db().ExecSQL(QStringLiteral(
                     "insert into T_CheckProject (CheckProjectID, CheckProject, CheckProjectType, CheckStandard, "
                     "StandardValue, Unit, IsLock) values "
                     "('100000', '呋喃唑酮代谢物', '兽药残留', 'GB/T 21311-2007', '不得检出', 'μg/kg', 0), "
                     "('100001', '有机磷和氨基甲酸酯类农药', '农药残留', "
                     "'NY/T 448-2001 蔬菜上有机磷和氨基甲酸酯类农药残毒快速检测方法', '50', '%', 0)"),
                 false);
    // The application font is saved first; the guard puts it back when the test ends, including on
    // an early return from a failed assertion.
    const QFont appFont = QApplication::font();
    const auto restore = qScopeGuard([&appFont] { QApplication::setFont(appFont); });
    // The anchor for the picker runs.
    QWidget field;
    field.setGeometry(40, 40, 120, 20);
    field.show();
    // The width of the primary screen's available area, the bound used below.
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const double points : {9.0, 12.0}) {
        QFont font = appFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        for (const bool choosing : {false, true}) {
            const std::string at = std::to_string(points) + (choosing ? "pt picker" : "pt window");
            bool seen = false;
            whenShown([&](TFrmPublicEdit &form) {
                // 20 ms for pending layout events, so the widths measured below are the final
                // ones.
                QTest::qWait(20);
                const QTableView &list = *form.cxGrid1DBTableView1;
                EXPECT_EQ(list.model()->rowCount(), 2) << at;
                // With both fonts no caption and no cell is cut.
                EXPECT_EQ(cutTexts(list), QStringList()) << at;
                // As wide as the list, within the screen; a screen 1366 pixels wide holds it.
                int wanted = form.width() - list.viewport()->width();
                for (const int c : shownColumns(list))
                    wanted += list.columnWidth(c);
                // The needed width must fit a screen 1366 pixels wide.
                EXPECT_LE(wanted, 1366) << at;
                EXPECT_LE(form.width(), screen) << at;
                // No horizontal scrolling whenever the needed width fits on this screen.
                if (wanted <= screen)
                    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << at;
                seen = true;
                form.reject();
            });
            QStringList values;
            if (choosing)
                TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProject, nullptr,
                                                     QStringLiteral("CheckProject"), {QStringLiteral("CheckProject")},
                                                     values, &field);
            else
                TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckProject);
            EXPECT_TRUE(seen) << at;
        }
    }
}
