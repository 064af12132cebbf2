#pragma once
// Stock-taking (库存盈亏, t_check_ck) and stock surplus (库存报溢, t_check_rk): documents
// without partner or money that set or raise the stock of a warehouse, valued by a cost
// rule read at posting time for all lines alike.
//
// Stock-taking: each line holds the counted quantity C of a goods in the warehouse it was
// picked from. The warehouse row is set to C at C x cost; the goods' stock and the statistics
// (totalyk/amountyk) move by what that changed in quantity and value, which is the line's.
// Surplus: each line adds its quantity S at S x cost to the document's warehouse and to the
// goods' stock. Both rows take their cost by the stock rule.

#include "core/posting/posting.h"
#include "core/stock/costrule.h"

namespace syt::stock {

// What the clerk left in the header boxes.
struct CountEntry {
    QString warehouse;  // 盈亏仓库 / 报溢仓库
    QString handler;    // 经办人
    QDate date;         // invalid: today
    QString remark;     // 摘要
    CostRule rule = CostRule::None;
    std::optional<posting::ShownLines> shown;  // the lines as the screen showed them
};

// The checks run in the order warehouse, handler, cost rule, each throwing
// posting::Refusal; a posting without a cost rule is refused (the unit cost would be
// undefined). Lines whose goods record is gone are skipped. Returns the document number,
// 0 when the work table was empty (nothing happens then). The work table is emptied in the
// same transaction.
qint64 PostStockCount(Db& db, const CountEntry& entry, const posting::LineProgress& progress = {});
qint64 PostStockSurplus(Db& db, const CountEntry& entry, const posting::LineProgress& progress = {});

// The refusal of a goods pick or a posting without a cost rule.
QString CountCostRuleRefusal();    // "请选择一种盘点成本价格策略"
QString SurplusCostRuleRefusal();  // "请选择一种报溢成本价格策略"

}  // namespace syt::stock
