#pragma once
// A window inside the main window with a menu bar of its own (a channel window's 操作(&O), the plate window's
// menus): while the focus is in it, Alt with the key of one of its own menus opens that menu, also where a menu of
// the main window has the same key (设置(&O)); elsewhere the main window's menu keeps the key. Qt alone would
// alternate between the two menus, or always open the main window's when the window has no focus.
class QMenuBar;
class QWidget;

namespace OwnMenuKeys {
void Install(QWidget *window, QMenuBar *bar);
}  // namespace OwnMenuKeys
