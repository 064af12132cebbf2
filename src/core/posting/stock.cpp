#include "core/posting/stock.h"

#include "core/masterdata/codetree.h"
#include "core/posting/posting.h"
#include "core/util/numbers.h"

#include <algorithm>

namespace syt::posting {

namespace {

const QString kStep = QStringLiteral("库存更新");

// Writes a stock row. A warehouse's row is written only where its warehouse is no group of
// the tree: the statement itself checks it, so that no posting, present or future, books
// stock or value into a group, and it costs no statement of its own. Only the way out of a
// group (groupTaken: a transfer's source) writes a group's row, and only to take stock out:
// a move that adds pieces is checked as any other, whatever it is flagged. A refused write
// changes nothing and throws Refusal: taking stock out (qty below 0) as the pickers refuse
// it, anything else as a booking into the group.
void writeStock(Db& db, const StockKey& key, bool exists, const StockRow& row, bool groupTaken = false, double qty = 0)
{
    if (qty > 0)
        groupTaken = false;
    Params p{{QStringLiteral(":g"), key.goodsid},
             {QStringLiteral(":t"), row.total},
             {QStringLiteral(":a"), row.amount},
             {QStringLiteral(":p"), row.price}};
    if (!key.perStore) {
        db.exec(exists ? QStringLiteral("update t_stock set total=:t, amount=:a, price=:p where goodsid=:g")
                       : QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:g,:t,:a,:p)"),
                p);
        return;
    }
    p.append({QStringLiteral(":s"), key.store});
    if (groupTaken) {
        db.exec(exists ? QStringLiteral("update t_store set total=:t, amount=:a, price=:p where store=:s and goodsid=:g")
                       : QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values(:s,:g,:t,:a,:p)"),
                p);
        return;
    }
    const QString noGroup = QStringLiteral("not ") + WarehouseGroupCondition(QStringLiteral(":s"));
    const int written =
        db.exec(exists ? QStringLiteral("update t_store set total=:t, amount=:a, price=:p where store=:s and goodsid=:g and %1")
                             .arg(noGroup)
                       : QStringLiteral("insert into t_store(store,goodsid,total,amount,price) "
                                        "select :s, cast(:g as integer), cast(:t as real), cast(:a as real), cast(:p as real) "
                                        "where %1")
                             .arg(noGroup),
                p);
    if (written == 0)
        throw Refusal(EntryField::Lines, qty < 0 ? GroupStockRefusal(key.store) : GroupBookingRefusal(key.store));
}

// Column names of the pairs come from this table only.
struct PairColumns {
    const char* qty;
    const char* value;
};

PairColumns pairColumns(JxcPair pair)
{
    switch (pair) {
    case JxcPair::Purchase: return {"totalcg", "amountcg"};
    case JxcPair::Wholesale: return {"totalxs", "amountxs"};
    case JxcPair::Retail: return {"totalls", "amountls"};
    case JxcPair::Count: return {"totalyk", "amountyk"};
    case JxcPair::Surplus: return {"totalby", "amountby"};
    case JxcPair::Opening: return {"totalqc", "amountqc"};
    case JxcPair::Other: return {"totalyd", "amountyd"};
    case JxcPair::Adjustment: return {"totaltj", "amounttj"};
    }
    return {"totalcg", "amountcg"};
}

double rounded(double v, bool round)
{
    return round ? Round6(v) : v;
}

// How far a move may raise a row's cost: a goods row is the sum of its warehouse rows and
// prices nothing, so it takes the average as it is; a warehouse row's cost prices its next
// stock-outs, counts and transfers, so it is kept from running away.
CostCeiling ceilingOf(const StockKey& key, bool atRowCost)
{
    if (!key.perStore)
        return CostCeiling::None;
    return atRowCost ? CostCeiling::RowCost : CostCeiling::Typed;
}

// The row after a move, written: a missing row is a move from an empty row whose cost was
// createPrice.
StockRow moveRow(Db& db, const StockKey& key, const StockRow& before, const StockMove& m)
{
    const CostCeiling ceiling = ceilingOf(key, m.atRowCost);
    StockRow row;
    if (before.found) {
        row.total = Round6(before.total + m.qty);
        row.amount = rounded(before.amount + m.value, m.roundAmount);
        row.price = CostAfterMove(before, m.qty, m.value, row.total, row.amount, ceiling);
    } else {
        StockRow empty;
        empty.price = m.createPrice;
        row.total = Round6(m.createTotal);
        row.amount = m.createAmount;
        row.price = CostAfterMove(empty, m.createTotal, m.createAmount, row.total, row.amount, ceiling);
    }
    writeStock(db, key, before.found, row, m.leavesGroup, before.found ? m.qty : m.createTotal);
    row.found = true;
    return row;
}

// A count sets the row to (total, amount) valued at cost: the difference is a move at that
// unit cost.
StockRow setRow(Db& db, const StockKey& key, const StockRow& before, double total, double amount, double cost)
{
    StockRow from = before;
    if (!from.found)
        from.price = cost;
    const double qty = Round6(total) - before.total;
    StockRow row;
    row.total = Round6(total);
    row.amount = amount;
    row.price = CostAfterMove(from, qty, qty * cost, total, amount, ceilingOf(key, false));
    writeStock(db, key, before.found, row, false, qty);
    row.found = true;
    return row;
}

}  // namespace

