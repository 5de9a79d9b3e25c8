#include "foundation/widgets/ColumnFit.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <cmath>

void ColumnFit::fontChecked()
{
    if (font_ == grid_->font())
        return;
    font_ = grid_->font();
    charWidths_.clear();
    captionWidths_.clear();
    textWidths_.clear();
}

void ColumnFit::fit(int first, int last)
{
    const QAbstractItemModel *model = grid_->model();
    if (!model)
        return;
    fontChecked();
    QHeaderView *header = grid_->horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid_->isColumnHidden(column))
            continue;
        // A caption is laid out as a whole item: measured once.
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        auto it = captionWidths_.constFind(caption);
        if (it == captionWidths_.constEnd())
            it = captionWidths_.insert(caption, header->sectionSizeHint(column));
        grid_->setColumnWidth(column, *it);
    }
    widen(first, last);
}

void ColumnFit::widen(int first, int last)
{
    // A cell is a line of text between the item's margins, measured as the style draws it.
    const QAbstractItemModel *model = grid_->model();
    if (!model || first > last || first < 0 || last >= model->rowCount())
        return;
    fontChecked();
    const int grid = grid_->showGrid() ? 1 : 0;
    const int margins = 2 * (grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1);
    const QFontMetricsF metrics(font_);
    const qreal widest = metrics.maxWidth();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid_->isColumnHidden(column))
            continue;
        int wanted = grid_->columnWidth(column);
        for (int row = first; row <= last; ++row) {
            const QModelIndex cell = model->index(row, column);
            const QString text = cell.data(Qt::DisplayRole).toString();
            if (text.isEmpty() && margins + grid <= wanted)
                continue;  // an empty cell is as wide as the item's margins in any font
            const QVariant font = cell.data(Qt::FontRole);
            // A text too short to outgrow the column even in the font's widest characters is not measured.
            if (!font.isValid() && text.size() * widest + margins + grid <= wanted)
                continue;
            int width = 0;
            if (font.isValid()) {
                width = QFontMetrics(font.value<QFont>()).horizontalAdvance(text);
            } else if (const auto known = textWidths_.constFind(text); known != textWidths_.constEnd()) {
                width = *known;  // the same texts come again in the rows of a list opened anew
            } else {
                // By the characters' advances: never narrower than the text (its pairs only kern closer), and
                // without shaping every cell's text anew.
                qreal advance = 0;
                for (const QChar c : text) {
                    auto it = charWidths_.constFind(c.unicode());
                    if (it == charWidths_.constEnd())
                        it = charWidths_.insert(c.unicode(), metrics.horizontalAdvance(c));
                    advance += *it;
                }
                width = int(std::ceil(advance));
                if (textWidths_.size() >= KeptTexts)
                    textWidths_.clear();
                textWidths_.insert(text, width);
            }
            wanted = qMax(wanted, width + margins + grid);
        }
        if (wanted > grid_->columnWidth(column))
            grid_->setColumnWidth(column, wanted);
    }
}
