#pragma once
// The reference dictionaries of the testing domain as rows of one table: per dictionary its table, fields with
// captions and lengths, the key of a new row, the lock rule, the queries of maintenance and choose mode, the
// checks before saving and their messages, the duplicate-key message and the sort column. TDictionary is the
// logic of the dictionary window over a TDataSet (no widgets): opening, defaults, checks, post errors, the
// pinyin index, the sort repair and the drag-and-drop move.
#include "foundation/data/DataSet.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

enum class DictionaryKind {
    GreatKind,
    LittleKind,
    Specials,
    InspectedCompany,
    CheckUnit,
    UserInfo,
    ProducePlace,
    Producer,
    InspectedCompanyType,
    PesticideMeasure,
    Farmer,
    FoodPack,
    CheckProjectKind,
    CheckProject,
    CompanyKind,
    CompanyType,
    CheckModel,   // check templates, with their items (foundation/dictionaries/CheckTemplates.h)
    Client,       // the market's sellers (foundation/dictionaries/MarketClients.h)
};

// How a field is edited on the edit page. Digits: a code of digits (a postcode), kept as text.
enum class DictEditor { Text, Number, Digits, Date, DateTime, Check, PickList, Lookup, TypeList, Picker, Password,
                        ReadOnly };

struct DictField {
    QString name;
    QString label;                 // empty: the field name
    int maxBytes = 0;              // GBK bytes, 0 for no limit
    DictEditor editor = DictEditor::Text;
    bool inGrid = true;            // shown in the browse grid
    QString listSql;               // PickList: "select distinct ..." (refilled after every save)
    // Lookup: the value is a key of another table, shown by its name (also as a grid column "<name>Name").
    QString lookupTable, lookupKey, lookupName;
    QString lookupSql;             // Lookup: a statement of ours giving (key, name) in place of the table's columns
    // Lookup: the dictionary whose maintenance window adds to the list ("…" beside it), where a new row of ours
    // needs a row of that one.
    std::optional<DictionaryKind> lookupDictionary;
    bool lookupListed = false;     // Lookup: a stored key must be one of the list's, whichever way the row is saved
    DictionaryKind pickerKind = DictionaryKind::GreatKind;   // Picker: the dictionary chosen from
    QString pickerField;                                      // Picker: its field copied into this one
    QStringList items;             // PickList without listSql: the fixed choices
};

struct DictionaryDescriptor {
    DictionaryKind kind;
    QString formClass;   // e.g. "TFrmGreatKindDicts"; the window's objectName drops the "T"
    QString caption;
    QString table;
    QList<DictField> fields;
    QString nameField;   // what callers give the picker as name field
    QString lockField;   // empty: no lock column

    // Key of a new row.
    enum class KeyRule { None, Highest, TimeStamp, NameItself } keyRule = KeyRule::None;
    QString keyField;
    QString keyPattern;  // Highest: a LIKE pattern, "1_____"
    qint64 keyStart = 0; // Highest: the first key
    int keyDigits = 0;   // Highest: zero-padded width, 0 for plain
    QString timeFormat;  // TimeStamp: "yyyyMMddhhmmsszzz"

    // Queries: a tail after "from <table>"; %1 is where the filter (" and " + filter) and search go.
    QString maintenanceTail;
    QString chooseTail;
    bool filterInMaintenance = false;
    bool filterInChoose = false;
    bool searchPanel = false;      // maintenance search controls shown
    bool openOnShow = true;        // false: the list opens on "刷新" only
    QStringList chooseHidden;      // columns hidden in choose mode

    bool lockEmptyOnNew = false;   // a new row leaves the lock column empty
    QList<QPair<QString, QString>> required;   // (field, message) checked in order on the trimmed text
    QString duplicateMessage;      // shown when the database refuses a duplicate key
    bool duplicateIsError = false; // ShowError rather than ShowWarning

    QString sortField;             // maintained by drag and drop and repaired
    bool repairOnShow = false;
    bool repairAfterQuery = false;

    // Rows of other tables that keep a row from being deleted: (table, column, our field).
    QList<std::array<QString, 3>> usedBy;

    std::function<void(class TDictionary &)> defaults;   // extra defaults of a new row
    std::function<bool(class TDictionary &)> check;      // extra checks; false abandons the save
    std::function<void(class TDictionary &)> setup;      // calculated fields, display texts (at construction)
    std::function<void(class TDictionary &)> saved;      // after a row was saved
};

