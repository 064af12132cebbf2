#include "core/stock/otherstock.h"

#include "core/posting/stock.h"
#include "core/shell/keys.h"

namespace syt::stock {

using namespace posting;

namespace {

TradeKind kindOf(BusinessKind kind, const char* wait, const char* partner, const char* warehouse, const char* amount)
{
    TradeKind k = TradeKindOf(kind);
    k.waitText = QString::fromUtf8(wait);
    k.partnerRefusal = QString::fromUtf8(partner);
    k.handlerRefusal = QStringLiteral("请选择有效【经办人】");
    k.warehouseRefusal = QString::fromUtf8(warehouse);
    k.amountRefusal = QString::fromUtf8(amount);
    return k;
}

}  // namespace

const TradeKind& OtherStockInKind()
{
    static const TradeKind kind =
        kindOf(BusinessKind::OtherStockIn, "正在处理入库商品：%1，请稍候...", "请选择有效【供货单位】", "请选择有效【存放仓库】",
               "结算金额大于入库金额,请重新收入");
    return kind;
}

const TradeKind& OtherStockOutKind()
{
    static const TradeKind kind =
        kindOf(BusinessKind::OtherStockOut, "正在处理退货商品：%1，请稍候...", "请选择有效【购货单位】", "请选择有效【出库仓库】",
               "结算金额大于退货金额,请重新收入");
    return kind;
}

qint64 PostOtherStockIn(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostTradeDocument(db, OtherStockInKind(), entry, StockInSteps(JxcPair::Other), progress);
}

qint64 PostOtherStockOut(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostTradeDocument(
        db, OtherStockOutKind(), entry,
        [](Db& d, const PostingFrame& frame, const PostingLine& line) {
            const int goodsid = line.work.goodsid;
            const double q = line.work.total;
            const double a = line.work.amount;
            const double p = line.work.price;
            const int n = NextPackReturnNo(d, goodsid);
            // Out at the line amount, not at the average cost: the cost record takes the
            // goods' price after the issue.
            const LineRows rows = ReadLineRows(d, line.store, goodsid, JxcPair::Other);
            const double c = StockOutUpdate(d, StockKey::Goods(goodsid), rows.goods, q, a, p).price;
            StockOutUpdate(d, StockKey::Store(line.store, goodsid), rows.store, q, a, p);
            JxcUpdate(d, goodsid, JxcPair::Other, rows.jxc, -q, -a, -q, -a);
            BillLineWrite(d, TradeLine(frame, line));
            PackReturnNoUpdate(d, goodsid, n, c);
            return a;
        },
        progress);
}

}  // namespace syt::stock
