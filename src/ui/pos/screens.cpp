#include "ui/pos/screens.h"

#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterPosScreens()
{
}

}  // namespace syt::ui
