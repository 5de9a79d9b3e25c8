// The result export file: its tables, the fillers of the food-check, daily and history lists, the name rule, and a
// file that stays as it was when an export fails.
#include "tests/foodcheck/QueryFixture.h"

#include "foodcheck/TavExport.h"
#include "foodcheck/queries/GCCheckQuery.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PublicUnit.h"
#include "tests/support/Tasks.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace {

// The rows of a statement on an export file, each value as text ("<null>" for NULL), columns joined by "|".
QStringList tavRead(const QString &file, const QString &sql)
{
    // The result list lives outside the inner block so it outlives the database and query handles,
    // which are destroyed at the closing brace.
    QStringList out;
    {
        // The connection name is fixed, so each call adds and then removes the same named
        // connection; the removal below is what lets the next call reuse the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tavread"));
        db.setDatabaseName(file);
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void; a failed open records a failure and the result simply stays empty.
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // The driver's error text is streamed into the failure message, so a missing table or
        // column in an export file shows up in the test output.
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList values;
            // The column count comes from the record of the current row, so every column the
            // statement selects is joined; a row holding 0.1 and NULL becomes "0.1|<null>".
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << values.join(QLatin1Char('|'));
        }
    }
    // This runs only after the braces have destroyed db and q; Qt warns and keeps the connection
    // if it is removed while a QSqlDatabase or QSqlQuery still uses it.
    QSqlDatabase::removeDatabase(QStringLiteral("tavread"));
    return out;
}

}  // namespace

class TavExportTest : public FoodCheckQueryTest
{
protected:
    // The base SetUp runs first so the database and the addRecord/addItem helpers are ready before
    // any rows are added.
    void SetUp() override
    {
        FoodCheckQueryTest::SetUp();
        // R1 carries the optional columns, including the check unit "OWN" that shows when no
        // station is set, and has three items; R2 has none of them and one item, so its export
        // holds NULLs there.
        addRecord(QStringLiteral("{R1}"), QStringLiteral("B1"), QStringLiteral("2024-05-01"),
                  {{QStringLiteral("FarmID"), QStringLiteral("OWN")},
                   {QStringLiteral("SampleName"), QStringLiteral("白菜")},
                   {QStringLiteral("SONGJIANDATE"), QStringLiteral("2024-04-30")},
                   {QStringLiteral("IsSend"), 1},
                   {QStringLiteral("Remark"), QStringLiteral("备注")}});
        addItem(QStringLiteral("{R1}"), QStringLiteral("铅"), QStringLiteral("0.1"), 1, QStringLiteral("mg/kg"));
        // This item passes only a name and a text result; the expectations below show it exported
        // with verdict 1 and no unit.
        addItem(QStringLiteral("{R1}"), QStringLiteral("镉"), QStringLiteral("未检出"));
        addItem(QStringLiteral("{R1}"), QStringLiteral("汞"), QStringLiteral("0.5"), 2);
        // R2's date already has a time; R1's date-only value is exported with 00:00:00 added, so
        // both end in the same date-time form.
        addRecord(QStringLiteral("{R2}"), QStringLiteral("B2"), QStringLiteral("2024-05-02 10:00:00"));
        addItem(QStringLiteral("{R2}"), QStringLiteral("铅"), QStringLiteral("0"));
        // Ordering by BillNo puts R1 before R2, which is the row order the export tests expect.
        list.open(QStringLiteral("select * from T_FoodCheck order by BillNo"));
    }

    QString file(const QString &name = QStringLiteral("out.tav")) { return path(name); }

    QueryListModel list;
};

