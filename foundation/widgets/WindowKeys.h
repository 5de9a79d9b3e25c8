#pragma once
// The keys of a window's commonest buttons: Ctrl+S presses its save button, and so does the letter of its caption
// ("保存(&S)": Alt+S), also where another control's caption carries the same letter (that control keeps its caption
// and is reached by Tab); Ctrl+P and the print button's letter press its print button. A key presses only a button
// that is shown and enabled, and the cell or field being edited is left first, so that what was typed there counts.
#include <QList>

class QAbstractButton;
class QWidget;

namespace WindowKeys {
void BindSave(QAbstractButton *save, const QList<QAbstractButton *> &sameLetter = {});
void BindPrint(QAbstractButton *print);
// The letter of each button's caption ("增加(&A)": Alt+A) presses it as above, at once.
void BindLetters(const QList<QAbstractButton *> &buttons);
// Tab goes from each widget to the next in the list (the rest of the window's order is kept).
void ChainTabs(const QList<QWidget *> &widgets);
}  // namespace WindowKeys
