#pragma once
// The keys every query window answers, checked on a real query window as its test opened it: Tab follows the
// screen (the tool bar, the list, the filters from the top, then 查询) with no invisible stop, the window opens on
// its list, Shift+Tab from the list reaches the tool bar; and a row opened by Return, chosen with the arrow keys.
class TFrmQueryForm;

namespace QueryWindowKeys {
void ExpectScreenOrder(TFrmQueryForm &window);
// Moves from the list's first row down `row` rows by key and presses Return there.
void OpenRowByReturn(TFrmQueryForm &window, int row);
}  // namespace QueryWindowKeys