TEST_F(TavExportTest, RecordsWithTheirItemsInListOrder)
{
    // A list that holds the first record and reads the second from its statement as the export walks it writes the
    // same file as one that holds both.
    QueryListModel partly;
    // Only the first row is held at opening; the export walks past it, and the remaining row must
    // be read from the statement as it goes.
    partly.setOpeningRows(1);
    partly.open(list.statement());
    TavExport::Write(file(QStringLiteral("partly.tav")), TavExport::FoodCheck(partly));
    TavExport::Write(file(), TavExport::FoodCheck(list));
    // Comparing both tables whole shows that a partly held list produces the same records and the
    // same items in the same order.
    for (const char *table : {"EXPORTFOODCHECK", "EXPORTFOODCHECKITEM"})
        EXPECT_EQ(tavRead(file(QStringLiteral("partly.tav")), QStringLiteral("select * from ") + table),
                  tavRead(file(), QStringLiteral("select * from ") + table));

    // FarmID is the station; dates in the one date-time form; numbers as numbers.
    EXPECT_EQ(tavRead(file(), QStringLiteral("select FoodCheckID, FarmID, CheckDate, SONGJIANDATE, IsSend, "
                                             "typeof(IsSend), CheckType, typeof(CheckType), Remark, BillNo "
                                             "from EXPORTFOODCHECK order by rowid")),
              QStringList({QStringLiteral("{R1}|3301000042|2024-05-01 00:00:00|2024-04-30 00:00:00|1|integer|2|"
                                          "integer|备注|B1"),
                           QStringLiteral("{R2}|3301000042|2024-05-02 10:00:00|<null>|<null>|null|2|integer|<null>|"
                                          "B2")}));
    // Ordering by rowid shows the insertion order: all of R1's items, then R2's, following the
    // list.
    EXPECT_EQ(tavRead(file(), QStringLiteral("select FoodCheckID, CheckProject, ResultValue, VerdictID, Unit from "
                                             "EXPORTFOODCHECKITEM order by rowid")),
              QStringList({QStringLiteral("{R1}|铅|0.1|1|mg/kg"), QStringLiteral("{R1}|镉|未检出|1|<null>"),
                           QStringLiteral("{R1}|汞|0.5|2|<null>"), QStringLiteral("{R2}|铅|0|1|<null>")}));
    // count(*) succeeds only if the table exists, so the history and daily tables are created in
    // every export file, but a food-check export leaves them empty.
    for (const char *empty : {"ExportVresult", "EXPORTSTATDAILY"})
        EXPECT_EQ(tavRead(file(), QStringLiteral("select count(*) from ") + QLatin1String(empty)),
                  QStringList{QStringLiteral("0")});

    // Without a station setting the record keeps its own check unit.
    MyReg::WriteSystemString(QStringLiteral("MyRegID"), QString());
    // The same file is written again; there are still exactly two rows, so rows are replaced, not
    // appended, and FarmID falls back to each record's own value.
    TavExport::Write(file(), TavExport::FoodCheck(list));
    EXPECT_EQ(tavRead(file(), QStringLiteral("select FarmID from EXPORTFOODCHECK order by rowid")),
              QStringList({QStringLiteral("OWN"), QStringLiteral("<null>")}));
}

