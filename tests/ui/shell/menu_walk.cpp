/*
 * Walks the main menu for the tests. run takes every entry of MainMenuItems that opens a
 * registered screen, then for each one calls the optional before hook, RunMenuEntry on the given
 * host and the optional after hook, and returns how many entries it ran. The StandIns object is
 * built in the constructor and lives as long as the walk. While it lives, print dialogs and
 * program starts are answered with false, termination does nothing, and the display, printers and
 * clip player go to recording objects.
 */
#include "menu_walk.h"

#include "core/util/scopedhook.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "devices/voice.h"
#include "ui/kit/report_print.h"
#include "ui/kit/screens.h"
#include "ui/kit/shellrun.h"
#include "ui/shell/f_login.h"
#include "ui/shell/main_menu.h"

namespace syt::test {

using namespace syt::ui;

// Each member installs its replacement through its setter when StandIns is constructed, so the
// replacements are in place before the first run and stay for every later run.
struct MenuWalk::StandIns {
    ScopedHook<PrintDialogHook> print{&SetPrintDialogHook, [](QPrinter&) { return false; }};
    ScopedHook<ProgramStarter> starter{&SetProgramStarter, [](const QString&, const QStringList&) { return false; }};
    ScopedHook<TerminateHandler> terminate{&SetTerminateHandler, [] {}};
    ScopedHook<std::shared_ptr<devices::DisplayDriver>> display{&devices::SetCustomerDisplay,
                                                                std::make_shared<devices::RecordingDisplayDriver>()};
    ScopedHook<std::shared_ptr<devices::PrinterTransports>> printers{&devices::SetPrinterTransports,
                                                                     std::make_shared<devices::RecordingTransports>()};
    ScopedHook<std::shared_ptr<devices::ClipPlayer>> clips{&devices::SetClipPlayer,
                                                           std::make_shared<devices::RecordingClipPlayer>()};
};

MenuWalk::MenuWalk() : m_standIns(std::make_unique<StandIns>())
{
}

MenuWalk::~MenuWalk() = default;

int MenuWalk::run(QWidget* host, const std::function<void(const MenuItem&)>& before,
                  const std::function<void(const MenuItem&)>& after) const
{
    int entries = 0;
    for (const MenuItem& m : MainMenuItems()) {
        // Separators and other kinds, actions other than opening a screen, and screens not
        // registered in this build are skipped without counting, so before and after never see
        // them.
        if (m.kind != MenuItem::Entry || m.action != MenuAction::Screen || !ScreenRegistered(m.screen))
            continue;
        ++entries;
        if (before)
            before(m);
        RunMenuEntry(m.handler, host);
        if (after)
            after(m);
    }
    return entries;
}

}  // namespace syt::test
