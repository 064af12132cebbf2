#include "ui/finance/screens.h"

#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterFinanceScreens()
{
}

}  // namespace syt::ui
