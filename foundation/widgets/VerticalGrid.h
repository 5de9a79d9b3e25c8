#pragma once
// The vertical grid of the entry forms and the dictionaries' edit page: one row per field, a caption on the left
// and one or more editors on the right (a value and its unit side by side). A row may be bound to fields of a
// TDataSet: it then shows the current record and writes what the user types into the edit buffer.
// At the keyboard: Tab goes through the rows as they stand on the screen, each editor followed by its buttons; the
// grid itself takes no focus; an editor that takes the focus, from within the grid or from outside it, is scrolled
// into sight; a read-only editor is no Tab stop (a click still selects its text); a date editor
// drops a calendar down and a button editor's first button opens on the drop-down keys (Alt+Down, F4).
// The free routines at the end read any row's value as text by a one-letter type and fill image pick lists.
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <functional>

class QGridLayout;
class QLineEdit;
class QToolButton;
#include "foundation/data/DataSet.h"
class TcxCustomRow;
class TcxVerticalGrid;

enum class TcxEditorKind {
    Text,        // free text, optionally limited in GBK bytes
    Number,      // a number; a text that is no number is refused
    Date,        // "yyyy-MM-dd"
    Time,        // "hh:mm:ss"
    DateTime,    // "yyyy-MM-dd hh:mm:ss"
    PickList,    // a text with a list of choices (free text unless fixed)
    ImagePickList,   // items of a value and a description; the value is stored
    ButtonEdit,  // a text with buttons (dictionary pickers); buttonClicked(index)
    CheckBox     // 1 ticked, 0 not
};

// One editor of a row.
class TcxRowEditor : public QObject
{
    Q_OBJECT
public:
    TcxRowEditor(TcxEditorKind kind, QWidget *parentWidget);
    TcxEditorKind kind() const { return kind_; }
    QWidget *widget() const { return widget_; }
    // The caption the operator reads for the editor: its own where its row shows one before it (a later editor of
    // a row), else its row's. Messages about its value name it so.
    QString caption() const;
    void setCaption(const QString &caption) { caption_ = caption; }

    // The value: null when the editor is empty; a QDate/QTime/QDateTime for the date kinds, a double for numbers,
    // the item value for image pick lists, 1/0 for check boxes, else the text.
    QVariant value() const;
    // False (and the editor unchanged) when the editor cannot take the value.
    bool setValue(const QVariant &value);
    // The value in the form it is stored in a table.
    QVariant storedValue() const;
    QString displayText() const;
    // Shows a text as the user would have typed it, whatever the kind can read (the kind's reading applies when the
    // value is taken): a fixed list moves to the item of that text, an image list to the item of that value (a fixed
    // one to none when no item has it), any other editor shows the text. An editor that already shows the text is
    // left alone, cursor and all.
    void setDisplayText(const QString &text);
    // The editor's text line; nullptr for fixed lists and check boxes.
    QLineEdit *lineEdit() const;

    // Editors with a text line: the most GBK bytes a value may have (0: no limit); longer input is cut.
    void setMaxBytes(int bytes) { maxBytes_ = bytes; }
    int maxBytes() const { return maxBytes_; }
    // Read-only: the text can be selected but not changed, shown on the window's colour as a field that takes no
    // typing, and Tab passes the editor by.
    void setReadOnly(bool on);
    // Numbers and codes of digits. What the operator types stays as typed (a mask that dropped the keys it cannot
    // take would store "9" for a typed "m9"); a typed text that lacks the field's form, a regular expression of the
    // whole trimmed text (none: a number as NumberText reads it), is refused when the window saves
    // (EditorsHoldTheirForms) by a message naming the field.
    void setForm(const QString &caption, const QString &pattern = {});
    // "<caption>必须是数字！" for a typed text that lacks the form; empty when it has it, is blank, or was put there
    // by the program (a stored or remembered value stays as it was).
    QString formMisfit() const;
    // Pick lists.
    void setItems(const QStringList &items);
    QStringList items() const;
    void setFixedList(bool on);
    // Image pick lists: (value, description) pairs.
    void clearImageItems();
    void addImageItem(const QVariant &value, const QString &description);
    int imageItemCount() const;
    // Button editors: buttons are numbered from 0; "…" unless given.
    void setButtonCount(int count);
    void clickButton(int index) { emit buttonClicked(index); }

