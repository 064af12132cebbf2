#pragma once
// Tt_dwjc 对外借出单: money lent to a partner and collected back (VoucherScreen).

#include "ui/finance/voucher_screen.h"

namespace syt::ui {

class Tt_dwjc : public VoucherScreen {
    Q_OBJECT
public:
    explicit Tt_dwjc(QWidget* parent = nullptr) : VoucherScreen(finance::VoucherScreen::Dwjc, parent) {}
};

}  // namespace syt::ui
