#pragma once
// The cost rule of the stock documents (价格策略 / 默认价格策略 box): the unit cost of a
// counted or surplus line, and the default price of an other stock-in or stock-out line.

#include "core/data/db.h"

#include <QString>
#include <QStringList>

namespace syt::stock {

enum class CostRule {
    None = -1,          // the box names neither rule
    AverageCost = 0,    // 平均成本价: the warehouse row's average cost
    LatestPurchase = 1, // 最近进价: the goods' latest purchase price (t_packno.zjjj)
};

// The box's items, in this order: "平均成本价", "最近进价".
QStringList CostRuleItems();
// The rule a box text names; None for any other text.
CostRule CostRuleOf(const QString& text);

// The unit cost by the rule: the price of the t_store row (store, goods), or the goods'
// zjjj; 0 when there is no such row (and for None).
double UnitCost(Db& db, CostRule rule, const QString& store, int goodsid);

// The price a goods pick puts into the price box of the other stock-in and stock-out:
// "%.2f" of the warehouse row's cost, the latest purchase price in the general format, "0"
// without a row or a rule.
QString DefaultPriceText(Db& db, CostRule rule, const QString& store, int goodsid);

}  // namespace syt::stock
