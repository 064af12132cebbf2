/*
 * Posts the sales delivery, and holds the line writing that deliveries and sales returns share.
 * PostTradeDocument carries the header and the money. The lambda moves each line out of its
 * warehouse at that warehouse's cost, books quantity, amount and cost into the wholesale
 * statistics and margin, then writes the document line and cost records through WriteSalesLine.
 */
#include "core/documents/sales_delivery.h"

#include "core/posting/stock.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt::documents {

using namespace posting;

// Cost and margin come from the value the stock moved by, and only the rate takes the sign.
// Example: cost 30, a 50, sign -1 gives cb 30, ml 20, mll = MarginRate(20, -50) = -40.
LineMargin SalesLineMarginOfCost(double cost, double a, int sign)
{
    LineMargin m;
    m.cb = Round6(cost);
    m.ml = Round6(a - cost);
    m.mll = MarginRate(m.ml, sign * a);
    return m;
}

LineMargin SalesLineMargin(double q, double a, double c, int sign)
{
    return SalesLineMarginOfCost(q * c, a, sign);
}

void WriteSalesLine(Db& db, const PostingFrame& frame, const PostingLine& line, double cost, double k, int nP, int nR)
{
    const double q = line.work.total;
    const double a = line.work.amount;
    const LineMargin m = SalesLineMarginOfCost(cost, a, frame.sign);
    BillLine bill = frame.line(line.work.goodsid);
    bill.price = line.work.price;
    // Quantity and amount carry the direction's sign, so a return line is stored negative while
    // its cb and ml stay as computed.
    bill.total = frame.sign * q;
    bill.amount = frame.sign * a;
    bill.store = line.store;
    bill.bz = line.goods.bz;
    bill.cb = m.cb;
    bill.ml = m.ml;
    bill.mll = m.mll;
    BillLineWrite(db, bill);
    PackNoUpdate(db, line.work.goodsid, nP, k);
    PackReturnNoUpdate(db, line.work.goodsid, nR, k);
}

const TradeKind& SalesDeliveryKind()
{
    static const TradeKind kind = [] {
        TradeKind k = TradeKindOf(BusinessKind::SalesDelivery);
        k.waitText = QStringLiteral("正在处理销售商品：%1，请稍候...");
        k.partnerRefusal = QStringLiteral("请选择有效【采购单位】");
        k.handlerRefusal = QStringLiteral("请选择有效【经办人】");
        k.warehouseRefusal = QStringLiteral("请选择有效【出货仓库】");
        k.amountRefusal = QStringLiteral("结算金额大于出库金额,请重新收入");
        k.lineGroup = LineGroup::Refused;  // its lines are picked from stock rows
        return k;
    }();
    return kind;
}

qint64 PostSalesDelivery(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostTradeDocument(
        db, SalesDeliveryKind(), entry,
        [](Db& d, const PostingFrame& frame, const PostingLine& line) {
            const int goodsid = line.work.goodsid;
            const double q = line.work.total;
            const double a = line.work.amount;
            const int nP = NextPackNo(d, goodsid);
            const int nR = NextPackReturnNo(d, goodsid);
            // The warehouse the goods leave sets the cost; the goods' row moves with it. A
            // missing warehouse row starts at -q with no value.
            const LineRows rows = ReadLineRows(d, line.store, goodsid, JxcPair::Wholesale, MarginKind::Wholesale);
            const StockRow& before = rows.store;
            const double c = before.found ? before.price : 0;
            StockMove m;
            m.qty = -q;
            m.value = -q * c;
            m.roundAmount = true;
            m.atRowCost = true;
            m.createTotal = -q;
            const StockPair moved = MoveStoreAndGoods(d, line.store, goodsid, before, rows.goods, m);
            // The cost is taken from what MoveStoreAndGoods reports, not recomputed as q x c.
            // Example: q 2 at c 10.5, a 30: value -21, cost 21, margin delta 30 - 21 = 9.
            const double cost = -moved.value;
            // The wholesale pair rises by the quantity and amount sold, and the running stock
            // falls by q and by the cost, with its value rounded to six places.
            const JxcRow jxc = JxcUpdate(d, goodsid, JxcPair::Wholesale, rows.jxc, q, a, -q, -cost, JxcRoundStockValue);
            JxcMarginUpdate(d, goodsid, MarginKind::Wholesale, jxc, a - cost);
            WriteSalesLine(d, frame, line, cost, moved.goods.price, nP, nR);
            // The line's amount, to six places, is what the lambda hands back to
            // PostTradeDocument.
            return Round6(a);
        },
        progress);
}

}  // namespace syt::documents
