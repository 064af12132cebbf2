#pragma once
// Adding a picked goods as a line of a stock document's work table (加入盈亏单, 加入报溢单,
// 加入异动单, 加入移库单).

#include "core/data/db.h"
#include "core/posting/kinds.h"

#include <QString>

namespace syt::stock {

struct StockLineInput {
    QString goodsid;   // the hidden goods id of the pick; empty when nothing was picked
    QString store;     // the line's warehouse (trimmed when stored)
    QString quantity;  // as typed: empty or "0" counts as 1
    QString price;     // as typed, tables with a price only: empty counts as 0
    // Stock-taking: a typed 0 is a count of 0, the commonest count.
    bool zeroIsQuantity = false;
};

// Appends the line with the goods' texts, price, quantity and amount through "%.6f".
// Returns the refusal to show (the code box takes the focus then), empty when added:
// "请重新选择商品信息！" without a pick, "请检查商品信息后重新录入！" when the goods is gone.
QString AddStockLine(Db& db, posting::WorkTable table, const StockLineInput& input);

}  // namespace syt::stock
