/*
 * Small builders and steps that the food-check entry windows share. They split stored date-times
 * for the date rows, build captioned multi-editor rows, the grid-over-buttons dialog frame and its
 * buttons, and widen the grids' lists. They also give the read-only station row its hint and turn
 * an entry's refusal into a focused editor or item cell. The save and leave steps decide whether a
 * window closes.
 */
#include "foodcheck/forms/EntryFormParts.h"

#include "foodcheck/forms/EntryItemGrid.h"
#include "foodcheck/forms/EntryRows.h"

#include "foundation/settings/MyApp.h"
#include "foundation/text/DateText.h"
#include "foundation/widgets/RefusedField.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace EntryFormParts {

// Blank text gives an empty pair. A parsable date-time gives the date as DateText formats it and
// the time as hh:mm:ss. Any other text, such as "待定", comes back as ("待定", "").
QPair<QString, QString> DateTimeParts(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    if (const auto moment = DateText::Parse(stored))
        return {DateText::FormatDate(moment->date()), moment->time().toString(QStringLiteral("hh:mm:ss"))};
    return {stored, QString()};
}

QString TypedDate(const QString &typed)
{
    const QString date = DateText::NormalizeDate(typed);
    // An empty result from NormalizeDate means the text was not recognised, so the operator's own
    // text is kept rather than lost.
    return date.isEmpty() ? typed : date;
}

TcxMultiEditorRow *AddMultiRow(TcxVerticalGrid *grid, const char *name, const QString &caption,
                               std::initializer_list<TcxEditorKind> kinds, const QStringList &tips)
{
    auto *row = grid->addMultiEditorRow(QLatin1String(name), caption);
    for (TcxEditorKind kind : kinds)
        row->addEditor(kind);
    // Each later editor shows its caption before it, so that the operator sees what every editor holds.
    for (int i = 0; i < tips.size(); ++i) {
        row->editor(i + 1)->setCaption(tips[i]);
        QWidget *editor = row->editor(i + 1)->widget();
        editor->setToolTip(tips[i]);
        auto *box = qobject_cast<QBoxLayout *>(editor->parentWidget()->layout());
        auto *caption = new QLabel(tips[i], editor->parentWidget());
        caption->setObjectName(editor->objectName() + QStringLiteral("Caption"));
        caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // The label takes the editor's own index, so the editor moves one place right. An editor
        // at index 2 ends at 3 with its caption at 2.
        box->insertWidget(box->indexOf(editor), caption);
    }
    return row;
}

GridDialog BuildGridDialog(QDialog *dialog, const QString &gridName)
{
    auto *v = new QVBoxLayout(dialog);
    auto *grid = new TcxVerticalGrid(dialog);
    grid->setObjectName(gridName);
    // Stretch factor 1 gives the grid all the spare height, and the button row keeps its own
    // height.
    v->addWidget(grid, 1);
    auto *buttons = new QHBoxLayout;
    // The leading stretch pushes both buttons to the right edge.
    buttons->addStretch();
    QPushButton *save = AddButton(dialog, buttons, QStringLiteral("btnSave"), QStringLiteral("保存(&S)"));
    QPushButton *exit = AddButton(dialog, buttons, QStringLiteral("btnExit"), QStringLiteral("退出(&X)"));
    v->addLayout(buttons);
    return {grid, save, exit};
}

TcxRowEditor *Editor(const TcxVerticalGrid *grid, const QString &rowName, int index)
{
    TcxCustomRow *r = grid->row(rowName);
    return r ? r->editor(index) : nullptr;
}

QPushButton *AddButton(QWidget *parent, QBoxLayout *layout, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

void FitListsToContents(const QWidget *form)
{
    for (const TcxVerticalGrid *grid : form->findChildren<TcxVerticalGrid *>())
        for (QComboBox *list : grid->findChildren<QComboBox *>())
            list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void ShowStationUnit(TcxRowEditor *editor)
{
    editor->setReadOnly(true);
    QLineEdit *line = editor->lineEdit();
    line->setPlaceholderText(QStringLiteral("请您先到系统选项中填写注册ID号!"));
    // The hint is read whole, with the frame and margins of the line.
    line->setMinimumWidth(line->fontMetrics().horizontalAdvance(line->placeholderText()) + 12);
}

EntryValues::LabelOf Captions(const EntryRows &rows, const EntryItemGrid &items)
{
    // The lambda keeps references, so rows and items must outlive the returned function.
    return [&rows, &items](const QString &column, bool item) {
        return item ? items.caption(column) : rows.caption(column);
    };
}

void FocusRefused(const TEntryMemory &entry, const EntryRows &rows, EntryItemGrid &items)
{
    // An item-level refusal wins over a record column. A negative refusedItem means the refusal is
    // not about an item.
    if (entry.refusedItem() >= 0) {
        items.focusRefused(entry.refusedItem(), entry.refusedColumn());
        return;
    }
    if (entry.refusedColumn().isEmpty())
        return;
    // shownEditor gives null when the refused column has no shown row, and then nothing is
    // focused.
    if (TcxRowEditor *e = rows.shownEditor(entry.refusedColumn()))
        RefusedField::Focus(e->widget());
}

bool MayLeaveUnsaved(bool entered)
{
    // With nothing entered the window closes without a question.
    return !entered || MyApp::Confirm(QStringLiteral("请确认数据已经保存，要清除吗"));
}

bool CloseWhenSaved(QDialog *window, TEntryMemory::SaveOutcome outcome)
{
    // Any outcome but Saved leaves the window open and returns false, so the caller can go on to
    // FocusRefused.
    if (outcome != TEntryMemory::SaveOutcome::Saved)
        return false;
    window->accept();
    return true;
}

}  // namespace EntryFormParts