    QString fieldName;   // the bound field of a data-bound row

signals:
    // The user changed the value (not a change made by code).
    void edited();
    // The user typed a text into the editor's line and left it for another control of the window, or pressed
    // Return: a picker field then takes the dictionary row the text names. A text set by code, and a window left
    // for another one (a picker opening, say), do not count.
    void typed();
    void buttonClicked(int index);

private:
    void emitEdited();
    void watchTyping(QLineEdit *line);
    void cutToMaxBytes(QLineEdit *line, const QString &text);
    TcxEditorKind kind_;
    QWidget *widget_ = nullptr;
    TcxCustomRow *row_ = nullptr;
    QString caption_;
    int maxBytes_ = 0;
    QString formCaption_, formPattern_;
    QString programText_;   // what the program last put into the line
    QString lastTyped_;     // what the last typing left there
    bool loading_ = false;
    bool typing_ = false;   // typed into since the last `typed`
    friend class TcxCustomRow;
    friend class TcxVerticalGrid;
};

// Before a window saves: the first editor of its grids whose typed text lacks its form (TcxRowEditor::setForm) is
// named in a warning and takes the keys; false then.
bool EditorsHoldTheirForms(const QWidget *window);

// A row of the grid: a caption and its editors. The four row classes differ only in whether they are bound and
// how many editors they have; the memory of entry forms (TEnvironmentSave) names values after them.
class TcxCustomRow : public QObject
{
    Q_OBJECT
public:
    TcxCustomRow(const QString &name, const QString &caption, TcxVerticalGrid *grid, bool dataBound, bool multi);
    QString caption() const;
    void setCaption(const QString &caption);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isDataBound() const { return dataBound_; }
    bool isMulti() const { return multi_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool on);
    TcxVerticalGrid *grid() const { return grid_; }

    TcxRowEditor *addEditor(TcxEditorKind kind, const QString &fieldName = {});
    int editorCount() const { return int(editors_.size()); }
    TcxRowEditor *editor(int index = 0) const { return editors_.value(index); }
    QVariant value(int index = 0) const { return editor(index) ? editor(index)->value() : QVariant(); }
    bool setValue(const QVariant &value, int index = 0) { return editor(index) && editor(index)->setValue(value); }

private:
    TcxVerticalGrid *grid_;
    QLabel *label_;
    QWidget *box_;
    QList<TcxRowEditor *> editors_;
    int tag_ = 0;
    bool dataBound_;
    bool multi_;
    bool visible_ = true;
};

class TcxEditorRow : public TcxCustomRow
{
    Q_OBJECT
public:
    TcxEditorRow(const QString &name, const QString &caption, TcxVerticalGrid *grid)
        : TcxCustomRow(name, caption, grid, false, false) {}
};
class TcxMultiEditorRow : public TcxCustomRow
{
    Q_OBJECT
public:
    TcxMultiEditorRow(const QString &name, const QString &caption, TcxVerticalGrid *grid)
        : TcxCustomRow(name, caption, grid, false, true) {}
};
class TcxDBEditorRow : public TcxCustomRow
{
    Q_OBJECT
public:
    TcxDBEditorRow(const QString &name, const QString &caption, TcxVerticalGrid *grid)
        : TcxCustomRow(name, caption, grid, true, false) {}
};
class TcxDBMultiEditorRow : public TcxCustomRow
{
    Q_OBJECT
public:
    TcxDBMultiEditorRow(const QString &name, const QString &caption, TcxVerticalGrid *grid)
        : TcxCustomRow(name, caption, grid, true, true) {}
};

class TcxVerticalGrid : public QScrollArea
{
    Q_OBJECT
public:
    explicit TcxVerticalGrid(QWidget *parent = nullptr);

