#include "core/stock/stockrebuild.h"

#include "core/posting/stock.h"
#include "core/shell/oplog.h"
#include "core/util/numbers.h"

#include <QHash>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <optional>

namespace syt::stock {

namespace {

using posting::SettledCost;
using posting::StockRow;

// Below these a goods row and the sums of its warehouse rows are the same figures, apart
// only by the rounding of their separate moves.
constexpr double kQtyTolerance = 0.5e-6;
constexpr double kValueTolerance = 0.005;

struct Write {
    bool goods = false;
    bool insert = false;
    qint64 key = 0;  // t_store.ID or the goodsid
    StockRow row;
};

// The rule the stock rows of a file follow, recorded once they have been brought to it.
constexpr int kRuleVersion = 1;

bool ruleRecorded(Db& db)
{
    return db.hasTable(QStringLiteral("t_stock_rule"))
        && db.scalar(QStringLiteral("select max(version) from t_stock_rule")).toInt() >= kRuleVersion;
}

// A warehouse cost written under the earlier rule, taken once by the rule: the average where
// the row holds stock at a value that is not negative, but no higher than a typed price may
// raise it (ten times the cost it had); else the cost it has, never below 0.
double settledStoreCost(const StockRow& r)
{
    const double cost = SettledCost(r);
    return r.price > 0 && cost > r.price ? std::min(cost, posting::kTypedCostCeiling * r.price) : cost;
}

struct Sums {
    double total = 0;
    double amount = 0;
    double price = 0;  // a warehouse's cost, for a goods row that must be made
};

// The rows to write, read afresh. Warehouse costs are taken by the rule only the first time
// (rederive): afterwards one below its average is one the rule bounded.
QVector<Write> plan(Db& db, bool rederive)
{
    QVector<Write> writes;
    QHash<qint64, Sums> perGoods;
    {
        Query q(db, QStringLiteral("select ID, goodsid, coalesce(total,0) as total, coalesce(amount,0) as amount, "
                                   "coalesce(price,0) as price from t_store order by ID"));
        q.exec();
        while (q.next()) {
            StockRow r{true, q.dbl(QStringLiteral("total")), q.dbl(QStringLiteral("amount")), q.dbl(QStringLiteral("price"))};
            const qint64 goodsid = q.toInt64(QStringLiteral("goodsid"));
            const double cost = rederive ? settledStoreCost(r) : std::max(r.price, 0.0);
            if (cost != r.price) {
                r.price = cost;
                writes.append({false, false, q.toInt64(QStringLiteral("ID")), r});
            }
            const auto found = perGoods.constFind(goodsid);
            Sums& s = perGoods[goodsid];
            if (found == perGoods.constEnd())
                s.price = r.price;
            s.total += r.total;
            s.amount += r.amount;
        }
    }
    {
        Query q(db, QStringLiteral("select goodsid, coalesce(total,0) as total, coalesce(amount,0) as amount, "
                                   "coalesce(price,0) as price from t_stock"));
        q.exec();
        while (q.next()) {
            const qint64 goodsid = q.toInt64(QStringLiteral("goodsid"));
            StockRow r{true, q.dbl(QStringLiteral("total")), q.dbl(QStringLiteral("amount")), q.dbl(QStringLiteral("price"))};
            const Sums s = perGoods.take(goodsid);
            bool changed = false;
            if (std::fabs(r.total - s.total) >= kQtyTolerance || std::fabs(r.amount - s.amount) >= kValueTolerance) {
                r.total = Round6(s.total);
                r.amount = s.amount;
                changed = true;
            }
            const double cost = SettledCost(r);
            if (changed || cost != r.price) {
                r.price = cost;
                writes.append({true, false, goodsid, r});
            }
        }
    }
    // Goods with warehouse rows but no goods row.
    for (auto it = perGoods.cbegin(); it != perGoods.cend(); ++it) {
        StockRow r{false, Round6(it->total), it->amount, it->price};
        r.price = SettledCost(r);
        writes.append({true, true, it.key(), r});
    }
    return writes;
}

}  // namespace

QString StockRebuildLogText(int n)
{
    return QStringLiteral("[库存重建]按各仓库库存重建商品库存并重算成本价，修正%1条库存记录").arg(n);
}

QString StockRebuildNotice(int n)
{
    return QStringLiteral("已按各仓库的库存重建商品库存，并按成本规则重算成本价，共修正%1条库存记录。").arg(n);
}

int RebuildGoodsStock(Db& db, int userid, const QDateTime& now)
{
    if (ruleRecorded(db) && plan(db, false).isEmpty())
        return 0;
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    const bool first = !ruleRecorded(db);
    const QVector<Write> writes = plan(db, first);
    for (const Write& w : writes) {
        const Params p{{QStringLiteral(":k"), w.key},
                       {QStringLiteral(":t"), w.row.total},
                       {QStringLiteral(":a"), w.row.amount},
                       {QStringLiteral(":p"), w.row.price}};
        if (!w.goods)
            db.exec(QStringLiteral("update t_store set price=:p where ID=:k"), {p[0], p[3]});
        else if (w.insert)
            db.exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:k,:t,:a,:p)"), p);
        else
            db.exec(QStringLiteral("update t_stock set total=:t, amount=:a, price=:p where goodsid=:k"), p);
    }
    if (first) {
        // A statement that makes a table is run as a script: a server prepares no such statement.
        db.execScript(QStringLiteral("create table if not exists t_stock_rule(version integer)"));
        db.exec(QStringLiteral("insert into t_stock_rule(version) values(:v)"), {{QStringLiteral(":v"), kRuleVersion}});
    }
    if (!writes.isEmpty())
        AppendLog(db, userid, StockRebuildLogText(int(writes.size())), now);
    if (t)
        t->commit();
    return int(writes.size());
}

}  // namespace syt::stock
