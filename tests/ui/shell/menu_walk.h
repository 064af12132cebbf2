#pragma once
// The walk of the main menu that the rights crawl and the server login share: every entry
// whose screen is built, run as the menu runs it (right check included), with nothing
// leaving the program: print dialogs cancelled, helpers not started, the login's end of the
// program ignored, devices recording stand-ins. The caller's OpenCapture receives each screen
// and its MsgCapture and FileDialogCapture the boxes and file dialogs.

#include "core/shell/menu.h"

#include <functional>
#include <memory>

class QWidget;

namespace syt::test {

class MenuWalk {
public:
    MenuWalk();
    ~MenuWalk();
    MenuWalk(const MenuWalk&) = delete;
    MenuWalk& operator=(const MenuWalk&) = delete;

    // Runs each entry, before(entry) first and after(entry) once it returned; returns how
    // many entries ran.
    int run(QWidget* host, const std::function<void(const MenuItem&)>& before = {},
            const std::function<void(const MenuItem&)>& after = {}) const;

private:
    struct StandIns;
    std::unique_ptr<StandIns> m_standIns;
};

}  // namespace syt::test
