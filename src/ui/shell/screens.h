#pragma once
// Registers every screen built so far with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// The employee, password and rights screens of the shell, and the login's account choice.
void RegisterShellScreens();

// Every area's screens; runs once, later calls do nothing.
void RegisterBuiltinScreens();

}  // namespace syt::ui
