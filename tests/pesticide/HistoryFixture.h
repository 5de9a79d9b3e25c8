#pragma once
// Saved pesticide results for the history, its statistics and summaries: species of two little kinds, origins at
// home and abroad, two checkers, and results of several instruments, companies (one with a quote, one NULL, one
// empty) and rates around 50. The clock stands at 2026-03-05 09:08:07.
#include "tests/pesticide/CheckResultFixture.h"

#include "foundation/query/QueryListModel.h"
#include "pesticide/ResultHistory.h"

struct HistoryRow {
    const char *sampleNo;
    const char *specialsID;
    const char *placeID;
    const char *userID;
    const char *company;     // nullptr: NULL
    const char *provider;    // nullptr: NULL
    double rate;
    const char *timedo;
    int isSend = 0;
    const char *checkUnit = "城东站";
};

class HistoryTest : public CheckResultTest
{
protected:
    void SetUp() override
    {
        CheckResultTest::SetUp();
        exec(QStringLiteral("INSERT INTO T_LittleKind (LittleKindID, LittleKind) VALUES ('0101', '叶菜类'), "
                            "('0102', '瓜果类')"));
        exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES "
                            "('010102', '0101', '菠菜'), ('010201', '0102', '黄瓜')"));
        exec(QStringLiteral("INSERT INTO T_PRODUCEPLACE (ProducePlaceID, ProducePlace, ProducePlaceType) VALUES "
                            "('P2', '泰国', 2)"));
    }

    void insert(const HistoryRow &r)
    {
        auto text = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType(QMetaType::QString)); };
        exec(QStringLiteral("INSERT INTO T_VRESULT (SampleNo, SpecialsID, ProducePlaceID, UserID, COMPANY, PROVIDERTYPE, "
                            "RATE, TIMEDO, ISSEND, CHECKUNIT, Channel, UseUnitID, SONGJIANBASENUM, SONGJIANDATE) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1', 1, 2, '2026-03-01 10:00:00')"),
             {text(r.sampleNo), text(r.specialsID), text(r.placeID), text(r.userID), text(r.company), text(r.provider),
              r.rate, text(r.timedo), r.isSend, text(r.checkUnit)});
    }

    // The sample numbers a condition lists, in list order; the list opened as the window opens it, its count taken
    // before any row is read.
    QStringList listed(const QueryCondition &c)
    {
        QueryListModel list;
        list.setOpeningRows(ResultHistory::OpeningRows);
        EXPECT_TRUE(list.open(ResultHistory::Select(c), c.values(), ResultHistory::Count(c)))
            << list.lastError().text().toStdString();
        const int counted = list.recordCount();
        list.fetchAll();
        EXPECT_EQ(counted, list.fetchedCount()) << ResultHistory::Count(c).toStdString();
        QStringList out;
        for (int row = 0; row < list.fetchedCount(); ++row)
            out << list.text(row, QStringLiteral("SampleNo"));
        return out;
    }
};
