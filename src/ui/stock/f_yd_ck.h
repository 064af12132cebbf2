#pragma once
// Tt_yd_ck: other stock-out (其它方式出库单): goods picked from the stock of a warehouse that
// leave by any way but a sale (breakage, gifts, goods lent out), booked like a return to the
// partner at the line price.

#include "ui/stock/stock_entry.h"

namespace syt::ui {

class Tt_yd_ck : public StockEntryScreen {
    Q_OBJECT
public:
    explicit Tt_yd_ck(QWidget* parent = nullptr);

protected:
    void findGoods() override;
    QWidget* focusAfterEnter(QWidget* from) override;
};

DocumentConfig YdCkConfig();

}  // namespace syt::ui
