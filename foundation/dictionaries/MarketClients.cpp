/*
 * Turns a seller's identity-card number, name and licence dates into the values the sellers'
 * window stores or shows. ReadIdentityCard does the parsing against a given year, and
 * ApplyIdentityCard feeds it the clock's year and writes the result into the edited row.
 * RegisterSeller hands the name to AddMissingDictionaryEntries, so saving an existing company
 * again adds nothing. The name search is a LIKE condition whose bound value has the typed
 * wildcards escaped.
 */
#include "foundation/dictionaries/MarketClients.h"

#include "foundation/settings/Clock.h"
#include "foundation/data/DataSet.h"
#include "foundation/text/DateText.h"
#include "foundation/dictionaries/DictionaryEntries.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/text/StrDeal.h"

namespace MarketClients {

namespace {
// The same text is used by ReadIdentityCard and CheckBeforeSave, so both refusals of a bad length
// read alike.
const QString Invalid = QStringLiteral("输入的身份证号码无效！");

// A stored date text as "yyyy-MM-dd" (a text that is no date is shown as stored).
QString dateOf(const QString &stored)
{
    const QString date = DateText::NormalizeDate(stored);
    // When DateText gives nothing, only the first ten stored characters are shown.
    return date.isEmpty() ? stored.left(10) : date;
}
}  // namespace

IdentityCard ReadIdentityCard(const QString &number, int currentYear)
{
    IdentityCard card;
    const QString t = number.trimmed();
    QString year;
    QChar sex;
    if (t.size() == 15) {
        // A 15-character number carries a two-digit year, read as 19xx.
        year = QStringLiteral("19") + t.mid(6, 2);
        sex = t.at(14);
    } else if (t.size() == 18) {
        year = t.mid(6, 4);
        sex = t.at(16);
    } else {
        card.message = Invalid;
        return card;
    }
    // The sex character is checked before the year, so a number bad in both gets the sex message.
    if (!StrDeal::IsDigits(sex)) {
        card.message = QStringLiteral("输入的身份证号码无效!");
        return card;
    }
    if (!StrDeal::IsDigits(year)) {
        card.message = Invalid;
        return card;
    }
    card.valid = true;
    // The digit's parity decides the sex: '3' gives 男, '4' gives 女. The age is the difference of
    // the years alone, so a birth year of 1985 with currentYear 2020 gives 35.
    card.sex = (sex.unicode() - '0') % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
    card.birthYear = year.toInt();
    card.age = currentYear - card.birthYear;
    return card;
}

bool ApplyIdentityCard(TDataSet &sellers, const QString &number)
{
    const IdentityCard card = ReadIdentityCard(number, Clock::now().date().year());
    if (!card.valid) {
        MyApp::ShowWarning(card.message);
        return false;
    }
    sellers.setFieldValue(QStringLiteral("Sex"), card.sex);
    sellers.setFieldValue(QStringLiteral("Age"), card.age);
    // The trimmed number is stored, not the text as typed.
    sellers.setFieldValue(QStringLiteral("ResidentCard"), number.trimmed());
    return true;
}

bool CheckBeforeSave(const TDataSet &sellers, QString *refusedField)
{
    // Records the refused field, if asked, then shows the message and yields false, so each check
    // can return it directly.
    const auto refuse = [refusedField](const char *field, const QString &message) {
        if (refusedField)
            *refusedField = QLatin1String(field);
        MyApp::ShowInfo(message);
        return false;
    };
    if (sellers.fieldText(QStringLiteral("Names")).trimmed().isEmpty())
        return refuse("Names", QStringLiteral("请输入经营户名称！"));
    // The number is optional: an empty one passes, and only lengths other than 15 or 18 are
    // refused.
    const int length = int(sellers.fieldText(QStringLiteral("ResidentCard")).trimmed().size());
    if (length != 0 && length != 15 && length != 18)
        return refuse("ResidentCard", Invalid);
    return true;
}

QString FirstMarketFarmID()
{
    // The lowest rowid decides which market is first.
    return dmPublic->Scalar(QStringLiteral("select FarmID from Market order by rowid limit 1"));
}

void ApplyNewSellerDefaults(TDataSet &sellers)
{
    sellers.setFieldValue(QStringLiteral("ClientID"), MyApp::NewGuidString());
    sellers.setFieldValue(QStringLiteral("FarmID"), FirstMarketFarmID());
}

void RegisterSeller(const QString &name)
{
    MissingDictionaryNames names;
    names.company = name;
    // The result is not checked. A blank name is skipped by AddMissingDictionaryEntries, and a
    // name already held adds nothing.
    names.companyType = QStringLiteral("散户");
    AddMissingDictionaryEntries(names);
}

QString ValidPeriod(const QString &start, const QString &end)
{
    if (start.isEmpty() || end.isEmpty())
        return {};
    return dateOf(start) + QStringLiteral("至") + dateOf(end);
}

QString NameSearch()
{
    // Declares backslash as the LIKE escape character for the value built by NameSearchValues.
    return QStringLiteral("Names like ? escape '\\'");
}

QVariantList NameSearchValues(const QString &name)
{
    // A typed "a_b" gives "%" + the escaped text + "%", so the underscore is matched as itself and
    // the name may sit anywhere.
    return {QLatin1Char('%') + StrDeal::EscapeLike(name) + QLatin1Char('%')};
}

}  // namespace MarketClients
