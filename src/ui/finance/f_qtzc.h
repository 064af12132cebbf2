#pragma once
// Tt_qtzc 其它支出单: other expense to a partner (VoucherScreen).

#include "ui/finance/voucher_screen.h"

namespace syt::ui {

class Tt_qtzc : public VoucherScreen {
    Q_OBJECT
public:
    explicit Tt_qtzc(QWidget* parent = nullptr) : VoucherScreen(finance::VoucherScreen::Qtzc, parent) {}
};

}  // namespace syt::ui
