// Food-check records: the tables as their readers address them, the value rules, and a record written with its
// items as one piece of work.
#include "foodcheck/FoodCheckRecord.h"
#include "foundation/data/Savepoint.h"
#include "foundation/settings/MyApp.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

QStringList namesOf(const QVector<FoodCheck::Column> &columns)
{
    QStringList names;
    for (const FoodCheck::Column &c : columns)
        names << QLatin1String(c.name);
    return names;
}

// Anchored at both ends and case-insensitive, so only a whole key of the 8-4-4-4-12 hex form
// inside braces matches; the expression is static, so it is compiled once for every call.
bool isBracedGuid(const QString &text)
{
    static const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return guid.match(text).hasMatch();
}

// Builds a row of the item table with a project, a result value and the passing verdict, so a
// record's items differ only in project and value.
FoodCheckRow item(const char *project, const char *value)
{
    FoodCheckRow row(FoodCheckRow::Table::Item);
    row.set(QStringLiteral("CheckProject"), QString::fromUtf8(project));
    row.set(QStringLiteral("ResultValue"), QString::fromUtf8(value));
    row.set(QStringLiteral("VerdictID"), FoodCheck::VerdictPass);
    return row;
}

}  // namespace

class FoodCheckRecordTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The result is discarded; the call is made only for its effect before each test body
        // runs.
        db();
    }
    // Reads the first column of the first result row as an int, so a "select count(*)" gives its
    // count directly.
    int count(const QString &sql, const QVariantList &params = {}) { return db().Scalar(sql, params).toInt(); }

    // The sample name carries a single and a double quote so that a stored round trip proves
    // values are bound, not pasted into SQL, and the slash date must come back as 2026-03-05
    // 08:05:00. The three items are added in a fixed order that later checks rely on.
    FoodCheckRecord gcRecord()
    {
        FoodCheckRecord r;
        r.record.set(QStringLiteral("BillNo"), QStringLiteral("DXDL26030001"));
        r.record.set(QStringLiteral("CheckType"), FoodCheck::GCType);
        r.record.set(QStringLiteral("SampleName"), QStringLiteral("O'Neil家的\"青菜\""));
        r.record.set(QStringLiteral("CheckDate"), QStringLiteral("2026/3/5 8:05"));
        r.record.set(QStringLiteral("SampleAdress"), QStringLiteral("东门市场"));
        r.items << item("甲胺磷", "未检出") << item("敌敌畏", "0.12") << item("乐果", "0");
        return r;
    }
};

