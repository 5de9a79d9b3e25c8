#pragma once
// Sorting a grid by a click on a column's caption: a click sorts by that column, a second one the other way round.
// The model sorts (a SQL list in its select, an in-memory list through its proxy). The rows start in the model's own
// order, and the caption's arrow is shown only while a column sorts, so that the captions keep their widths until
// then. No column is selected by the click.
class QTableView;

namespace HeaderSort {
void Enable(QTableView *grid);
}
