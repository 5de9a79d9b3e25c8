#pragma once
// The rows of a food-check entry window bound to its record's texts (TEntryMemory): every bound editor shows its
// column, an edited one writes its column back, and a new record takes the remembered rows. Several editors may
// show one column; the date and time parts of one stored date-time sit in two editors, each naming the other, and
// neither ever writes into the other: typing one part, key by key, keeps the other as it is.
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include <span>

class QObject;
class TcxCustomRow;
class TcxRowEditor;
class TcxVerticalGrid;
class TEntryMemory;

// How an editor shows its column.
enum class EntryShown { Text, Id, Date, DatePart, TimePart };

// One editor of a named row bound to a column of the record.
struct EntryRowBinding {
    const char *row;
    int index;
    const char *column;
    EntryShown shown;
    // DatePart and TimePart: the editor of the other part.
    const char *partnerRow = nullptr;
    int partnerIndex = 0;
};

class EntryRows
{
public:
    EntryRows(TEntryMemory &entry, std::span<const EntryRowBinding> bindings);
    // The grids that hold the rows, once they are built.
    void setGrids(QList<TcxVerticalGrid *> grids) { grids_ = std::move(grids); }

    TcxCustomRow *row(const QString &name) const;
    TcxRowEditor *editor(const QString &rowName, int index = 0) const;
    TcxRowEditor *editor(const EntryRowBinding &binding) const;
    // The editor that shows a column to the operator: the first of its bindings whose row is shown; nullptr when
    // no shown row holds it.
    TcxRowEditor *shownEditor(const QString &column) const;
    // The caption a column is shown under, for the messages that name it; empty when no shown row holds it.
    QString caption(const QString &column) const;

    // Every bound editor's edits reach `edited` with the editor.
    void connectEdits(QObject *context, const std::function<void(TcxRowEditor *)> &edited) const;
    // The button clicks of the editors (row name, editor index) reach `clicked` with the row, editor and button.
    using ButtonClicked = std::function<void(const QString &rowName, int editorIndex, int button)>;
    void connectButtons(QObject *context, std::initializer_list<std::pair<const char *, int>> editors,
                        const ButtonClicked &clicked) const;
    // The record's texts into every bound editor but `except` and `partner`. The date and time parts of a column
    // show it only when it holds a whole date-time; otherwise each keeps what it shows (a part being typed).
    void write(const TcxRowEditor *except = nullptr, const TcxRowEditor *partner = nullptr) const;
    // An edited editor's text into the record, then into the other editors of its column (the edited one keeps
    // what is typed and its cursor). A text column goes to `textEdited` first, which returns true when it took the
    // text itself.
    using TextEdited = std::function<bool(const QString &column, const QString &text)>;
    void read(TcxRowEditor *editor, const TextEdited &textEdited = {});
    // The remembered rows into the record (dates in their stored form), after the environment restored them.
    void readKept();

private:
    TEntryMemory &entry_;
    std::span<const EntryRowBinding> bindings_;
    QList<TcxVerticalGrid *> grids_;
};
