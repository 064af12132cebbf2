#pragma once
// Tt_yd_rk: other stock-in (其它方式入库单): goods that come in by any way but a purchase,
// at a price the default price rule proposes (平均成本价 of the warehouse, or 最近进价),
// against the supplying partner's payable.

#include "ui/stock/stock_entry.h"

namespace syt::ui {

class Tt_yd_rk : public StockEntryScreen {
    Q_OBJECT
public:
    explicit Tt_yd_rk(QWidget* parent = nullptr);

protected:
    void findGoods() override;
    QWidget* focusAfterEnter(QWidget* from) override;
};

// The configuration of the screen.
DocumentConfig YdRkConfig();

}  // namespace syt::ui
