#include "core/documents/purchase_return.h"

#include "core/posting/stock.h"
#include "core/shell/keys.h"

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
        return k;
    }();
    return kind;
}

qint64 PostPurchaseReturn(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostTradeDocument(
        db, PurchaseReturnKind(), entry,
        [](Db& d, const PostingFrame& frame, const PostingLine& line) {
            const int goodsid = line.work.goodsid;
            const double q = line.work.total;
            const double a = line.work.amount;
            const double p = line.work.price;
            const int r = NextPackReturnNo(d, goodsid);
            const int k = NextPackNo(d, goodsid);
            // The cost record takes the goods' stored price after the issue (the line price
            // when the row was just created).
            const LineRows rows = ReadLineRows(d, line.store, goodsid, JxcPair::Purchase);
            const double c = StockOutUpdate(d, StockKey::Goods(goodsid), rows.goods, q, a, p).price;
            StockOutUpdate(d, StockKey::Store(line.store, goodsid), rows.store, q, a, p);
            JxcUpdate(d, goodsid, JxcPair::Purchase, rows.jxc, -q, -a, -q, -a);
            BillLineWrite(d, TradeLine(frame, line));
            PackNoUpdate(d, goodsid, k, c);
            PackReturnNoUpdate(d, goodsid, r, c);
            return a;
        },
        progress);
}

}  // namespace syt::documents
