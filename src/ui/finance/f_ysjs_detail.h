#pragma once
// Tt_ysjs_detail 应收结算: the settlement of the receivables side's open bills (SettlementScreen).

#include "ui/finance/settlement_screen.h"

namespace syt::ui {

class Tt_ysjs_detail : public SettlementScreen {
    Q_OBJECT
public:
    explicit Tt_ysjs_detail(QWidget* parent = nullptr) : SettlementScreen(posting::Side::Receivable, parent) {}
};

}  // namespace syt::ui