// A value is stored by its export column's type whatever the list holds it as: texts as texts (a blank one, also of
// wide spaces, as NULL), numbers read from texts, whole numbers of reals, texts of numbers.
TEST_F(TavExportTest, ValuesTakeTheirColumnsTypes)
{
    // Each case pairs a SQL expression, a target column and the expected "typeof|value"; for
    // example "' 7 '" into IsSend is trimmed and stored as integer 7.
    const struct {
        const char *listed;  // the list's expression
        const char *column;  // of EXPORTFOODCHECK
        const char *stored;  // typeof and value in the file
    } cases[] = {
        {"'7'", "IsSend", "integer|7"},         {"7.0", "IsSend", "integer|7"},     {"' 7 '", "IsSend", "integer|7"},
        {"2", "CheckType", "integer|2"},        {"12", "Remark", "text|12"},        {"12.5", "Remark", "text|12.5"},
        {"'　 '", "Remark", "null|"},           {"''", "Remark", "null|"},          {"' a '", "Remark", "text| a "},
        {"'2024-5-1'", "CheckDate", "text|2024-05-01 00:00:00"},
        {"'2024-05-01 08:03:04'", "CheckDate", "text|2024-05-01 08:03:04"},
    };
    // The second row is held by the list or read from its statement as the export walks it.
    for (const int held : {2, 1}) {
        // Each case uses a fresh list, so nothing from the previous case is held.
        for (const auto &c : cases) {
            QueryListModel two;
            two.setOpeningRows(held);
            // The first select names the column via "null as %2", and the union takes its names
            // from there; arg fills %1 with the expression and %2 with the column, so the second
            // row's value lands in that column.
            ASSERT_TRUE(two.open(QStringLiteral("select '{R0}' as FoodCheckID, null as %2 union all "
                                                "select '{R9}', %1")
                                     .arg(c.listed, c.column)));
            // Passing the columns limits the filler to FoodCheckID and the case's column, so no
            // other values affect what gets stored.
            TavExport::Write(file(), TavExport::FoodCheck(two, {QStringLiteral("FoodCheckID"), c.column}));
            // coalesce turns NULL into an empty string, so a blank text is expected as "null|".
            EXPECT_EQ(tavRead(file(), QStringLiteral("select typeof(%1) || '|' || coalesce(%1, '') from "
                                                     "EXPORTFOODCHECK where FoodCheckID = '{R9}'")
                                          .arg(c.column)),
                      QStringList{QString::fromUtf8(c.stored)})
                << c.listed << " as " << c.column << ", rows held " << held;
        }
    }
}

TEST_F(TavExportTest, AListOfItemsExportsEachRecordOnceWithTheOtherMethodsColumns)
{
    // The other-methods list names a record once per item.
    QueryListModel items;
    // The left join yields one row per item, three for R1 and one for R2, so a record repeats in
    // the list.
    items.open(QStringLiteral("select T_FoodCheck.*, T_FoodCheckItem.ResultValue, T_FoodCheckItem.CheckProject as "
                              "CheckProjecti from T_FoodCheck left join T_FoodCheckItem on "
                              "T_FoodCheck.FoodCheckID = T_FoodCheckItem.FoodCheckID order by BillNo"));
    // Asserting four rows confirms the repetition before the export collapses it.
    ASSERT_EQ(items.recordCount(), 4);
    // OtherMethodColumns selects the 18 columns of that list instead of the default set.
    TavExport::Write(file(), TavExport::FoodCheck(items, TavExport::OtherMethodColumns()));
    // BillNo is not among the 18 columns of that list.
    EXPECT_EQ(tavRead(file(), QStringLiteral("select FoodCheckID, SampleName, BillNo from EXPORTFOODCHECK")),
              QStringList({QStringLiteral("{R1}|白菜|<null>"), QStringLiteral("{R2}|<null>|<null>")}));
    // Records are written once each, but all four item rows still reach the item table.
    EXPECT_EQ(tavRead(file(), QStringLiteral("select count(*) from EXPORTFOODCHECKITEM")), QStringList{"4"});
}

