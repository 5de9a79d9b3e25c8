#pragma once
// The logic of the qualitative/quantitative record entry (TfrmGCCheck): one T_FoodCheck record of CheckType 2 with
// its items and an optional chromatogram picture in T_Images, new, edited, or new with results handed over by
// another program. Edits stay in memory; the save checks them and writes the picture row, the record and its items
// in one transaction, so leaving the window writes nothing. Item verdicts are chosen, not judged: an item that
// fails turns the record to "不合格".
#include "foodcheck/EntryValues.h"
#include "foodcheck/FoodCheckItemModel.h"
#include "foundation/text/StringsAssistant.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace GCCheckRules {
// "DXDL" + the month as "yyMM" + four digits: one more than the highest four-digit serial of the month ("0001" for
// the first); sample numbers of the month whose serial is no number are passed over. Nothing reserves it.
QString NextBillNo(const QDate &today);
// Pictures of this size or more are not stored.
constexpr qint64 PictureLimit = 102400;
// The longest item remark: the width of its column, in characters (which keeps it within 100 GBK bytes too); a
// longer one is refused where it is typed.
int ItemRemarkWidth();
// The most items a new record can be saved with as they were handed over: its blank project list becomes the
// items' projects joined by "，", and the list's width (250 characters) holds no more projects of one character.
int MaxItems();
}  // namespace GCCheckRules

// A result handed over by another program: an item's project and its measured value, each whole as it came.
struct GCHandedResult {
    QString name;
    QString value;
    bool operator==(const GCHandedResult &) const = default;
};

class TGCCheckEntry : public TEntryMemory
{
public:
    // Results handed over by another program, still to become items.
    QList<GCHandedResult> Results;
    bool ResultsPending = false;
    // The picture file last drawn, and the key of the record's stored picture (empty when none).
    QString PictureFile;
    QString PictureKey;

    // Showing: the lists that do not follow the kinds.
    void Show();
    // Edit: the stored record with its items, the kind lists and its picture. False when the record cannot be read
    // (shown and logged); nothing is then loaded.
    bool OpenRecord();
    // New, before the remembered rows are restored: key, station, checker, dates, sample kind, number, lists and
    // verdict.
    void NewRecord();
    // New, after the remembered rows: the record family and the verdict text.
    void FinishNewRecord();

    // The great kind changed: units, then little kinds.
    void GreatKindChanged(const QString &greatKind);
    void FillLists();

    // Items.
    // A user's change of one value; a remark of more than 100 GBK bytes is refused with a message.
    void SetItemText(int row, const QString &column, const QString &value) override;
    // The item checks in order, the first failure shown.
    bool PostItem(int row) override;
    // The item page is shown: handed-over results become items (verdict 1), once. True when items were added.
    bool TakeResults();

    // The record checks in order, the first failure shown and its column refused.
    bool PostRecord();

    // The picture. Load: a stored record's picture into TMP/ (its key kept even when the file cannot be written).
    void LoadPicture();
    // Clear: forgets the picture (loaded or stored); a stored one is deleted by the next save.
    void ClearPicture();
    // A chosen file, after the picture was cleared.
    void SetPictureFile(const QString &file);

    // A picture chosen or handed over counts as entered too.
    void MarkUnchanged() override;
    bool Changed() const override;

    // The save: checks, one transaction for the picture row, the record and its items, then the new company and
    // producer names. Refused: a check or a value stopped it before anything was written; Failed: the database did
    // not take it (rolled back; a key made for the picture is forgotten, so the next save stores it again).
    // `remember` (the form's remembered values) runs once the database has answered, committed or rolled back, before
    // the operator is told: what a success box announces is on the disk with the values.
    SaveOutcome Save(const std::function<void()> &remember = {});

private:
    bool writeAll(FoodCheckRecord &work, bool storePicture, QString &error);

    QString deleteOnSave_;  // the stored picture the user cleared
    QString markedPicture_;
};

// The item grid's model over the entry.
using TGCCheckItemModel = TFoodCheckItemModel;
