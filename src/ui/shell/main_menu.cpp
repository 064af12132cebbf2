/*
 * Builds the main window's menus, tool bar and buttons from MainMenuItems() and MenuButtons(), and
 * runs what they name. BuildMainMenu(host) stores the host's actions in a file-wide table,
 * registers the built screens, then creates menu actions, tool bar actions and buttons, each
 * disabled with a tool tip when MenuEntryAvailable finds nothing to run it. A click goes through
 * RunMenuButton, which may ask first, to RunMenuEntry, which calls a host action, after the right
 * check for screen entries, or hands the entry to RunScreenEntry. The Tt_main overload feeds the
 * entries to the window's own table, wires its slots as host actions and marks availability again
 * once that table exists.
 */
#include "ui/shell/main_menu.h"

#include "core/data/db.h"
#include "core/shell/session.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/shell/f_main.h"
#include "ui/kit/screens.h"
#include "ui/shell/screens.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace syt::ui {

namespace {

// The actions of the last BuildMainMenu call; each call replaces the whole table, so one host's
// actions are live at a time.
QHash<QString, std::function<void()>>& hostActions()
{
    static QHash<QString, std::function<void()>> a;
    return a;
}

const MenuButton* findButton(const QString& name)
{
    // Linear search; with a duplicated name the first button wins.
    for (const MenuButton& b : MenuButtons())
        if (b.name == name)
            return &b;
    return nullptr;
}

void markAvailability(QAction* a, const QString& handler, const QString& caption)
{
    // An available entry keeps whatever tool tip it had; only an unavailable one gets the notice.
    const bool on = MenuEntryAvailable(handler);
    a->setEnabled(on);
    if (!on)
        a->setToolTip(caption + QStringLiteral("：") + NotBuiltText());
}

QWidget* containerOf(const MainMenuHost& host, ButtonPlace place)
{
    switch (place) {
    case ButtonPlace::Dashboard:
        return host.dashboard;
    case ButtonPlace::ReportBox:
        return host.reportBox;
    case ButtonPlace::SidePanel:
        return host.sidePanel;
    case ButtonPlace::ToolBar:
        break;
    }
    // Tool bar buttons have no container; the caller handles them apart.
    return nullptr;
}

// Appends a new button to the container's layout: a grid of six columns when the
// container has none, or before the trailing stretch of a box layout.
void layOut(QWidget* container, ButtonPlace place, QAbstractButton* btn)
{
    // With no layout, the dashboard gets a grid and the other places a vertical box.
    QLayout* layout = container->layout();
    if (!layout)
        layout = place == ButtonPlace::Dashboard ? static_cast<QLayout*>(new QGridLayout(container))
                                                 : static_cast<QLayout*>(new QVBoxLayout(container));
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // The next cell follows the item count, e.g. 7 items already give row 1, column 1.
        const int n = grid->count();
        grid->addWidget(btn, n / 6, n % 6);
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->count() > 0
               && box->itemAt(box->count() - 1)->spacerItem()) {
        // Inserting before a trailing spacer keeps the stretch at the end below the buttons.
        box->insertWidget(box->count() - 1, btn);
    } else {
        layout->addWidget(btn);
    }
}

// A button the window already has under its name, or a new one in the container.
QAbstractButton* placeButton(const MainMenuHost& host, QWidget* container, const MenuButton& b)
{
    // A found button keeps its own caption and place; only its state and click are set by the
    // caller.
    if (auto* existing = container->findChild<QAbstractButton*>(b.name))
        return existing;
    auto* btn = new QPushButton(b.caption, container);
    btn->setObjectName(b.name);
    btn->setAutoDefault(false);
    // The host's placer, when set, replaces the default layout entirely.
    if (host.placeButton)
        host.placeButton(b.place, btn);
    else
        layOut(container, b.place, btn);
    return btn;
}

QMenu* topMenu(QMenuBar* bar, const QString& caption)
{
    for (QAction* a : bar->actions()) {
        // Matching by title means a top caption the bar already has is filled, not added twice.
        if (a->menu() && a->menu()->title() == caption)
            return a->menu();
    }
    return bar->addMenu(caption);
}

}  // namespace

