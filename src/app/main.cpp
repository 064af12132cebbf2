#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/dbsettings.h"
#include "ui/kit/msg.h"
#include "ui/shell/f_flash.h"
#include "ui/shell/f_main.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <memory>

namespace {

// Until the login dialog opens the database, the program works on the configured file,
// creating the default one on a first start.
// LOGIN: the login issue replaces this with Tt_login, opened from Tt_main's first show.
void connectDatabase()
{
    using namespace syt;
    const QString path = DatabasePath();
    try {
        if (!QFileInfo::exists(path) && path == AppPaths::defaultDatabase())
            Db::CreateDatabase(path);
        Db::main().ConnectDatabase(path);
    } catch (const DbError&) {
        ui::ShowMessage(QStringLiteral("连接失败"));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own dialogs and menus (file dialogs, copy and paste) in Chinese.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    auto splash = std::make_unique<syt::ui::Tt_flash>();
    splash->showNow();
    QApplication::setApplicationName(QStringLiteral("石韵通"));

    syt::ui::Tt_main mainWindow;
    connectDatabase();
    splash.reset();

    // Shown once the loop runs, so that a login closed without logging in can end it.
    QTimer::singleShot(0, &mainWindow, [&mainWindow] { mainWindow.showMaximized(); });
    const int rc = app.exec();
    // Closed while the SQL driver is still loaded.
    syt::Db::main().close();
    return rc;
}
