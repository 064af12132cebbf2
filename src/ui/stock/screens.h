#pragma once
// Registers the screens of this area with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// Stock-taking, other stock-in and stock-out, transfers and stock status.
void RegisterStockScreens();

}  // namespace syt::ui
