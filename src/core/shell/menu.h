#pragma once
// The main menu, the tool bar and the dashboard, report box and side panel buttons as
// data: every entry with its handler name, the right it tests, the refusal wording, the
// screen it opens and the open mode it passes. The window builds itself from this table.

#include "core/shell/rights.h"
#include "core/shell/session.h"

#include <QString>
#include <QVector>

namespace syt {

enum class MenuAction {
    Screen,      // right check (when the entry has a right), then the screen opens modally
    Relogin,     // the login dialog again
    CloseMain,   // closes the main window (which asks first)
    WebPage,     // the maker's web page in the browser
    Calculator,  // the desktop's calculator
    Notepad,     // the desktop's text editor
    None,        // an item with no handler
};

struct MenuItem {
    enum Kind { Top, Entry, Separator };
    Kind kind = Entry;
    QString caption;
    QString handler;  // "N103Click"; empty for tops, separators and an item with no handler
    QString right;    // empty: opens without a check
    RefusalWording wording = RefusalWording::A;
    MenuAction action = MenuAction::None;
    QString screen;    // form class of a Screen entry ("Tt_goods_info")
    QString modeName;  // the open mode the entry sets ("GoodsPickerMode"), empty when none
    int mode = 0;      // its value

    bool checked() const { return !right.isEmpty(); }
};

// The seven top items, each followed by its entries and separators, in menu order.
const QVector<MenuItem>& MainMenuItems();
// The entry with that handler name, or nullptr.
const MenuItem* FindMenuEntry(const QString& handler);

enum class ButtonPlace { ToolBar, Dashboard, ReportBox, SidePanel };

struct MenuButton {
    ButtonPlace place;
    QString name;     // objectName, "btn34"
    QString caption;  // as shown, without the form's padding
    QString handler;  // the menu entry it runs
    QString confirm;  // a Yes/No question ("提示") asked first; empty when none
};

// Tool bar buttons in their order, then the dashboard, report box and side panel.
const QVector<MenuButton>& MenuButtons();

// Where the tool bar has its two separators: before the button at each of these indexes.
QVector<int> ToolBarSeparatorsBefore();

// Whether the operator may run the entry, and the refusal to show when not. Entries that
// open a screen need a logged-in operator; an entry with a right needs the operator's row
// for it, except 权限管理 for the administrator account. Throws DbError.
EntryCheck CheckMenuEntry(Db& db, const Session& session, const MenuItem& entry);

// Shown when nobody has logged in and the entry tests no right.
QString NotLoggedInText();

}  // namespace syt
