#pragma once
// The list editors of the entry forms filled from their entry's choice lists (EntryChoices), and the fixed lists
// some rows show.
#include <QList>
#include <QString>
#include <functional>

struct EntryChoices;
class QWidget;
class TcxRowEditor;

namespace ChoiceRows {
// The editors to fill; those left out keep their lists.
struct Editors {
    TcxRowEditor *greatKind = nullptr;  // the great kinds' names
    TcxRowEditor *littleKind = nullptr;
    QList<TcxRowEditor *> unitNames;    // pick lists of the units' names
    QList<TcxRowEditor *> unitIds;      // image lists of the units by UseUnitID
    TcxRowEditor *companyType = nullptr;
    TcxRowEditor *verdict = nullptr;    // an image list by VerdictID
    TcxRowEditor *disposeResult = nullptr;
};
void Fill(const Editors &editors, const EntryChoices &choices);

// A "…" beside the list of inspected-company types: the dictionary of those types to choose from, with its tool
// bar, so that a type the list lacks can be added there and chosen. The list then holds the unlocked types anew,
// and `picked` gets the chosen type (an empty text when none was chosen).
void AddCompanyTypePicker(QWidget *form, TcxRowEditor *list, EntryChoices &choices,
                          const std::function<void(const QString &)> &picked);

// A fixed image list of the habitat types (HabitType).
void FillHabitTypes(TcxRowEditor *editor);
// A fixed image list of the two verdicts: "合格" and "不合格".
void FillPassFail(TcxRowEditor *editor);
}  // namespace ChoiceRows
