/*
 * Each test starts from UploadTest's database with a frozen clock, one species, one place, two
 * users, three company types, the first user logged in and remembered entry texts. The helpers run
 * prepared SQL with positional values, read single values, and write remembered texts or options
 * to MyReg, so tests can change what the entry reads.
 */
#pragma once
// A program folder with the dictionaries a pesticide result needs, the current user set and the clock frozen.
#include "tests/exchange/UploadFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"

#include <QSqlError>
#include <QSqlQuery>

class CheckResultTest : public UploadTest
{
protected:
    void SetUp() override
    {
        UploadTest::SetUp();
        // Frozen to the millisecond, because generated keys such as the check unit ID include the
        // milliseconds.
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7, 654)));
        exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES ('010101', '0101', '白菜')"));
        exec(QStringLiteral("INSERT INTO T_PRODUCEPLACE (ProducePlaceID, ProducePlace) VALUES ('P1', '本地')"));
        exec(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('U1', '张三', 'zs')"));
        exec(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('U2', '李四', 'ls')"));
        // Lock 0, NULL and 1, so the tests can tell which types count as unlocked.
        exec(QStringLiteral("INSERT INTO T_InspectedCompanyType (InspectedCompanyTypeID, ICTNames, IsLock) VALUES "
                            "('01', '批发市场', 0), ('02', '超市', NULL), ('03', '停用', 1)"));
        MyApp::SetUserID(QStringLiteral("U1"));
        MyApp::SetUserCode(QStringLiteral("zs"));
        MyApp::SetUserName(QStringLiteral("张三"));
        // The species and place of the last result, as the entry remembers them.
        remember("Specials", QStringLiteral("白菜"));
        remember("Habitat", QStringLiteral("本地"));
        remember("InspectedCompany", QStringLiteral("城东市场"));
    }

    void exec(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q(db().adoConn());
        // A failing ASSERT here returns only from this helper, and the calling test goes on.
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
    }
    QString scalar(const QString &sql, const QVariantList &params = {}) { return db().Scalar(sql, params); }
    // Writes to the AutoFillResultText section, which Create reads back as the last used values.
    static void remember(const char *name, const QString &value)
    {
        MyReg::WriteString(QStringLiteral("AutoFillResultText"), QLatin1String(name), false, value);
    }
    static void setOption(const char *section, const char *name, const QString &value)
    {
        MyReg::WriteString(QLatin1String(section), QLatin1String(name), false, value);
    }
};

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
