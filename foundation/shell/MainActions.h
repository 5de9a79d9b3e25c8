#pragma once
// The main window's actions, menus and tool bar as one table, and the rules that decide what is shown in each
// mode. The window builds its QActions, menus and buttons from here; tests check the rules without a window.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

enum class MainMenu { None = -1, System, Channel, Stat, Import, Base, Options, Window, Help };

// When an action is not shown. Flags combine.
enum ActionHide : unsigned {
    HideNever = 0,
    HideDesign = 1,         // hidden in the form and shown by nothing
    HideOnShow = 2,         // hidden when the window is shown, in every mode
    HideMarket = 4,         // hidden in market mode when the window is created
    HideMarketOnShow = 8,   // hidden in market mode when the window is shown
    HideNonAdmin = 16,      // hidden for users who are not administrators
};

struct ActionSpec {
    QString name;         // objectName of the QAction
    QString caption;
    QString menuCaption;  // the menu entry's text where it differs from the caption
    QChar mnemonic;       // the key of its menu entry (Alt+letter in the open menu), shown after the caption
    MainMenu menu = MainMenu::None;
    QString shortcut;     // portable text ("Ctrl+1", "F12")
    unsigned hide = HideNever;
    bool checkable = false;
    bool checked = false;
    QString kind;         // registry kind the default handler shows (empty: the window handles it itself)
    QVariantList args;    // the arguments of that show routine
};

// The mode the visibility depends on.
struct MainMode {
    bool market = false;
    bool admin = false;
    bool shown = true;    // after the window's show steps
};

namespace MainActions {
const QVector<ActionSpec> &Table();
const ActionSpec *Find(const QString &name);

QString MenuName(MainMenu menu);       // objectName of the menu ("mnuSystem")
QString MenuCaption(MainMenu menu);    // "系统(&S)"
// The text of an action's QAction: the caption, followed by its key where it has one ("检测日报(&R)"); the tool
// bar shows the caption alone.
QString ActionText(const ActionSpec &spec);
QVector<MainMenu> Menus();             // in menu-bar order
// Entries of a menu in order: action names, "-" for a separator; "-db" is the separator before the database
// actions (hidden with them in market mode). The import menu's entries from Equipments.ini follow its list.
QStringList MenuLayout(MainMenu menu);
QStringList HelpLanguageActions();     // the 语言 submenu of the help menu
QString HelpTestEntry();               // the hidden "测试" entry's objectName
QStringList ToolBarLayout();           // action names and "-"

bool ActionVisible(const ActionSpec &spec, const MainMode &mode);
bool ActionVisible(const QString &name, const MainMode &mode);
// The entry of an action in a given menu (actUserInfo's system-menu entry is always hidden; the password
// change's entry is hidden in market mode).
bool MenuEntryVisible(MainMenu menu, const QString &entry, const MainMode &mode);
bool MenuVisible(MainMenu menu, const MainMode &mode);

// The user maintenance is offered to the built-in administrator's code or to a user whose IsAdmin is "1".
bool IsAdministrator(const QString &userCode, const QString &isAdmin);
}  // namespace MainActions
