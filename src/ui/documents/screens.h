#pragma once
// Registers the screens of this area with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// Document entry screens, orders, price adjustment, line editor and register.
void RegisterDocumentScreens();

}  // namespace syt::ui
