/*
 * Implements a vertical property grid: TcxVerticalGrid is a scroll area whose body holds a
 * two-column grid layout, captions in column 0 and a per-row box in column 1. Each row places its
 * label and box through place(), and addEditor puts TcxRowEditor widgets (a line edit, a combo, a
 * check box, or a text with buttons) into that box. With a dataset set, load copies field values
 * into the editors through setValue under loading guards, and an editor's edited signal reaches
 * editorEdited, which writes storedValue back to the field. Free functions read row values as
 * formatted text, fill image combos from SQL and add buttons, chaining the Tab order again after
 * each change.
 */
#include "foundation/widgets/VerticalGrid.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/DataSet.h"
#include "foundation/text/DateText.h"
#include "foundation/text/Gbk.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/widgets/CalendarPopup.h"
#include "foundation/widgets/DropDownKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

namespace {
// Set on a button-edit box by setButtonCount to the number of buttons it made.
const char *ButtonsProperty = "qf_buttons";

// The widget itself when it is a line edit, else the first QLineEdit among its descendants (an
// editable combo's or a button-edit's text). Null when there is none, as for a check box.
QLineEdit *lineOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e;
    return w->findChild<QLineEdit *>();
}

// The grid an editor's widget sits in.
TcxVerticalGrid *gridOf(QWidget *w)
{
    // Row boxes are reparented into the grid's body, which sits in the scroll area's viewport, so
    // walking up from an editor's widget reaches the grid.
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *grid = qobject_cast<TcxVerticalGrid *>(p))
            return grid;
    return nullptr;
}

// The Tab stops of a widget in screen order: the widget itself when Tab may reach it (a field of several widgets
// as one, its own stops following its text), else those of the widgets its layout holds, in the layout's order.
void collectTabStops(QWidget *w, QList<QWidget *> &stops)
{
    // A widget Tab may reach ends the descent. A combo or a button-edit box (StrongFocus) is
    // therefore one stop, while a row box, which keeps NoFocus, is looked through.
    if (w->focusPolicy() & Qt::TabFocus) {
        stops << w;
        return;
    }
    // Only widgets held by the layout are collected; children placed by hand are not.
    if (QLayout *layout = w->layout()) {
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget *child = layout->itemAt(i)->widget())
                collectTabStops(child, stops);
    }
}

// Invalid and null values give an empty text. Doubles, dates and date-times go through the shared
// formats, and times through hh:mm:ss, so 9:05:03 gives "09:05:03". Any other type uses toString.
QString textOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        return NumberText::general(v.toDouble());
    case QMetaType::QDate:
        return DateText::FormatDate(v.toDate());
    case QMetaType::QDateTime:
        return DateText::Format(v.toDateTime());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}
}  // namespace

// ---- TcxRowEditor

TcxRowEditor::TcxRowEditor(TcxEditorKind kind, QWidget *parentWidget)
    : QObject(parentWidget)
    , kind_(kind)
{
    // The widget is made on the row box, which is also this editor's QObject parent, so the editor
    // dies with the box.
    switch (kind) {
    case TcxEditorKind::PickList:
    case TcxEditorKind::ImagePickList: {
        auto *c = new QComboBox(parentWidget);
        c->setEditable(true);
        // Typed text does not become a list item.
        c->setInsertPolicy(QComboBox::NoInsert);
        // activated comes only from the operator choosing an item, not from setCurrentIndex.
        connect(c, &QComboBox::activated, this, [this] { emitEdited(); });
        QLineEdit *line = c->lineEdit();
        connect(line, &QLineEdit::textEdited, this, [this, line](const QString &text) {
            cutToMaxBytes(line, text);
            emitEdited();
        });
        // The watch is attached after the cutting handler above, so on each edit the text is cut
        // to size first.
        watchTyping(line);
        widget_ = c;
        break;
    }
    case TcxEditorKind::CheckBox: {
        auto *c = new QCheckBox(parentWidget);
        connect(c, &QCheckBox::clicked, this, [this] { emitEdited(); });
        widget_ = c;
        break;
    }
    case TcxEditorKind::ButtonEdit: {
        auto *box = new QWidget(parentWidget);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        auto *e = new QLineEdit(box);
        h->addWidget(e);
        // One field with its buttons: the focus given to the box goes to its text, and Tab goes on to the buttons.
        box->setFocusPolicy(Qt::StrongFocus);
        // The text, not the box, takes the focus, so keyboard entry goes straight to the line.
        box->setFocusProxy(e);
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString &text) {
            cutToMaxBytes(e, text);
            emitEdited();
        });
        watchTyping(e);
        widget_ = box;
        // This must follow the assignment to widget_, because setButtonCount reads widget_'s
        // layout.
        setButtonCount(1);
        // The first button (the picker) opens from the keyboard too.
        DropDownKeys::Bind(e, [this, box] {
            if (auto *first = box->findChild<QToolButton *>(QStringLiteral("button0")); first && first->isEnabled())
                emit buttonClicked(0);
        });
        break;
    }
    default: {
        auto *e = new QLineEdit(parentWidget);
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString &text) {
            cutToMaxBytes(e, text);
            emitEdited();
        });
        // Only Date and DateTime get the calendar; Time does not.
        if (kind == TcxEditorKind::Date || kind == TcxEditorKind::DateTime)
            CalendarPopup::Attach(e);
        watchTyping(e);
        widget_ = e;
        break;
    }
    }
}

