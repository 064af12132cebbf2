#include "core/admin/backup.h"
#include "core/util/clock.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/placement.h"
#include "ui/shell/f_flash.h"
#include "ui/shell/f_login.h"
#include "ui/shell/f_main.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/qttexts.h"

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own dialogs and menus (file and print dialogs, copy and paste) in Chinese.
    syt::ui::InstallQtChineseTexts();
    // No file dialog may read data.db to draw its icon: that drops SQLite's locks.
    syt::ui::InstallFileDialogGuard();
    // Every window opens inside the screen, title bar included, whatever its size.
    syt::ui::WindowPlacement placement;
    auto splash = std::make_unique<syt::ui::Tt_flash>();
    splash->showNow();
    QApplication::setApplicationName(QStringLiteral("石韵通"));

    syt::ui::Tt_main mainWindow;
    syt::ui::BuildMainMenu(mainWindow);
    // Every show of the main window (start-up and 用户登录) logs in; the database is opened there.
    syt::ui::Tt_main::setLoginHook([](syt::ui::Tt_main& w) { syt::ui::RunLoginDialog(&w); });
    // Every screen shows its tips in the main window's help panel while it is open.
    syt::ui::Tt_base_1::SetHelpHook(syt::ui::Tt_main::screenHelpHook());
    syt::ui::SetStartupReminders(
        [&mainWindow](syt::Db& db) { mainWindow.loadReminders(db, syt::Now().date()); });
    splash.reset();
    // A restore cut off with its program: its work files go, and the user is told what became
    // of the data before anyone logs in.
    if (const QString said = syt::admin::FinishInterruptedRestore(); !said.isEmpty())
        syt::ui::Msg(said, QStringLiteral("恢复"), QMessageBox::Information);

    // Shown once the loop runs, so that a login closed without logging in can end it.
    QTimer::singleShot(0, &mainWindow, [&mainWindow] { mainWindow.showMaximized(); });
    return app.exec();
}
