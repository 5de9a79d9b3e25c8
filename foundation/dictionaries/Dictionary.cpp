/*
 * Describes each dictionary of the station as data and runs all of them through one class. build
 * fills one descriptor per dictionary kind: its table, its fields with their editors and byte
 * widths, the key rule, the required fields, the list tails, and optional hooks for defaults,
 * checks and work after a save. AllDictionaries builds that list once, and Dictionary(kind) looks
 * an entry up. TDictionary wraps a TDataSet on the descriptor's table. It adds calculated
 * lookup-name and pinyin columns, hooks inserts to fill in keys and defaults, hooks posts to run
 * the checks in a fixed order, and hooks deletes to refuse rows that other tables use. It also
 * renumbers and moves rows in a sort column inside savepoints.
 */
#include "foundation/dictionaries/Dictionary.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/text/Gbk.h"
#include "foundation/dictionaries/MarketClients.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/text/Pinyin.h"
#include "foundation/data/PublicDM.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {
using DK = DictionaryKind;
using E = DictEditor;
using Key = DictionaryDescriptor::KeyRule;

// The shared start of the choose lists' tails. A row counts as unlocked when its lock is 0 or was
// never set, so a record saved with no lock value still appears. The trailing space lets the next
// clause follow directly.
const QString Unlocked = QStringLiteral("where (IsLock=0 or IsLock is null) ");

// Builds a field with the given editor. A byte width of 0 means CheckBeforePost measures nothing
// for it, and an empty label falls back to the column name wherever a label is shown.
DictField F(const QString &name, const QString &label = {}, int bytes = 0, E editor = E::Text)
{
    DictField f;
    f.name = name;
    f.label = label;
    f.maxBytes = bytes;
    f.editor = editor;
    return f;
}

// A check-box lock column; a few tables spell its name differently, hence the argument.
DictField Lock(const QString &name = QStringLiteral("IsLock"))
{
    return F(name, QStringLiteral("锁定"), 0, E::Check);
}

// A field that stores the key of another table's row and shows its name. TDictionary adds a
// calculated column named after shown, filled by LookupName from the pairs (key, shown) of table.
// maintainedIn names the dictionary where those rows are kept, if one is given.
DictField Lookup(const QString &name, const QString &label, int bytes, const QString &table, const QString &key,
                 const QString &shown, std::optional<DictionaryKind> maintainedIn = std::nullopt)
{
    DictField f = F(name, label, bytes, E::Lookup);
    f.lookupTable = table;
    f.lookupKey = key;
    f.lookupName = shown;
    f.lookupDictionary = maintainedIn;
    return f;
}

// A pick list filled from the first column of sql (see ChoiceList), leaving out empty values.
DictField List(const QString &name, const QString &label, int bytes, const QString &sql)
{
    DictField f = F(name, label, bytes, E::PickList);
    f.listSql = sql;
    return f;
}

// The unit types by name. A type that T_UseUnit uses but T_UseUnitType does not name (the base-data update may
// bring units of types this station has no name for) is named by its units, so that it can still be chosen.
const QString UnitTypesSql = QStringLiteral(
    "select t.UseUnitTypeID, coalesce(nullif(trim(n.UseUnitTypeName), ''), "
    "(select group_concat(u.UseUnitName, '、') from T_UseUnit u where u.UseUnitTypeID = t.UseUnitTypeID), "
    "cast(t.UseUnitTypeID as text)) "
    "from (select UseUnitTypeID from T_UseUnitType union select UseUnitTypeID from T_UseUnit) t "
    "left join T_UseUnitType n on n.UseUnitTypeID = t.UseUnitTypeID "
    "where t.UseUnitTypeID is not null order by t.UseUnitTypeID");

// The highest number a sort column holds, or nothing.
std::optional<qint64> highest(const QString &table, const QString &column)
{
    // Where max() gives nothing that reads as a whole number, the result is empty, and the callers
    // then start from their own first value.
    const QString text = dmPublic->Scalar(QStringLiteral("select max(%1) from %2").arg(column, table));
    return NumberText::toInteger(text);
}