// Applies only when maxBytes_ is positive and the text's Gbk::byteLength exceeds it. For example,
// with maxBytes_ 4, a text measuring 6 is replaced by the decoded Gbk::truncatedBytes result. The
// cursor keeps its place, clamped to the new length.
void TcxRowEditor::cutToMaxBytes(QLineEdit *line, const QString &text)
{
    if (maxBytes_ > 0 && Gbk::byteLength(text) > maxBytes_) {
        const int pos = line->cursorPosition();
        line->setText(Gbk::decode(Gbk::truncatedBytes(text, maxBytes_)));
        line->setCursorPosition(qMin(pos, int(line->text().size())));
    }
}

// While loading_ is set, values pushed in by the grid's load, setItems or addImageItem are not
// reported as edits, so they do not echo back into the dataset.
void TcxRowEditor::emitEdited()
{
    if (!loading_)
        emit edited();
}

// A nonempty caption turns on the check in formMisfit; an empty pattern means the text must read
// as a number.
void TcxRowEditor::setForm(const QString &caption, const QString &pattern)
{
    formCaption_ = caption;
    formPattern_ = pattern;
}

QString TcxRowEditor::formMisfit() const
{
    const QLineEdit *line = lineEdit();
    if (formCaption_.isEmpty() || !line)
        return {};
    const QString text = line->text();
    if (text == programText_ || text.trimmed().isEmpty())
        return {};
    const bool fits = formPattern_.isEmpty()
                          ? NumberText::toDouble(text).has_value()
                          : QRegularExpression(QRegularExpression::anchoredPattern(formPattern_))
                                .match(text.trimmed())
                                .hasMatch();
    return fits ? QString() : QStringLiteral("%1必须是数字！").arg(formCaption_);
}

// Scans every grid under the window and stops at the first misfit. Rows are taken in order, with
// rows whose isVisible is false skipped by the loop condition, and editors in order. On a misfit
// it warns, scrolls the text into sight, focuses and selects it, then returns false. It returns
// true when nothing misfits.
bool EditorsHoldTheirForms(const QWidget *window)
{
    for (TcxVerticalGrid *grid : window->findChildren<TcxVerticalGrid *>()) {
        for (const TcxCustomRow *row : grid->rows()) {
            for (int i = 0; row->isVisible() && i < row->editorCount(); ++i) {
                TcxRowEditor *e = row->editor(i);
                const QString misfit = e->formMisfit();
                if (misfit.isEmpty())
                    continue;
                MyApp::ShowWarning(misfit);
                // It cannot be null here, since formMisfit returns an empty string when there is
                // no line.
                QLineEdit *line = e->lineEdit();
                grid->ensureWidgetVisible(line);
                line->setFocus(Qt::OtherFocusReason);
                line->selectAll();
                return false;
            }
        }
    }
    return true;
}