    // Rows are owned by the grid's form (parent) so that TEnvironmentSave finds them; name is the component name.
    TcxEditorRow *addEditorRow(const QString &name, const QString &caption, TcxEditorKind kind);
    TcxMultiEditorRow *addMultiEditorRow(const QString &name, const QString &caption);
    TcxDBEditorRow *addDBEditorRow(const QString &name, const QString &caption, TcxEditorKind kind,
                                   const QString &field);
    TcxDBMultiEditorRow *addDBMultiEditorRow(const QString &name, const QString &caption);
    QList<TcxCustomRow *> rows() const { return rows_; }
    TcxCustomRow *row(const QString &name) const;
    void clearRows();

    // Bound rows show the data set's current record and write edits into it.
    void setDataSet(TDataSet *dataSet);
    TDataSet *dataSet() const { return dataSet_; }
    // Reads the current record into the bound editors.
    void loadRecord();
    // Puts the Tab order of the rows' editors and buttons in screen order (the grid does so when it is shown).
    void orderTabs();
    // The widgets Tab may stop at, in that order (rows hidden now included).
    QList<QWidget *> tabStops() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class TcxCustomRow;
    void place(TcxCustomRow *row, QLabel *label, QWidget *box);
    // Reads the current record into the bound editors; `changedOnly`: those whose value differs from their field's.
    void load(bool changedOnly);
    void editorEdited(TcxRowEditor *editor);
    QWidget *body_;
    QGridLayout *layout_;
    QList<TcxCustomRow *> rows_;
    QPointer<TDataSet> dataSet_;
    bool loading_ = false;
};

// A tool button placed right after an editor of a row (a maintenance button beside a list): its click is the
// editor's button 0. Named after the editor's widget with "Button" appended.
QToolButton *AddEditorButton(TcxRowEditor *editor, const QString &tip);

// The value readers of the entry forms. Letters: "F","I","f","i" numbers (null gives "0"); "D" date as
// "yyyy年MM月dd日"; "T" "yyyy-MM-dd hh:mm:ss"; "d" "yyyy-MM-dd"; "t" "hh:mm:ss"; anything else plain text (null
// gives ""). A date letter on a value that is no date throws AppError.
QString FormatRowValue(const QVariant &value, const QString &letter);
QString GetEditorRowText(const TcxEditorRow *row, const QString &letter);
QString GetMultiEditorRowText(const TcxMultiEditorRow *row, int editorIndex, const QString &letter);
QString GetDBEditorRowText(const TcxDBEditorRow *row, const QString &letter);
// The value of that editor's field in the given record of the grid's data set.
QString GetDBMultiEditorRowText(const TcxDBMultiEditorRow *row, int editorIndex, const QString &letter,
                                int recordIndex);
// Fills an image pick list from a statement (values bound): one item per row with the value column's value and
// the description column's text. Errors are swallowed; the items then hold the rows read so far.
void FillImageComboItems(TcxRowEditor *editor, const QString &valueColumn, const QString &descriptionColumn,
                         const QString &sql, const QVariantList &params = {});

// The entries that keep their rows as texts of a plain values object (the form binds, the object checks and saves).
// An editor's text as such an entry keeps it: an image list by the value of its item, any other editor by the text
// it shows; setDisplayText takes it back.
QString EntryTextOf(const TcxRowEditor *editor);
// One editor of a named row bound to a text field of the values object.
template <class Values>
struct TcxTextBinding {
    const char *row;
    int index;
    QString Values::*field;
};
template <class Values, std::size_t N>
void ReadTextBindings(const TcxVerticalGrid *grid, const TcxTextBinding<Values> (&bindings)[N], Values &values)
{
    for (const TcxTextBinding<Values> &b : bindings)
        values.*b.field = EntryTextOf(grid->row(QLatin1String(b.row))->editor(b.index));
}
template <class Values, std::size_t N>
void WriteTextBindings(const TcxVerticalGrid *grid, const TcxTextBinding<Values> (&bindings)[N], const Values &values)
{
    for (const TcxTextBinding<Values> &b : bindings)
        grid->row(QLatin1String(b.row))->editor(b.index)->setDisplayText(values.*b.field);
}
