#pragma once
// Registers the screens of this area with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// Settlement, accounts, vouchers, cash book and payable and receivable reports.
void RegisterFinanceScreens();

}  // namespace syt::ui
