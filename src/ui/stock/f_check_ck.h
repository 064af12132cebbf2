#pragma once
// Tt_check_ck: stock-taking (库存盈亏): the counted quantity of goods picked from the stock of
// any warehouse; posting sets each warehouse row to its count and books the difference as a
// gain or loss at the unit cost of the cost rule.

#include "ui/stock/stock_entry.h"

namespace syt::ui {

class Tt_check_ck : public StockEntryScreen {
    Q_OBJECT
public:
    explicit Tt_check_ck(QWidget* parent = nullptr);

protected:
    void findGoods() override;
    qint64 postLines(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress) override;
    QWidget* focusAfterEnter(QWidget* from) override;
};

DocumentConfig CheckCkConfig();

}  // namespace syt::ui