const QList<DictionaryDescriptor> &AllDictionaries();
const DictionaryDescriptor &Dictionary(DictionaryKind kind);

// What a field's picker offers and hands back: the dictionary, the field its search goes by (the name), the fields
// of the chosen row in the order the field takes them, and a condition of our own code with its values bound.
struct DictionaryPick {
    DictionaryKind kind;
    QString nameField;
    QStringList fields;
    QString filter = {};
    QVariantList params = {};
};

class TDictionary : public QObject
{
    Q_OBJECT
public:
    explicit TDictionary(DictionaryKind kind, QObject *parent = nullptr);

    const DictionaryDescriptor &descriptor() const { return d_; }
    TDataSet &qryMain() { return ds_; }

    // 0 browse, 1 edit, 2 add, 3 save, 9 choose (9 stays).
    int Mode = 0;
    QString NameField;
    // A password the user typed for the current user row; stored as its hash when the row is saved.
    QString TypedPassword;
    // The picker's extra condition, of our own code, with its values bound.
    void SetFilter(const QString &filter, const QVariantList &params = {})
    {
        filter_ = filter;
        filterParams_ = params;
    }
    QString Filter() const { return filter_; }
    // A check of the window that owns this dictionary, run after the descriptor's checks; false abandons the save.
    std::function<bool()> beforeSave;
    // The base window's check of what its editors hold but could not store (a typed text that names no list item),
    // run before the descriptor's own checks.
    std::function<bool()> editorsCheck;
    // A search condition of the maintenance or choose controls (replaces the filter where the form says so).
    void SetSearch(const QString &condition, const QVariantList &params = {})
    {
        search_ = condition;
        searchParams_ = params;
        tailOverride_.clear();
        tailParams_.clear();
    }
    // A whole tail that replaces the query until the next SetSearch or SetTailOverride (the little kinds' great-kind
    // search), so that "刷新" and the moves of the sort order reopen the list as it was searched.
    void SetTailOverride(const QString &tail, const QVariantList &params = {})
    {
        tailOverride_ = tail;
        tailParams_ = params;
    }

    bool Open();
    // Counts of the status bar and the pinyin search.
    QString PYIndex(int row) const;
    // The row of the picker's list that a text typed into its field names: the row of that name (letters in any
    // case), else the only one whose pinyin initials are the text. The fields the picker would hand back; nothing
    // when the text names no row, or several by their initials.
    static std::optional<QStringList> RowNamed(const DictionaryPick &pick, const QString &typed);

    QString NewKey();
    void ApplyDefaults();
    bool CheckBeforePost();
    // Refilled choice lists after a save are read again by the form; the values of a PickList field.
    QStringList ChoiceList(const DictField &field) const;
    QList<QPair<QVariant, QString>> LookupItems(const DictField &field) const;
    QString LookupName(const DictField &field, const QVariant &key) const;
    // Whether the current row's value of a Lookup field is empty or one of its list's keys.
    bool LookupValueListed(const DictField &field) const;
    // The warning for a list field whose value is none of its items.
    static QString ChooseFromListText(const DictField &field);
    // The warning for a text that a number or date field cannot take ("蔬菜面积必须是数字！").
    static QString UnreadableText(const DictField &field);
    // The field the last refused save named (empty when its check named none): the window puts the focus there.
    QString RefusedField;
    // The lists of other tables are read again (after rows were added to them).
    void ForgetLookups() { lookupCache_.clear(); }

    // Sort column: repair when the distinct values are fewer than the rows (the whole table, in list order).
    bool NeedsSortRepair() const;
    bool RepairSort();
    // Moves the row `from` onto the row `to` (rows of the open list); false when refused or failed.
    bool MoveSortRow(int from, int to);
    bool ListSortedBySortField() const;

    // Whether a row of another table uses the current row.
    bool CurrentRowInUse() const;

    static QString FormatKey(qint64 number, int digits);

signals:
    void afterSave();
    // A save was refused by a check (after its message); RefusedField names the field when the check did.
    void refused();

private:
    TDataSet::PostErrorAction postError(const QSqlError &error);
    QString composeTail(const QString &tail, QVariantList &params) const;

    const DictionaryDescriptor &d_;
    TDataSet ds_;
    QString filter_;
    QVariantList filterParams_;
    QString search_;
    QVariantList searchParams_;
    QString tailOverride_;
    QVariantList tailParams_;
    mutable QHash<QString, QHash<QString, QString>> lookupCache_;
};
