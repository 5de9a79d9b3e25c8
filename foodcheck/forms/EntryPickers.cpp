/*
 * Links an entry window's table of pickers to its row editors, finding each picker by row name and
 * editor index. A dictionary pick opens either from the picker's button through choose or when
 * text typed into the editor is taken through bindTyped. Either way, take copies the chosen fields
 * into the record's columns through setText and then calls written. The span of pickers is not
 * copied and bindTyped keeps pointers into it, so the table must outlive this object.
 */
#include "foodcheck/forms/EntryPickers.h"

#include "foodcheck/EntryLists.h"

#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/VerticalGrid.h"

EntryPicker NamePicker(const char *row, int index, DictionaryKind kind, const char *column, bool speciesOfLittleKind)
{
    // The name field is the dictionary's, looked up when the picker opens (the tables of pickers are made before
    // the dictionaries' descriptors are).
    return {row, index, {kind, QString(), {}}, {QLatin1String(column)}, speciesOfLittleKind};
}

EntryPickers::EntryPickers(QWidget *form, std::span<const EntryPicker> pickers, Text text, SetText setText,
                           std::function<void()> written)
    : form_(form)
    , pickers_(pickers)
    , text_(std::move(text))
    , setText_(std::move(setText))
    , written_(std::move(written))
{
}

void EntryPickers::bindTyped(const EditorOf &editorOf)
{
    for (const EntryPicker &p : pickers_) {
        const EntryPicker *picker = &p;
        TakeTypedRow(
            editorOf(QLatin1String(p.row), p.index), [this, picker] { return pickNow(*picker); },
            [this, picker](const QStringList &fields) { take(*picker, fields); });
    }
}

bool EntryPickers::choose(const QString &row, int index, QWidget *anchor)
{
    const EntryPicker *picker = find(row, index);
    // A picker that exists gives true even when the dictionary pick is cancelled, so the caller
    // knows the button was handled.
    if (!picker)
        return false;
    QStringList got;
    if (TFrmPublicEdit::ChooseFromDictionary(pickNow(*picker), form_, got, anchor))
        take(*picker, got);
    return true;
}

const EntryPicker *EntryPickers::find(const QString &row, int index) const
{
    for (const EntryPicker &p : pickers_)
        if (row == QLatin1String(p.row) && index == p.index)
            return &p;
    return nullptr;
}

DictionaryPick EntryPickers::pickNow(const EntryPicker &picker) const
{
    DictionaryPick pick = picker.pick;
    if (pick.nameField.isEmpty()) {
        // An empty name field is filled from the dictionary's descriptor each time the picker
        // opens, and the fields are reduced to that one name.
        pick.nameField = Dictionary(pick.kind).nameField;
        pick.fields = {pick.nameField};
    }
    if (picker.speciesOfLittleKind) {
        pick.filter = QStringLiteral("LittleKindID = ?");
        // The little kind is read from the record each time the picker opens, so the species list
        // follows a little kind changed after binding.
        pick.params = {EntryLists::LittleKindID(text_(QStringLiteral("LittleKind")))};
    }
    return pick;
}

void EntryPickers::take(const EntryPicker &picker, const QStringList &fields)
{
    // fields.value(i) writes an empty text into any column whose field is missing.
    for (int i = 0; i < picker.columns.size(); ++i)
        setText_(picker.columns[i], fields.value(i));
    written_();
}