double AverageCost(double amount, double total)
{
    return total != 0 ? Round6(amount / total) : 0;
}

double CostAfterMove(const StockRow& before, double qty, double value, double total, double amount, CostCeiling ceiling)
{
    const double average = AverageCost(amount, total);
    const double unit = qty != 0 ? value / qty : 0;
    if (total > 0 && average >= 0) {
        const double high = std::max(before.price, unit);
        if (ceiling == CostCeiling::None || qty == 0 || average <= high)
            return average == 0 ? 0.0 : average;  // never -0
        // Above the costs that moved: value the move did not take out (or a deficit it filled)
        // falls on the stock left. A move at a row's own cost adds no cost of its own, and a
        // typed price vouches for at most kTypedCostCeiling times itself; beyond that the value
        // waits for a later average.
        const double ceilingCost = ceiling == CostCeiling::RowCost ? high : std::max(high, kTypedCostCeiling * unit);
        return std::min(average, Round6(ceilingCost));
    }
    const double cost = qty > 0 ? Round6(unit) : before.price;
    return cost > 0 ? cost : 0.0;
}

double SettledCost(const StockRow& row)
{
    const double average = AverageCost(row.amount, row.total);
    if (row.total > 0 && average >= 0)
        return average == 0 ? 0.0 : average;
    return row.price > 0 ? row.price : 0.0;
}

double MarginRate(double m, double b)
{
    if (m == 0)
        return 0;
    // Sales and their returns cancel to a binary trace, not to 0: an amount under half a cent
    // is none, and a margin that cancelled with it is none either.
    if (Round2(b) == 0)
        return Round2(m) == 0 ? 0 : 100;
    return Round6(m / b * 100);
}

QString WarehouseCondition(const QString& param, Groups groups)
{
    if (groups == Groups::Taken)
        return QStringLiteral("exists(select 1 from t_store_info where store=%1)").arg(param);
    return QStringLiteral("exists(select 1 from t_store_info wh where wh.store=%1 and not %2)")
        .arg(param, WarehouseHasNodesUnder(QStringLiteral("wh")));
}

bool IsWarehouse(Db& db, const QString& name, Groups groups)
{
    return db.scalar(QStringLiteral("select case when %1 then 1 else 0 end").arg(WarehouseCondition(QStringLiteral(":a"), groups)),
                     {{QStringLiteral(":a"), name}})
               .toInt()
           != 0;
}

QString StoreOfLine(Db& db, const QString& lineStore, const QString& headerWarehouse, LineGroup group)
{
    if (!lineStore.isEmpty()) {
        // 0 no row of that name, 1 a warehouse, 2 a group.
        const int kind = db.scalar(QStringLiteral("select case when %1 then 1 when %2 then 2 else 0 end")
                                       .arg(WarehouseCondition(QStringLiteral(":a")), WarehouseGroupCondition(QStringLiteral(":a"))),
                                   {{QStringLiteral(":a"), lineStore}})
                             .toInt();
        if (kind == 1 || (kind == 2 && group == LineGroup::Taken))
            return lineStore;
        if (kind == 2 && group == LineGroup::Refused)
            throw Refusal(EntryField::Lines, GroupStockRefusal(lineStore));
    }
    return headerWarehouse.trimmed();
}

QString GroupAmong(Db& db, const QStringList& stores)
{
    QStringList names = stores;
    names.removeDuplicates();
    names.removeAll(QString());
    if (names.isEmpty())
        return {};
    Params p;
    return db.scalar(QStringLiteral("select wh.store from t_store_info wh where wh.store in %1 and %2 "
                                    "order by wh.ID limit 1")
                         .arg(InList(QStringLiteral(":s"), names, p), WarehouseHasNodesUnder(QStringLiteral("wh"))),
                     p)
        .toString();
}

