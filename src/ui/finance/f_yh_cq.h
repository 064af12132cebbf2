#pragma once
// Tt_yh_cq 账户存取: deposits into and withdrawals from a money account, against the pseudo partner 账户往来 (VoucherScreen).

#include "ui/finance/voucher_screen.h"

namespace syt::ui {

class Tt_yh_cq : public VoucherScreen {
    Q_OBJECT
public:
    explicit Tt_yh_cq(QWidget* parent = nullptr) : VoucherScreen(finance::VoucherScreen::YhCq, parent) {}
};

}  // namespace syt::ui