QString NotBuiltText()
{
    return QStringLiteral("此功能尚未开放");
}

bool MenuEntryAvailable(const QString& handler)
{
    // An unknown handler is never available; a host action makes any known entry available,
    // otherwise only a Screen entry with a registered screen is.
    const MenuItem* e = FindMenuEntry(handler);
    if (!e)
        return false;
    if (hostActions().contains(handler))
        return true;
    return e->action == MenuAction::Screen && ScreenRegistered(e->screen);
}

void RunMenuEntry(const QString& handler, QWidget* parent)
{
    const MenuItem* e = FindMenuEntry(handler);
    if (!e)
        return;
    // Non-screen entries run their host action without a right check, and nothing when there is
    // none.
    if (e->action != MenuAction::Screen) {
        if (const auto action = hostActions().value(handler))
            action();
        return;
    }
    // A screen entry the host serves still passes the right check first: a refusal or a database
    // error is shown and the action does not run.
    if (const auto action = hostActions().value(handler)) {
        try {
            const EntryCheck c = CheckMenuEntry(Db::main(), Session::current(), *e);
            if (!c.allowed) {
                ShowMessage(c.refusal, parent);
                return;
            }
        } catch (const std::exception& err) {
            ShowError(err, parent);
            return;
        }
        action();
        return;
    }
    RunScreenEntry(handler, parent);
}

void RunMenuButton(const QString& name, QWidget* parent)
{
    const MenuButton* b = findButton(name);
    if (!b)
        return;
    // With no question the entry runs directly; any answer but Yes cancels it.
    if (!b->confirm.isEmpty()
        && Msg(b->confirm, QStringLiteral("提示"), QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, parent)
               != QMessageBox::Yes)
        return;
    RunMenuEntry(b->handler, parent);
}

void BuildMainMenu(const MainMenuHost& host)
{
    // The table is replaced before anything is built, so the availability checks below see this
    // host's actions.
    hostActions() = host.actions;
    RegisterBuiltinScreens();
    QWidget* window = host.window;

    if (host.menuBar) {
        // Stays null until the first Top item, so the table must start with one.
        QMenu* menu = nullptr;
        for (const MenuItem& item : MainMenuItems()) {
            switch (item.kind) {
            case MenuItem::Top:
                menu = topMenu(host.menuBar, item.caption);
                menu->setToolTipsVisible(true);
                break;
            case MenuItem::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Entry: {
                QAction* a = menu->addAction(item.caption);
                if (item.handler.isEmpty())
                    break;  // an item with no handler does nothing
                QString name = item.handler;
                // Drops the last five characters, e.g. "N103Click" names the action "N103".
                name.chop(int(qstrlen("Click")));
                a->setObjectName(name);
                markAvailability(a, item.handler, item.caption);
                const QString handler = item.handler;
                // The action is the connection's context, so the connection ends with the action.
                QObject::connect(a, &QAction::triggered, a, [handler, window] { RunMenuEntry(handler, window); });
                break;
            }
            }
        }
    }

    // Separator indexes count tool bar buttons only: an index of 2 puts a separator before the
    // third tool bar button.
    const QVector<int> separators = ToolBarSeparatorsBefore();
    int toolIndex = 0;
    for (const MenuButton& b : MenuButtons()) {
        const bool on = MenuEntryAvailable(b.handler);
        const QString tip = b.caption + QStringLiteral("：") + NotBuiltText();
        const QString name = b.name;
        if (b.place == ButtonPlace::ToolBar) {
            if (!host.toolBar)
                continue;
            if (separators.contains(toolIndex))
                host.toolBar->addSeparator();
            ++toolIndex;
            QAction* a = host.toolBar->addAction(b.caption);
            a->setObjectName(name);
            // The tool button gets the same name, e.g. "btn2", so it can be found like the action.
            if (QWidget* w = host.toolBar->widgetForAction(a))
                w->setObjectName(name);
            a->setEnabled(on);
            if (!on)
                a->setToolTip(tip);
            QObject::connect(a, &QAction::triggered, a, [name, window] { RunMenuButton(name, window); });
            continue;
        }
        QWidget* container = containerOf(host, b.place);
        // A place the host left null gets no button.
        if (!container)
            continue;
        QAbstractButton* btn = placeButton(host, container, b);
        btn->setEnabled(on);
        if (!on)
            btn->setToolTip(tip);
        QObject::connect(btn, &QAbstractButton::clicked, btn, [name, window] { RunMenuButton(name, window); });
    }
}

