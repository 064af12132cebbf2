/*
 * Posts a purchase receipt through the shared trade posting, with the receipt's texts and
 * StockInSteps on the purchase pair as the step each line takes.
 */
#include "core/documents/purchase_receipt.h"

namespace syt::documents {

using namespace posting;

const TradeKind& PurchaseReceiptKind()
{
    // Built once, on the first call, from the defaults of its business kind; only the wait and
    // refusal texts are set here.
    static const TradeKind kind = [] {
        TradeKind k = TradeKindOf(BusinessKind::PurchaseReceipt);
        k.waitText = QStringLiteral("正在处理入库商品：%1，请稍候...");
        k.partnerRefusal = QStringLiteral("请选择有效【供货单位】");
        k.handlerRefusal = QStringLiteral("请选择有效【经办人】");
        k.warehouseRefusal = QStringLiteral("请选择有效【存放仓库】");
        k.amountRefusal = QStringLiteral("结算金额大于入库金额,请重新收入");
        return k;
    }();
    return kind;
}

qint64 PostPurchaseReceipt(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostTradeDocument(db, PurchaseReceiptKind(), entry, StockInSteps(JxcPair::Purchase), progress);
}

}  // namespace syt::documents