TEST_F(TavExportTest, ExportThroughTheDialog)
{
    // Nothing listed: no dialog at all.
    QueryListModel none;
    // With an empty list, Export returns false after showing a message, and it asks for no file
    // name.
    EXPECT_FALSE(TavExport::Export(Tasks::Runner(), TavExport::ResultTitle, TavExport::GCCheckName,
                                   TavExport::FoodCheck(none)));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("您还没有选定数据!")});
    EXPECT_TRUE(presenter.fileRequests.isEmpty());

    // "x.tav" and "x" write the same file; a second export leaves only its own rows.
    presenter.answerFile(path(QStringLiteral("x.tav")));
    // Export returns once the dialog is answered; the write runs as a task, so the test waits for
    // all tasks before checking anything.
    EXPECT_TRUE(TavExport::Export(Tasks::Runner(), TavExport::ResultTitle, TavExport::GCCheckName,
                                  TavExport::FoodCheck(list)));
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_EQ(presenter.fileRequests.size(), 1);
    // The dialog's title and default file name are the texts for ResultTitle and GCCheckName.
    EXPECT_EQ(presenter.fileRequests[0].title, QStringLiteral("输出检测结果"));
    EXPECT_EQ(presenter.fileRequests[0].fileName, QStringLiteral("定性定量检测结果"));
    // Reopening the list with only B2 lets the second export be told apart from the first.
    list.open(QStringLiteral("select * from T_FoodCheck where BillNo = 'B2'"));
    // A name without an extension gets ".tav" added, so this export overwrites x.tav.
    presenter.answerFile(path(QStringLiteral("x")));
    EXPECT_TRUE(TavExport::Export(Tasks::Runner(), TavExport::ResultTitle, TavExport::GCCheckName,
                                  TavExport::FoodCheck(list)));
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(tavRead(path(QStringLiteral("x.tav")), QStringLiteral("select FoodCheckID from EXPORTFOODCHECK")),
              QStringList{QStringLiteral("{R2}")});
    EXPECT_EQ(tavRead(path(QStringLiteral("x.tav")), QStringLiteral("select count(*) from EXPORTFOODCHECKITEM")),
              QStringList{QStringLiteral("1")});
    // The name already ending in ".tav" was kept as it was, so no doubled extension appears.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.tav.tav"))));
    // mid(1) skips the message from the empty-list attempt; each successful export adds one
    // completion message.
    EXPECT_EQ(presenter.texts().mid(1), QStringList({QStringLiteral("保存完成!"), QStringLiteral("保存完成!")}));

    // A cancelled dialog writes nothing.
    presenter.answerFile(QString());
    // An empty answer stands for a cancelled dialog: Export returns false and adds no message, so
    // the count stays at 3.
    EXPECT_FALSE(TavExport::Export(Tasks::Runner(), TavExport::ResultTitle, TavExport::GCCheckName,
                                   TavExport::FoodCheck(list)));
    EXPECT_EQ(presenter.texts().size(), 3);
}

TEST_F(TavExportTest, NameRule)
{
    // The extension check is case sensitive: only a lowercase ".tav" ending is kept, so ".TAV" and
    // ".mdb" each get ".tav" appended.
    EXPECT_EQ(TavExport::FileNameFor(QStringLiteral("/d/x.tav")), QStringLiteral("/d/x.tav"));
    EXPECT_EQ(TavExport::FileNameFor(QStringLiteral("/d/x")), QStringLiteral("/d/x.tav"));
    EXPECT_EQ(TavExport::FileNameFor(QStringLiteral("/d/x.TAV")), QStringLiteral("/d/x.TAV.tav"));
    EXPECT_EQ(TavExport::FileNameFor(QStringLiteral("/d/x.tav.tav")), QStringLiteral("/d/x.tav.tav"));
    EXPECT_EQ(TavExport::FileNameFor(QStringLiteral("/d/x.mdb")), QStringLiteral("/d/x.mdb.tav"));
}

