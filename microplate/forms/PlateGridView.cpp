#include "microplate/forms/PlateGridView.h"

#include "microplate/MBYPlateCells.h"

#include <algorithm>
#include <cmath>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>

namespace {

// The style lays a cell's text out line by line and, where it supposes that the next line, as high as the one
// before, would not fit, elides that line with the rest ("标准0…"). Lines are not equally high (a line of Chinese
// characters takes its glyphs from a taller font than one of digits), so a cell as high as its lines need can
// still lose its lower lines. A cell's height hint here leaves room for that supposition.
class PlateCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.text.isEmpty())
            return hint;
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        const int margin = style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1 : 1;
        QString text = opt.text;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, opt.font);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(textOption);
        const qreal width = std::max(1, (opt.rect.width() > 0 ? opt.rect.width() : hint.width()) - 2 * margin);
        qreal height = 0, needed = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid();) {
            line.setLineWidth(width);
            height += line.height();
            QTextLine next = layout.createLine();
            // A line followed by another needs room for one more of its own height below it.
            needed = std::max(needed, next.isValid() ? height + line.height() : height);
            line = next;
        }
        layout.endLayout();
        hint.setHeight(hint.height() + std::max(0, int(std::ceil(needed - height))));
        return hint;
    }
};

}  // namespace

PlateGridView::PlateGridView(MBYPlateCells *cells, const QString &objectName, QWidget *parent)
    : QTableView(parent)
{
    setObjectName(objectName);
    setModel(cells);
    setItemDelegate(new PlateCellDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    // The cells' colours tell what the wells hold; a selection must not hide them.
    QPalette p = palette();
    p.setColor(QPalette::Highlight, Qt::transparent);
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Text));
    setPalette(p);
    horizontalHeader()->setDefaultSectionSize(64);
    horizontalHeader()->setMinimumSectionSize(24);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(MBYPlateCells::ConcentrationColumn, QHeaderView::ResizeToContents);
    verticalHeader()->setDefaultSectionSize(40);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(cells, &QAbstractItemModel::modelReset, this, &PlateGridView::showConcentrationColumn);
    showConcentrationColumn();
}

void PlateGridView::showConcentrationColumn()
{
    const auto *cells = qobject_cast<const MBYPlateCells *>(model());
    setColumnHidden(MBYPlateCells::ConcentrationColumn, !cells || !cells->HasConcentrationColumn());
}

QVector<int> PlateGridView::columnPixels() const
{
    QVector<int> widths;
    for (int c = 0; c < model()->columnCount(); ++c)
        widths << (isColumnHidden(c) ? 0 : columnWidth(c));
    return widths;
}

void PlateGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        emit cellReleased(at.row(), at.column(), event->button());
}