// Three pieces of state work together. lastTyped_ holds the operator's last text, programText_ the
// text set by code since then, and typing_ whether an edit is still pending. For example, typing
// "12" then leaving the field emits typed once; a later setValue with another text clears typing_,
// so no typed signal follows for it.
void TcxRowEditor::watchTyping(QLineEdit *line)
{
    // Qt tells an edit (textEdited) before the change (textChanged); a change without an edit is the program's.
    connect(line, &QLineEdit::textEdited, this, [this, line] {
        lastTyped_ = line->text();
        programText_.clear();
    });
    connect(line, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != lastTyped_)
            programText_ = text;
    });
    connect(line, &QLineEdit::textEdited, this, [this] { typing_ = true; });
    connect(line, &QLineEdit::editingFinished, this, [this, line] {
        // The focus taken by another window (a picker, a message) leaves the typing open until the operator
        // leaves the field in this one.
        if (!typing_ || (QApplication::activeWindow() && QApplication::activeWindow() != line->window()))
            return;
        typing_ = false;
        emit typed();
    });
}

// Acts only on a widget laid out by a QHBoxLayout (a button-edit box); others are left alone. Only
// the box's direct tool buttons are replaced. Buttons added by AddEditorButton live in the row box
// and are not touched. Buttons are named button0 to button(n-1), and each emits buttonClicked with
// its index.
void TcxRowEditor::setButtonCount(int count)
{
    auto *h = qobject_cast<QHBoxLayout *>(widget_->layout());
    if (!h)
        return;
    const auto old = widget_->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(old);
    for (int i = 0; i < count; ++i) {
        auto *b = new QToolButton(widget_);
        b->setText(QStringLiteral("…"));
        b->setObjectName(QStringLiteral("button%1").arg(i));
        h->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] { emit buttonClicked(i); });
    }
    widget_->setProperty(ButtonsProperty, count);
    // New buttons change the stops, so the grid's Tab chain is rebuilt.
    if (auto *grid = gridOf(widget_))
        grid->orderTabs();
}

