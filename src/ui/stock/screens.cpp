/*
 * Registers the six stock screens by their class names. Each factory builds its screen under the
 * given parent widget and ignores the ScreenArgs.
 */
#include "ui/stock/screens.h"

#include "ui/kit/screens.h"
#include "ui/stock/f_check_ck.h"
#include "ui/stock/f_check_rk.h"
#include "ui/stock/f_stock.h"
#include "ui/stock/f_store_yd.h"
#include "ui/stock/f_yd_ck.h"
#include "ui/stock/f_yd_rk.h"

namespace syt::ui {

void RegisterStockScreens()
{
    // The registered name is the screen's class name; the factory returns ownership as a
    // unique_ptr.
    RegisterScreen(QStringLiteral("Tt_stock"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_stock>(p); });
    RegisterScreen(QStringLiteral("Tt_check_rk"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_check_rk>(p); });
    RegisterScreen(QStringLiteral("Tt_check_ck"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_check_ck>(p); });
    RegisterScreen(QStringLiteral("Tt_yd_ck"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_yd_ck>(p); });
    RegisterScreen(QStringLiteral("Tt_store_yd"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_store_yd>(p); });
    RegisterScreen(QStringLiteral("Tt_yd_rk"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_yd_rk>(p); });
}

}  // namespace syt::ui