TEST_F(FoodCheckRecordTest, TablesHoldEveryColumnInItsStoredSpelling)
{
    // The column table of the code and the database agree column by column, so every reader's name works.
    EXPECT_EQ(columnsOf(QStringLiteral("T_FoodCheck")), namesOf(FoodCheck::RecordColumns()));
    EXPECT_EQ(columnsOf(QStringLiteral("T_FoodCheckItem")), namesOf(FoodCheck::ItemColumns()));
    // The record table has 71 columns; the name check above proves their order and spelling, and
    // this proves the count.
    EXPECT_EQ(FoodCheck::RecordColumns().size(), 71);
    EXPECT_EQ(columnsOf(QStringLiteral("T_Images")),
              (QStringList{QStringLiteral("ImageID"), QStringLiteral("ImagePic")}));
    EXPECT_EQ(columnsOf(QStringLiteral("CheckKind")),
              (QStringList{"CheckKindNo", "CheckKindName", "OkName", "FailName", "FatherID", "Path", "Depth", "Sort",
                           "IsLock"}));
    // The verdict words come from the download, never from the table.
    db().ExecSQL(QStringLiteral("insert into CheckKind (CheckKindNo, CheckKindName) values ('01', '疫病')"), false);
    QSqlQuery q(db().Database());
    // OkName and FailName have no default: a row inserted without them reads back null in both.
    ASSERT_TRUE(q.exec(QStringLiteral("select OkName, FailName from CheckKind")) && q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_TRUE(q.value(1).isNull());
}

TEST_F(FoodCheckRecordTest, TheTablesRefuseWhatWouldBreakTheirReaders)
{
    // Each entry breaks one rule: a sample name of 41 characters, a date without zero padding, an
    // item whose record key does not exist, and an image of 102400 bytes. The two inserts below
    // show where each limit sits: 40 characters, the padded 2026-03-05 form, and 102399 bytes
    // pass.
    const std::vector<std::pair<QString, QVariantList>> refused{
        {QStringLiteral("insert into T_FoodCheck (FoodCheckID, SampleName) values (?, ?)"),
         {QStringLiteral("{k1}"), QString(41, QChar(0x83DC))}},
        {QStringLiteral("insert into T_FoodCheck (FoodCheckID, CheckDate) values (?, ?)"),
         {QStringLiteral("{k2}"), QStringLiteral("2026-3-5")}},
        {QStringLiteral("insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID) values (?, ?)"),
         {QStringLiteral("{i1}"), QStringLiteral("{no such record}")}},
        {QStringLiteral("insert into T_Images (ImageID, ImagePic) values (?, ?)"),
         {QStringLiteral("{p1}"), QByteArray(102400, 'x')}},
    };
    // Every refused statement must fail on its own; the statement text is printed to show which
    // one did not.
    for (const auto &[sql, params] : refused)
        EXPECT_FALSE(db().ExecSQL(sql, false, params)) << sql.toStdString();
    EXPECT_TRUE(db().ExecSQL(QStringLiteral("insert into T_FoodCheck (FoodCheckID, SampleName, CheckDate) "
                                            "values (?, ?, ?)"),
                             false, {QStringLiteral("{k3}"), QString(40, QChar(0x83DC)), QStringLiteral("2026-03-05")}));
    EXPECT_TRUE(db().ExecSQL(QStringLiteral("insert into T_Images (ImageID, ImagePic) values (?, ?)"), false,
                             {QStringLiteral("{p2}"), QByteArray(102399, 'x')}));
}

TEST_F(FoodCheckRecordTest, RowValuesAreCheckedAndNormalisedByColumn)
{
    // A row built without a table takes the record table's columns, since every case below names a
    // column of T_FoodCheck.
    FoodCheckRow row;
    struct Case {
        const char *column;
        QVariant value;
        QVariant stored;     // when accepted
        const char *refusal; // the message otherwise
    };
    // Dates of any accepted form are stored as yyyy-MM-dd HH:mm:ss: "20260305" gets midnight, a
    // QDate gets 00:00:00, and milliseconds are dropped. February 30 is refused as well as words.
    // Names match in any case. VerdictID is trimmed and must be whole, so " 2 " gives 2 and "2.5"
    // is refused. A decimal comma is refused, "1.5" gives 1.5. Blank text and an invalid QDateTime
    // are stored as null.
    const std::vector<Case> cases{
        {"CheckDate", QStringLiteral("2026/3/5 8:05"), QStringLiteral("2026-03-05 08:05:00"), ""},
        {"CheckDate", QStringLiteral("20260305"), QStringLiteral("2026-03-05 00:00:00"), ""},
        {"ProduceDate", QDate(2026, 2, 1), QStringLiteral("2026-02-01 00:00:00"), ""},
        {"UploadDate", QDateTime(QDate(2026, 3, 5), QTime(9, 1, 2, 345)), QStringLiteral("2026-03-05 09:01:02"), ""},
        {"CheckDate", QStringLiteral("昨天"), {}, "检测时间不是有效的日期！"},
        {"CheckDate", QStringLiteral("2026-02-30"), {}, "检测时间不是有效的日期！"},
        {"sampleadress", QStringLiteral("东门"), QStringLiteral("东门"), ""},
        {"SampleName", QString(41, QChar(0x83DC)), {}, "样品名称不能超过40个字符！"},
        {"aprodtracid", QStringLiteral("1234567"), {}, "生产档案编号不能超过6个字符！"},
        {"VerdictID", QStringLiteral(" 2 "), 2, ""},
        {"VerdictID", QStringLiteral("2.5"), {}, "检测结论必须是整数！"},
        {"DealWithAmount", QStringLiteral("1,5"), {}, "处理数量必须是数字！"},
        {"DealWithAmount", QStringLiteral("1.5"), 1.5, ""},
        {"Remark", QStringLiteral("   "), QVariant(), ""},
        {"ProduceDate", QDateTime(), QVariant(), ""},
        {"NoSuchColumn", 1, {}, "没有字段NoSuchColumn！"},
    };
    for (const Case &c : cases) {
        // set returns an empty string on success and the refusal message otherwise, so the message
        // alone tells which case applies.
        const QString message = row.set(QLatin1String(c.column), c.value);
        EXPECT_EQ(message, QString::fromUtf8(c.refusal)) << c.column;
        // A refused value leaves nothing to compare, so the stored value is checked only for
        // accepted cases.
        if (message.isEmpty()) {
            EXPECT_EQ(row.value(QLatin1String(c.column)), c.stored) << c.column;
        }
    }
    EXPECT_TRUE(row.columns().contains(QStringLiteral("SampleAdress"))) << "the stored spelling is kept";
    EXPECT_FALSE(row.has(QStringLiteral("SampleName"))) << "a refused value is not stored";

    // The columns set, in table order and stored spelling, whatever order and case they were set in.
    FoodCheckRow ordered;
    // The same text suits all four columns: CheckDate normalises it to 2026-03-05 00:00:00 and the
    // others keep it as text.
    for (const char *column : {"remark", "CHECKDATE", "FoodCheckID", "sampleName"})
        EXPECT_EQ(ordered.set(QLatin1String(column), QStringLiteral("2026-03-05")), QString()) << column;
    QStringList expected;
    // The expected list keeps RecordColumns' order and spelling, so the check below proves
    // columns() reorders and respells whatever was set.
    for (const FoodCheck::Column &c : FoodCheck::RecordColumns())
        if (QStringList{"Remark", "CheckDate", "FoodCheckID", "SampleName"}.contains(QLatin1String(c.name)))
            expected << QLatin1String(c.name);
    EXPECT_EQ(ordered.columns(), expected);
    // Removal and lookup take any case, as setting does.
    ordered.remove(QStringLiteral("CHECKdate"));
    EXPECT_FALSE(ordered.has(QStringLiteral("CheckDate")));
    EXPECT_EQ(ordered.text(QStringLiteral("SAMPLENAME")), QStringLiteral("2026-03-05"));
}

TEST_F(FoodCheckRecordTest, InsertWritesTheRecordWithItsItemsInEntryOrder)
{
    FoodCheckRecord r = gcRecord();
    QString error;
    // Insert writes the new key and the joined project list back into the caller's record, which
    // is why both can be read from r afterwards.
    ASSERT_TRUE(FoodCheckStore::Insert(r, &error)) << error.toStdString();
    const QString key = r.record.text(QStringLiteral("FoodCheckID"));
    EXPECT_TRUE(isBracedGuid(key)) << key.toStdString();
    // The projects are joined with the full-width comma in item order.
    EXPECT_EQ(r.record.text(QStringLiteral("CheckProject")), QStringLiteral("甲胺磷，敌敌畏，乐果"));

    // Loading by the lower-cased key still finds the record, so the key is matched without regard
    // to case.
    const auto loaded = FoodCheckStore::Load(key.toLower(), &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(loaded->record.text(QStringLiteral("SampleName")), QStringLiteral("O'Neil家的\"青菜\""));
    EXPECT_EQ(loaded->record.text(QStringLiteral("CheckDate")), QStringLiteral("2026-03-05 08:05:00"));
    EXPECT_EQ(loaded->record.text(QStringLiteral("CheckProject")), QStringLiteral("甲胺磷，敌敌畏，乐果"));
    // Insert sets no sent flag; a column the caller left unset stays null.
    EXPECT_TRUE(loaded->record.value(QStringLiteral("IsSend")).isNull());
    ASSERT_EQ(loaded->items.size(), 3);
    QStringList projects;
    QSet<QString> keys;
    for (const FoodCheckRow &i : loaded->items) {
        projects << i.text(QStringLiteral("CheckProject"));
        // Every item carries its record's key and a braced key of its own; the set below proves
        // the three item keys are distinct.
        EXPECT_EQ(i.text(QStringLiteral("FoodCheckID")), key);
        EXPECT_TRUE(isBracedGuid(i.text(QStringLiteral("FoodCheckItemID"))));
        keys.insert(i.text(QStringLiteral("FoodCheckItemID")));
    }
    EXPECT_EQ(projects, (QStringList{QStringLiteral("甲胺磷"), QStringLiteral("敌敌畏"), QStringLiteral("乐果")}));
    EXPECT_EQ(keys.size(), 3);

    // A record may also be stored without items, with a key of the caller's (an import's time stamp).
    FoodCheckRecord bare;
    // A key the caller sets is kept as given, even though it is not a braced GUID.
    bare.record.set(QStringLiteral("FoodCheckID"), QStringLiteral("20260305080500123"));
    ASSERT_TRUE(FoodCheckStore::Insert(bare, &error));
    EXPECT_TRUE(FoodCheckStore::Load(QStringLiteral("20260305080500123"))->items.isEmpty());
}

TEST_F(FoodCheckRecordTest, ARecordAndItsItemsAreWrittenTogetherOrNotAtAll)
{
    FoodCheckRecord r = gcRecord();
    // Two items with one key: the second is refused, and the record goes with it.
    r.items[0].set(QStringLiteral("FoodCheckItemID"), QStringLiteral("{same}"));
    r.items[2].set(QStringLiteral("FoodCheckItemID"), QStringLiteral("{same}"));
    QString error;
    EXPECT_FALSE(FoodCheckStore::Insert(r, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheck")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheckItem")), 0);
    // The key Insert would have assigned is taken back out of the caller's record as well as out
    // of the tables.
    EXPECT_FALSE(r.record.has(QStringLiteral("FoodCheckID"))) << "the caller's record is left as it was";

    // An item project that would make the joined project list too wide stops the save before anything is written.
    FoodCheckRecord wide;
    // Thirty projects of 8 characters joined by 29 commas make 30 × 8 + 29 = 269 characters, over
    // the 250 the project column holds.
    for (int i = 0; i < 30; ++i)
        wide.items << item("有机磷类农药残留", "0");
    EXPECT_FALSE(FoodCheckStore::Insert(wide, &error));
    EXPECT_EQ(error, QStringLiteral("检测项目不能超过250个字符！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheck")), 0);

    // An import's inserter in the import's transaction: a refused item takes its record and the earlier items out
    // again; a record refused for a key that is taken leaves the record of that key alone.
    {
        // The inserter writes inside this savepoint: "twice" fails on its duplicate item key and
        // takes its own record and first item out again, and "taken" fails on first's key without
        // touching first. After the commit only first and its 3 items remain.
        Savepoint import(db().Database(), QStringLiteral("import"));
        FoodCheckStore::Inserter inserter;
        FoodCheckRecord first = gcRecord();
        ASSERT_TRUE(inserter.insert(first, &error)) << error.toStdString();
        FoodCheckRecord twice = gcRecord();
        twice.items[0].set(QStringLiteral("FoodCheckItemID"), QStringLiteral("{same}"));
        twice.items[2].set(QStringLiteral("FoodCheckItemID"), QStringLiteral("{same}"));
        EXPECT_FALSE(inserter.insert(twice, &error));
        FoodCheckRecord taken = gcRecord();
        taken.record.set(QStringLiteral("FoodCheckID"), first.record.text(QStringLiteral("FoodCheckID")));
        EXPECT_FALSE(inserter.insert(taken, &error));
        // Refusals of single records leave the inserter usable; intact turns false only when it
        // cannot write at all, as below.
        EXPECT_TRUE(inserter.intact());
        ASSERT_TRUE(import.commit());
        EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheck where FoodCheckID = ?"),
                        {first.record.text(QStringLiteral("FoodCheckID"))}),
                  1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheck")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheckItem")), 3);
    }
    // Outside a transaction (or once it is gone) it writes nothing, as the records would be committed one by one.
    FoodCheckStore::Inserter outside;
    FoodCheckRecord late = gcRecord();
    EXPECT_FALSE(outside.insert(late, &error));
    EXPECT_FALSE(outside.intact());
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheck")), 1);
}