TEST_F(TavExportTest, AFailedExportKeepsTheOldFileAndLeavesNothingBehind)
{
    // A successful export first, so that its bytes can show a failed export leaves the file
    // untouched.
    TavExport::Write(file(), TavExport::FoodCheck(list));
    const QByteArray before = readFile(QStringLiteral("out.tav"));
    // Nothing but the file itself: no temporary file stays beside it.
    const auto exportFiles = [this] {
        // The pattern matches any name containing "out.tav", and Hidden includes dot-files, so a
        // temporary file next to the target would be caught.
        return QDir(folder()).entryList({QStringLiteral("*out.tav*")}, QDir::Files | QDir::Hidden);
    };

    // A filler that fails after writing rows, and a value that is no date.
    TavExport::Filler failing = TavExport::FoodCheck(list);
    // The original fill is copied before being replaced; the wrapper writes all rows and then
    // throws, so the failure comes after data was written.
    const auto fill = failing.fill;
    failing.fill = [fill](QSqlDatabase &f, TaskControl *control) {
        fill(f, control);
        throw AppError(QStringLiteral("磁盘已满"));
    };
    QueryListModel badDate;
    // Month 13 and day 45 make the value unreadable as a date, so the date conversion itself
    // fails.
    badDate.open(QStringLiteral("select FoodCheckID, FarmID, '2024-13-45' as CheckDate from T_FoodCheck"));
    // The log size before the exports is the baseline for checking that each failure adds a
    // record.
    const int logged = int(Mylog::ReadLast(2000).size());
    for (const TavExport::Filler &filler : {failing, TavExport::FoodCheck(badDate, {QStringLiteral("CheckDate")})}) {
        presenter.answerFile(file());
        // Export still returns true because the dialog was answered; the failure shows only as the
        // message after the task ends.
        EXPECT_TRUE(TavExport::Export(Tasks::Runner(), TavExport::ResultTitle, TavExport::GCCheckName, filler));
        ASSERT_TRUE(Tasks::WaitAll());
        EXPECT_EQ(presenter.lastText(), QStringLiteral("保存失败！"));
        EXPECT_EQ(readFile(QStringLiteral("out.tav")), before);
        EXPECT_EQ(exportFiles(), QStringList{QStringLiteral("out.tav")});
    }
    const auto records = Mylog::ReadLast(2000);
    ASSERT_GE(records.size(), logged + 2);
    // The log is read newest first, so records[0] is from the bad-date export and records[1] is
    // from the earlier failing filler.
    EXPECT_EQ(records[0].category, QStringLiteral("SaveTAVError"));
    EXPECT_TRUE(records[0].message.contains(QStringLiteral("2024-13-45"))) << records[0].message.toStdString();
    EXPECT_TRUE(records[1].message.contains(QStringLiteral("磁盘已满")));

    // A folder that does not exist.
    presenter.answerFile(path(QStringLiteral("missing/out")));
    // The missing folder makes the write itself fail, and the user sees the same failure message.
    EXPECT_TRUE(TavExport::Export(Tasks::Runner(), TavExport::ResultTitle, TavExport::GCCheckName,
                                  TavExport::FoodCheck(list)));
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("保存失败！"));
}

