/*
 * Fills the screen registry at start-up. RegisterBuiltinScreens calls each area's registration in
 * turn, and the shell goes first with its rights screen and the employee screens.
 */
#include "ui/shell/screens.h"

#include "ui/admin/screens.h"
#include "ui/documents/screens.h"
#include "ui/finance/screens.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/screens.h"
#include "ui/pos/screens.h"
#include "ui/reports/screens.h"
#include "ui/shell/f_user_info.h"
#include "ui/shell/f_user_qx.h"
#include "ui/stock/screens.h"

namespace syt::ui {

void RegisterShellScreens()
{
    RegisterScreen(QStringLiteral("Tt_user_qx"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_user_qx>(p); });
    RegisterEmployeeScreens();  // also the login's account choice
}

void RegisterBuiltinScreens()
{
    // The static flag turns a second call into a no-op, so no screen is registered twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterShellScreens();
    RegisterMasterdataScreens();
    RegisterDocumentScreens();
    RegisterStockScreens();
    RegisterFinanceScreens();
    RegisterPosScreens();
    RegisterReportScreens();
    RegisterAdminScreens();
}

}  // namespace syt::ui
