#pragma once
// Registers the screens of this area with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// Goods, code tables, partners, price strategies and stock pickers.
void RegisterMasterdataScreens();

}  // namespace syt::ui
