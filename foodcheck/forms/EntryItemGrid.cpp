/*
 * Binds a QTableView to an entry's items through a TFoodCheckItemModel and a
 * TFoodCheckItemDelegate, both parented to the form, and keeps the grid's current row mirrored in
 * the entry's currentItem. Callers reload through show(), which refits the columns and restores
 * the current cell. append, appendTemplate and pickIntoItem change the entry's items first and
 * then call show(). Project names typed through the delegate and dictionary picks both fill the
 * fields given to setProjectFields, so typed lookups do nothing until those fields are set. A
 * focus-in filter runs the entered callback, deferred to the event loop, only for focus the user
 * moves.
 */
#include "foodcheck/forms/EntryItemGrid.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/EntryValues.h"
#include "foodcheck/FoodCheckItemModel.h"
#include "foodcheck/forms/EntryFormParts.h"

#include "foundation/settings/MyApp.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/RefusedField.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>

// The object, the model, the delegate and the menu are all parented to the form, so they live
// exactly as long as the form does.
EntryItemGrid::EntryItemGrid(QWidget *form, QTableView *grid, TEntryMemory &entry, QHash<QString, int> buttons,
                             TFoodCheckItemDelegate::ButtonClicked clicked, std::function<void()> entered)
    : QObject(form)
    , form_(form)
    , grid_(grid)
    , entry_(entry)
    , model_(new TFoodCheckItemModel(entry, form))
    , delegate_(new TFoodCheckItemDelegate(form, entry, std::move(buttons), std::move(clicked)))
    , menu_(new QMenu(form))
    , entered_(std::move(entered))
{
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setModel(model_);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Columns start narrow and take the width of their caption and contents (fitColumns).
    grid->horizontalHeader()->setDefaultSectionSize(grid->horizontalHeader()->minimumSectionSize());
    // The two key columns stay in the model but are hidden, and fitColumns, focusRefused and
    // caption all skip hidden columns.
    grid->setColumnHidden(model_->columnOf(QStringLiteral("FoodCheckItemID")), true);
    grid->setColumnHidden(model_->columnOf(QStringLiteral("FoodCheckID")), true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    menu_->setObjectName(QStringLiteral("pmOperate"));
    add_ = menu_->addAction(QStringLiteral("增加"));
    add_->setObjectName(QStringLiteral("pmiAdd"));
    remove_ = menu_->addAction(QStringLiteral("删除"));
    remove_->setObjectName(QStringLiteral("pmiDelete"));
    QMenu *menu = menu_;
    // customContextMenuRequested reports positions in viewport coordinates for a scroll area, so
    // the point is mapped from the viewport to the screen.
    connect(grid, &QWidget::customContextMenuRequested, menu,
            [grid, menu](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    // The entry is captured as a raw pointer; the connection's context is the form, so the lambda
    // goes away with the form.
    TEntryMemory *memory = &entry;
    // This is connected after setModel because setModel replaces the selection model, and a
    // connection made earlier would stay on the old one.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, form,
            [memory](const QModelIndex &current) {
                // An invalid index (no current row) leaves currentItem as it was rather than
                // clearing it.
                if (current.isValid())
                    memory->currentItem = current.row();
            });
    grid->setItemDelegate(delegate_);
    delegate_->setTyped([this](int row, const QString &column) {
        // The delegate reports every typed cell, but only the CheckProject column leads to a
        // dictionary lookup.
        if (column == QLatin1String("CheckProject"))
            takeTypedProject(row);
    });
    grid->installEventFilter(this);
    fitColumns();
}

void EntryItemGrid::takeTypedProject(int row)
{
    if (projectFields_.isEmpty())
        return;
    // When the typed text names no project, CheckProjectNamed gives nothing and the item keeps
    // what was typed.
    const auto project = EntryLists::CheckProjectNamed(entry_.itemText(row, QStringLiteral("CheckProject")));
    if (!project)
        return;
    // Cell by cell, as if typed, so that the grid keeps its editor and the entry judges the item.
    for (const QString &field : projectFields_) {
        const int column = model_->columnOf(field);
        // When a field has no column in the model (-1) or the model refuses the value, the text
        // goes straight into the entry with SetItemText instead.
        if (column < 0 || !model_->setData(model_->index(row, column), project->value(field)))
            entry_.SetItemText(row, field, project->value(field));
    }
}

bool EntryItemGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The entered callback is queued with a zero timer on the form, so it runs after the focus
    // change and its click have been handled, and not at all if the form is gone by then.
    if (watched == grid_ && event->type() == QEvent::FocusIn) {
        // Only the user's way into the grid: focus that the program moves does not check the record.
        const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            QTimer::singleShot(0, form_, entered_);
    }
    // The event is never consumed, so the grid still receives its focus-in.
    return QObject::eventFilter(watched, event);
}

void EntryItemGrid::fitColumns()
{
    QHeaderView *header = grid_->horizontalHeader();
    const QFontMetrics metrics = grid_->fontMetrics();
    // A longer text is read in its editor: the columns together stay within a screen 1366 pixels wide.
    const int longest = metrics.horizontalAdvance(QString(10, QChar(0x6D4B))) + 12;
    const int last = header->logicalIndex(header->count() - 1);  // stretched over the rest
    int wanted = 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (grid_->isColumnHidden(c))
            continue;
        // A caption with room to spare reads as a column of its own.
        const int least = qMax(header->sectionSizeHint(c) + metrics.horizontalAdvance(QChar(0x6D4B)),
                               delegate_->buttonColumnWidth(model_->columnName(c), metrics));
        // The stretched last column is not resized, but its least width still counts toward the
        // grid's minimum width.
        if (c == last) {
            wanted += least;
            continue;
        }
        // Widened only: a column the operator made wider stays so.
        const int contents = static_cast<const QAbstractItemView *>(grid_)->sizeHintForColumn(c);
        // Example: a section of 80, a least width of 60 and contents of 200 capped to a longest of
        // 150 give 150; a section the operator set to 180 stays 180.
        const int width = std::max({header->sectionSize(c), least, qMin(contents, longest)});
        header->resizeSection(c, width);
        wanted += width;
    }
    const int frame = 2 * grid_->frameWidth();
    // The minimum width is the fitted columns plus the row header, both frame edges and a vertical
    // scroll bar, which is reserved whether or not the bar shows.
    grid_->setMinimumWidth(wanted + grid_->verticalHeader()->sizeHint().width() + frame +
                           grid_->verticalScrollBar()->sizeHint().width());
}

