#include "ui/admin/screens.h"

#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterAdminScreens()
{
}

}  // namespace syt::ui
