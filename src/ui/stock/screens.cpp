#include "ui/stock/screens.h"

#include "ui/kit/screens.h"
#include "ui/stock/f_stock.h"

namespace syt::ui {

void RegisterStockScreens()
{
    RegisterScreen(QStringLiteral("Tt_stock"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_stock>(p); });
}

}  // namespace syt::ui
