#pragma once
// The stock records that postings move, at moving average cost:
//   t_stock  one row per goods (over all warehouses)
//   t_store  one row per warehouse and goods
//   t_jxc    per-goods statistics: counter pairs (quantity, value) and the running stock
//   t_packno / t_packthno  per-goods running counters with the latest cost records
// Every update runs inside the posting's transaction (RequireTransaction) and writes one row.
// Quantities and values may go negative.

#include "core/data/db.h"

#include <QString>

namespace syt::documents {

// Round6(amount / total) when total is not exactly 0, else 0.
double AverageCost(double amount, double total);
// Margin rate in percent of margin m on amount b: Round6(m / b * 100) when both are not 0,
// 0 when m is 0, 100 when b is 0 and m is not. An amount b that rounds to 0.00 is 0, and
// then so is a margin that rounds to 0.00.
double MarginRate(double m, double b);

// The warehouse a line posts to: its own store when that names a warehouse of t_store_info,
// else the document's warehouse (trimmed).
QString StoreOfLine(Db& db, const QString& lineStore, const QString& headerWarehouse);

// A stock row: the goods' t_stock row, or the t_store row of (store, goods).
struct StockKey {
    int goodsid = 0;
    QString store;        // the warehouse of a t_store row
    bool perStore = false;
    static StockKey Goods(int goodsid) { return {goodsid, QString(), false}; }
    static StockKey Store(const QString& store, int goodsid) { return {goodsid, store, true}; }
};

struct StockRow {
    bool found = false;
    double total = 0;
    double amount = 0;
    double price = 0;
};
StockRow ReadStock(Db& db, const StockKey& key);

// A movement of one stock row. A present row gets total += qty and amount += value, then
// price := AverageCost(amount, total) unless reaverage is off; near empty or negative stock
// the cost is kept within the costs that moved (see stock.cpp). A missing row is created with
// the given created values (no averaging). Round6 on the new total or amount where the
// document says so.
struct StockMove {
    double qty = 0;
    double value = 0;
    double createTotal = 0;
    double createAmount = 0;
    double createPrice = 0;
    bool roundTotal = false;
    bool roundAmount = false;
    bool reaverage = true;
};
// Returns the row as written.
StockRow MoveStock(Db& db, const StockKey& key, const StockMove& move);
// Writes the row's total and amount as given (a count sets the stock), keeping a present
// row's price; a missing row is created with createPrice.
StockRow SetStock(Db& db, const StockKey& key, double total, double amount, double createPrice);

// Stock in of quantity q at value v: missing row created with (q, v, price p).
StockRow StockInUpdate(Db& db, const StockKey& key, double q, double v, double p);
// Stock out of quantity q at value v: missing row created with (-q, -v, price p).
StockRow StockOutUpdate(Db& db, const StockKey& key, double q, double v, double p);

// The counter pairs of t_jxc (quantity column, value column).
enum class JxcPair {
    Purchase,    // totalcg / amountcg
    Wholesale,   // totalxs / amountxs
    Retail,      // totalls / amountls
    Count,       // totalyk / amountyk  stock-taking gain or loss
    Surplus,     // totalby / amountby
    Opening,     // totalqc / amountqc
    Other,       // totalyd / amountyd  other stock-in and stock-out
    Adjustment,  // totaltj / amounttj  purchase price adjustment
};
// Which sums of a JxcUpdate go through Round6 after the addition.
enum JxcRound { JxcRoundNone = 0, JxcRoundPairQty = 1, JxcRoundPairValue = 2, JxcRoundStockQty = 4, JxcRoundStockValue = 8 };
// The pair += (pq, pv), total += sq, amount += sv; a missing row starts from zeros.
void JxcUpdate(Db& db, int goodsid, JxcPair pair, double pq, double pv, double sq, double sv, int round = JxcRoundNone);
// The running margin of the goods' wholesale sales (ml, mll over amountxs) or retail sales
// (lsml, lsmll over amountls): margin += delta, rate := MarginRate(margin, pair value).
enum class MarginKind { Wholesale, Retail };
void JxcMarginUpdate(Db& db, int goodsid, MarginKind kind, double delta);

// The purchase-price record of a purchase: packno := n, zjjj := p, zdjj lowered to p, zgjj
// raised to p, pjcb := c. A missing row takes p as latest, lowest and highest price.
void PurchasePriceUpdate(Db& db, int goodsid, int n, double p, double c);
// The running counters: t_packno's packno := n, pjcb := c; t_packthno's packthno := n, pjcb := c.
void PackNoUpdate(Db& db, int goodsid, int n, double c);
void PackReturnNoUpdate(Db& db, int goodsid, int n, double c);

}  // namespace syt::documents
