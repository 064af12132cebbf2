#include "core/documents/sales_delivery.h"

#include "core/documents/stock.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt::documents {

LineMargin SalesLineMargin(double q, double a, double c, int sign)
{
    LineMargin m;
    m.cb = Round6(q * c);
    m.ml = Round6(a - q * c);
    m.mll = MarginRate(m.ml, sign * a);
    return m;
}

void WriteSalesLine(Db& db, const PostingFrame& frame, const PostingLine& line, double c, double k, int nP, int nR)
{
    const double q = line.work.total;
    const double a = line.work.amount;
    const LineMargin m = SalesLineMargin(q, a, c, frame.sign);
    BillLine bill = frame.line(line.work.goodsid);
    bill.price = line.work.price;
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
        TradeKind k;
        k.table = WorkTable::SaleCk;
        k.ywlx = ywlx::SalesDelivery();
        k.sign = 1;
        k.money = {finance::Side::Receivable, finance::Direction::In, szxm::SalesReceipt()};
        k.waitText = QStringLiteral("正在处理销售商品：%1，请稍候...");
        k.partnerRefusal = QStringLiteral("请选择有效【采购单位】");
        k.handlerRefusal = QStringLiteral("请选择有效【经办人】");
        k.warehouseRefusal = QStringLiteral("请选择有效【出货仓库】");
        k.amountRefusal = QStringLiteral("结算金额大于出库金额,请重新收入");
        return k;
    }();
    return kind;
}

namespace {

// An issue of q at cost c: total -= q, amount := Round6(amount - q x c), re-averaged; a
// missing row starts at -q with no value and price 0.
StockRow IssueAtCost(Db& db, const StockKey& key, double q, double c)
{
    StockMove m;
    m.qty = -q;
    m.value = -q * c;
    m.roundAmount = true;
    m.createTotal = -q;
    return MoveStock(db, key, m);
}

}  // namespace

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
            // The warehouse the goods leave sets the cost, for its own row and the goods' row.
            const StockKey store = StockKey::Store(line.store, goodsid);
            const StockRow before = ReadStock(d, store);
            const double c = before.found ? before.price : 0;
            IssueAtCost(d, store, q, c);
            const double k = IssueAtCost(d, StockKey::Goods(goodsid), q, c).price;
            JxcUpdate(d, goodsid, JxcPair::Wholesale, q, a, -q, -q * c, JxcRoundStockValue);
            JxcMarginUpdate(d, goodsid, MarginKind::Wholesale, a - q * c);
            WriteSalesLine(d, frame, line, c, k, nP, nR);
            return Round6(a);
        },
        progress);
}

}  // namespace syt::documents