// Lists the descriptors in a fixed order. The first one, the great kinds, is also what
// Dictionary() falls back to.
QList<DictionaryDescriptor> build()
{
    QList<DictionaryDescriptor> all;
    auto add = [&](DictionaryDescriptor d) { all << std::move(d); };

    {
        DictionaryDescriptor d{DK::GreatKind, QStringLiteral("TFrmGreatKindDicts"), QStringLiteral("样品大类"),
                               QStringLiteral("T_GreatKind")};
        // The unit type decides which units the great kind's amounts offer (the daily check report needs one).
        DictField unitType = Lookup(QStringLiteral("UseUnitTypeID"), QStringLiteral("计量类型"), 0,
                                    QStringLiteral("T_UseUnitType"), QStringLiteral("UseUnitTypeID"),
                                    QStringLiteral("UseUnitTypeName"));
        unitType.lookupSql = UnitTypesSql;
        unitType.inGrid = false;   // the list shows the type by its name
        unitType.lookupListed = true;   // a number that is no unit type would leave the great kind without units
        // GreatKindID is 6 bytes wide, matching the six-character keys that keyPattern and
        // keyStart produce.
        d.fields = {F(QStringLiteral("GreatKindID"), QStringLiteral("大类编号"), 6),
                    F(QStringLiteral("GreatKind"), QStringLiteral("样品大类"), 16), unitType, Lock(),
                    F(QStringLiteral("SortNumber"), QStringLiteral("排序"), 0, E::Number),
                    F(QStringLiteral("Remark"), QStringLiteral("备注"), 200)};
        d.nameField = QStringLiteral("GreatKind");
        d.lockField = QStringLiteral("IsLock");
        d.keyRule = Key::Highest;
        d.keyField = QStringLiteral("GreatKindID");
        // A LIKE pattern: '1' followed by five '_' wildcards, each matching exactly one character.
        // Only six-character keys starting with 1 are read when the next key is made; when there
        // are none, keyStart 100000 is the first key.
        d.keyPattern = QStringLiteral("1_____");
        d.keyStart = 100000;
        // Maintenance lists every row, locked ones included; choosing lists only unlocked rows.
        // Both lists are in sort order.
        d.maintenanceTail = QStringLiteral("order by SortNumber");
        d.chooseTail = Unlocked + QStringLiteral("order by SortNumber");
        d.required = {{QStringLiteral("GreatKind"), QStringLiteral("请先填写食品大类名称！")}};
        d.sortField = QStringLiteral("SortNumber");
        d.repairOnShow = true;
        d.defaults = [](TDictionary &t) {
            t.qryMain().setFieldValue(QStringLiteral("GreatKind"), QStringLiteral("新大类"));
            const auto h = highest(QStringLiteral("T_GreatKind"), QStringLiteral("SortNumber"));
            // A new great kind goes to the end of the list: if the highest sort number is 7 it
            // gets 8, and in an empty table it gets 1.
            t.qryMain().setFieldValue(QStringLiteral("SortNumber"), h ? *h + 1 : 1);
        };
        add(d);
    }
    {
        DictionaryDescriptor d{DK::LittleKind, QStringLiteral("TFrmLittleKindDicts"), QStringLiteral("样品小类"),
                               QStringLiteral("T_LittleKind")};
        d.fields = {F(QStringLiteral("LittleKindID"), QStringLiteral("小类编号"), 6),
                    Lookup(QStringLiteral("GreatKindID"), QStringLiteral("样品大类"), 6, QStringLiteral("T_GreatKind"),
                           QStringLiteral("GreatKindID"), QStringLiteral("GreatKind"), DK::GreatKind),
                    F(QStringLiteral("LittleKind"), QStringLiteral("样品小类"), 16),
                    F(QStringLiteral("IsVeg"), QStringLiteral("是否果蔬"), 0, E::Check),
                    F(QStringLiteral("Remark"), QStringLiteral("备注"), 200), Lock(),
                    F(QStringLiteral("SortNumber"), QStringLiteral("排序"), 0, E::Number)};
        d.nameField = QStringLiteral("LittleKind");
        d.lockField = QStringLiteral("IsLock");
        d.keyRule = Key::Highest;
        d.keyField = QStringLiteral("LittleKindID");
        d.keyPattern = QStringLiteral("1_____");
        d.keyStart = 100000;
        // The %1 takes the filter and search clauses that composeTail builds; 'where 1=1' lets
        // each clause start with 'and'.
        d.maintenanceTail = QStringLiteral("where 1=1 %1 order by SortNumber");
        d.chooseTail = Unlocked + QStringLiteral("%1 order by SortNumber");
        // The filter applies to the maintenance list and the choose list alike.
        d.filterInMaintenance = d.filterInChoose = true;
        d.searchPanel = true;
        // Required fields are checked in this order, and the first empty one is refused with its
        // message.
        d.required = {{QStringLiteral("LittleKind"), QStringLiteral("请先填写食品小类名称！")},
                      {QStringLiteral("GreatKindID"), QStringLiteral("请先选择食品大类！")}};
        d.sortField = QStringLiteral("SortNumber");
        d.repairOnShow = true;
        d.defaults = [](TDictionary &t) {
            t.qryMain().setFieldValue(QStringLiteral("LittleKind"), QStringLiteral("新小类"));
            t.qryMain().setFieldValue(QStringLiteral("IsVeg"), 0);
        };
        add(d);
    }
    {
        DictionaryDescriptor d{DK::Specials, QStringLiteral("TFrmSpecialsDicts"), QStringLiteral("样品品种"),
                               QStringLiteral("T_Specials")};
        d.fields = {F(QStringLiteral("SpecialsID"), QStringLiteral("品种编号"), 8),
                    Lookup(QStringLiteral("LittleKindID"), QStringLiteral("样品种类"), 6,
                           QStringLiteral("T_LittleKind"), QStringLiteral("LittleKindID"),
                           QStringLiteral("LittleKind"), DK::LittleKind),
                    F(QStringLiteral("Specials"), QStringLiteral("果蔬品种"), 50), Lock(),
                    F(QStringLiteral("SpecialsSort"), QStringLiteral("排序"), 0, E::Number)};
        d.nameField = QStringLiteral("Specials");
        d.lockField = QStringLiteral("IsLock");
        d.keyRule = Key::Highest;
        d.keyField = QStringLiteral("SpecialsID");
        // Keys of five characters starting with 1, counted from 10000; the field is 8 bytes wide.
        d.keyPattern = QStringLiteral("1____");
        d.keyStart = 10000;
        d.maintenanceTail = QStringLiteral("where 1=1 %1 order by SpecialsSort");
        d.chooseTail = Unlocked + QStringLiteral("%1 order by SpecialsSort");
        d.filterInMaintenance = d.filterInChoose = true;
        d.searchPanel = true;
        d.required = {{QStringLiteral("LittleKindID"), QStringLiteral("请先选择样品种类！")},
                      {QStringLiteral("Specials"), QStringLiteral("请先填写样品名称！")}};
        d.sortField = QStringLiteral("SpecialsSort");
        d.repairOnShow = true;
        // A variety whose SpecialsID T_VRESULT rows refer to cannot be deleted (see
        // CurrentRowInUse).
        d.usedBy = {{QStringLiteral("T_VRESULT"), QStringLiteral("SpecialsID"), QStringLiteral("SpecialsID")}};
        d.defaults = [](TDictionary &t) {
            t.qryMain().setFieldValue(QStringLiteral("Specials"), QStringLiteral("新品种"));
            const auto h = highest(QStringLiteral("T_Specials"), QStringLiteral("SpecialsSort"));
            // Sort numbers of varieties start at 10000. A highest value of 10025 gives 10026,
            // while a highest value below 10000, or none at all, gives 10000.
            t.qryMain().setFieldValue(QStringLiteral("SpecialsSort"), h && *h >= 10000 ? *h + 1 : 10000);
        };
        // Refuses a name that another variety already has. The variety's own SpecialsID is
        // excluded, so an edited variety saved under its own name passes. The count comes back as
        // text, and anything other than '0' refuses the save.
        d.check = [](TDictionary &t) {
            const QString name = t.qryMain().fieldText(QStringLiteral("Specials")).trimmed();
            const QString count = dmPublic->Scalar(
                QStringLiteral("select count(*) as nums from T_Specials where specials = ? and SpecialsID <> ?"),
                {name, t.qryMain().fieldText(QStringLiteral("SpecialsID"))});
            if (count != QLatin1String("0")) {
                t.RefusedField = QStringLiteral("Specials");
                MyApp::ShowWarning(QStringLiteral("样品") + name + QStringLiteral("已经存在"));
                return false;
            }
            return true;
        };
        add(d);
    }
    {
        DictionaryDescriptor d{DK::InspectedCompany, QStringLiteral("TFrmInspectedCompanyDicts"),
                               QStringLiteral("被检单位"), QStringLiteral("T_InspectedCompany")};
        d.fields = {F(QStringLiteral("INSPECTEDCOMPANYID"), QStringLiteral("单位编号"), 30),
                    F(QStringLiteral("CompanyName"), QStringLiteral("单位名称"), 80),
                    F(QStringLiteral("BuildDate"), QStringLiteral("成立日期"), 0, E::Date),
                    F(QStringLiteral("CorpURL"), QStringLiteral("网址"), 100),
                    F(QStringLiteral("ADDRESS"), QStringLiteral("地址"), 200),
                    F(QStringLiteral("ZIP"), QStringLiteral("邮编"), 10, E::Digits),
                    F(QStringLiteral("LINKMAN"), QStringLiteral("联系人"), 50),
                    F(QStringLiteral("TELEPHONE"), QStringLiteral("电话"), 50),
                    F(QStringLiteral("REMARK"), QStringLiteral("备注"), 200),
                    List(QStringLiteral("CompanyType"), QStringLiteral("单位类型"), 40,
                         QStringLiteral("select distinct ICTNames from T_InspectedCompanyType")),
                    List(QStringLiteral("CompanyKind"), QStringLiteral("单位性质"), 40,
                         QStringLiteral("select distinct CompanyKind from T_InspectedCompany")),
                    Lock()};
        d.nameField = QStringLiteral("CompanyName");
        d.lockField = QStringLiteral("IsLock");
        // The key is the time of the insert: yyyyMMddhhmmsszzz gives 17 digits, down to
        // milliseconds, well within the field's 30 bytes.
        d.keyRule = Key::TimeStamp;
        d.keyField = QStringLiteral("INSPECTEDCOMPANYID");
        d.timeFormat = QStringLiteral("yyyyMMddhhmmsszzz");
        d.maintenanceTail = QStringLiteral("where 1=1 ");
        d.chooseTail = Unlocked;
        d.required = {{QStringLiteral("INSPECTEDCOMPANYID"), QStringLiteral("请输入被检单位编号！")},
                      {QStringLiteral("CompanyName"), QStringLiteral("请输入被检单位名称！")}};
        d.defaults = [](TDictionary &t) {
            // A new company's founding date defaults to today, as text in DateText's date format.
            t.qryMain().setFieldValue(QStringLiteral("BuildDate"), DateText::FormatDate(Clock::now().date()));
        };
        add(d);
    }
    {
        DictionaryDescriptor d{DK::CheckUnit, QStringLiteral("TFrmCheckUnitDicts"), QStringLiteral("检测单位"),
                               QStringLiteral("T_CheckUnit")};
        d.fields = {F(QStringLiteral("CheckUnitID"), QStringLiteral("单位编号"), 30),
                    F(QStringLiteral("CheckUnit"), QStringLiteral("检测单位"), 50),
                    F(QStringLiteral("BuildDate"), QStringLiteral("成立日期"), 0, E::Date),
                    F(QStringLiteral("CorpURL"), QStringLiteral("网址"), 100),
                    F(QStringLiteral("Address"), QStringLiteral("地址"), 200),
                    F(QStringLiteral("Zip"), QStringLiteral("邮编"), 10, E::Digits),
                    F(QStringLiteral("Linkman"), QStringLiteral("联系人"), 50),
                    F(QStringLiteral("Fax"), QStringLiteral("传真"), 50),
                    F(QStringLiteral("Tel"), QStringLiteral("电话"), 50),
                    F(QStringLiteral("Remark"), QStringLiteral("备注"), 200), Lock(),
                    F(QStringLiteral("Email"), QStringLiteral("电子邮件"), 100)};
        d.nameField = QStringLiteral("CheckUnit");
        d.lockField = QStringLiteral("IsLock");
        // The lock of a new check unit is left unset rather than set to 0; the choose tail still
        // counts an unset lock as unlocked.
        d.lockEmptyOnNew = true;
        d.keyRule = Key::TimeStamp;
        d.keyField = QStringLiteral("CheckUnitID");
        d.timeFormat = QStringLiteral("yyyyMMddhhmmsszzz");
        d.maintenanceTail = QStringLiteral("where 1=1 ");
        d.chooseTail = Unlocked;
        d.required = {{QStringLiteral("CheckUnitID"), QStringLiteral("请输入检测单位编号！")},
                      {QStringLiteral("CheckUnit"), QStringLiteral("请输入检测单位名称！")}};
        d.defaults = [](TDictionary &t) {
            t.qryMain().setFieldValue(QStringLiteral("BuildDate"), DateText::FormatDate(Clock::now().date()));
        };
        add(d);
    }
    {
        DictionaryDescriptor d{DK::UserInfo, QStringLiteral("TFrmUserInfoDicts"), QStringLiteral("用户信息"),
                               QStringLiteral("T_UserInfo")};
        DictField password = F(QStringLiteral("Password"), QStringLiteral("密码"), 50, E::Password);
        // The stored value is a hash; the plain password reaches the save through TypedPassword
        // instead.
        password.inGrid = false;   // never shown
        d.fields = {F(QStringLiteral("UserID"), QStringLiteral("用户编号"), 50, E::ReadOnly),
                    F(QStringLiteral("UserName"), QStringLiteral("用户名称"), 50),
                    F(QStringLiteral("UserCode"), QStringLiteral("登录名称"), 50), password, Lock(),
                    F(QStringLiteral("IsAdmin"), QStringLiteral("管理员"), 0, E::Check)};
        d.nameField = QStringLiteral("UserName");
        d.lockField = QStringLiteral("IsLock");
        d.keyRule = Key::TimeStamp;
        d.keyField = QStringLiteral("UserID");
        // With a two-digit year the key is 15 characters long.
        d.timeFormat = QStringLiteral("yyMMddhhmmsszzz");
        // The admin login is never listed here, neither for maintenance nor for choosing.
        d.maintenanceTail = QStringLiteral("where UserCode <> 'admin' ");
        d.chooseTail = Unlocked + QStringLiteral("and UserCode <> 'admin' ");
        // A user being chosen never shows the password hash or the lock.
        d.chooseHidden = {QStringLiteral("Password"), QStringLiteral("IsLock")};
        d.required = {{QStringLiteral("UserCode"), QStringLiteral("登录名称不能为空！")}};
        d.duplicateMessage = QStringLiteral("登录名已经存在！");
        d.defaults = [](TDictionary &t) { t.qryMain().setFieldValue(QStringLiteral("IsAdmin"), 0); };
        d.check = [](TDictionary &t) {
            // The table holds no unique key on the login name: refuse a duplicate here.
            const QString count = dmPublic->Scalar(
                QStringLiteral("select count(*) from T_UserInfo where UserCode = ? and UserID <> ?"),
                {t.qryMain().fieldText(QStringLiteral("UserCode")).trimmed(),
                 t.qryMain().fieldText(QStringLiteral("UserID"))});
            // A login name that any other user already holds refuses the save; the user's own
            // UserID is excluded.
            if (count != QLatin1String("0")) {
                t.RefusedField = QStringLiteral("UserCode");
                MyApp::ShowWarning(QStringLiteral("登录名已经存在！"));
                return false;
            }
            // A typed password replaces the stored value with its hash and is then cleared, so a
            // second save does not hash it again. An empty TypedPassword leaves the stored hash as
            // it is.
            if (!t.TypedPassword.isEmpty()) {
                t.qryMain().setFieldValue(QStringLiteral("Password"), PasswordHash::Hash(t.TypedPassword));
                t.TypedPassword.clear();
            }
            return true;
        };
        add(d);
    }
    {
        DictionaryDescriptor d{DK::ProducePlace, QStringLiteral("TFrmProducePlaceDicts"), QStringLiteral("产地"),
                               QStringLiteral("T_ProducePlace")};
        d.fields = {F(QStringLiteral("ProducePlaceID"), QStringLiteral("产地编号"), 10),
                    F(QStringLiteral("ProducePlace"), QStringLiteral("产地名称"), 50),
                    F(QStringLiteral("ProducePlaceType"), QStringLiteral("产地类型"), 0, E::TypeList),
                    F(QStringLiteral("PlaceSort"), QStringLiteral("排序"), 0, E::Number), Lock()};
        d.nameField = QStringLiteral("ProducePlace");
        d.lockField = QStringLiteral("IsLock");
        d.keyRule = Key::Highest;
        d.keyField = QStringLiteral("ProducePlaceID");
        d.keyPattern = QStringLiteral("1____");
        d.keyStart = 10000;
        d.maintenanceTail = QStringLiteral("where 1=1 %1 order by PlaceSort");
        d.chooseTail = Unlocked + QStringLiteral("%1 order by PlaceSort");
        d.filterInMaintenance = d.filterInChoose = true;
        d.searchPanel = true;
        d.required = {{QStringLiteral("ProducePlaceID"), QStringLiteral("产地编号不能为空！")},
                      {QStringLiteral("ProducePlace"), QStringLiteral("产地名称不能为空！")}};
        d.sortField = QStringLiteral("PlaceSort");
        // Places renumber repeated sort numbers after every Open (see TDictionary::Open).
        d.repairAfterQuery = true;
        d.usedBy = {{QStringLiteral("T_VRESULT"), QStringLiteral("ProducePlaceID"), QStringLiteral("ProducePlaceID")}};
        d.defaults = [](TDictionary &t) {
            // ProducePlaceType 1 is shown as 国内 and any other value as 国外 (see the constructor),
            // so a new place starts as domestic.
            t.qryMain().setFieldValue(QStringLiteral("ProducePlaceType"), 1);
            const auto h = highest(QStringLiteral("T_ProducePlace"), QStringLiteral("PlaceSort"));
            t.qryMain().setFieldValue(QStringLiteral("PlaceSort"), h ? *h + 1 : 1);
        };
        add(d);
    }
    {
        DictionaryDescriptor d{DK::Producer, QStringLiteral("TFrmProducerDicts"), QStringLiteral("生产单位"),
                               QStringLiteral("T_Producer")};
        d.fields = {F(QStringLiteral("PRODUCERID"), QStringLiteral("单位编号"), 30),
                    F(QStringLiteral("PRODUCERNAMES"), QStringLiteral("单位名称"), 80),
                    List(QStringLiteral("QUALITY"), QStringLiteral("单位性质"), 50,
                         QStringLiteral("select distinct QUALITY from T_Producer")),
                    F(QStringLiteral("CORPORATION"), QStringLiteral("法人"), 50),
                    F(QStringLiteral("BUILDTIME"), QStringLiteral("成立日期"), 0, E::Date),
                    F(QStringLiteral("FARMURL"), QStringLiteral("网址"), 100),
                    Lookup(QStringLiteral("HABITATID"), QStringLiteral("产地"), 10, QStringLiteral("T_PRODUCEPLACE"),
                           QStringLiteral("ProducePlaceID"), QStringLiteral("ProducePlace")),
                    F(QStringLiteral("ADDRESS"), QStringLiteral("地址"), 200),
                    F(QStringLiteral("ZIP"), QStringLiteral("邮编"), 10, E::Digits),
                    F(QStringLiteral("LINKMAN"), QStringLiteral("联系人"), 50),
                    F(QStringLiteral("TELEPHONE"), QStringLiteral("电话"), 50),
                    F(QStringLiteral("FARMBARCODE"), QStringLiteral("条码"), 50),
                    F(QStringLiteral("VEGETABLEAREA"), QStringLiteral("蔬菜面积"), 0, E::Number),
                    F(QStringLiteral("TOTALAREA"), QStringLiteral("总面积"), 0, E::Number),
                    F(QStringLiteral("TOTALINVEST"), QStringLiteral("总投资"), 0, E::Number),
                    F(QStringLiteral("REMARK"), QStringLiteral("备注"), 200), Lock(QStringLiteral("ISLOCK"))};
        d.nameField = QStringLiteral("PRODUCERNAMES");
        // This table spells its lock column ISLOCK. SQLite column names ignore case, so the shared
        // Unlocked clause still matches it.
        d.lockField = QStringLiteral("ISLOCK");
        d.keyRule = Key::TimeStamp;
        d.keyField = QStringLiteral("PRODUCERID");
        d.timeFormat = QStringLiteral("yyyyMMddhhmmsszzz");
        d.maintenanceTail = QStringLiteral("where 1=1 ");
        d.chooseTail = Unlocked;
        d.required = {{QStringLiteral("PRODUCERID"), QStringLiteral("请输入生产单位编号！")},
                      {QStringLiteral("PRODUCERNAMES"), QStringLiteral("请输入生产单位名称！")}};
        d.defaults = [](TDictionary &t) {
            t.qryMain().setFieldValue(QStringLiteral("BUILDTIME"), DateText::FormatDate(Clock::now().date()));
        };
        add(d);
    }
    {
        DictionaryDescriptor d{DK::InspectedCompanyType, QStringLiteral("TFrmInspectedCompanyTypeDicts"),
                               QStringLiteral("被检单位类型"), QStringLiteral("T_InspectedCompanyType")};
        d.fields = {F(QStringLiteral("InspectedCompanyTypeID"), QStringLiteral("编号"), 4),
                    F(QStringLiteral("ICTNames"), QStringLiteral("被检单位类型"), 50), Lock()};
        d.nameField = QStringLiteral("ICTNames");
        d.lockField = QStringLiteral("IsLock");
        d.keyRule = Key::Highest;
        d.keyField = QStringLiteral("InspectedCompanyTypeID");
        d.keyPattern = QStringLiteral("1___");
        d.keyStart = 1000;
        // FormatKey pads keys to four digits; from 1000 on they already have four.
        d.keyDigits = 4;
        d.maintenanceTail = QStringLiteral("where 1=1 ");
        d.chooseTail = Unlocked;
        d.required = {{QStringLiteral("InspectedCompanyTypeID"), QStringLiteral("被检单位类型编号不能为空！")},
                      {QStringLiteral("ICTNames"), QStringLiteral("被检单位类型名称不能为空！")}};
        add(d);
    }
    {
        DictionaryDescriptor d{DK::PesticideMeasure, QStringLiteral("TFrmPesticideMeasureDicts"),
                               QStringLiteral("农药标定"), QStringLiteral("T_PesticideMeasure")};
        d.fields = {F(QStringLiteral("PesticideMeasureNo"), QStringLiteral("编号"), 0, E::ReadOnly),
                    F(QStringLiteral("PesticideName"), QStringLiteral("农药名称"), 50),
                    F(QStringLiteral("StdValue"), QStringLiteral("标准值"), 0, E::Number),
                    F(QStringLiteral("Density"), QStringLiteral("标定值"), 0, E::Number),
                    F(QStringLiteral("MeasureRate"), QStringLiteral("标定抑制率"), 0, E::Number),
                    F(QStringLiteral("MeasureTemperature"), QStringLiteral("温度"), 0, E::Number),
                    F(QStringLiteral("MeasureHumidity"), QStringLiteral("湿度"), 0, E::Number),
                    F(QStringLiteral("MeasureTime"), QStringLiteral("标定时间"), 0, E::DateTime)};
        // No lock field is set here, so a new row gets no lock value.
        d.nameField = QStringLiteral("PesticideName");
        d.maintenanceTail = QStringLiteral("where 1=1 %1 order by PesticideMeasureNo");
        // This tail has no %1, so composeTail returns it unchanged and the choose list is never
        // filtered or searched.
        d.chooseTail = QStringLiteral("order by PesticideMeasureNo");
        d.filterInMaintenance = true;
        d.required = {{QStringLiteral("PesticideName"), QStringLiteral("请输入农药名称!")}};
        add(d);
    }
    {
        DictionaryDescriptor d{DK::Farmer, QStringLiteral("TfrmFarmer"), QStringLiteral("种植户/档主"),
                               QStringLiteral("t_farmer")};
        d.fields = {F(QStringLiteral("farmercode"), QStringLiteral("编号"), 0, E::ReadOnly),
                    F(QStringLiteral("farmername"), QStringLiteral("姓名"), 10),
                    F(QStringLiteral("identitycard"), QStringLiteral("身份证"), 18),
                    F(QStringLiteral("glebeinfo"), QStringLiteral("生产基地"), 100),
                    F(QStringLiteral("tele"), QStringLiteral("电话"), 50), Lock(QStringLiteral("islock"))};
        d.nameField = QStringLiteral("FarmerName");
        d.lockField = QStringLiteral("islock");
        // An empty tail has no %1 and is passed to open as it is, so maintenance lists every
        // farmer with no filter or order.
        d.maintenanceTail = QString();
        d.chooseTail = Unlocked + QStringLiteral("order by FarmerName");
        d.openOnShow = false;
        add(d);
    }
    {
        DictionaryDescriptor d{DK::FoodPack, QStringLiteral("TfrmFoodPack"), QStringLiteral("产品包装"),
                               QStringLiteral("FoodPack")};
        DictField code = F(QStringLiteral("packcode"), QStringLiteral("包装代码"), 50);
        // The pack code stays in the record but is not shown in the grid.
        code.inGrid = false;
        d.fields = {code, F(QStringLiteral("packdate"), QStringLiteral("包装日期"), 0, E::DateTime),
                    F(QStringLiteral("productor"), QStringLiteral("生产单位"), 80),
                    F(QStringLiteral("packid"), QStringLiteral("包装编号"), 50)};
        d.nameField = QStringLiteral("PackID");
        d.maintenanceTail = QStringLiteral("order by PackDate desc");
        // Choosing lists the same rows in the same order as maintenance, newest pack date first.
        d.chooseTail = d.maintenanceTail;
        add(d);
    }
    {
        DictionaryDescriptor d{DK::CheckProjectKind, QStringLiteral("TFrmCheckProjectKindDicts"),
                               QStringLiteral("检测项目类型"), QStringLiteral("T_CheckProjectType")};
        d.fields = {F(QStringLiteral("CheckProjectTypeID"), QStringLiteral("类型编号"), 0, E::ReadOnly),
                    F(QStringLiteral("Names"), QStringLiteral("项目类型"), 50), Lock(),
                    F(QStringLiteral("Remark"), QStringLiteral("备注"), 200)};
        d.nameField = QStringLiteral("Names");
        d.lockField = QStringLiteral("IsLock");
        d.maintenanceTail = QStringLiteral("where 1=1 ");
        d.chooseTail = Unlocked;
        d.required = {{QStringLiteral("Names"), QStringLiteral("请先填写检测项目类型名称！")}};
        add(d);
    }
    {
        DictionaryDescriptor d{DK::CheckProject, QStringLiteral("TFrmCheckProjectDicts"), QStringLiteral("检测项目"),
                               QStringLiteral("T_CheckProject")};
        DictField type = F(QStringLiteral("CheckProjectType"), QStringLiteral("项目类别"), 50, E::Picker);
        // The project's type is picked from the CheckProjectKind dictionary and stored as its
        // Names text.
        type.pickerKind = DK::CheckProjectKind;
        type.pickerField = QStringLiteral("Names");
        d.fields = {F(QStringLiteral("CheckProjectID"), QStringLiteral("项目编号"), 6),
                    F(QStringLiteral("CheckProject"), QStringLiteral("检测项目"), 50), type,
                    F(QStringLiteral("CheckStandard"), QStringLiteral("检测标准"), 80),
                    F(QStringLiteral("StandardValue"), QStringLiteral("标准值"), 20),
                    F(QStringLiteral("Unit"), QStringLiteral("单位"), 10), Lock()};
        d.nameField = QStringLiteral("CheckProject");
        d.lockField = QStringLiteral("IsLock");
        d.keyRule = Key::Highest;
        d.keyField = QStringLiteral("CheckProjectID");
        d.keyPattern = QStringLiteral("1_____");
        d.keyStart = 100000;
        d.keyDigits = 6;
        d.maintenanceTail = QStringLiteral("where 1=1 %1");
        d.chooseTail = Unlocked + QStringLiteral("%1");
        d.filterInChoose = true;
        d.searchPanel = true;
        d.required = {{QStringLiteral("CheckProject"), QStringLiteral("请先输入检测项目名称！")}};
        add(d);
    }
    {
        DictionaryDescriptor d{DK::CompanyKind, QStringLiteral("TFrmCompanyKindDicts"), QStringLiteral("单位性质"),
                               QStringLiteral("T_CompanyKind")};
        d.fields = {F(QStringLiteral("CompanyKind"), QStringLiteral("单位性质"), 40), Lock()};
        d.nameField = QStringLiteral("CompanyKind");
        d.lockField = QStringLiteral("IsLock");
        // NewKey makes no key under this rule. When the database refuses a save as a duplicate
        // key, postError shows duplicateMessage as an error and keeps the record in edit.
        d.keyRule = Key::NameItself;
        d.maintenanceTail = QStringLiteral("where 1=1 ");
        d.chooseTail = Unlocked;
        d.duplicateMessage = QStringLiteral("单位性质不能重复！");
        d.duplicateIsError = true;
        add(d);
    }
    {
        DictionaryDescriptor d{DK::CompanyType, QStringLiteral("TFrmCompanyTypeDicts"), QStringLiteral("被检单位类型"),
                               QStringLiteral("T_CompanyType")};
        d.fields = {F(QStringLiteral("CompanyType"), QStringLiteral("单位类型"), 40), Lock()};
        d.nameField = QStringLiteral("CompanyType");
        d.lockField = QStringLiteral("IsLock");
        d.keyRule = Key::NameItself;
        d.maintenanceTail = QStringLiteral("where 1=1 ");
        d.chooseTail = Unlocked;
        d.duplicateMessage = QStringLiteral("单位类型不能重复！");
        d.duplicateIsError = true;
        add(d);
    }
    {
        // The template's items are kept by CheckTemplates, which the template window owns.
        DictionaryDescriptor d{DK::CheckModel, QStringLiteral("TFrmCheckModelDict"), QStringLiteral("检测模板维护"),
                               QStringLiteral("t_checkmodel")};
        d.fields = {F(QStringLiteral("ModelID"), QStringLiteral("模板编号"), 0, E::ReadOnly),
                    F(QStringLiteral("ModelName"), QStringLiteral("模板名称"), 50), Lock()};
        d.nameField = QStringLiteral("ModelName");
        d.lockField = QStringLiteral("IsLock");
        d.chooseTail = Unlocked + QStringLiteral("%1");
        d.filterInChoose = true;
        add(d);
    }
    {
        DictionaryDescriptor d{DK::Client, QStringLiteral("TfrmBaseClient"), QStringLiteral("经营户"),
                               QStringLiteral("Client")};
        DictField sex = F(QStringLiteral("Sex"), QStringLiteral("性别"), 2, E::PickList);
        sex.items = {QStringLiteral("男"), QStringLiteral("女")};
        // Returns a copy of the field with inGrid cleared: the licence details stay off the grid
        // but remain in the record.
        auto hidden = [](DictField f) {
            f.inGrid = false;
            return f;
        };
        d.fields = {F(QStringLiteral("ClientID"), QStringLiteral("经营户编号"), 45, E::ReadOnly),
                    F(QStringLiteral("FarmID"), QStringLiteral("市场编号"), 30),
                    F(QStringLiteral("Names"), QStringLiteral("姓名"), 50),
                    F(QStringLiteral("ResidentCard"), QStringLiteral("身份证号码"), 18),
                    F(QStringLiteral("Age"), QStringLiteral("年龄"), 0, E::Number),
                    sex,
                    F(QStringLiteral("BusinessLicense"), QStringLiteral("营业执照号码"), 50),
                    F(QStringLiteral("BusinessScope"), QStringLiteral("经营范围"), 200),
                    F(QStringLiteral("EconomicType"), QStringLiteral("经济性质"), 50),
                    F(QStringLiteral("YearTradeNum"), QStringLiteral("年成交额(万元)"), 0, E::Number),
                    hidden(F(QStringLiteral("ValidStartDate"), QStringLiteral("执照有效期起"), 0, E::Date)),
                    hidden(F(QStringLiteral("ValidEndDate"), QStringLiteral("执照有效期止"), 0, E::Date)),
                    hidden(F(QStringLiteral("HygieneLicence"), QStringLiteral("卫生许可证"), 50)),
                    hidden(F(QStringLiteral("HygieneTerm"), QStringLiteral("卫生许可证有效期"), 0, E::Date)),
                    hidden(F(QStringLiteral("AnimalLicence"), QStringLiteral("动物防疫合格证"), 50)),
                    hidden(F(QStringLiteral("AninalTerm"), QStringLiteral("动物防疫合格证有效期"), 0, E::Date)),
                    hidden(F(QStringLiteral("OtherLicence"), QStringLiteral("其他证照"), 50)),
                    hidden(F(QStringLiteral("OtherTerm"), QStringLiteral("其他证照有效期"), 0, E::Date)),
                    hidden(F(QStringLiteral("Remark"), QStringLiteral("备注"), 200)), hidden(Lock())};
        d.nameField = QStringLiteral("Names");
        d.lockField = QStringLiteral("IsLock");
        d.maintenanceTail = QStringLiteral("where 1=1 %1 order by Names");
        d.chooseTail = Unlocked + QStringLiteral("%1 order by Names");
        d.filterInChoose = true;
        d.searchPanel = true;
        // setup runs in the TDictionary constructor after the lookup columns are in place and
        // before PYIndex is added. Here it adds ValidDate, which MarketClients computes for each
        // row from the two licence dates.
        d.setup = [](TDictionary &t) {
            t.qryMain().addCalculatedField(QStringLiteral("ValidDate"), [](const TDataSet &ds, int row) {
                return MarketClients::ValidPeriod(ds.text(row, QStringLiteral("ValidStartDate")),
                                                  ds.text(row, QStringLiteral("ValidEndDate")));
            });
            t.qryMain().setFieldLabel(QStringLiteral("ValidDate"), QStringLiteral("执照有效期"));
        };
        d.defaults = [](TDictionary &t) { MarketClients::ApplyNewSellerDefaults(t.qryMain()); };
        // MarketClients makes the seller's check and names the refused field through RefusedField.
        d.check = [](TDictionary &t) { return MarketClients::CheckBeforeSave(t.qryMain(), &t.RefusedField); };
        // After each successful save, the seller's name is registered with MarketClients.
        d.saved = [](TDictionary &t) { MarketClients::RegisterSeller(t.qryMain().fieldText(QStringLiteral("Names"))); };
        add(d);
    }
    return all;
}
}  // namespace