QVariant TcxRowEditor::value() const
{
    switch (kind_) {
    case TcxEditorKind::CheckBox:
        // A check box gives 1 or 0, never null.
        return static_cast<QCheckBox *>(widget_)->isChecked() ? 1 : 0;
    case TcxEditorKind::ImagePickList: {
        auto *c = static_cast<QComboBox *>(widget_);
        // The stored value is the data of the item whose description shows; a text naming no item
        // falls back to the value given to the last setValue.
        const int i = c->findText(c->currentText());
        if (i >= 0)
            return c->itemData(i);
        return c->property("qf_value");   // a value no item describes stays as it was
    }
    case TcxEditorKind::PickList: {
        const QString t = static_cast<QComboBox *>(widget_)->currentText();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    default:
        break;
    }
    const QString t = lineOf(widget_)->text();
    // A blank text reads as null for every kind below.
    if (t.trimmed().isEmpty())
        return {};
    switch (kind_) {
    case TcxEditorKind::Number: {
        const auto d = NumberText::toDouble(t);
        return d ? QVariant(*d) : QVariant();
    }
    case TcxEditorKind::Date: {
        const auto d = DateText::Parse(t);
        return d ? QVariant(d->date()) : QVariant();
    }
    case TcxEditorKind::Time: {
        // Accepts unpadded parts, so "9:5:3" gives 09:05:03; text that does not parse reads as
        // null.
        const QTime time = QTime::fromString(t.trimmed(), QStringLiteral("h:m:s"));
        return time.isValid() ? QVariant(time) : QVariant();
    }
    case TcxEditorKind::DateTime: {
        const auto d = DateText::Parse(t);
        return d ? QVariant(*d) : QVariant();
    }
    default:
        // Plain kinds return the text untrimmed.
        return t;
    }
}

bool TcxRowEditor::setValue(const QVariant &v)
{
    // An empty string counts as null, like an invalid or null variant.
    const bool null = !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    QString text;
    switch (kind_) {
    case TcxEditorKind::CheckBox:
        // Checked unless the value is null, "0" or "false" in any case. For example, "FALSE"
        // unchecks, while "1" and "yes" check.
        static_cast<QCheckBox *>(widget_)->setChecked(!null && v.toString() != QLatin1String("0") &&
                                                      v.toString().compare(QLatin1String("false"),
                                                                           Qt::CaseInsensitive) != 0);
        return true;
    case TcxEditorKind::ImagePickList: {
        auto *c = static_cast<QComboBox *>(widget_);
        // The value is kept whatever the items are, so value() can return it when no item matches.
        c->setProperty("qf_value", null ? QVariant() : v);
        int found = -1;
        // The match compares the text forms case-insensitively, and the last matching item wins
        // because the loop does not stop. With no match, the value's own text shows.
        for (int i = 0; i < c->count() && !null; ++i)
            if (textOf(c->itemData(i)).compare(textOf(v), Qt::CaseInsensitive) == 0)
                found = i;
        if (found >= 0)
            c->setCurrentIndex(found);
        else
            c->setEditText(null ? QString() : textOf(v));
        return true;
    }
    case TcxEditorKind::Number:
        if (!null) {
            const auto d = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                   v.typeId() == QMetaType::LongLong
                               ? std::optional<double>(v.toDouble())
                               : NumberText::toDouble(v.toString());
            // An unconvertible value returns false before any text is set, so the editor keeps
            // what it showed; load then clears it with a null.
            if (!d)
                return false;
            text = NumberText::general(*d);
        }
        break;
    case TcxEditorKind::Date:
    case TcxEditorKind::DateTime:
        if (!null) {
            std::optional<QDateTime> d;
            // A bare date becomes midnight of that day; strings go through DateText::Parse.
            if (v.typeId() == QMetaType::QDate)
                d = v.toDate().startOfDay();
            else if (v.typeId() == QMetaType::QDateTime)
                d = v.toDateTime();
            else
                d = DateText::Parse(v.toString());
            if (!d)
                return false;
            text = kind_ == TcxEditorKind::Date ? DateText::FormatDate(d->date()) : DateText::Format(*d);
        }
        break;
    case TcxEditorKind::Time:
        if (!null) {
            QTime t = v.typeId() == QMetaType::QTime ? v.toTime()
                      : v.typeId() == QMetaType::QDateTime
                          ? v.toDateTime().time()
                          : QTime::fromString(v.toString().trimmed(), QStringLiteral("h:m:s"));
            // When the direct forms fail, the time part of a parsed date-time is used.
            if (!t.isValid()) {
                const auto d = DateText::Parse(v.toString());
                if (!d)
                    return false;
                t = d->time();
            }
            text = t.toString(QStringLiteral("hh:mm:ss"));
        }
        break;
    default:
        text = null ? QString() : textOf(v);
        break;
    }
    // A PickList reaches here with the text from the default branch.
    if (kind_ == TcxEditorKind::PickList) {
        auto *c = static_cast<QComboBox *>(widget_);
        if (c->isEditable()) {
            if (c->currentText() != text)
                typing_ = false;   // what shows now was not typed
            c->setEditText(text);
            return true;
        }
        // A fixed list takes only its own entries (or nothing).
        const int index = null ? -1 : c->findText(text);
        if (index < 0 && !null)
            return false;
        c->setCurrentIndex(index);
        return true;
    }
    // A change of text by the program ends any pending typing, so leaving the field later emits no
    // typed signal for it.
    if (lineOf(widget_)->text() != text)
        typing_ = false;   // what shows now was not typed
    lineOf(widget_)->setText(text);
    return true;
}

// Like value(), but dates, date-times and times become text in the shared formats. That text is
// what the dataset receives and what load compares against.
QVariant TcxRowEditor::storedValue() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return DateText::FormatDate(v.toDate());
    case QMetaType::QDateTime:
        return DateText::Format(v.toDateTime());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v;
    }
}

QString TcxRowEditor::displayText() const
{
    switch (kind_) {
    case TcxEditorKind::PickList:
    case TcxEditorKind::ImagePickList:
        return static_cast<QComboBox *>(widget_)->currentText();
    case TcxEditorKind::CheckBox:
        // Gives "1" or "0".
        return value().toString();
    default:
        return lineOf(widget_)->text();
    }
}

