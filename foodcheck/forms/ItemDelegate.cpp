#include "foodcheck/forms/ItemDelegate.h"

#include "foundation/widgets/DropDownKeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

QString columnOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const TFoodCheckItemModel *>(index.model());
    return model ? model->columnName(index.column()) : QString();
}

// The width of one "…" button of an editor, as the style draws it.
int itemButtonWidth()
{
    static const int width = [] {
        QToolButton button;
        button.setText(QStringLiteral("…"));
        return button.sizeHint().width();
    }();
    return width;
}

// Room for a check project's name: eight characters, with the text line's frame and margins.
int readableNameWidth(const QFontMetrics &metrics)
{
    return metrics.horizontalAdvance(QStringLiteral("氨基甲酸酯类农药")) + 12;
}

}  // namespace

TFoodCheckItemDelegate::TFoodCheckItemDelegate(QObject *parent, FoodCheckItemSource &entry,
                                               QHash<QString, int> buttons, ButtonClicked clicked)
    : QStyledItemDelegate(parent)
    , entry_(entry)
    , buttons_(std::move(buttons))
    , clicked_(std::move(clicked))
{
}

QWidget *TFoodCheckItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    const QString column = columnOf(index);
    if (column == QLatin1String("VerdictID")) {
        auto *combo = new QComboBox(parent);
        for (const auto &verdict : entry_.itemVerdicts())
            combo->addItem(verdict.second, verdict.first);
        return combo;
    }
    const int buttons = buttons_.value(column);
    if (buttons == 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *box = new QWidget(parent);
    box->setAutoFillBackground(true);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    auto *line = new QLineEdit(box);
    h->addWidget(line);
    box->setFocusProxy(line);
    for (int b = 0; b < buttons; ++b) {
        auto *button = new QToolButton(box);
        button->setText(QStringLiteral("…"));
        button->setFixedWidth(itemButtonWidth());
        h->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, box, [this, box, column, b] {
            auto *self = const_cast<TFoodCheckItemDelegate *>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
            const QPointer<QObject> alive(self);
            QTimer::singleShot(0, self, [self, alive, column, b] {
                if (alive && self->clicked_)
                    self->clicked_(column, b);
            });
        });
        if (b == 0)
            DropDownKeys::Bind(line, [button] { button->click(); });
    }
    return box;
}

int TFoodCheckItemDelegate::buttonColumnWidth(const QString &column, const QFontMetrics &metrics) const
{
    const int buttons = buttons_.value(column);
    return buttons == 0 ? 0 : readableNameWidth(metrics) + buttons * (itemButtonWidth() + 1);
}

QSize TFoodCheckItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString column = columnOf(index);
    if (const int buttons = buttons_.value(column))
        size.setWidth(qMax(size.width(), readableNameWidth(option.fontMetrics)) + buttons * (itemButtonWidth() + 1));
    return size;
}

void TFoodCheckItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentIndex(combo->findData(value.toInt()));
        return;
    }
    if (auto *line = editor->findChild<QLineEdit *>(); line && !qobject_cast<QLineEdit *>(editor)) {
        line->setText(value);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TFoodCheckItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->currentIndex() >= 0)
            model->setData(index, QString::number(combo->currentData().toInt()));
        return;
    }
    if (auto *line = editor->findChild<QLineEdit *>(); line && !qobject_cast<QLineEdit *>(editor)) {
        if (line->text() != index.data(Qt::EditRole).toString()) {
            model->setData(index, line->text());
            if (typed_)
                typed_(index.row(), columnOf(index));
        }
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
