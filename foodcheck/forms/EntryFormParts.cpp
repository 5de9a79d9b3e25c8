#include "foodcheck/forms/EntryFormParts.h"

#include "foodcheck/FoodCheckItemModel.h"

#include "foundation/DateText.h"

#include <QAction>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace EntryFormParts {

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
    return date.isEmpty() ? typed : date;
}

ItemGrid SetUpItemGrid(QWidget *form, QTableView *grid, TFoodCheckItemModel *model, int *currentItem)
{
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnHidden(model->columnOf(QStringLiteral("FoodCheckItemID")), true);
    grid->setColumnHidden(model->columnOf(QStringLiteral("FoodCheckID")), true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    ItemGrid parts{new QMenu(form), nullptr, nullptr};
    parts.menu->setObjectName(QStringLiteral("pmOperate"));
    parts.add = parts.menu->addAction(QStringLiteral("增加"));
    parts.add->setObjectName(QStringLiteral("pmiAdd"));
    parts.remove = parts.menu->addAction(QStringLiteral("删除"));
    parts.remove->setObjectName(QStringLiteral("pmiDelete"));
    QMenu *menu = parts.menu;
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, form,
                     [currentItem](const QModelIndex &current) {
                         if (current.isValid())
                             *currentItem = current.row();
                     });
    return parts;
}

bool UserFocus(const QEvent *focusIn)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(focusIn)->reason();
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

}  // namespace EntryFormParts