StockRow ReadStock(Db& db, const StockKey& key)
{
    Query q(db, key.perStore ? QStringLiteral("select total,amount,price from t_store where store=:s and goodsid=:g")
                             : QStringLiteral("select total,amount,price from t_stock where goodsid=:g"));
    q.bind(QStringLiteral(":g"), key.goodsid);
    if (key.perStore)
        q.bind(QStringLiteral(":s"), key.store);
    q.exec();
    StockRow row;
    if (q.next()) {
        row.found = true;
        row.total = q.dbl(QStringLiteral("total"));
        row.amount = q.dbl(QStringLiteral("amount"));
        row.price = q.dbl(QStringLiteral("price"));
    }
    return row;
}

StockRow MoveStock(Db& db, const StockKey& key, const StockMove& m)
{
    RequireTransaction(db, kStep);
    return moveRow(db, key, ReadStock(db, key), m);
}

StockRow MoveStock(Db& db, const StockKey& key, const StockRow& before, const StockMove& m)
{
    RequireTransaction(db, kStep);
    return moveRow(db, key, before, m);
}

StockRow SetStock(Db& db, const StockKey& key, double total, double amount, double cost)
{
    RequireTransaction(db, kStep);
    return setRow(db, key, ReadStock(db, key), total, amount, cost);
}

StockPair MoveStoreAndGoods(Db& db, const QString& store, int goodsid, const StockRow& before,
                            const StockRow& goodsBefore, const StockMove& m)
{
    RequireTransaction(db, kStep);
    StockPair p;
    p.store = moveRow(db, StockKey::Store(store, goodsid), before, m);
    p.qty = before.found ? m.qty : m.createTotal;
    p.value = before.found ? m.value : m.createAmount;
    StockMove g = m;
    g.qty = g.createTotal = p.qty;
    g.value = g.createAmount = p.value;
    g.createPrice = p.store.price;
    p.goods = moveRow(db, StockKey::Goods(goodsid), goodsBefore, g);
    return p;
}

StockPair SetStoreAndGoods(Db& db, const QString& store, int goodsid, const StockRow& before, const StockRow& goodsBefore,
                           double total, double amount, double cost)
{
    RequireTransaction(db, kStep);
    const StockKey key = StockKey::Store(store, goodsid);
    StockPair p;
    p.store = setRow(db, key, before, total, amount, cost);
    p.qty = total - before.total;
    p.value = amount - before.amount;
    StockMove g;
    g.qty = g.createTotal = p.qty;
    g.value = g.createAmount = p.value;
    g.createPrice = cost;
    g.roundAmount = true;
    p.goods = moveRow(db, StockKey::Goods(goodsid), goodsBefore, g);
    return p;
}

namespace {

StockMove stockIn(double q, double v, double p)
{
    StockMove m;
    m.qty = q;
    m.value = v;
    m.createTotal = q;
    m.createAmount = v;
    m.createPrice = p;
    return m;
}

StockMove stockOut(double q, double v, double p)
{
    StockMove m;
    m.qty = -q;
    m.value = -v;
    m.createTotal = -q;
    m.createAmount = -v;
    m.createPrice = p;
    return m;
}

}  // namespace

StockRow StockInUpdate(Db& db, const StockKey& key, const StockRow& before, double q, double v, double p)
{
    return MoveStock(db, key, before, stockIn(q, v, p));
}

StockRow StockOutUpdate(Db& db, const StockKey& key, const StockRow& before, double q, double v, double p)
{
    return MoveStock(db, key, before, stockOut(q, v, p));
}

namespace {

// The pair's columns, the running stock and the margin's column of a t_jxc row, aliased
// with prefix.
QString jxcColumns(JxcPair pair, std::optional<MarginKind> margin, const QString& prefix)
{
    const PairColumns c = pairColumns(pair);
    QString sql = QStringLiteral("%1.%2 as %1_pq, %1.%3 as %1_pv, %1.total as %1_total, %1.amount as %1_amount")
                      .arg(prefix, QString::fromLatin1(c.qty), QString::fromLatin1(c.value));
    if (margin)
        sql += QStringLiteral(", %1.%2 as %1_m")
                   .arg(prefix, *margin == MarginKind::Retail ? QStringLiteral("lsml") : QStringLiteral("ml"));
    return sql;
}

JxcRow jxcRow(const Query& q, bool found, bool margin, const QString& prefix)
{
    JxcRow row;
    row.found = found;
    if (found) {
        row.pq = q.dbl(prefix + QStringLiteral("_pq"));
        row.pv = q.dbl(prefix + QStringLiteral("_pv"));
        row.total = q.dbl(prefix + QStringLiteral("_total"));
        row.amount = q.dbl(prefix + QStringLiteral("_amount"));
        if (margin)
            row.margin = q.dbl(prefix + QStringLiteral("_m"));
    }
    return row;
}

StockRow stockRow(const Query& q, const QString& prefix)
{
    StockRow row;
    row.found = !q.isNull(prefix + QStringLiteral("_key"));
    if (row.found) {
        row.total = q.dbl(prefix + QStringLiteral("_total"));
        row.amount = q.dbl(prefix + QStringLiteral("_amount"));
        row.price = q.dbl(prefix + QStringLiteral("_price"));
    }
    return row;
}

}  // namespace

