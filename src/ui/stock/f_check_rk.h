#pragma once
// Tt_check_rk: stock surplus (库存报溢): goods found in a warehouse over its stock, booked at
// the unit cost of the cost rule without re-averaging.

#include "ui/stock/stock_entry.h"

namespace syt::ui {

class Tt_check_rk : public StockEntryScreen {
    Q_OBJECT
public:
    explicit Tt_check_rk(QWidget* parent = nullptr);

protected:
    void findGoods() override;
    qint64 postLines(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress) override;
    QWidget* focusAfterEnter(QWidget* from) override;
};

DocumentConfig CheckRkConfig();

}  // namespace syt::ui
