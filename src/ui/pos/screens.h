#pragma once
// Registers the screens of this area with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// The till, its settings, the cash box and the member screens.
void RegisterPosScreens();

}  // namespace syt::ui
