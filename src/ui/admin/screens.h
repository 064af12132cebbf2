#pragma once
// Registers the screens of this area with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// Initialisation, backup, import, attendance and schedule.
void RegisterAdminScreens();

}  // namespace syt::ui
