#pragma once
// The picker rows of an entry window whose record keeps texts by column: each row's picker opens on its button (and
// the drop-down keys), and a name or pinyin initials typed into the row and left take the dictionary row they name
// the same way; either way the row's fields go into the row's columns.
#include "foundation/dictionaries/Dictionary.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <span>

class QWidget;
class TcxRowEditor;

struct EntryPicker {
    const char *row;
    int index;
    DictionaryPick pick;
    QStringList columns;               // the columns of the pick's fields, in their order
    bool speciesOfLittleKind = false;  // lists the species of the record's little kind only
};

// The usual picker row: the chosen row's name (its dictionary's name field) into one column.
EntryPicker NamePicker(const char *row, int index, DictionaryKind kind, const char *column,
                       bool speciesOfLittleKind = false);

class EntryPickers
{
public:
    using Text = std::function<QString(const QString &column)>;
    using SetText = std::function<void(const QString &column, const QString &text)>;
    using EditorOf = std::function<TcxRowEditor *(const QString &row, int index)>;

    // `written` shows the record again after a row was taken.
    EntryPickers(QWidget *form, std::span<const EntryPicker> pickers, Text text, SetText setText,
                 std::function<void()> written);
    // Typed names are taken in the rows' editors.
    void bindTyped(const EditorOf &editorOf);
    // The picker of the row's editor, under `anchor`; false when the editor has no picker.
    bool choose(const QString &row, int index, QWidget *anchor);

private:
    const EntryPicker *find(const QString &row, int index) const;
    // The pick as it is now: a species picker's filter follows the record's little kind.
    DictionaryPick pickNow(const EntryPicker &picker) const;
    void take(const EntryPicker &picker, const QStringList &fields);

    QWidget *form_;
    std::span<const EntryPicker> pickers_;
    Text text_;
    SetText setText_;
    std::function<void()> written_;
};