void BuildMainMenu(Tt_main& window)
{
    // Both are cleared first so that building again does not duplicate entries.
    window.clearMenuEntries();
    window.clearToolBar();
    // The entries go through the window's own table, so that its runEntry() runs them too.
    Tt_main* w = &window;
    QVector<Tt_main::MenuEntry> entries;
    QString top;
    for (const MenuItem& item : MainMenuItems()) {
        switch (item.kind) {
        case MenuItem::Top:
            top = item.caption;
            break;
        case MenuItem::Separator:
            // A separator goes into the table as an entry with empty caption, handler and run.
            entries.push_back({top, QString(), QString(), QString(), {}});
            break;
        case MenuItem::Entry: {
            const QString handler = item.handler;
            std::function<void()> run;
            // An entry with no handler gets an empty run.
            if (!handler.isEmpty())
                run = [handler, w] { RunMenuEntry(handler, w); };
            entries.push_back({top, item.caption, handler, QString(), run});
            break;
        }
        }
    }
    window.addMenuEntries(entries);
    // Tool tips are turned on for every top menu so the not-built notices show.
    for (QAction* t : window.menuBar()->actions()) {
        if (t->menu())
            t->menu()->setToolTipsVisible(true);
    }

    MainMenuHost host;
    host.window = &window;
    // Containers are looked up by object name; a missing one stays null and its buttons are
    // skipped. menuBar stays null, so the generic builder leaves the window's entries alone.
    host.toolBar = window.findChild<QToolBar*>(QStringLiteral("tlb1"));
    host.dashboard = window.findChild<QWidget*>(QStringLiteral("pnl8"));
    if (auto* box = window.findChild<QScrollArea*>(QStringLiteral("scrlbx1")))
        host.reportBox = box->widget();
    host.sidePanel = window.findChild<QWidget*>(QStringLiteral("pnl2"));
    QWidget* reportBox = host.reportBox;
    QWidget* sidePanel = host.sidePanel;
    host.placeButton = [reportBox, sidePanel](ButtonPlace place, QAbstractButton* btn) {
        if (place == ButtonPlace::Dashboard) {
            // The area buttons show and place these; until then they wait hidden.
            btn->hide();
            return;
        }
        // Report box and side panel buttons join their container's layout as the default placer
        // would.
        layOut(place == ButtonPlace::ReportBox ? reportBox : sidePanel, place, btn);
    };
    // The window's slots, keyed by the handler names the menu table uses.
    host.actions = {
        {QStringLiteral("N100Click"), [w] { w->logIn(); }}, {QStringLiteral("N107Click"), [w] { w->backupRestore(); }},
        {QStringLiteral("N604Click"), [w] { w->openCalculator(); }}, {QStringLiteral("N605Click"), [w] { w->openNotepad(); }},
        {QStringLiteral("N607Click"), [w] { w->quitProgram(); }}, {QStringLiteral("N608Click"), [w] { w->leaveMessage(); }},
        {QStringLiteral("N610Click"), [w] { w->openWebsite(); }}, {QStringLiteral("N612Click"), [w] { w->showAbout(); }},
    };
    BuildMainMenu(host);
    // Known only now: which handlers the window serves and which screens are registered.
    for (const MenuItem& item : MainMenuItems()) {
        if (item.kind == MenuItem::Entry && !item.handler.isEmpty()) {
            // The window's entry actions only exist after addMenuEntries, so their availability is
            // marked here; a handler with no action is skipped.
            if (QAction* a = window.entryAction(item.handler))
                markAvailability(a, item.handler, item.caption);
        }
    }
}

}  // namespace syt::ui
