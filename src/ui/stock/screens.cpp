#include "ui/stock/screens.h"

#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterStockScreens()
{
}

}  // namespace syt::ui
