#pragma once
// A grid's columns as wide as their captions and the texts of the rows it shows, without laying every text out as
// a whole item (QTableView::resizeColumnsToContents does, and costs more than reading the rows): each caption is
// measured once, each character's advance once for the grid's font, and the texts measured last are kept with
// their widths. No column narrows as rows are added.
#include <QFont>
#include <QHash>
#include <QString>

class QTableView;

class ColumnFit
{
public:
    explicit ColumnFit(QTableView *grid)
        : grid_(grid)
    {
    }
    // Every shown column as wide as its caption, then as its texts in the rows from `first` to `last`.
    void fit(int first, int last);
    // The columns whose texts in those rows outgrow them are widened.
    void widen(int first, int last);

private:
    void fontChecked();

    QTableView *grid_;
    QFont font_;
    QHash<char16_t, qreal> charWidths_;  // the advance of each character drawn in the grid's font
    QHash<QString, int> captionWidths_;
    static constexpr int KeptTexts = 4096;
    QHash<QString, int> textWidths_;  // the texts measured last, by their characters' advances
};
