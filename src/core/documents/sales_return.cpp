#include "core/documents/sales_return.h"

#include "core/documents/sales_delivery.h"
#include "core/documents/stock.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt::documents {

const TradeKind& SalesReturnKind()
{
    static const TradeKind kind = [] {
        TradeKind k;
        k.table = WorkTable::SaleTh;
        k.ywlx = ywlx::SalesReturn();
        k.sign = -1;
        k.money = {finance::Side::Receivable, finance::Direction::Out, szxm::SalesRefund()};
        k.waitText = QStringLiteral("正在处理退回商品：%1，请稍候...");
        k.partnerRefusal = QStringLiteral("请选择有效【退回单位】");
        k.handlerRefusal = QStringLiteral("请选择有效【经办人】");
        k.warehouseRefusal = QStringLiteral("请选择有效【退回仓库】");
        k.amountRefusal = QStringLiteral("结算金额大于退回金额,请重新收入");
        return k;
    }();
    return kind;
}

namespace {

struct TakenBack {
    double cost = 0;  // the row's price before the return, 0 when the row was missing
    StockRow row;     // as written
};

// Takes q back into a stock row at the row's own average cost; a missing row is created at
// the return's price p and amount a.
TakenBack TakeBack(Db& db, const StockKey& key, double q, double a, double p)
{
    const StockRow before = ReadStock(db, key);
    TakenBack t;
    t.cost = before.found ? before.price : 0;
    StockMove m;
    m.qty = q;
    m.value = q * t.cost;
    m.roundAmount = true;
    m.createTotal = q;
    m.createAmount = a;
    m.createPrice = p;
    t.row = MoveStock(db, key, m);
    return t;
}

}  // namespace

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
            // The goods' row first, at its own cost; then the warehouse's, whose cost is the
            // line's cost.
            const double k = TakeBack(d, StockKey::Goods(goodsid), q, a, p).row.price;
            const double c = TakeBack(d, StockKey::Store(line.store, goodsid), q, a, p).cost;
            JxcUpdate(d, goodsid, JxcPair::Wholesale, -q, -a, q, q * c, JxcRoundStockValue);
            JxcMarginUpdate(d, goodsid, MarginKind::Wholesale, q * c - a);
            WriteSalesLine(d, frame, line, c, k, nP, nR);
            return Round6(a);
        },
        progress);
}

}  // namespace syt::documents