// For ImagePickList, the text is taken as a value. A fixed list then selects the first item whose
// value text matches case-insensitively, or none. A fixed PickList selects the item with that
// text, or none. Other editors are set only when the text differs, sparing a needless textChanged.
void TcxRowEditor::setDisplayText(const QString &text)
{
    if (displayText() != text)
        typing_ = false;   // what shows now was not typed
    auto *combo = qobject_cast<QComboBox *>(widget_);
    if (kind_ == TcxEditorKind::ImagePickList) {
        setValue(text);
        if (combo && !combo->isEditable()) {
            int found = -1;
            for (int i = 0; i < combo->count() && found < 0; ++i)
                if (textOf(combo->itemData(i)).compare(text, Qt::CaseInsensitive) == 0)
                    found = i;
            combo->setCurrentIndex(found);
        }
        return;
    }
    if (combo && !combo->isEditable()) {
        combo->setCurrentIndex(combo->findText(text));
        return;
    }
    if (displayText() == text)
        return;
    if (combo)
        combo->setEditText(text);
    else if (QLineEdit *line = lineEdit())
        line->setText(text);
}

// Null for a fixed combo, since setEditable(false) removes its line, and for a check box.
// formMisfit relies on this to skip them.
QLineEdit *TcxRowEditor::lineEdit() const
{
    if (auto *c = qobject_cast<QComboBox *>(widget_))
        return c->isEditable() ? c->lineEdit() : nullptr;
    if (qobject_cast<QCheckBox *>(widget_))
        return nullptr;
    return lineOf(widget_);
}

void TcxRowEditor::setReadOnly(bool on)
{
    // An editable combo has a line too, so it gets both this and the disabling below.
    if (auto *e = lineOf(widget_)) {
        e->setReadOnly(on);
        // Nothing to type there: Tab passes it by, and the field does not look like one to type in.
        e->setFocusPolicy(on ? Qt::ClickFocus : Qt::StrongFocus);
        // Turning off gives back an empty palette, undoing the Window-coloured base set when on.
        QPalette shown;   // an empty palette: the window's own again
        if (on) {
            shown = e->palette();
            shown.setColor(QPalette::Base, shown.color(QPalette::Window));
        }
        e->setPalette(shown);
    }
    if (auto *c = qobject_cast<QComboBox *>(widget_))
        c->setEnabled(!on);
    if (auto *c = qobject_cast<QCheckBox *>(widget_))
        c->setEnabled(!on);
}

void TcxRowEditor::setItems(const QStringList &list)
{
    if (auto *c = qobject_cast<QComboBox *>(widget_)) {
        // The text showing before is put back after the list is replaced, so new items do not
        // change the entry.
        const QString keep = c->currentText();
        loading_ = true;
        c->clear();
        c->addItems(list);
        c->setEditText(keep);
        loading_ = false;
    }
}

QStringList TcxRowEditor::items() const
{
    QStringList list;
    if (auto *c = qobject_cast<QComboBox *>(widget_))
        for (int i = 0; i < c->count(); ++i)
            list << c->itemText(i);
    return list;
}

void TcxRowEditor::setFixedList(bool on)
{
    if (auto *c = qobject_cast<QComboBox *>(widget_))
        c->setEditable(!on);
}

void TcxRowEditor::clearImageItems()
{
    if (auto *c = qobject_cast<QComboBox *>(widget_))
        c->clear();
}

void TcxRowEditor::addImageItem(const QVariant &v, const QString &description)
{
    if (auto *c = qobject_cast<QComboBox *>(widget_)) {
        loading_ = true;
        const QString keep = c->currentText();
        // Adding to an empty combo selects the new first item, so the text showing before is
        // restored.
        c->addItem(description, v);
        c->setEditText(keep);
        loading_ = false;
    }
}

int TcxRowEditor::imageItemCount() const
{
    auto *c = qobject_cast<QComboBox *>(widget_);
    // Gives 0 for an editor that is not a combo.
    return c ? c->count() : 0;
}

// ---- rows

TcxCustomRow::TcxCustomRow(const QString &name, const QString &caption, TcxVerticalGrid *grid, bool dataBound,
                           bool multi)
    : QObject(grid->parentWidget() ? static_cast<QObject *>(grid->parentWidget()) : grid)
    , grid_(grid)
    , dataBound_(dataBound)
    , multi_(multi)
{
    // The label and box are made without a parent; place() puts them in the grid's body.
    setObjectName(name);
    label_ = new QLabel(caption);
    box_ = new QWidget;
    auto *h = new QHBoxLayout(box_);
    h->setContentsMargins(0, 0, 0, 0);
    grid->place(this, label_, box_);
}

QString TcxCustomRow::caption() const
{
    return label_->text();
}

void TcxCustomRow::setCaption(const QString &caption)
{
    label_->setText(caption);
}

