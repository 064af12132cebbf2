#include "core/posting/posting.h"

#include "core/posting/stock.h"
#include "core/shell/keys.h"

namespace syt::posting {

LineSteps StockOutSteps(JxcPair pair, StockOutCounters counters)
{
    return [pair, counters](Db& db, const PostingFrame& frame, const PostingLine& line) {
        const int goodsid = line.work.goodsid;
        const double q = line.work.total;
        const double a = line.work.amount;
        const double p = line.work.price;
        const bool purchase = counters == StockOutCounters::PurchaseAndReturn;
        const int r = NextPackReturnNo(db, goodsid);
        const int k = purchase ? NextPackNo(db, goodsid) : 0;
        // Out at the line amount, not at the average cost: the cost records take the goods'
        // price after the issue (the line price when the row was just created).
        const LineRows rows = ReadLineRows(db, line.store, goodsid, pair);
        const double c = StockOutUpdate(db, StockKey::Goods(goodsid), rows.goods, q, a, p).price;
        StockOutUpdate(db, StockKey::Store(line.store, goodsid), rows.store, q, a, p);
        JxcUpdate(db, goodsid, pair, rows.jxc, -q, -a, -q, -a);
        BillLineWrite(db, TradeLine(frame, line));
        if (purchase)
            PackNoUpdate(db, goodsid, k, c);
        PackReturnNoUpdate(db, goodsid, r, c);
        return a;
    };
}

}  // namespace syt::posting