TEST_F(TavExportTest, HistoryRowsCarryTheStationTheDiskAndNoUnit)
{
    // The kind, species and place rows exist so the history statement's joins can resolve names
    // for both results.
    exec(QStringLiteral("INSERT INTO T_LittleKind (LittleKindID, GreatKindID, LittleKind) VALUES ('0199', '01', '叶菜')"));
    exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES ('S1', '0199', '白菜')"));
    exec(QStringLiteral("INSERT INTO T_PRODUCEPLACE (ProducePlaceID, ProducePlace) VALUES ('P1', '寿光')"));
    // A row of another station without a base unit, and one with a unit.
    exec(QStringLiteral("INSERT INTO T_VRESULT (VRESULTID, SpecialsID, ProducePlaceID, UserID, CHECKUNIT, RATE, TIMEDO, "
                        "PRODUCER, PRODUCEADDRESS, BARCODE, COMPANY, PROVIDERTYPE, SONGJIANBASENUM, SONGJIANDATE, "
                        "ICTNames, Descript, UseUnitID) VALUES (7, 'S1', 'P1', 'U1', '9999', 12.5, "
                        "'2024-05-01 08:00:00', '合作社', '寿光', 'BC', '市场', 'QCARD', 3, '2024-04-30', '批发', "
                        "'说明', NULL), (8, 'S1', 'P1', 'U1', '9999', 60, '2024-05-01 09:00:00', NULL, NULL, NULL, "
                        "NULL, 'RP410', NULL, NULL, NULL, NULL, 5)"));
    // The joins add the place, species, kind and user names that fill the history table's name
    // columns.
    QueryListModel history;
    history.open(QStringLiteral(
        "select T_VRESULT.*, T_PRODUCEPLACE.ProducePlace, T_SPECIALS.Specials, T_LittleKind.LittleKind as "
        "specialskind, T_USERINFO.UserName from T_VRESULT left join T_PRODUCEPLACE on T_VRESULT.ProducePlaceID = "
        "T_PRODUCEPLACE.ProducePlaceID left join T_SPECIALS on T_VRESULT.SpecialsID = T_SPECIALS.SpecialsID left "
        "join T_LittleKind on T_SPECIALS.LittleKindID = T_LittleKind.LittleKindID left join T_USERINFO on "
        "T_VRESULT.UserID = T_USERINFO.UserID order by VRESULTID"));
    TavExport::Write(file(), TavExport::Vresult(history));

    // An empty disk serial is exported as NULL, so the expected text switches to "<null>" in that
    // case.
    const QString disk = DiskSerialNumber().isEmpty() ? QStringLiteral("<null>") : DiskSerialNumber();
    // Both rows show the station in place of CHECKUNIT '9999', the disk serial in a column of its
    // own, and SONGJIANDATE given a time.
    EXPECT_EQ(tavRead(file(), QStringLiteral("select * from ExportVresult order by VRESULTID")),
              QStringList({QStringLiteral("7|3301000042|寿光|叶菜|白菜|张三|12.5|2024-05-01 08:00:00|<null>|合作社|寿光|"
                                          "<null>|BC|市场|QCARD|") +
                               disk + QStringLiteral("|3|2024-04-30 00:00:00|<null>|批发|说明"),
                           QStringLiteral("8|3301000042|寿光|叶菜|白菜|张三|60|2024-05-01 09:00:00|<null>|<null>|<null>|"
                                          "<null>|<null>|<null>|RP410|") +
                               disk + QStringLiteral("|<null>|<null>|5|<null>|<null>")}));
    // A serial, when there is one, is exactly 20 characters long.
    if (!DiskSerialNumber().isEmpty())
        EXPECT_EQ(DiskSerialNumber().size(), 20);
}

TEST_F(TavExportTest, DailyReportsTakeTheStationElseTheirOwnUnit)
{
    // The daily row's own check unit is "OWN", which is exported only once the station setting is
    // cleared.
    exec(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID, CheckUnitID, GreatKind, LittleKind, SampleName, "
                        "VerdictID, Amount, UseUnitID, CheckDate, Result, CheckUser, Source) VALUES ('{D1}', 'OWN', "
                        "'蔬菜类', '叶菜', '白菜', 1, 12.5, 3, '2024-05-01', '销毁', '张三', '市场')"));
    QueryListModel daily;
    daily.open(QStringLiteral("select * from T_StatDaily"));
    // %1 is left open for the unit, so the same row text serves both exports.
    const QString row = QStringLiteral("{D1}|%1|蔬菜类|叶菜|白菜|1|12.5|3|2024-05-01 00:00:00|销毁|张三|市场");
    TavExport::Write(file(), TavExport::StatDaily(daily));
    EXPECT_EQ(tavRead(file(), QStringLiteral("select * from EXPORTSTATDAILY")),
              QStringList{row.arg(QStringLiteral("3301000042"))});
    // Clearing MyRegID removes the station, so the second export keeps the row's own CheckUnitID.
    MyReg::WriteSystemString(QStringLiteral("MyRegID"), QString());
    TavExport::Write(file(), TavExport::StatDaily(daily));
    EXPECT_EQ(tavRead(file(), QStringLiteral("select * from EXPORTSTATDAILY")), QStringList{row.arg("OWN")});
}