// Hides both halves of the row, and visible_ records the state.
void TcxCustomRow::setVisible(bool on)
{
    visible_ = on;
    label_->setVisible(on);
    box_->setVisible(on);
}

TcxRowEditor *TcxCustomRow::addEditor(TcxEditorKind kind, const QString &fieldName)
{
    auto *e = new TcxRowEditor(kind, box_);
    e->row_ = this;
    e->fieldName = fieldName;
    // The widget is named after the row plus the editor's index, so a row named "Price" gets
    // "Price0", "Price1" and so on.
    e->widget()->setObjectName(objectName() + QString::number(editors_.size()));
    box_->layout()->addWidget(e->widget());
    editors_ << e;
    // Every edit of the editor is forwarded to the grid, which decides whether it reaches the
    // dataset.
    connect(e, &TcxRowEditor::edited, grid_, [this, e] { grid_->editorEdited(e); });
    return e;
}

QString TcxRowEditor::caption() const
{
    // The editor's own caption when set, or when it belongs to no row; otherwise the row's
    // caption.
    if (!caption_.isEmpty() || !row_)
        return caption_;
    return row_->caption();
}

// ---- grid

TcxVerticalGrid::TcxVerticalGrid(QWidget *parent)
    : QScrollArea(parent)
{
    // The rows' editors take the focus; the grid around them shows none.
    setFocusPolicy(Qt::NoFocus);
    // The body is resized to the viewport's width, and column 1 stretches, so the editor boxes
    // take the spare width.
    setWidgetResizable(true);
    body_ = new QWidget;
    layout_ = new QGridLayout(body_);
    layout_->setColumnStretch(1, 1);
    layout_->setRowStretch(1000, 1);
    setWidget(body_);
    // An editor that takes the focus is scrolled into sight, also when the keys come from outside the grid (Tab
    // from the control before it, Shift+Tab from the one after): the scroll area follows only Tab within itself.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Only widgets inside the body are followed; focus elsewhere in the window is ignored.
        if (now && body_->isAncestorOf(now))
            ensureWidgetVisible(now);
    });
}

void TcxVerticalGrid::place(TcxCustomRow *row, QLabel *label, QWidget *box)
{
    // The new row goes below the existing ones; after clearRows the count is zero, so placement
    // starts again at the top.
    const int r = int(rows_.size());
    label->setParent(body_);
    box->setParent(body_);
    layout_->addWidget(label, r, 0);
    layout_->addWidget(box, r, 1);
    rows_ << row;
}

QList<QWidget *> TcxVerticalGrid::tabStops() const
{
    QList<QWidget *> stops;
    // Only column 1 is walked, row by row, so stops follow the screen from top to bottom; empty
    // positions are skipped.
    for (int i = 0; i < layout_->rowCount(); ++i)
        if (QLayoutItem *item = layout_->itemAtPosition(i, 1); item && item->widget())
            collectTabStops(item->widget(), stops);
    return stops;
}

