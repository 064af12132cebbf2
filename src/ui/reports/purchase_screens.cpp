/*
 * Registers four purchase report screens under their menu handler names; each factory builds its
 * window under the given parent.
 */
#include "ui/reports/purchase_screens.h"

#include "ui/reports/f_buy_detail.h"
#include "ui/reports/f_buy_hz.h"
#include "ui/reports/f_company_gz.h"
#include "ui/reports/f_jb_cg_detail.h"
#include "ui/shell/screens.h"

namespace syt::ui {

void RegisterPurchaseReportScreens()
{
    RegisterScreen(QStringLiteral("N506Click"), [](QWidget* p, int) { return std::make_unique<Tt_buy_hz>(p); });
    RegisterScreen(QStringLiteral("N502Click"), [](QWidget* p, int mode) {
        // The mode is clamped to at least 1. Example: mode 0 or -1 opens PurchaseDetailMode 1,
        // while mode 2 stays 2.
        return std::make_unique<Tt_buy_detail>(reports::PurchaseDetailMode(mode > 0 ? mode : 1), p);
    });
    RegisterScreen(QStringLiteral("N509Click"), [](QWidget* p, int) { return std::make_unique<Tt_company_gz>(p); });
    RegisterScreen(QStringLiteral("N523Click"), [](QWidget* p, int) { return std::make_unique<Tt_jb_cg_detail>(p); });
}

}  // namespace syt::ui
