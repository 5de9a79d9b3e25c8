// The pesticide result tables as the uploads, exports, reports and windows address them.
#include "tests/support/ProgramFolderFixture.h"

// Only ProgramFolderTest's folder and database are needed. columnsOf and db() come from it.
class ResultTablesTest : public ProgramFolderTest
{
};

// QStringList::contains compares with case by default. VRESULTID here and VResultID in the
// auto-save table are each checked exactly as spelled.
TEST_F(ResultTablesTest, EveryColumnTheReadersNameExistsWithItsSpelling)
{
    const QStringList vresult = columnsOf(QStringLiteral("T_VRESULT"));
    // The upload package's 27 columns, the result record's, the import's and the upload stamps.
    for (const char *name :
         {"VRESULTID", "CHECKUNIT", "RATE", "TIMEDO", "UPLOADDATE", "PRODUCER", "PRODUCEDATE", "BARCODE", "COMPANY",
          "PROVIDERTYPE", "ICTNames", "SONGJIANDATE", "SONGJIANBASENUM", "UseUnitID", "Descript", "RecheckNo",
          "SampleNo", "VResultGUID", "DealWithResult", "DealWithAmount", "DealWithUnitID", "InspectedCompanyNo",
          "InspectedAddr", "Farmer", "CheckMode", "Channel", "SpecialsID", "ProducePlaceID", "UserID",
          "PRODUCEADDRESS", "ISSEND"})
        EXPECT_TRUE(vresult.contains(QLatin1String(name))) << name;
    const QStringList autosave = columnsOf(QStringLiteral("T_AUTOSAVE_VRESULT"));
    for (const char *name : {"VResultID", "IndexNo", "SpecialsID", "ProducePlaceID", "UserID", "CHECKUNIT", "RATE",
                             "SONGJIANDATE", "SONGJIANBASENUM", "UseUnitID", "TIMEDO", "UPLOADDATE", "PRODUCER",
                             "PRODUCEADDRESS", "PRODUCEDATE", "BARCODE", "ISSEND", "ICTNames", "COMPANY",
                             "PROVIDERTYPE", "Channel"})
        EXPECT_TRUE(autosave.contains(QLatin1String(name))) << name;
}

TEST_F(ResultTablesTest, DatesAreStoredOnlyInTheFormThatComparesAsText)
{
    // Only "yyyy-MM-dd hh:mm:ss" and "yyyy-MM-dd" are accepted. Single-digit parts, slashes, a
    // 'T', fractions of a second and the empty string are refused, while NULL is accepted below.
    const std::vector<std::pair<const char *, bool>> cases{
        {"2026-03-03 09:15:42", true}, {"2026-03-03", true},           {"2026-3-3 9:15:42", false},
        {"2026/03/03 09:15:42", false}, {"2026-03-03T09:15:42", false}, {"", false},
        {"2026-03-03 09:15:42.123", false}};
    for (const auto &[text, accepted] : cases) {
        // ExecSQL's result tells whether the row was stored. The text is bound to the '?'
        // placeholder, not pasted into the statement.
        EXPECT_EQ(db().ExecSQL(QStringLiteral("insert into T_VRESULT (TIMEDO) values (?)"), false,
                               {QLatin1String(text)}),
                  accepted)
            << text;
    }
    EXPECT_TRUE(db().ExecSQL(QStringLiteral("insert into T_VRESULT (TIMEDO) values (NULL)"), false));
    // Text keys compare without regard to case, as the stored data expects.
    db().ExecSQL(QStringLiteral("insert into T_VRESULT (VResultGUID) values ('{abc}')"), false);
    // The insert above is not checked. The count of 1 shows that '{ABC}' finds the row stored as
    // '{abc}'.
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_VRESULT where VResultGUID = '{ABC}'")),
              QStringLiteral("1"));
}
