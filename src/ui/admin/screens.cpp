/*
 * Registers the four admin screens under their class names. Each factory builds its screen from
 * the parent and the ScreenArgs.
 */
#include "ui/admin/screens.h"

#include "ui/admin/f_csh.h"
#include "ui/admin/f_qcdr.h"
#include "ui/admin/f_rc.h"
#include "ui/admin/f_ygkq.h"
#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterAdminScreens()
{
    RegisterScreen(QStringLiteral("Tt_csh"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_csh>(p); });
    // Only a mode equal to PurchaseReceipt selects it; every other mode value becomes Menu.
    RegisterScreen(QStringLiteral("Tt_qcdr"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_qcdr>(
            a.mode == int(admin::ImportMode::PurchaseReceipt) ? admin::ImportMode::PurchaseReceipt : admin::ImportMode::Menu, p);
    });
    RegisterScreen(QStringLiteral("Tt_rc"),
                   [](QWidget* p, const ScreenArgs& a) { return std::make_unique<Tt_rc>(a.reportOpen(), p); });
    RegisterScreen(QStringLiteral("Tt_ygkq"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_ygkq>(p); });
}

}  // namespace syt::ui
