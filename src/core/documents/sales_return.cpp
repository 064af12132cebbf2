/*
 * Posts a sales return with the same trade posting and line writing as the delivery, but the stock
 * moves the other way. Each line comes back into its warehouse at that warehouse's cost. The
 * wholesale statistics and margin are lowered by what a delivery adds.
 */
#include "core/documents/sales_return.h"

#include "core/documents/sales_delivery.h"
#include "core/posting/stock.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt::documents {

using namespace posting;

const TradeKind& SalesReturnKind()
{
    static const TradeKind kind = [] {
        TradeKind k = TradeKindOf(BusinessKind::SalesReturn);
        k.waitText = QStringLiteral("正在处理退回商品：%1，请稍候...");
        k.partnerRefusal = QStringLiteral("请选择有效【退回单位】");
        k.handlerRefusal = QStringLiteral("请选择有效【经办人】");
        k.warehouseRefusal = QStringLiteral("请选择有效【退回仓库】");
        k.amountRefusal = QStringLiteral("结算金额大于退回金额,请重新收入");
        return k;
    }();
    return kind;
}

qint64 PostSalesReturn(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostTradeDocument(
        db, SalesReturnKind(), entry,
        [](Db& d, const PostingFrame& frame, const PostingLine& line) {
            const int goodsid = line.work.goodsid;
            const double q = line.work.total;
            const double a = line.work.amount;
            const double p = line.work.price;
            const int nR = NextPackReturnNo(d, goodsid);
            const int nP = NextPackNo(d, goodsid);
            // Back into the warehouse at its own cost, the goods' row by the same value: what
            // the warehouse took is the line's cost. A missing warehouse row takes the
            // return's price and amount.
            const LineRows rows = ReadLineRows(d, line.store, goodsid, JxcPair::Wholesale, MarginKind::Wholesale);
            const StockRow& before = rows.store;
            const double c = before.found ? before.price : 0;
            StockMove m;
            m.qty = q;
            m.value = q * c;
            m.roundAmount = true;
            m.atRowCost = true;
            m.createTotal = q;
            m.createAmount = a;
            m.createPrice = p;
            const StockPair moved = MoveStoreAndGoods(d, line.store, goodsid, before, rows.goods, m);
            // Here the moved value is positive: it is the cost the warehouse took back. Example: q
            // 1 at c 8, a 12: cost 8, pair -1 and -12, stock +1 and +8, margin delta 8 - 12 = -4.
            const double cost = moved.value;
            const JxcRow jxc = JxcUpdate(d, goodsid, JxcPair::Wholesale, rows.jxc, -q, -a, q, cost, JxcRoundStockValue);
            // The delta is the opposite of a delivery's a - cost, so delivering and then returning
            // the same line at the same cost cancels in ml.
            JxcMarginUpdate(d, goodsid, MarginKind::Wholesale, jxc, cost - a);
            WriteSalesLine(d, frame, line, cost, moved.goods.price, nP, nR);
            // As in the delivery, the line's amount to six places goes back to PostTradeDocument.
            return Round6(a);
        },
        progress);
}

}  // namespace syt::documents
