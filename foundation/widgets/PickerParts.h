#pragma once
// What every picker window shares: the keys of its search box, the count under its list and its place under the
// field that opened it.
#include <QString>
#include <functional>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace PickerParts {
// The search box over the list: every change of its text narrows the list at once (`narrow` gets the box's text),
// whether keys made it, an input method's commit or a paste; as keys it takes Latin letters, digits, "&", "(", "."
// and Chinese characters, nothing else. Up and Down move the list's highlighted row, the first when none is; Return
// takes the highlighted row (`take`), with or without a search typed, when the list shows one; Esc clears a search,
// and on an empty box reaches the window, which leaves without a choice; Tab goes on to the next control. A Return
// held down in the field that opened the picker, repeating into the box as its first key, is not taken for a
// choice.
void AttachSearch(QLineEdit *box, QAbstractItemView *list, std::function<void(const QString &)> narrow,
                  std::function<void()> take);
// Whether the list shows a row for the search: the pinyin initials of the row's name contain it, without regard to
// case ("sz" finds 山楂), or the name itself does (the 山楂 an input method committed).
bool Shows(const QString &search, const QString &initials, const QString &name);
// The count of the rows the list shows: "总共有12条数据".
QString CountText(int rows);
// The window under the field, its left edge at the field's; right-aligned with the field where it would pass the
// screen's right edge, above the field where it would pass the bottom.
void PlaceUnder(QWidget *window, const QWidget *field);
}  // namespace PickerParts
