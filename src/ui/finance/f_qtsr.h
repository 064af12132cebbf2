#pragma once
// Tt_qtsr 其它收入单: other income from a partner (VoucherScreen).

#include "ui/finance/voucher_screen.h"

namespace syt::ui {

class Tt_qtsr : public VoucherScreen {
    Q_OBJECT
public:
    explicit Tt_qtsr(QWidget* parent = nullptr) : VoucherScreen(finance::VoucherScreen::Qtsr, parent) {}
};

}  // namespace syt::ui