const QList<DictionaryDescriptor> &AllDictionaries()
{
    // Built on first use and kept for the program's whole run; C++ initialises a function-local
    // static only once, even with several threads.
    static const QList<DictionaryDescriptor> all = build();
    return all;
}

const DictionaryDescriptor &Dictionary(DictionaryKind kind)
{
    for (const DictionaryDescriptor &d : AllDictionaries())
        if (d.kind == kind)
            return d;
    // A kind that has no descriptor gets the first one, the great kinds, rather than a failure.
    return AllDictionaries().first();
}

// ---- TDictionary

TDictionary::TDictionary(DictionaryKind kind, QObject *parent)
    : QObject(parent)
    , d_(Dictionary(kind))
{
    // All labels are set up front; a field with no label is shown under its column name.
    ds_.setTable(d_.table);
    for (const DictField &f : d_.fields)
        ds_.setFieldLabel(f.name, f.label.isEmpty() ? f.name : f.label);
    for (const DictField &f : d_.fields) {
        if (f.editor != DictEditor::Lookup)
            continue;
        // Each lookup field gets a calculated column named after the looked-up name, such as
        // GreatKind beside GreatKindID. f is captured by value, so the lambda keeps its own copy
        // of the field.
        ds_.addCalculatedField(f.lookupName, [this, f](const TDataSet &ds, int row) {
            return LookupName(f, ds.value(row, f.name));
        });
        ds_.setFieldLabel(f.lookupName, f.label);
    }
    // A place type of "1" reads as 国内; anything else, null included, reads as 国外.
    if (kind == DictionaryKind::ProducePlace)
        ds_.setDisplayText(QStringLiteral("ProducePlaceType"), [](const QVariant &v) {
            return v.toString() == QLatin1String("1") ? QStringLiteral("国内") : QStringLiteral("国外");
        });
    // The descriptor's setup already finds the labels and lookup columns in place.
    if (d_.setup)
        d_.setup(*this);
    // The pinyin initials column is added last, and it is empty outside Mode 9 (see PYIndex).
    ds_.addCalculatedField(QStringLiteral("PYIndex"), [this](const TDataSet &, int row) { return PYIndex(row); });
    ds_.setFieldLabel(QStringLiteral("PYIndex"), QStringLiteral("拼音码"));
    // Each open clears the cached lookup names, so a name changed elsewhere shows after the next
    // open.
    connect(&ds_, &TDataSet::opened, this, [this] { lookupCache_.clear(); });

    // Every insert gets its lock, key and defaults before the user types anything.
    ds_.afterInsert = [this](TDataSet &) { ApplyDefaults(); };
    // A refused post also emits refused; RefusedField then names the field at fault, where the
    // check set one.
    ds_.beforePost = [this](TDataSet &) {
        if (CheckBeforePost())
            return true;
        emit refused();
        return false;
    };
    ds_.afterPost = [this](TDataSet &) {
        if (d_.saved)
            d_.saved(*this);
        emit afterSave();
    };
    ds_.onPostError = [this](TDataSet &, const QSqlError &e) { return postError(e); };
    // The delete is refused before it reaches the database when another table holds the row's key.
    // A delete that the database itself rejects gets the same message.
    ds_.beforeDelete = [this](TDataSet &) {
        if (CurrentRowInUse()) {
            MyApp::ShowWarning(QStringLiteral("该数据含有关联数据，不能删除！"));
            return false;
        }
        return true;
    };
    ds_.onDeleteError = [](TDataSet &, const QSqlError &) {
        MyApp::ShowWarning(QStringLiteral("该数据含有关联数据，不能删除！"));
    };
}

