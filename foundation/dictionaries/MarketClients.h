#pragma once
// The market's sellers (the dictionary "经营户", table Client): the reading of an identity-card number into sex and
// age, the checks before a seller is saved, the defaults of a new seller and his registration as an inspected
// company of type "散户" once saved. The dictionary window (TfrmBaseClient) only binds these to its rows.
#include <QString>
#include <QVariantList>

class TDataSet;

namespace MarketClients {

// What an identity-card number tells: valid or the message that refuses it.
struct IdentityCard {
    bool valid = false;
    QString message;   // the warning of an invalid number
    QString sex;       // "男" for an odd sex digit, "女" for an even one
    int birthYear = 0;
    int age = 0;       // currentYear - birthYear
};

// 15 characters: birth year "19" + characters 7 and 8, sex digit character 15; 18 characters: birth year
// characters 7 to 10, sex digit character 17 (1-based, of the trimmed number). Any other length, or a birth year
// that is not all digits, gives "输入的身份证号码无效！"; a sex character that is not a digit gives
// "输入的身份证号码无效!".
IdentityCard ReadIdentityCard(const QString &number, int currentYear);

// The changed identity-card value of the seller being edited: an invalid number is warned about and changes
// nothing; a valid one sets Sex, Age (this year of the clock) and ResidentCard (trimmed). True when set.
bool ApplyIdentityCard(TDataSet &sellers, const QString &number);

// The checks of a save: a name ("请输入经营户名称！") and an identity-card number of 0,
// 15 or 18 characters ("输入的身份证号码无效！"), as information boxes. False refuses the save, with the refused
// field in `refusedField` when given.
bool CheckBeforeSave(const TDataSet &sellers, QString *refusedField = nullptr);

// A new seller: a braced GUID key and the first market's FarmID (empty when there is no market).
void ApplyNewSellerDefaults(TDataSet &sellers);
QString FirstMarketFarmID();

// After a save: a seller whose name no inspected company has becomes one of type "散户". Failures are logged and
// otherwise ignored.
void RegisterSeller(const QString &name);

// The licence's period "yyyy-MM-dd至yyyy-MM-dd" from the stored date texts; empty when either is empty.
QString ValidPeriod(const QString &start, const QString &end);

// The name search of the maintenance window: a condition with its bound value (the name as typed, "%" and "_"
// included, is looked for anywhere in the name).
QString NameSearch();
QVariantList NameSearchValues(const QString &name);

}  // namespace MarketClients
