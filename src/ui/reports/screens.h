#pragma once
// Registers the screens of this area with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// The trade and stock report screens.
void RegisterReportScreens();

}  // namespace syt::ui
