/*
 * Two helpers for screens that guard what they open. RightCheck asks the database whether the
 * session's user holds a right and shows either the refusal or the database error. RunScreenEntry
 * replays a main-menu screen entry with that entry's own check and open mode.
 */
#include "ui/kit/rightcheck.h"

#include "core/data/db.h"
#include "core/shell/menu.h"
#include "core/shell/session.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"

namespace syt::ui {

bool RightCheck(const QString& right, RefusalWording wording, QWidget* parent)
{
    try {
        if (HasRight(Db::main(), Session::current().userid, right))
            return true;
    } catch (const std::exception& e) {
        ShowError(e, parent);
        return false;
    }
    ShowMessage(RefusalText(right, wording), parent);
    return false;
}

void RunScreenEntry(const QString& handler, QWidget* parent)
{
    const MenuItem* e = FindMenuEntry(handler);
    // An unknown handler, or an entry that opens no screen, returns silently.
    if (!e || e->action != MenuAction::Screen)
        return;
    try {
        const EntryCheck c = CheckMenuEntry(Db::main(), Session::current(), *e);
        if (!c.allowed) {
            ShowMessage(c.refusal, parent);
            return;
        }
        ScreenArgs args;
        args.mode = e->mode;
        // A screen class with no factory gives null and nothing opens. The dialog is destroyed
        // once OpenModal returns.
        const std::unique_ptr<QDialog> screen = CreateScreen(e->screen, parent, args);
        if (screen)
            OpenModal(*screen);
    } catch (const std::exception& err) {
        ShowError(err, parent);
    }
}

}  // namespace syt::ui
