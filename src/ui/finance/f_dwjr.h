#pragma once
// Tt_dwjr 对外借入单: money borrowed from a partner and paid back (VoucherScreen).

#include "ui/finance/voucher_screen.h"

namespace syt::ui {

class Tt_dwjr : public VoucherScreen {
    Q_OBJECT
public:
    explicit Tt_dwjr(QWidget* parent = nullptr) : VoucherScreen(finance::VoucherScreen::Dwjr, parent) {}
};

}  // namespace syt::ui
