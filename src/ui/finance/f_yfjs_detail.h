#pragma once
// Tt_yfjs_detail 应付结算: the settlement of the payables side's open bills (SettlementScreen).

#include "ui/finance/settlement_screen.h"

namespace syt::ui {

class Tt_yfjs_detail : public SettlementScreen {
    Q_OBJECT
public:
    explicit Tt_yfjs_detail(QWidget* parent = nullptr) : SettlementScreen(posting::Side::Payable, parent) {}
};

}  // namespace syt::ui
