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
#include <QStringList>

#include <optional>

namespace syt::posting {

// Round6(amount / total) when total is not exactly 0, else 0.
double AverageCost(double amount, double total);
// Margin rate in percent of margin m on amount b: Round6(m / b * 100) when both are not 0,
// 0 when m is 0, 100 when b is 0 and m is not. An amount b that rounds to 0.00 is 0, and
// then so is a margin that rounds to 0.00.
double MarginRate(double m, double b);

// A warehouse is a row of t_store_info with no row under it. A group of the tree ("全部" over
// the others, core/masterdata/codetree.h) only gathers the warehouses below it, so no posting
// books stock into one; a lone "全部" is a warehouse. Stock a group holds from before stays
// readable and leaves it by a transfer, whose source may be a group (Groups::Taken); every
// other document refuses a line out of it (LineGroup::Refused). The rule is held where a
// warehouse's row is written (MoveStock and the others below): a move of a group's row is
// refused there (Refusal naming the group, nothing written) but a transfer's source
// (StockMove::leavesGroup), whatever door the posting came by.
enum class Groups { Refused, Taken };
// The condition that the name bound to param is a warehouse (with Groups::Taken: any row of
// t_store_info), for a statement that checks it among other things.
QString WarehouseCondition(const QString& param, Groups groups = Groups::Refused);
// Whether name is a warehouse (see Groups), by WarehouseCondition. One statement.
bool IsWarehouse(Db& db, const QString& name, Groups groups = Groups::Refused);

// What a line whose own store names a group posts to.
enum class LineGroup {
    // The document's warehouse: a line that brings stock in names the warehouse box it was
    // added under, not a place its stock comes from.
    Document,
    // Refused (GroupStockRefusal): a line picked from a stock row takes its stock from there
    // or nowhere, never from a warehouse that does not hold it.
    Refused,
    // The group itself: a transfer's source, the way out for stock left in one.
    Taken,
};
// The warehouse a line posts to: its own store when that names a warehouse (or a group, as
// `group` says), else the document's warehouse (trimmed): a store left empty, or one whose
// warehouse is gone. One statement. Throws Refusal (EntryField::Lines) for LineGroup::Refused.
QString StoreOfLine(Db& db, const QString& lineStore, const QString& headerWarehouse, LineGroup group);
// The first group of the tree (in t_store_info's order) that one of the stores names, for
// lines picked from stock rows that post to their store as it is (the till's); empty when
// none. One statement.
QString GroupAmong(Db& db, const QStringList& stores);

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

// The cost rule of every stock row, goods and warehouse alike. Where the row holds stock
// after the move (total above 0) at a value that is not negative, its cost is
// AverageCost(amount, total). Elsewhere the average means nothing (no stock, or a negative
// value): stock coming in (qty above 0) is costed at its own unit cost value / qty, stock
// going out or a value change (qty 0 or below) keeps the row's previous cost; never below 0.
// The value is never adjusted: it stays the sum of what moved, and a later average takes any
// remainder in.
//
// A warehouse row's cost prices what leaves it next, so an average that a move raises beyond
// both the previous cost and the move's own unit cost (value left behind on little stock) is
// bounded: by those costs for a move at a stock row's own cost (RowCost), by
// kTypedCostCeiling times the move's unit cost for a move at a typed price (Typed). Without
// the bound, stock-outs typed far below cost and transfers or counts at the raised cost
// multiply it without end. A goods row (None) takes the average as it is: it is the sum of
// its warehouse rows and prices nothing.
enum class CostCeiling { None, Typed, RowCost };
inline constexpr double kTypedCostCeiling = 10;
double CostAfterMove(const StockRow& before, double qty, double value, double total, double amount,
                     CostCeiling ceiling = CostCeiling::None);
// The rule applied to a goods row whose last move is not known (a rebuilt row): AverageCost
// where the row holds stock at a value that is not negative, else the price it has, never
// below 0.
double SettledCost(const StockRow& row);

// A movement of one stock row: a present row gets total += qty and amount += value; a
// missing row is created with the created values, as a move from an empty row whose cost
// was createPrice. The cost follows CostAfterMove; atRowCost says the value is the quantity
// at a warehouse row's own cost (sales, returns, transfers, surplus at the average cost)
// rather than at a typed price. The new total is held to the quantity grain (Round6) always,
// so that moving all the stock out leaves exactly 0; Round6 on the new amount where the
// document says so.
struct StockMove {
    double qty = 0;
    double value = 0;
    double createTotal = 0;
    double createAmount = 0;
    double createPrice = 0;
    bool roundAmount = false;
    bool atRowCost = false;
    // The move takes stock out of the row of a transfer's source, which may be a group: the
    // way out for stock left there, set by the transfer alone. Every other move of a group's
    // row is refused (Refusal, nothing written), and so is one so flagged that adds pieces.
    bool leavesGroup = false;
};
// Returns the row as written.
StockRow MoveStock(Db& db, const StockKey& key, const StockMove& move);
// The same from the row as the caller read it (ReadLineRows), without reading it again.
StockRow MoveStock(Db& db, const StockKey& key, const StockRow& before, const StockMove& move);
// Writes the row's total (to the grain) and amount as given (a count sets the stock at unit cost `cost`),
// its price by the rule for the difference moved at that cost.
StockRow SetStock(Db& db, const StockKey& key, double total, double amount, double cost);

// Stock in of quantity q at value v to the row as the caller read it (ReadLineRows):
// missing row created with (q, v, price p).
StockRow StockInUpdate(Db& db, const StockKey& key, const StockRow& before, double q, double v, double p);
// Stock out of quantity q at value v: missing row created with (-q, -v, price p).
StockRow StockOutUpdate(Db& db, const StockKey& key, const StockRow& before, double q, double v, double p);

// A warehouse row and its goods' row moved together, so that a goods row always holds the
// sums of its warehouse rows: the goods' row moves by what the warehouse row gained (the
// quantity and value of the move, or the created values when the row was missing; a missing
// goods row is created with them at the warehouse's cost). `before` is the warehouse row as
// the caller just read it (ReadStock or ReadLineRows), whose cost usually priced the move, and
// `goodsBefore` the goods' row read with it.
struct StockPair {
    StockRow store;  // as written
    StockRow goods;  // as written
    double qty = 0;    // what both rows gained
    double value = 0;
};
StockPair MoveStoreAndGoods(Db& db, const QString& store, int goodsid, const StockRow& before,
                            const StockRow& goodsBefore, const StockMove& move);
// A count: the warehouse row set to (total, amount) at unit cost `cost`, the goods' row moved
// by the difference (its amount through Round6); a missing goods row starts from the
// difference. Both rows as the caller read them (ReadLineRows).
StockPair SetStoreAndGoods(Db& db, const QString& store, int goodsid, const StockRow& before, const StockRow& goodsBefore,
                           double total, double amount, double cost);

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
// Which value sums of a JxcUpdate go through Round6 after the addition (quantities always do).
enum JxcRound { JxcRoundNone = 0, JxcRoundPairValue = 2, JxcRoundStockValue = 8 };
// The running margin of the goods' wholesale sales (ml, mll over amountxs) or retail sales
// (lsml, lsmll over amountls).
enum class MarginKind { Wholesale, Retail };

// A t_jxc row as a line read it: one counter pair, the running stock and, where asked for, a
// running margin (0 on a missing row, as the columns' defaults).
struct JxcRow {
    bool found = false;
    double pq = 0;
    double pv = 0;
    double total = 0;
    double amount = 0;
    double margin = 0;
};
// From the row as the caller read it (ReadLineRows): the pair += (pq, pv), total += sq,
// amount += sv; a missing row starts from zeros. Returns the row as written (margin as read).
JxcRow JxcUpdate(Db& db, int goodsid, JxcPair pair, const JxcRow& before, double pq, double pv, double sq, double sv,
                 int round = JxcRoundNone);
// On the row a JxcUpdate of the kind's pair just wrote (`written`, its margin as read
// before): margin += delta, rate := MarginRate(margin, pair value written).
void JxcMarginUpdate(Db& db, int goodsid, MarginKind kind, const JxcRow& written, double delta);
// JxcUpdate of the kind's pair (Retail: totalls/amountls, Wholesale: totalxs/amountxs) and
// then JxcMarginUpdate in one write, from the row as the caller read it with the kind's margin.
void JxcSaleUpdate(Db& db, int goodsid, MarginKind kind, const JxcRow& before, double pq, double pv, double sq, double sv,
                   int round, double delta);

// The three rows a posting line moves, as they stand before it: the t_store row of (store,
// goods), the goods' t_stock row and its t_jxc row (the pair's columns, and the kind's margin
// when one is given), read in ONE statement, since on a server each statement is a round
// trip. A missing row is not found. No trigger writes these tables and a line's write to one
// leaves the others as they were, so reading them together at the line's start reads what
// reading each before its write would. Read them per line, never per document: a goods on
// two lines must see the first line's writes.
struct LineRows {
    StockRow store;
    StockRow goods;
    JxcRow jxc;
};
LineRows ReadLineRows(Db& db, const QString& store, int goodsid, JxcPair pair,
                      std::optional<MarginKind> margin = std::nullopt);

// The purchase-price record of a purchase: packno := n, zjjj := p, zdjj lowered to p (or set
// where the record has none: zdjj null), zgjj raised to p, pjcb := c. A missing row takes p as
// latest, lowest and highest price.
void PurchasePriceUpdate(Db& db, int goodsid, int n, double p, double c);
// The same with n the record's next number (NextPackNo), drawn by the statement itself.
void PurchasePriceUpdate(Db& db, int goodsid, double p, double c);
// The running counters: t_packno's packno := n, pjcb := c (a new record has no purchase
// price: zdjj null); t_packthno's packthno := n, pjcb := c.
void PackNoUpdate(Db& db, int goodsid, int n, double c);
void PackReturnNoUpdate(Db& db, int goodsid, int n, double c);
// packthno := the next number (NextPackReturnNo), drawn by the statement itself; pjcb := c.
void PackReturnNoUpdate(Db& db, int goodsid, double c);

}  // namespace syt::posting
