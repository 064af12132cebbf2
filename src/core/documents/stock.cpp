#include "core/documents/stock.h"

#include "core/util/numbers.h"

#include <algorithm>
#include <cmath>

namespace syt::documents {

namespace {

const QString kStep = QStringLiteral("库存更新");

void writeStock(Db& db, const StockKey& key, bool exists, const StockRow& row)
{
    Params p{{QStringLiteral(":g"), key.goodsid},
             {QStringLiteral(":t"), row.total},
             {QStringLiteral(":a"), row.amount},
             {QStringLiteral(":p"), row.price}};
    if (key.perStore) {
        p.append({QStringLiteral(":s"), key.store});
        db.exec(exists ? QStringLiteral("update t_store set total=:t, amount=:a, price=:p where store=:s and goodsid=:g")
                       : QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values(:s,:g,:t,:a,:p)"),
                p);
    } else {
        db.exec(exists ? QStringLiteral("update t_stock set total=:t, amount=:a, price=:p where goodsid=:g")
                       : QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:g,:t,:a,:p)"),
                p);
    }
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

// A warehouse row's cost after a move of qty at value: the cost that its next stock-out
// takes. The plain average amount / total is ill-conditioned around empty stock: goods that
// come into negative stock, or leave at another cost than the row's, leave a value that
// divided by a nearly empty stock grows without bound, and the next stock-out at that cost
// carries it further, faster with every pass through empty stock. So stock coming into
// negative stock takes its own unit cost; a cost is never below 0; and the plain average
// holds where the stock is positive before and after the move and what is left is at least
// what moved. Elsewhere the cost stays at most the higher of the old cost and the move's
// unit cost.
double movedStoreCost(const StockRow& before, const StockRow& after, double qty, double value)
{
    const double average = AverageCost(after.amount, after.total);
    if (qty == 0 || after.total == 0)
        return average;  // a cost adjustment spreads over the stock there is; empty stock has none
    if (qty > 0 && before.total < 0)
        return Round6(value / qty);
    if (before.total > 0 && after.total >= std::fabs(qty))
        return std::max(average, 0.0);
    const double high = std::max({before.price, value / qty, 0.0});
    return std::clamp(average, 0.0, high);
}

}  // namespace

double AverageCost(double amount, double total)
{
    return total != 0 ? Round6(amount / total) : 0;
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

QString StoreOfLine(Db& db, const QString& lineStore, const QString& headerWarehouse)
{
    if (!lineStore.isEmpty()
        && db.scalar(QStringLiteral("select 1 from t_store_info where store=:a"), {{QStringLiteral(":a"), lineStore}})
               .isValid())
        return lineStore;
    return headerWarehouse.trimmed();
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
    StockRow row = ReadStock(db, key);
    const bool exists = row.found;
    if (exists) {
        const StockRow before = row;
        row.total = rounded(row.total + m.qty, m.roundTotal);
        row.amount = rounded(row.amount + m.value, m.roundAmount);
        if (m.reaverage)
            row.price = key.perStore ? movedStoreCost(before, row, m.qty, m.value) : AverageCost(row.amount, row.total);
    } else {
        row.total = m.createTotal;
        row.amount = m.createAmount;
        row.price = m.createPrice;
    }
    writeStock(db, key, exists, row);
    row.found = true;
    return row;
}

StockRow SetStock(Db& db, const StockKey& key, double total, double amount, double createPrice)
{
    RequireTransaction(db, kStep);
    StockRow row = ReadStock(db, key);
    const bool exists = row.found;
    row.total = total;
    row.amount = amount;
    if (!exists)
        row.price = createPrice;
    writeStock(db, key, exists, row);
    row.found = true;
    return row;
}

StockRow StockInUpdate(Db& db, const StockKey& key, double q, double v, double p)
{
    StockMove m;
    m.qty = q;
    m.value = v;
    m.createTotal = q;
    m.createAmount = v;
    m.createPrice = p;
    return MoveStock(db, key, m);
}

StockRow StockOutUpdate(Db& db, const StockKey& key, double q, double v, double p)
{
    StockMove m;
    m.qty = -q;
    m.value = -v;
    m.createTotal = -q;
    m.createAmount = -v;
    m.createPrice = p;
    return MoveStock(db, key, m);
}

void JxcUpdate(Db& db, int goodsid, JxcPair pair, double pq, double pv, double sq, double sv, int round)
{
    RequireTransaction(db, QStringLiteral("进销存统计"));
    const PairColumns c = pairColumns(pair);
    const QString qtyCol = QString::fromLatin1(c.qty);
    const QString valueCol = QString::fromLatin1(c.value);
    Query read(db, QStringLiteral("select %1 as pq, %2 as pv, total, amount from t_jxc where goodsid=:g").arg(qtyCol, valueCol));
    read.bind(QStringLiteral(":g"), goodsid).exec();
    double oldPq = 0, oldPv = 0, oldSq = 0, oldSv = 0;
    const bool exists = read.next();
    if (exists) {
        oldPq = read.dbl(QStringLiteral("pq"));
        oldPv = read.dbl(QStringLiteral("pv"));
        oldSq = read.dbl(QStringLiteral("total"));
        oldSv = read.dbl(QStringLiteral("amount"));
    }
    const Params p{{QStringLiteral(":g"), goodsid},
                   {QStringLiteral(":pq"), rounded(oldPq + pq, round & JxcRoundPairQty)},
                   {QStringLiteral(":pv"), rounded(oldPv + pv, round & JxcRoundPairValue)},
                   {QStringLiteral(":t"), rounded(oldSq + sq, round & JxcRoundStockQty)},
                   {QStringLiteral(":a"), rounded(oldSv + sv, round & JxcRoundStockValue)}};
    if (exists)
        db.exec(QStringLiteral("update t_jxc set %1=:pq, %2=:pv, total=:t, amount=:a where goodsid=:g").arg(qtyCol, valueCol), p);
    else
        db.exec(QStringLiteral("insert into t_jxc(goodsid,%1,%2,total,amount) values(:g,:pq,:pv,:t,:a)").arg(qtyCol, valueCol), p);
}

void JxcMarginUpdate(Db& db, int goodsid, MarginKind kind, double delta)
{
    RequireTransaction(db, QStringLiteral("毛利统计"));
    const bool retail = kind == MarginKind::Retail;
    Query read(db, retail ? QStringLiteral("select lsml as m, amountls as b from t_jxc where goodsid=:g")
                          : QStringLiteral("select ml as m, amountxs as b from t_jxc where goodsid=:g"));
    read.bind(QStringLiteral(":g"), goodsid).exec();
    if (!read.next())
        throw DbError(QStringLiteral("商品%1没有进销存统计").arg(goodsid));
    const double m = read.dbl(QStringLiteral("m")) + delta;
    const double rate = MarginRate(m, read.dbl(QStringLiteral("b")));
    db.exec(retail ? QStringLiteral("update t_jxc set lsml=:m, lsmll=:r where goodsid=:g")
                   : QStringLiteral("update t_jxc set ml=:m, mll=:r where goodsid=:g"),
            {{QStringLiteral(":m"), m}, {QStringLiteral(":r"), rate}, {QStringLiteral(":g"), goodsid}});
}

void PurchasePriceUpdate(Db& db, int goodsid, int n, double p, double c)
{
    RequireTransaction(db, QStringLiteral("进价记录"));
    // A present row: zdjj falls to p only when above it, zgjj rises only when below it.
    db.exec(QStringLiteral("insert into t_packno(goodsid,packno,zjjj,zgjj,zdjj,pjcb) values(:g,:n,:p,:p,:p,:c) "
                           "on conflict(goodsid) do update set packno=excluded.packno, zjjj=excluded.zjjj, "
                           "zdjj=case when zdjj>excluded.zdjj then excluded.zdjj else zdjj end, "
                           "zgjj=case when zgjj<excluded.zgjj then excluded.zgjj else zgjj end, "
                           "pjcb=excluded.pjcb"),
            {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":n"), n}, {QStringLiteral(":p"), p}, {QStringLiteral(":c"), c}});
}

void PackNoUpdate(Db& db, int goodsid, int n, double c)
{
    RequireTransaction(db, QStringLiteral("进货流水"));
    db.exec(QStringLiteral("insert into t_packno(goodsid,packno,pjcb) values(:g,:n,:c) "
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

}  // namespace syt::documents