TEST_F(FoodCheckRecordTest, SaveReplacesTheItemsAndDeleteRemovesBoth)
{
    FoodCheckRecord r = gcRecord();
    ASSERT_TRUE(FoodCheckStore::Insert(r));
    const QString key = r.record.text(QStringLiteral("FoodCheckID"));
    // After the first item is removed this item becomes item 0; Save keeps an existing item's key,
    // which the load below checks.
    const QString kept = r.items[1].text(QStringLiteral("FoodCheckItemID"));

    // Save must drop the removed item, update the changed one and add the new one, leaving three
    // items in list order.
    r.items.removeFirst();
    r.items[0].set(QStringLiteral("ResultValue"), QStringLiteral("0.31"));
    r.items << item("氧乐果", "未检出");
    r.record.set(QStringLiteral("VerdictID"), FoodCheck::VerdictFail);
    r.record.set(QStringLiteral("CheckVerdict"), QStringLiteral("不合格"));
    QString error;
    ASSERT_TRUE(FoodCheckStore::Save(r, &error)) << error.toStdString();
    const auto loaded = FoodCheckStore::Load(key);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->record.value(QStringLiteral("VerdictID")).toInt(), FoodCheck::VerdictFail);
    ASSERT_EQ(loaded->items.size(), 3);
    EXPECT_EQ(loaded->items[0].text(QStringLiteral("FoodCheckItemID")), kept);
    EXPECT_EQ(loaded->items[0].text(QStringLiteral("ResultValue")), QStringLiteral("0.31"));
    EXPECT_EQ(loaded->items[2].text(QStringLiteral("CheckProject")), QStringLiteral("氧乐果"));

    // Saving a record that is gone writes nothing.
    FoodCheckRecord gone = *loaded;
    gone.record.set(QStringLiteral("FoodCheckID"), QStringLiteral("{gone}"));
    EXPECT_FALSE(FoodCheckStore::Save(gone, &error));
    EXPECT_EQ(error, QStringLiteral("要保存的检测记录已不存在！"));
    // The failed save wrote no items either: the three stored items are still the only ones.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheckItem")), 3);

    // Delete removes the items together with their record, and Load then fails with its own
    // message.
    ASSERT_TRUE(FoodCheckStore::Delete(key));
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheck")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_FoodCheckItem")), 0);
    EXPECT_FALSE(FoodCheckStore::Load(key, &error));
    EXPECT_EQ(error, QStringLiteral("检测记录不存在！"));
}