LineRows ReadLineRows(Db& db, const QString& store, int goodsid, JxcPair pair, std::optional<MarginKind> margin)
{
    // Left joins from a one-row select: a missing row comes back as nulls, its key among them.
    Query q(db, QStringLiteral("select s.ID as s_key, s.total as s_total, s.amount as s_amount, s.price as s_price, "
                               "k.goodsid as k_key, k.total as k_total, k.amount as k_amount, k.price as k_price, "
                               "j.goodsid as j_key, %1 "
                               "from (select 1 as one) as x "
                               "left join t_store s on s.store=:s and s.goodsid=:g "
                               "left join t_stock k on k.goodsid=:g "
                               "left join t_jxc j on j.goodsid=:g")
                    .arg(jxcColumns(pair, margin, QStringLiteral("j"))));
    q.bind(QStringLiteral(":s"), store).bind(QStringLiteral(":g"), goodsid).exec();
    LineRows rows;
    if (!q.next())
        return rows;
    rows.store = stockRow(q, QStringLiteral("s"));
    rows.goods = stockRow(q, QStringLiteral("k"));
    rows.jxc = jxcRow(q, !q.isNull(QStringLiteral("j_key")), margin.has_value(), QStringLiteral("j"));
    return rows;
}

JxcRow JxcUpdate(Db& db, int goodsid, JxcPair pair, const JxcRow& before, double pq, double pv, double sq, double sv,
                 int round)
{
    RequireTransaction(db, QStringLiteral("进销存统计"));
    const PairColumns c = pairColumns(pair);
    const QString qtyCol = QString::fromLatin1(c.qty);
    const QString valueCol = QString::fromLatin1(c.value);
    JxcRow row = before;
    row.found = true;
    row.pq = Round6(before.pq + pq);
    row.pv = rounded(before.pv + pv, round & JxcRoundPairValue);
    row.total = Round6(before.total + sq);
    row.amount = rounded(before.amount + sv, round & JxcRoundStockValue);
    const Params p{{QStringLiteral(":g"), goodsid},
                   {QStringLiteral(":pq"), row.pq},
                   {QStringLiteral(":pv"), row.pv},
                   {QStringLiteral(":t"), row.total},
                   {QStringLiteral(":a"), row.amount}};
    if (before.found)
        db.exec(QStringLiteral("update t_jxc set %1=:pq, %2=:pv, total=:t, amount=:a where goodsid=:g").arg(qtyCol, valueCol), p);
    else
        db.exec(QStringLiteral("insert into t_jxc(goodsid,%1,%2,total,amount) values(:g,:pq,:pv,:t,:a)").arg(qtyCol, valueCol), p);
    return row;
}

void JxcMarginUpdate(Db& db, int goodsid, MarginKind kind, const JxcRow& written, double delta)
{
    RequireTransaction(db, QStringLiteral("毛利统计"));
    const bool retail = kind == MarginKind::Retail;
    const double m = written.margin + delta;
    const double rate = MarginRate(m, written.pv);
    db.exec(retail ? QStringLiteral("update t_jxc set lsml=:m, lsmll=:r where goodsid=:g")
                   : QStringLiteral("update t_jxc set ml=:m, mll=:r where goodsid=:g"),
            {{QStringLiteral(":m"), m}, {QStringLiteral(":r"), rate}, {QStringLiteral(":g"), goodsid}});
}

namespace {

// The lowest and highest purchase prices and the rest as PurchasePriceUpdate's comment says.
QString purchasePriceSql(const QString& packno)
{
    return QStringLiteral("insert into t_packno(goodsid,packno,zjjj,zgjj,zdjj,pjcb) values(:g,%1,:p,:p,:p,:c) "
                          "on conflict(goodsid) do update set packno=%2, zjjj=excluded.zjjj, "
                          "zdjj=case when t_packno.zdjj is null or t_packno.zdjj>excluded.zdjj then excluded.zdjj "
                          "else t_packno.zdjj end, "
                          "zgjj=case when t_packno.zgjj<excluded.zgjj then excluded.zgjj else t_packno.zgjj end, "
                          "pjcb=excluded.pjcb")
        .arg(packno.isEmpty() ? QStringLiteral(":n") : QStringLiteral("1"),
             packno.isEmpty() ? QStringLiteral("excluded.packno") : packno);
}

}  // namespace

