/*
 * Rounds stock quantities to six decimals in t_stock, t_store and t_jxc. roundRows reads a whole
 * table first and only then updates the rows it collected, so no update runs while its query is
 * open. RoundStockQuantities runs it for the goods rows, then the warehouse rows, and mends t_jxc
 * with one update over the columns the file has.
 */
#include "core/stock/stockgrain.h"

#include "core/util/numbers.h"

namespace syt::stock {

namespace {

// The rows of one stock table whose quantity is off the grain, mended; returns how many.
int roundRows(Db& db, bool perStore)
{
    // key holds t_store.ID, or the goodsid for t_stock, because both selects alias that column as
    // r.
    struct Off {
        qint64 key;
        int goodsid;
        double total;
    };
    QVector<Off> off;
    {
        Query q(db, perStore ? QStringLiteral("select ID as r, goodsid, total from t_store where total is not null")
                             : QStringLiteral("select goodsid as r, goodsid, total from t_stock where total is not null"));
        q.exec();
        while (q.next()) {
            const double total = q.dbl(QStringLiteral("total"));
            // A value already on the grain rounds to itself; e.g. 3.0000000000000004 rounds to 3
            // and is collected, while 2.5 is not.
            if (Round6(total) != total)
                off.append({q.toInt64(QStringLiteral("r")), q.toInt(QStringLiteral("goodsid")), total});
        }
    }
    const QString table = perStore ? QStringLiteral("t_store") : QStringLiteral("t_stock");
    const QString key = perStore ? QStringLiteral("ID") : QStringLiteral("goodsid");
    for (const Off& o : off) {
        const double total = Round6(o.total);
        // A trace such as 4e-16 rounds to 0 and takes the path below, which also resets the price.
        if (total != 0) {
            db.exec(QStringLiteral("update %1 set total=:t where %2=:r").arg(table, key),
                    {{QStringLiteral(":t"), total}, {QStringLiteral(":r"), o.key}});
            continue;
        }
        // With no t_packno row, or a cost that is not above 0, the price written is 0.
        const double cost = db.scalar(QStringLiteral("select pjcb from t_packno where goodsid=:g"), {{QStringLiteral(":g"), o.goodsid}})
                                .toDouble();
        db.exec(QStringLiteral("update %1 set total=0, price=:p where %2=:r").arg(table, key),
                {{QStringLiteral(":p"), cost > 0 ? cost : 0.0}, {QStringLiteral(":r"), o.key}});
    }
    // Counts every collected row; each one gets exactly one update.
    return int(off.size());
}

}  // namespace

int RoundStockQuantities(Db& db)
{
    RequireTransaction(db, QStringLiteral("库存数量取整"));
    int changed = roundRows(db, false) + roundRows(db, true);
    QStringList set, where;
    // A file of an older release may lack the newer pairs.
    const QStringList columns = db.columnNames(QStringLiteral("t_jxc"));
    for (const char* c : {"total", "totalqc", "totalcg", "totalxs", "totalls", "totalyk", "totalby", "totalyd", "totaltj"}) {
        const QString col = QString::fromLatin1(c);
        if (!columns.contains(col, Qt::CaseInsensitive))
            continue;
        set << QStringLiteral("%1=round(%1, 6)").arg(col);
        where << QStringLiteral("%1<>round(%1, 6)").arg(col);
    }
    // The where clause restricts the update, and its count, to t_jxc rows with at least one listed
    // column off the grain.
    changed += db.exec(QStringLiteral("update t_jxc set %1 where %2").arg(set.join(u','), where.join(QStringLiteral(" or "))));
    return changed;
}

}  // namespace syt::stock
