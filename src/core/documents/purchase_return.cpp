/*
 * Posts a purchase return through the same trade posting as the receipt; it differs in its texts,
 * in refusing line groups, and in the step each line takes, StockOutSteps on the purchase pair.
 */
#include "core/documents/purchase_return.h"

namespace syt::documents {

using namespace posting;

const TradeKind& PurchaseReturnKind()
{
    static const TradeKind kind = [] {
        TradeKind k = TradeKindOf(BusinessKind::PurchaseReturn);
        k.waitText = QStringLiteral("正在处理退货商品：%1，请稍候...");
        k.partnerRefusal = QStringLiteral("请选择有效【退回单位】");
        k.handlerRefusal = QStringLiteral("请选择有效【经办人】");
        k.warehouseRefusal = QStringLiteral("请选择有效【存放仓库】");
        k.amountRefusal = QStringLiteral("结算金额大于退货金额,请重新收入");
        k.lineGroup = LineGroup::Refused;  // its lines are picked from stock rows
        return k;
    }();
    return kind;
}

qint64 PostPurchaseReturn(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    // Where the receipt takes StockInSteps, the return's lines take the stock-out steps, which
    // count with the PurchaseAndReturn counters.
    return PostTradeDocument(db, PurchaseReturnKind(), entry, StockOutSteps(JxcPair::Purchase, StockOutCounters::PurchaseAndReturn),
                             progress);
}

}  // namespace syt::documents
