/*
 * Checks that CheckDataInfo::Build turns one database row, either a pesticide row or a food-check
 * row, into the exact check_data_info XML text for the service. It also checks that rows lacking a
 * usable date, rate or column make Build throw AppError. Rows are built in memory as QSqlRecords
 * by the helpers below, so no database is involved. The expected documents come from document(),
 * which fixes the constant elements and takes the twelve varying values in the order they appear.
 * Every call passes site code S-2 and threshold 50, and the threshold decides the verdict of
 * pesticide rows.
 */
#include "exchange/CheckDataInfo.h"
#include "foundation/settings/AppError.h"

#include <QSqlField>
#include <QSqlRecord>
#include <gtest/gtest.h>

using CheckDataInfo::RowKind;

namespace {

// Each field takes its type from its value's meta type, so a null QVariant() gives a field with an
// invalid type and a null value; the tests use this to express missing data.
QSqlRecord record(const QList<QPair<QString, QVariant>> &values)
{
    QSqlRecord r;
    for (const auto &[name, value] : values) {
        QSqlField f(name, value.metaType());
        f.setValue(value);
        r.append(f);
    }
    return r;
}

// A complete pesticide row in which only the rate, company and time vary by case. TIMEDO carries a
// time of day that the expected check_date drops, so 2024-05-01 08:03:04 becomes 2024-05-01.
QSqlRecord pesticideRow(const QVariant &rate, const QVariant &company = QStringLiteral("农贸市场"),
                        const QVariant &timedo = QStringLiteral("2024-05-01 08:03:04"))
{
    return record({{"VRESULTID", 7},
                   {"CHECKUNIT", QStringLiteral("检测站")},
                   {"UserName", QStringLiteral("张三")},
                   {"TIMEDO", timedo},
                   {"specialskind", QStringLiteral("叶菜")},
                   {"Specials", QStringLiteral("白菜")},
                   {"BARCODE", QStringLiteral("BC1")},
                   {"SampleNo", QStringLiteral("2405010001")},
                   {"RATE", rate},
                   {"COMPANY", company},
                   {"PRODUCER", QStringLiteral("合作社")}});
}

// The fixed pieces around the values, in the service's order.
QString document(const QString &site, const QString &siteName, const QString &checker, const QString &date,
                 const QString &smallType, const QString &name, const QString &trace, const QString &sampleNo,
                 const QString &value, const QString &analysis, const QString &unit, const QString &producer)
{
    return "<check_data_info><check_site_code>" + site + "</check_site_code><check_site_name>" + siteName +
           "</check_site_name><checker>" + checker +
           "</checker ><instrument_producer>上海Veltro科技</instrument_producer><instrument_model>多功能检测仪器"
           "</instrument_model><instrument_no>VT10000121</instrument_no><detail><check_date>" + date +
           "</check_date><agri_small_type>" + smallType + "</agri_small_type><agri_name>" + name +
           "</agri_name><trace_code>" + trace + "</trace_code><auth_variety>0</auth_variety><sample_no>" + sampleNo +
           "</sample_no><check_value>" + value + "</check_value><check_standard>1</check_standard><check_analysis>" +
           analysis + "</check_analysis><monitor>1</monitor><check_unit>" + unit + "</check_unit><producer>" +
           producer + "</producer><card_no>0</card_no><type_status>0</type_status></detail></check_data_info>";
}

}  // namespace

TEST(CheckDataInfoTest, DocumentsOfRows)
{
    struct Case {
        const char *name;
        RowKind kind;
        QSqlRecord row;
        QString expected;
    };
    // The first two cases pin the boundary: a RATE equal to the threshold 50 gives 不合格 and 49.9
    // gives 合格, and the rate is written without trailing zeros (50.0 as 50). The food-check case
    // maps differently: CheckUser fills both site name and checker, billNo becomes sample_no,
    // BatchNo the trace code, ResultValue the check value and VerdictID 1 the analysis 1.
    const QList<Case> cases{
        {"rate at the threshold fails", RowKind::Pesticide, pesticideRow(50.0),
         document("S-2", "检测站", "张三", "2024-05-01", "叶菜", "白菜", "BC1", "2405010001", "50", "不合格",
                  "农贸市场", "合作社")},
        {"rate below it passes", RowKind::Pesticide, pesticideRow(49.9),
         document("S-2", "检测站", "张三", "2024-05-01", "叶菜", "白菜", "BC1", "2405010001", "49.9", "合格",
                  "农贸市场", "合作社")},
        {"markup in a value stays text", RowKind::Pesticide, pesticideRow(12.5, QStringLiteral("A&B <x>")),
         document("S-2", "检测站", "张三", "2024-05-01", "叶菜", "白菜", "BC1", "2405010001", "12.5", "合格",
                  "A&amp;B &lt;x&gt;", "合作社")},
        {"food-check row", RowKind::FoodCheck,
         record({{"FoodCheckID", QStringLiteral("{F1}")},
                 {"billNo", QStringLiteral("J240001")},
                 {"aprodTracId", QVariant()},
                 {"BatchNo", QStringLiteral("B-9")},
                 {"SampleName", QStringLiteral("猪肉")},
                 {"Producer", QStringLiteral("屠宰场")},
                 {"CheckProject", QStringLiteral("瘦肉精")},
                 {"ResultValue", QStringLiteral("阴性")},
                 {"CheckStandard", QStringLiteral("GB")},
                 {"VerdictID", 1},
                 {"CheckUser", QStringLiteral("李四")},
                 {"CheckDate", QStringLiteral("2024-05-02")},
                 {"LittleKind", QStringLiteral("畜肉")},
                 {"Company", QStringLiteral("肉联厂")}}),
         document("S-2", "李四", "李四", "2024-05-02", "畜肉", "猪肉", "B-9", "J240001", "阴性", "1", "肉联厂",
                  "屠宰场")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckDataInfo::Build(c.kind, c.row, QStringLiteral("S-2"), 50), c.expected);
    }
}

TEST(CheckDataInfoTest, RowsThatCannotBeSent)
{
    // Each row lacks something Build needs: a null TIMEDO, a TIMEDO that is not a date, a null
    // RATE, or every column but RATE. Each must throw rather than yield a document.
    const QList<QPair<const char *, QSqlRecord>> rows{
        {"no date", pesticideRow(10.0, QStringLiteral("m"), QVariant())},
        {"unreadable date", pesticideRow(10.0, QStringLiteral("m"), QStringLiteral("not a day"))},
        {"no rate", pesticideRow(QVariant())},
        {"column missing", record({{"RATE", 1.0}})},
    };
    for (const auto &[name, row] : rows) {
        SCOPED_TRACE(name);
        EXPECT_THROW(CheckDataInfo::Build(RowKind::Pesticide, row, QStringLiteral("S-2"), 50), AppError);
    }
    // A verdict other than 1, or none, is "0".
    QSqlRecord food = record({{"CheckUser", "u"}, {"CheckDate", "2024-05-02 10:00:00"}, {"LittleKind", ""},
                              {"SampleName", ""}, {"BatchNo", ""}, {"billNo", ""}, {"ResultValue", ""},
                              {"VerdictID", QVariant()}, {"Company", ""}, {"Producer", ""}});
    // Only the analysis element is checked; the empty strings only supply the columns Build reads,
    // and a check date carrying a time must still be accepted for the food-check kind.
    EXPECT_TRUE(CheckDataInfo::Build(RowKind::FoodCheck, food, "S", 50).contains("<check_analysis>0</check_analysis>"));
}
