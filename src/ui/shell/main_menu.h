#pragma once
// The main window's menu bar, tool bar and dashboard, report box and side panel buttons,
// built from the table of core/shell/menu.h. Every entry runs the right check before its
// screen opens; an entry whose screen is not built yet (ui/shell/screens.h) is disabled
// and says so in its tool tip.

#include "core/shell/menu.h"
#include "core/shell/rights.h"
#include "ui/kit/rightcheck.h"

#include <QHash>
#include <QString>
#include <functional>

class QAbstractButton;
class QMenuBar;
class QToolBar;
class QWidget;

namespace syt::ui {

struct MainMenuHost {
    QWidget* window = nullptr;  // the main window: parent of the screens
    QMenuBar* menuBar = nullptr;
    QToolBar* toolBar = nullptr;
    // Containers of the buttons; a button already present there under its name (btn34)
    // is wired, a missing one is created. A null container is skipped.
    QWidget* dashboard = nullptr;  // pnl8
    QWidget* reportBox = nullptr;  // scrlbx1's contents
    QWidget* sidePanel = nullptr;  // pnl2
    // Lays out a button that had to be created; empty: it joins the container's layout
    // (a grid of six columns when the container has none, before a trailing stretch).
    std::function<void(ButtonPlace, QAbstractButton*)> placeButton;
    // The window's own actions by handler name: N100Click (re-login), N607Click (close),
    // N612Click (about box, unless registered as a screen), N604Click, N605Click,
    // N608Click, N610Click.
    QHash<QString, std::function<void()>> actions;
};

// Fills the menu bar (menu items named after their item, "N103"; a top item the bar
// already has is filled, not added again), the tool bar (actions and their buttons named
// "btn2") and the buttons. Registers the built screens first.
void BuildMainMenu(const MainMenuHost& host);

class Tt_main;

// The program's main window: its own entries and tool bar give way to the table, its
// slots serve the window's actions, the dashboard buttons wait hidden on pnl8 for the
// area buttons, the report box and side panel buttons join scrlbx1 and pnl2.
void BuildMainMenu(Tt_main& window);

// Runs an entry as a click on it would: the entry's action, or for a screen the right
// check, then the screen with the entry's open mode, modally. Database errors and errors
// of the screen are shown and end the entry. Other screens call it too (the partner list
// runs N509Click and N510Click).
void RunMenuEntry(const QString& handler, QWidget* parent = nullptr);

// Runs a button: its question first when it has one, then its entry.
void RunMenuButton(const QString& name, QWidget* parent = nullptr);

// Whether the entry can run at all (a screen is registered or the window has the action).
bool MenuEntryAvailable(const QString& handler);

// Tool tip of an entry that is not available yet.
QString NotBuiltText();

}  // namespace syt::ui