void TcxVerticalGrid::orderTabs()
{
    const QList<QWidget *> stops = tabStops();
    // With fewer than two stops, nothing is chained.
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void TcxVerticalGrid::showEvent(QShowEvent *event)
{
    // Rows added after construction are chained before the grid first shows.
    orderTabs();
    QScrollArea::showEvent(event);
}

TcxEditorRow *TcxVerticalGrid::addEditorRow(const QString &name, const QString &caption, TcxEditorKind kind)
{
    auto *row = new TcxEditorRow(name, caption, this);
    row->addEditor(kind);
    return row;
}

TcxMultiEditorRow *TcxVerticalGrid::addMultiEditorRow(const QString &name, const QString &caption)
{
    return new TcxMultiEditorRow(name, caption, this);
}

TcxDBEditorRow *TcxVerticalGrid::addDBEditorRow(const QString &name, const QString &caption, TcxEditorKind kind,
                                                const QString &field)
{
    auto *row = new TcxDBEditorRow(name, caption, this);
    row->addEditor(kind, field);
    return row;
}

TcxDBMultiEditorRow *TcxVerticalGrid::addDBMultiEditorRow(const QString &name, const QString &caption)
{
    return new TcxDBMultiEditorRow(name, caption, this);
}

TcxCustomRow *TcxVerticalGrid::row(const QString &name) const
{
    // The first row whose name matches, ignoring case; null when none does.
    for (TcxCustomRow *r : rows_)
        if (r->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

void TcxVerticalGrid::clearRows()
{
    // Rows go first, then every layout item. Deleting a box also deletes its editors, which are
    // QObject children of it.
    qDeleteAll(rows_);
    rows_.clear();
    while (QLayoutItem *item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void TcxVerticalGrid::setDataSet(TDataSet *dataSet)
{
    // Every connection from the old dataset to this grid is dropped, including the dataChanged
    // lambda.
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    // A null dataset leaves the editors showing what they held.
    if (!dataSet)
        return;
    connect(dataSet, &TDataSet::currentRowChanged, this, &TcxVerticalGrid::loadRecord);
    connect(dataSet, &TDataSet::modelReset, this, &TcxVerticalGrid::loadRecord);
    connect(dataSet, &TDataSet::stateChanged, this, &TcxVerticalGrid::loadRecord);
    // A change of the record shown updates the editors whose field now holds another value; the others keep what
    // was typed into them, also a text their field cannot take (a "m9" in a number, left null in the record),
    // which the save then names.
    connect(dataSet, &TDataSet::dataChanged, this, [this](const QModelIndex &from) {
        // Only changes to the current record reload, and then only the fields that changed.
        if (dataSet_ && from.row() == dataSet_->currentRow())
            load(true);
    });
    loadRecord();
}

void TcxVerticalGrid::loadRecord()
{
    load(false);
}

void TcxVerticalGrid::load(bool changedOnly)
{
    // loading_ blocks re-entry. It also stops a dataChanged raised by editorEdited's own write
    // from loading that value back over the editor.
    if (!dataSet_ || loading_)
        return;
    loading_ = true;
    for (TcxCustomRow *row : rows_) {
        // Rows that are not data-bound, and editors with no field, keep their values.
        if (!row->isDataBound())
            continue;
        for (int i = 0; i < row->editorCount(); ++i) {
            TcxRowEditor *e = row->editor(i);
            if (e->fieldName.isEmpty())
                continue;
            // Equal text forms mean the field still holds what the editor gives, so whatever was
            // typed stays. For example, a field of 12.5 and an editor reading 12.5 are skipped.
            if (changedOnly && textOf(dataSet_->fieldValue(e->fieldName)) == textOf(e->storedValue()))
                continue;
            e->loading_ = true;
            // A field value the editor cannot take clears the editor instead.
            if (!e->setValue(dataSet_->fieldValue(e->fieldName)))
                e->setValue(QVariant());
            e->loading_ = false;
        }
    }
    loading_ = false;
}

void TcxVerticalGrid::editorEdited(TcxRowEditor *editor)
{
    if (loading_ || !dataSet_ || editor->fieldName.isEmpty())
        return;
    // Nothing is written when the dataset is closed or has no current record.
    if (!dataSet_->isOpen() || dataSet_->currentRow() < 0)
        return;
    if (editor->kind() == TcxEditorKind::ImagePickList) {
        // A text that names no item leaves the stored value as it is.
        auto *c = static_cast<QComboBox *>(editor->widget());
        // An empty text passes this check and writes a null.
        if (!c->currentText().isEmpty() && c->findText(c->currentText()) < 0)
            return;
    }
    // Set so that the dataChanged this write causes does not reload into the editor being typed
    // in.
    loading_ = true;
    dataSet_->setFieldValue(editor->fieldName, editor->storedValue());
    loading_ = false;
}

// ---- value readers

QString EntryTextOf(const TcxRowEditor *editor)
{
    // For an image combo this is the stored value's text, not the description shown.
    return editor->kind() == TcxEditorKind::ImagePickList ? editor->value().toString() : editor->displayText();
}

QString FormatRowValue(const QVariant &value, const QString &letter)
{
    // Only the first letter counts, and an empty letter means 's'.
    const QChar l = letter.isEmpty() ? QLatin1Char('s') : letter.at(0);
    const bool null = !value.isValid() || value.isNull() ||
                      (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    // F and I, in either case, give "0" for a null value.
    if (QStringLiteral("FIfi").contains(l))
        return null ? QStringLiteral("0") : textOf(value);
    // Any letter other than D, T, d or t gives the plain text, or an empty text when null.
    if (!QStringLiteral("DTdt").contains(l))
        return null ? QString() : textOf(value);
    if (null)
        return {};
    std::optional<QDateTime> moment;
    if (value.typeId() == QMetaType::QDate)
        moment = value.toDate().startOfDay();
    else if (value.typeId() == QMetaType::QDateTime)
        moment = value.toDateTime();
    else if (value.typeId() == QMetaType::QTime)
        moment = QDateTime(QDate(1899, 12, 30), value.toTime());
    else
        moment = DateText::Parse(value.toString());
    // A value that cannot be read as a moment throws, naming its text.
    if (!moment)
        throw AppError::InvalidDateTime(value.toString());
    // 'D' gives year, month and day in a fixed pattern; 'T' the shared date-time format; 'd' the
    // shared date format; 't' the time as hh:mm:ss.
    switch (l.unicode()) {
    case 'D':
        return moment->toString(QStringLiteral("yyyy年MM月dd日"));
    case 'T':
        return DateText::Format(*moment);
    case 'd':
        return DateText::FormatDate(moment->date());
    default:
        return moment->time().toString(QStringLiteral("hh:mm:ss"));
    }
}

QString GetEditorRowText(const TcxEditorRow *row, const QString &letter)
{
    // A null row formats as a null value: "0" for F or I, otherwise empty.
    return FormatRowValue(row ? row->value(0) : QVariant(), letter);
}

QString GetMultiEditorRowText(const TcxMultiEditorRow *row, int editorIndex, const QString &letter)
{
    return FormatRowValue(row ? row->value(editorIndex) : QVariant(), letter);
}

QString GetDBEditorRowText(const TcxDBEditorRow *row, const QString &letter)
{
    return FormatRowValue(row ? row->value(0) : QVariant(), letter);
}

QString GetDBMultiEditorRowText(const TcxDBMultiEditorRow *row, int editorIndex, const QString &letter,
                                int recordIndex)
{
    if (!row || !row->editor(editorIndex))
        return FormatRowValue(QVariant(), letter);
    TDataSet *ds = row->grid()->dataSet();
    const QString field = row->editor(editorIndex)->fieldName;
    // Without a dataset or a field, the editor's shown value is used.
    if (!ds || field.isEmpty())
        return FormatRowValue(row->value(editorIndex), letter);
    // Reads the given record of the dataset, not the current one shown in the editor.
    return FormatRowValue(ds->value(recordIndex, field), letter);
}

void FillImageComboItems(TcxRowEditor *editor, const QString &valueColumn, const QString &descriptionColumn,
                         const QString &sql, const QVariantList &params)
{
    if (!editor)
        return;
    try {
        // The old items are cleared first, so a failure below leaves the combo empty or partly
        // filled.
        editor->clearImageItems();
        QSqlQuery q(dmPublic ? dmPublic->Database() : QSqlDatabase::database(QStringLiteral("adoConn")));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return;
        // Parameters are bound by position, in list order.
        for (const QVariant &p : params)
            q.addBindValue(p);
        if (!q.exec())
            return;
        const int v = q.record().indexOf(valueColumn);
        const int d = q.record().indexOf(descriptionColumn);
        // When either named column is missing from the result, no items are added.
        if (v < 0 || d < 0)
            return;
        while (q.next())
            editor->addImageItem(q.value(v), q.value(d).toString());
    } catch (...) {
    }
}

QToolButton *AddEditorButton(TcxRowEditor *e, const QString &tip)
{
    // The button goes into the row box, not into the editor's own widget, so setButtonCount leaves
    // it alone.
    QWidget *box = e->widget()->parentWidget();
    auto *layout = qobject_cast<QHBoxLayout *>(box->layout());
    auto *button = new QToolButton(box);
    button->setText(QStringLiteral("…"));
    button->setToolTip(tip);
    button->setObjectName(e->widget()->objectName() + QStringLiteral("Button"));
    // Placed right after the editor's widget, ahead of any later editors in the row.
    layout->insertWidget(layout->indexOf(e->widget()) + 1, button);
    QObject::connect(button, &QToolButton::clicked, e, [e] { e->clickButton(0); });
    // The Tab chain is rebuilt so the new button takes its place in screen order.
    if (auto *grid = gridOf(box))
        grid->orderTabs();
    return button;
}