// Fills the %1 of a tail with the active filter and search, each added as ' and (clause)', and
// appends their bound values to params in the order of their placeholders. A tail without %1 is
// used as it is and ignores both. Example: 'where 1=1 %1 order by SortNumber' with the filter
// 'GreatKindID = ?' and no search becomes 'where 1=1  and (GreatKindID = ?) order by SortNumber',
// and params gains the filter's one value.
QString TDictionary::composeTail(const QString &tail, QVariantList &params) const
{
    if (!tail.contains(QLatin1String("%1")))
        return tail;
    QString extra;
    // In Mode 9, where the choose tail is used, the choose flag decides whether the filter
    // applies; in any other mode the maintenance flag decides. The search applies in every mode.
    const bool withFilter = Mode == 9 ? d_.filterInChoose : d_.filterInMaintenance;
    if (withFilter && !filter_.trimmed().isEmpty()) {
        extra += QStringLiteral(" and (") + filter_ + QLatin1Char(')');
        params << filterParams_;
    }
    if (!search_.trimmed().isEmpty()) {
        extra += QStringLiteral(" and (") + search_ + QLatin1Char(')');
        params << searchParams_;
    }
    return QString(tail).replace(QLatin1String("%1"), extra);
}

bool TDictionary::Open()
{
    QVariantList params;
    QString tail;
    // An override tail and its values, when set, replace the descriptor's tail entirely, including
    // the filter and the search.
    if (!tailOverride_.isEmpty()) {
        tail = tailOverride_;
        params = tailParams_;
    } else {
        tail = composeTail(Mode == 9 ? d_.chooseTail : d_.maintenanceTail, params);
    }
    const bool ok = ds_.open(tail, params);
    // Only dictionaries with repairAfterQuery renumber here, and only when sort numbers repeat.
    // RepairSort reloads the rows and makes the first one current.
    if (ok && d_.repairAfterQuery && NeedsSortRepair())
        RepairSort();
    return ok;
}