TEST_F(FoodCheckRecordTest, BaseAmountWithAndWithoutItsUnit)
{
    struct Case {
        const char *stored;
        const char *amount;
        const char *unit;
    };
    // A stored base amount is the amount, optionally followed by "@" and a unit code: code 3 shows
    // as 克. A missing, blank or unknown code such as 99 leaves the unit name empty, and an empty
    // text gives empty parts.
    for (const Case &c : std::vector<Case>{{"12.5@3", "12.5", "克"},
                                           {"12.5", "12.5", ""},
                                           {"12.5@", "12.5", ""},
                                           {"12.5@  ", "12.5", ""},
                                           {"12.5@99", "12.5", ""},
                                           {"", "", ""}}) {
        const FoodCheck::BaseAmountShown shown = FoodCheck::ShowBaseAmount(QString::fromUtf8(c.stored));
        EXPECT_EQ(shown.amount, QString::fromUtf8(c.amount)) << c.stored;
        EXPECT_EQ(shown.unitName, QString::fromUtf8(c.unit)) << c.stored;
    }
    EXPECT_EQ(FoodCheck::JoinBaseAmount(QStringLiteral("12.5"), 3), QStringLiteral("12.5@3"));
    // Without a unit code the amount is stored alone, with no trailing "@".
    EXPECT_EQ(FoodCheck::JoinBaseAmount(QStringLiteral("12.5"), std::nullopt), QStringLiteral("12.5"));
}

TEST(FoodCheckValues, NotDetectedResults)
{
    // "0" and "未检出" count as not detected after trimming; "0.0", an empty text and other words do
    // not.
    for (const char *v : {"0", "未检出", " 0 "})
        EXPECT_TRUE(FoodCheck::IsNotDetected(QString::fromUtf8(v))) << v;
    for (const char *v : {"0.0", "0.12", "", "未检测", "阴性"})
        EXPECT_FALSE(FoodCheck::IsNotDetected(QString::fromUtf8(v))) << v;
}