void EntryItemGrid::show()
{
    // The current item keeps the cell the keys were in (a standard picked in 检测依据 stays there), else its project.
    const QModelIndex before = grid_->currentIndex();
    model_->reload();
    fitColumns();
    // With no current item (negative), no cell is made current.
    if (entry_.currentItem < 0)
        return;
    // Example: the keys were in row 2, column 5, and currentItem is still 2, so the cell stays in
    // column 5; if currentItem became 3, the CheckProject cell of row 3 is used.
    const int column = before.isValid() && before.row() == entry_.currentItem
                           ? before.column()
                           : TFoodCheckItemModel::column(QStringLiteral("CheckProject"));
    grid_->setCurrentIndex(model_->index(entry_.currentItem, column));
}

void EntryItemGrid::append()
{
    // AddItem's result is the new item's row, or negative when no item was added; show runs either
    // way so the grid matches the entry.
    const int added = entry_.AppendItem();
    show();
    if (added < 0)
        return;
    // What is typed next goes into the new item's project: the cell made current is edited at once. (The grid is
    // not focused first: taking the focus without a current cell it would edit its first cell itself.)
    const QModelIndex first = model_->index(added, model_->columnOf(QStringLiteral("CheckProject")));
    grid_->setCurrentIndex(first);
    // Focus moves only when it is outside the grid; an editor inside the grid keeps it.
    // OtherFocusReason keeps eventFilter from running the entered callback.
    if (QWidget *focus = QApplication::focusWidget(); !focus || !grid_->isAncestorOf(focus))
        grid_->setFocus(Qt::OtherFocusReason);
}

void EntryItemGrid::focusRefused(int row, const QString &column)
{
    // A row out of range, such as -1 when the entry has no items, focuses the grid as a whole.
    if (row < 0 || row >= model_->rowCount()) {
        RefusedField::Focus(grid_);
        return;
    }
    const int c = model_->columnOf(column);
    // A column the model lacks, or one that is hidden, falls back to the row's CheckProject cell.
    RefusedField::FocusCell(grid_, model_->index(row, c >= 0 && !grid_->isColumnHidden(c)
                                                          ? c
                                                          : model_->columnOf(QStringLiteral("CheckProject"))));
}

QString EntryItemGrid::caption(const QString &column) const
{
    const int c = model_->columnOf(column);
    // The result is empty for an unknown or hidden column, such as the two key columns.
    return c >= 0 && !grid_->isColumnHidden(c) ? model_->headerData(c, Qt::Horizontal).toString() : QString();
}

bool EntryItemGrid::appendTemplate(const TemplateChooser &choose, QWidget *anchor)
{
    // A current item that refuses to post stops the call before the chooser opens.
    if (entry_.currentItem >= 0 && !entry_.PostItem(entry_.currentItem))
        return false;
    QString modelId;
    // An empty chooser is treated like a cancelled one.
    if (!choose || !choose(form_, anchor, modelId))
        return false;
    // The question is asked only after a template was chosen, so cancelling the chooser asks
    // nothing.
    const bool keep = MyApp::AskYesNo(QStringLiteral("保留现有项目"));
    entry_.AppendTemplateItems(modelId, keep);
    show();
    return true;
}

bool EntryItemGrid::projectButtonClicked(int button)
{
    if (button == 1) {
        TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckProject, form_);
        // The result is false even after maintenance, because the item itself is unchanged.
        return false;
    }
    return pickIntoItem(projectFields_);
}

bool EntryItemGrid::pickIntoItem(const QStringList &fields, const QString &filter, const QVariantList &params)
{
    const int current = entry_.currentItem;
    // currentItem is checked at both ends because it may be -1 or past the end of items.
    if (current < 0 || current >= entry_.items.size())
        return false;
    QStringList got;
    if (!TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProject, form_, QStringLiteral("CheckProject"),
                                              fields, got, grid_, filter, false, params))
        return false;
    // Fields and results pair by position; got.value(i) gives an empty text when fewer values came
    // back than fields were asked for.
    for (int i = 0; i < fields.size(); ++i)
        entry_.SetItemText(current, fields[i], got.value(i));
    show();
    return true;
}

EntryItemGrid::Buttons EntryItemGrid::AddButtons(QWidget *parent, QBoxLayout *layout, const QString &templateCaption)
{
    using EntryFormParts::AddButton;
    Buttons b;
    b.add = AddButton(parent, layout, QStringLiteral("btnAdd"), QStringLiteral("增加(&A)"));
    b.remove = AddButton(parent, layout, QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"));
    b.selectTemplate = AddButton(parent, layout, QStringLiteral("btnSelModel"), templateCaption);
    // The stretch after the three buttons keeps them packed at the start of the layout.
    layout->addStretch();
    return b;
}