void JxcSaleUpdate(Db& db, int goodsid, MarginKind kind, const JxcRow& before, double pq, double pv, double sq, double sv,
                   int round, double delta)
{
    RequireTransaction(db, QStringLiteral("进销存统计"));
    const bool retail = kind == MarginKind::Retail;
    const PairColumns c = pairColumns(retail ? JxcPair::Retail : JxcPair::Wholesale);
    const QString qtyCol = QString::fromLatin1(c.qty);
    const QString valueCol = QString::fromLatin1(c.value);
    const QString marginCol = retail ? QStringLiteral("lsml") : QStringLiteral("ml");
    const QString rateCol = retail ? QStringLiteral("lsmll") : QStringLiteral("mll");
    // A new row's margin starts from the column's default, 0.
    const double newPv = rounded(before.pv + pv, round & JxcRoundPairValue);
    const double m = before.margin + delta;
    const Params p{{QStringLiteral(":g"), goodsid},
                   {QStringLiteral(":pq"), Round6(before.pq + pq)},
                   {QStringLiteral(":pv"), newPv},
                   {QStringLiteral(":t"), Round6(before.total + sq)},
                   {QStringLiteral(":a"), rounded(before.amount + sv, round & JxcRoundStockValue)},
                   {QStringLiteral(":m"), m},
                   {QStringLiteral(":r"), MarginRate(m, newPv)}};
    if (before.found)
        db.exec(QStringLiteral("update t_jxc set %1=:pq, %2=:pv, total=:t, amount=:a, %3=:m, %4=:r where goodsid=:g")
                    .arg(qtyCol, valueCol, marginCol, rateCol),
                p);
    else
        db.exec(QStringLiteral("insert into t_jxc(goodsid,%1,%2,total,amount,%3,%4) values(:g,:pq,:pv,:t,:a,:m,:r)")
                    .arg(qtyCol, valueCol, marginCol, rateCol),
                p);
}

void PurchasePriceUpdate(Db& db, int goodsid, double p, double c)
{
    RequireTransaction(db, QStringLiteral("进价记录"));
    // A missing or empty number counts as 0, as NextPackNo reads it.
    db.exec(purchasePriceSql(QStringLiteral("coalesce(t_packno.packno,0)+1")),
            {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":p"), p}, {QStringLiteral(":c"), c}});
}

void PurchasePriceUpdate(Db& db, int goodsid, int n, double p, double c)
{
    RequireTransaction(db, QStringLiteral("进价记录"));
    // A present row: zdjj falls to p only when above it, or takes p where the record has
    // none yet (made by a sale or return before the first purchase); zgjj rises only when
    // below it.
    db.exec(purchasePriceSql(QString()),
            {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":n"), n}, {QStringLiteral(":p"), p}, {QStringLiteral(":c"), c}});
}

void PackNoUpdate(Db& db, int goodsid, int n, double c)
{
    RequireTransaction(db, QStringLiteral("进货流水"));
    // A record made before any purchase has no lowest purchase price (zdjj null).
    db.exec(QStringLiteral("insert into t_packno(goodsid,packno,pjcb,zdjj) values(:g,:n,:c,null) "
                           "on conflict(goodsid) do update set packno=excluded.packno, pjcb=excluded.pjcb"),
            {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":n"), n}, {QStringLiteral(":c"), c}});
}

void PackReturnNoUpdate(Db& db, int goodsid, int n, double c)
{
    RequireTransaction(db, QStringLiteral("退货流水"));
    db.exec(QStringLiteral("insert into t_packthno(goodsid,packthno,pjcb) values(:g,:n,:c) "
                           "on conflict(goodsid) do update set packthno=excluded.packthno, pjcb=excluded.pjcb"),
            {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":n"), n}, {QStringLiteral(":c"), c}});
}

void PackReturnNoUpdate(Db& db, int goodsid, double c)
{
    RequireTransaction(db, QStringLiteral("退货流水"));
    // A missing or empty number counts as 0, as NextPackReturnNo reads it.
    db.exec(QStringLiteral("insert into t_packthno(goodsid,packthno,pjcb) values(:g,1,:c) "
                           "on conflict(goodsid) do update set packthno=coalesce(t_packthno.packthno,0)+1, pjcb=excluded.pjcb"),
            {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":c"), c}});
}

}  // namespace syt::posting