QString TDictionary::PYIndex(int row) const
{
    // Initials are computed only in Mode 9 and only when a name field is set. RowNamed sets both
    // on the dictionary it searches.
    if (Mode != 9 || NameField.isEmpty())
        return {};
    return GetPinYinLeader(ds_.text(row, NameField));
}

// Finds the row that a typed text names in pick's dictionary and returns the values of its
// pick.fields. A fresh dictionary in Mode 9, with pick's filter, is opened for the search. A
// trimmed, case-blind match of the name wins at once. A match of the pinyin initials counts only
// when exactly one row has them; if two rows share the typed initials, nothing is returned.
std::optional<QStringList> TDictionary::RowNamed(const DictionaryPick &pick, const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    TDictionary dict(pick.kind);
    dict.Mode = 9;
    dict.NameField = pick.nameField;
    dict.SetFilter(pick.filter, pick.params);
    if (!dict.Open())
        return std::nullopt;
    // Initials are letters and digits only; a text with anything else can only be a name.
    static const QRegularExpression initials(QStringLiteral("^[A-Za-z0-9]+$"));
    const bool mayBeInitials = initials.match(text).hasMatch();
    const TDataSet &ds = dict.qryMain();
    auto fieldsOf = [&](int row) {
        QStringList values;
        for (const QString &field : pick.fields)
            values << ds.text(row, field);
        return values;
    };
    int byInitials = -1;
    int initialsMatches = 0;
    for (int row = 0; row < ds.recordCount(); ++row) {
        if (ds.text(row, pick.nameField).trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return fieldsOf(row);
        // The '== 1' test records only the first row whose initials match; later matches just
        // raise the count.
        if (mayBeInitials && dict.PYIndex(row).compare(text, Qt::CaseInsensitive) == 0 && ++initialsMatches == 1)
            byInitials = row;
    }
    // A name match anywhere in the list beats initials, because the loop returns as soon as it
    // finds one.
    if (initialsMatches == 1)
        return fieldsOf(byInitials);
    return std::nullopt;
}

// Pads with leading zeros to digits characters, so 7 with 4 gives '0007'. A longer number is not
// cut (12345 with 4 stays '12345'), and digits 0 gives the plain number.
QString TDictionary::FormatKey(qint64 number, int digits)
{
    return digits > 0 ? QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0')) : QString::number(number);
}

QString TDictionary::NewKey()
{
    switch (d_.keyRule) {
    case DictionaryDescriptor::KeyRule::Highest: {
        // The matching keys in descending text order; the first that is a number counts.
        QSqlQuery q(ds_.database());
        // The key field and the table name come from the descriptor and are written into the text;
        // only the pattern is bound.
        q.prepare(QStringLiteral("select %1 from %2 where %1 like ? order by %1 desc").arg(d_.keyField, d_.table));
        q.addBindValue(d_.keyPattern);
        // LIKE's '_' matches exactly one character, so all matched keys have the same length, and
        // for digit keys descending text order is descending number order: keys 100000 to 100041
        // give 100042. A key containing letters sorts above the digits and is skipped because it
        // is no number.
        if (q.exec())
            while (q.next())
                if (const auto n = NumberText::toInteger(q.value(0).toString()))
                    return FormatKey(*n + 1, d_.keyDigits);
        // With no matching numeric key, or when the query fails, the dictionary's first key is
        // used, for example 100000 for great kinds.
        return FormatKey(d_.keyStart, d_.keyDigits);
    }
    case DictionaryDescriptor::KeyRule::TimeStamp:
        return Clock::now().toString(d_.timeFormat);
    default:
        // No key is made for any other rule; ApplyDefaults then leaves the key field alone.
        return {};
    }
}

void TDictionary::ApplyDefaults()
{
    // The lock is set to 0 unless the descriptor wants it left unset. The key comes next, and the
    // descriptor's defaults run last, so they can overwrite either.
    if (!d_.lockField.isEmpty() && !d_.lockEmptyOnNew)
        ds_.setFieldValue(d_.lockField, 0);
    const QString key = NewKey();
    if (!key.isEmpty())
        ds_.setFieldValue(d_.keyField, key);
    if (d_.defaults)
        d_.defaults(*this);
}

// Runs a save's checks in a fixed order and stops at the first refusal, which shows its own
// message: the editors' check, the required fields, the byte widths, the listed lookups, the
// descriptor's check, and finally beforeSave. A later check therefore sees only records that
// passed the earlier ones; the duplicate-login check, for example, runs only once UserCode is
// filled.
bool TDictionary::CheckBeforePost()
{
    // Cleared first, so that a field from an earlier refusal is never reported again.
    RefusedField.clear();
    if (editorsCheck && !editorsCheck())
        return false;
    for (const auto &[field, message] : d_.required) {
        if (ds_.fieldText(field).trimmed().isEmpty()) {
            RefusedField = field;
            MyApp::ShowWarning(message);
            return false;
        }
    }
    // The editors cut what is typed; a save that comes another way (an import) is held to the same widths here.
    for (const DictField &f : d_.fields) {
        if (f.maxBytes <= 0 || f.editor == DictEditor::Password)  // a password is stored as its hash
            continue;
        // Width is counted in GBK bytes, where a Chinese character takes two: a 16-byte great kind
        // name holds 8 Chinese characters or 16 ASCII ones.
        if (Gbk::byteLength(ds_.fieldText(f.name)) > f.maxBytes) {
            RefusedField = f.name;
            MyApp::ShowWarning(QStringLiteral("%1不能超过%2个字节！")
                                   .arg(f.label.isEmpty() ? f.name : f.label)
                                   .arg(f.maxBytes));
            return false;
        }
    }
    for (const DictField &f : d_.fields) {
        // Only lookups marked lookupListed must hold a key from the list. An empty value passes
        // here, and its emptiness is left to the required fields.
        if (f.editor == DictEditor::Lookup && f.lookupListed && !LookupValueListed(f)) {
            RefusedField = f.name;
            MyApp::ShowWarning(ChooseFromListText(f));
            return false;
        }
    }
    if (d_.check && !d_.check(*this))
        return false;
    // An unset beforeSave passes.
    return !beforeSave || beforeSave();
}

// Decides what a failed post does. For a duplicate key, when the descriptor has a message, the
// record stays in edit and the message is shown as an error or a warning according to
// duplicateIsError. Otherwise dmPublic classifies the database's own text, or Qt's text when that
// is empty: what it calls Other keeps the record in edit, and anything else cancels the edit and
// reloads the rows.
TDataSet::PostErrorAction TDictionary::postError(const QSqlError &error)
{
    if (!d_.duplicateMessage.isEmpty() && TDataSet::isDuplicateKeyError(error)) {
        if (d_.duplicateIsError)
            MyApp::ShowError(d_.duplicateMessage);
        else
            MyApp::ShowWarning(d_.duplicateMessage);
        return TDataSet::PostErrorAction::KeepEditing;
    }
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return dmPublic->HandlePostError(text) == TdmPublic::PostErrorKind::Other
               ? TDataSet::PostErrorAction::KeepEditing
               : TDataSet::PostErrorAction::CancelAndRefresh;
}

// A fixed items list is used when no SQL is set. Otherwise the list holds the first column of each
// row with empty values left out, and a failed query gives an empty list. Repeated values stay
// unless the SQL removes them, as every descriptor's 'select distinct' does.
QStringList TDictionary::ChoiceList(const DictField &field) const
{
    QStringList list;
    if (field.listSql.isEmpty())
        return field.items;
    QSqlQuery q(ds_.database());
    if (q.exec(field.listSql))
        while (q.next())
            if (!q.value(0).toString().isEmpty())
                list << q.value(0).toString();
    return list;
}

// Pairs of key and shown name, taken from the field's own SQL when it has one (the unit types) and
// otherwise from the key and name columns of its table. The key keeps its database type while the
// name becomes text; a failed query gives no pairs.
QList<QPair<QVariant, QString>> TDictionary::LookupItems(const DictField &field) const
{
    QList<QPair<QVariant, QString>> items;
    QSqlQuery q(ds_.database());
    const QString sql = field.lookupSql.isEmpty()
                            ? QStringLiteral("select %1, %2 from %3").arg(field.lookupKey, field.lookupName, field.lookupTable)
                            : field.lookupSql;
    if (q.exec(sql))
        while (q.next())
            items << qMakePair(q.value(0), q.value(1).toString());
    return items;
}

// Compares as text, with the field's value trimmed and case ignored: a stored 100001 matches the
// key 100001 whether either is held as a number or as text. An empty value counts as listed.
bool TDictionary::LookupValueListed(const DictField &field) const
{
    const QString value = ds_.fieldText(field.name).trimmed();
    if (value.isEmpty())
        return true;
    for (const auto &[key, name] : LookupItems(field))
        if (key.toString().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TDictionary::ChooseFromListText(const DictField &field)
{
    return QStringLiteral("请从列表中选择%1！").arg(field.label.isEmpty() ? field.name : field.label);
}

// Number editors get the "must be a number" message; every other editor gets the invalid-date
// message.
QString TDictionary::UnreadableText(const DictField &field)
{
    const QString label = field.label.isEmpty() ? field.name : field.label;
    return field.editor == DictEditor::Number ? QStringLiteral("%1必须是数字！").arg(label)
                                              : QStringLiteral("%1不是有效的日期！").arg(label);
}

// Names come from a per-field cache, filled from LookupItems on first use after each open and
// keyed by lowercased key text, so differences in letter case do not matter. A key with no row
// gives an empty name, and so does a null key.
QString TDictionary::LookupName(const DictField &field, const QVariant &key) const
{
    if (key.isNull())
        return {};
    auto &cache = lookupCache_[field.name.toLower()];
    if (cache.isEmpty()) {
        for (const auto &[k, name] : LookupItems(field))
            cache.insert(k.toString().toLower(), name);
        // Without this entry, a lookup table with no rows would leave the cache empty and be
        // queried again for every row.
        cache.insert(QString(QChar(0)), QString());   // marks the cache as read
    }
    return cache.value(key.toString().toLower());
}

// Sort numbers repeat when there are fewer distinct values than rows: values 1, 2, 2, 3 give 3
// against 4. Several NULLs count as one distinct value, so they also trigger a repair.
bool TDictionary::NeedsSortRepair() const
{
    if (d_.sortField.isEmpty())
        return false;
    const QString distinct = dmPublic->Scalar(
        QStringLiteral("select count(*) from (select distinct %1 from %2)").arg(d_.sortField, d_.table));
    const QString all = dmPublic->Scalar(QStringLiteral("select count(*) from %1").arg(d_.table));
    return distinct.toLongLong() < all.toLongLong();
}

// Renumbers the sort column 0, 1, 2 and onward in the current sort order, with rowid breaking
// ties; SQLite puts NULLs first in ascending order. Example: sort values 5, 5, 9 on rowids 7, 3, 2
// give rowid 3 the value 0, rowid 7 the value 1 and rowid 2 the value 2. The whole table is
// renumbered, not only the rows that are loaded.
bool TDictionary::RepairSort()
{
    if (d_.sortField.isEmpty())
        return false;
    // The whole dictionary in list order (a filtered list would scramble the order of the rows it hides).
    QSqlQuery q(ds_.database());
    if (!q.exec(QStringLiteral("select rowid from %1 order by %2, rowid").arg(d_.table, d_.sortField)))
        return false;
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    // All rowids are read and the query is finished before any update runs on the same connection.
    q.finish();
    // All updates sit in one savepoint, so any failure rolls every one of them back. 'rollback to'
    // leaves the savepoint open, which is why a release follows it.
    bool ok = ds_.exec(QStringLiteral("savepoint sortrepair"));
    for (int i = 0; ok && i < ids.size(); ++i)
        ok = ds_.exec(QStringLiteral("update %1 set %2=? where rowid=?").arg(d_.table, d_.sortField), {i, ids[i]});
    if (ok)
        ok = ds_.exec(QStringLiteral("release sortrepair"));
    else {
        ds_.exec(QStringLiteral("rollback to sortrepair"));
        ds_.exec(QStringLiteral("release sortrepair"));
    }
    // The rows are reloaded and the first becomes current, whatever the outcome.
    ds_.refresh();
    ds_.first();
    return ok;
}

// True when the loaded list runs in non-decreasing sort numbers and every value reads as a number.
// A blank or text value, or a list in another order, gives false; fewer than two rows pass.
bool TDictionary::ListSortedBySortField() const
{
    if (d_.sortField.isEmpty())
        return false;
    for (int r = 1; r < ds_.recordCount(); ++r) {
        const auto a = NumberText::toDouble(ds_.text(r - 1, d_.sortField));
        const auto b = NumberText::toDouble(ds_.text(r, d_.sortField));
        if (!a || !b || *a > *b)
            return false;
    }
    return true;
}

// Moves the row at from to the place of the row at to: the sort numbers between them shift one
// step and the moved row takes to's number. Example: with sort numbers 1, 2, 3, 4, moving the row
// with 4 to the row with 2 turns 2 and 3 into 3 and 4, and the moved row gets 2. The shift updates
// the whole table, not just the loaded rows.
bool TDictionary::MoveSortRow(int from, int to)
{
    // Refused in Mode 9, for equal or out-of-range rows, and when the list is not ordered by the
    // sort column, because positions would then not match numbers.
    if (Mode == 9 || from == to || from < 0 || to < 0 || from >= ds_.recordCount() || to >= ds_.recordCount() ||
        !ListSortedBySortField())
        return false;
    // A pending edit is saved first; if the save is refused, nothing moves.
    if (ds_.isEditing() && !ds_.post())
        return false;
    const qint64 f = ds_.text(from, d_.sortField).toLongLong();
    const qint64 t = ds_.text(to, d_.sortField).toLongLong();
    // The moved row is remembered by its rowid so it can be found again after the reload.
    const qint64 moved = ds_.rowId(from);
    bool ok = ds_.exec(QStringLiteral("savepoint sortmove"));
    // Moving up raises the numbers in [to, from) by one; moving down lowers those in (from, to] by
    // one.
    if (ok && t < f)
        ok = ds_.exec(QStringLiteral("update %1 set %2=%2+1 where %2>=? and %2<?").arg(d_.table, d_.sortField), {t, f});
    else if (ok && t > f)
        ok = ds_.exec(QStringLiteral("update %1 set %2=%2-1 where %2>? and %2<=?").arg(d_.table, d_.sortField), {f, t});
    // The moved row is set last, once the shift has freed its new number; on any failure all the
    // steps are rolled back together.
    ok = ok && ds_.exec(QStringLiteral("update %1 set %2=? where rowid=?").arg(d_.table, d_.sortField), {t, moved});
    if (ok) {
        ok = ds_.exec(QStringLiteral("release sortmove"));
    } else {
        ds_.exec(QStringLiteral("rollback to sortmove"));
        ds_.exec(QStringLiteral("release sortmove"));
    }
    ds_.refresh();
    // The moved row becomes current again wherever the reload put it; if it is not in the reloaded
    // list, the current row is left as it is.
    const int row = ds_.rowOfId(moved);
    if (row >= 0)
        ds_.setCurrentRow(row);
    return ok;
}

// Each usedBy table that this database does not have (names compared without regard to case) is
// skipped. Otherwise, any row whose column holds the current record's value marks the record as in
// use. The check runs before a delete.
bool TDictionary::CurrentRowInUse() const
{
    for (const auto &[table, column, field] : d_.usedBy) {
        if (dmPublic->Scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=? collate nocase"),
                             {table}) == QLatin1String("0"))
            continue;
        const QString n = dmPublic->Scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column),
                                           {ds_.fieldValue(field)});
        if (n.toLongLong() > 0)
            return true;
    }
    return false;
}
