#pragma once
// After a refused save the keys go into the field the message names, and the field is in sight: the pages that
// hold it come forward, every scroll area around it scrolls it into view, and its text is selected, so that what is
// typed next replaces what was refused. One way for every entry and dictionary window.
class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace RefusedField {
// The field itself, or a box whose text line takes its keys.
void Focus(QWidget *field);
// A cell of a grid: made current, scrolled to, and the grid focused.
void FocusCell(QAbstractItemView *grid, const QModelIndex &cell);
}  // namespace RefusedField
