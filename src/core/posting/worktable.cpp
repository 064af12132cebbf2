/*
 * Keeps the work tables that hold a document's lines while it is being entered. It adds a line
 * filled from the goods' t_goods_info row, deletes one line or all of them, counts them and builds
 * the select that lists them. A table kept per workstation is filtered on db.workstation()
 * everywhere through OwnLinesClause and WorkLinesParams, which go together because the clause
 * names :ws. It also lists the warehouse names in t_store_info order and finds the latest document
 * number of a business type.
 */
#include "core/posting/worktable.h"

#include "core/util/error.h"
#include "core/util/numbers.h"

namespace syt::posting {

QString LineAmountRefusal()
{
    return QStringLiteral("金额超出有效范围，请检查数量和单价");
}

// Quantity is checked first, then price and the product for a priced table, so a value out of
// range is refused with InputRefusal before anything is read or written. Returns the new line's
// ID, or 0 when the goods has no t_goods_info row.
qint64 AddWorkLine(Db& db, WorkTable table, const NewWorkLine& l)
{
    if (!NumberInRange(l.quantity))
        throw InputRefusal(QStringLiteral("数量不是有效的数字，请重新输入"));
    if (WorkTableHasPrice(table)) {
        if (!NumberInRange(l.price))
            throw InputRefusal(QStringLiteral("单价不是有效的数字，请重新输入"));
        if (!NumberInRange(l.quantity * l.price))
            throw InputRefusal(LineAmountRefusal());
    }
    const QString name = WorkTableName(table);
    Params p;
    {
        // Read and finished before the insert: a statement left open would hold a read
        // snapshot that another program's commit makes too old to write from.
        Query g(db, QStringLiteral("select goods, spec, unit, jj, cc, company, color, bz from t_goods_info where goodsid=:a"));
        g.bind(QStringLiteral(":a"), l.goodsid).exec();
        // Unknown goods: nothing is inserted and 0 tells the caller so.
        if (!g.next())
            return 0;
        // jj and cc stay null unless the line asks for the size (copySize), and bz is empty text
        // unless goodsRemark is set.
        p = {{QStringLiteral(":goodsid"), l.goodsid},
             {QStringLiteral(":goods"), g.str(QStringLiteral("goods"))},
             {QStringLiteral(":spec"), g.str(QStringLiteral("spec"))},
             {QStringLiteral(":unit"), g.str(QStringLiteral("unit"))},
             {QStringLiteral(":jj"), l.copySize ? g.value(QStringLiteral("jj")) : QVariant()},
             {QStringLiteral(":cc"), l.copySize ? g.value(QStringLiteral("cc")) : QVariant()},
             {QStringLiteral(":company"), g.str(QStringLiteral("company"))},
             {QStringLiteral(":color"), g.str(QStringLiteral("color"))},
             {QStringLiteral(":store"), l.store},
             {QStringLiteral(":total"), Round6(l.quantity)},
             {QStringLiteral(":bz"), l.goodsRemark ? g.str(QStringLiteral("bz")) : QString(QLatin1String(""))}};
    }
    // A per-workstation table is written with price and amount and tagged with this workstation,
    // so the :ws clause of the other calls finds the line.
    if (WorkTablePerWorkstation(table)) {
        p.append({QStringLiteral(":price"), Round6(l.price)});
        // The amount is the rounded product of the unrounded inputs: quantity 3 at price 1.25
        // stores 3.75.
        p.append({QStringLiteral(":amount"), Round6(l.quantity * l.price)});
        p.append({QStringLiteral(":ws"), db.workstation()});
        db.exec(QStringLiteral("insert into %1(goodsid,goods,spec,unit,jj,cc,company,color,store,price,total,amount,bz,workstation) "
                               "values(:goodsid,:goods,:spec,:unit,:jj,:cc,:company,:color,:store,:price,:total,:amount,:bz,:ws)")
                    .arg(name),
                p);
    } else if (WorkTableHasPrice(table)) {
        p.append({QStringLiteral(":price"), Round6(l.price)});
        p.append({QStringLiteral(":amount"), Round6(l.quantity * l.price)});
        db.exec(QStringLiteral("insert into %1(goodsid,goods,spec,unit,jj,cc,company,color,store,price,total,amount,bz) "
                               "values(:goodsid,:goods,:spec,:unit,:jj,:cc,:company,:color,:store,:price,:total,:amount,:bz)")
                    .arg(name),
                p);
    } else {
        // A table without a price keeps only the quantity.
        db.exec(QStringLiteral("insert into %1(goodsid,goods,spec,unit,jj,cc,company,color,store,total,bz) "
                               "values(:goodsid,:goods,:spec,:unit,:jj,:cc,:company,:color,:store,:total,:bz)")
                    .arg(name),
                p);
    }
    return db.lastInsertId();
}

QString OwnLinesClause(WorkTable table)
{
    return WorkTablePerWorkstation(table) ? QStringLiteral(" where workstation=:ws") : QString();
}

Params WorkLinesParams(Db& db, WorkTable table)
{
    if (!WorkTablePerWorkstation(table))
        return {};
    return {{QStringLiteral(":ws"), db.workstation()}};
}

void DeleteWorkLine(Db& db, WorkTable table, qint64 id)
{
    Params p = WorkLinesParams(db, table);
    p.append({QStringLiteral(":id"), id});
    // On a per-workstation table the workstation condition stops one station from deleting another
    // station's line that has the same ID.
    db.exec(QStringLiteral("delete from %1 where ID=:id%2")
                .arg(WorkTableName(table), WorkTablePerWorkstation(table) ? QStringLiteral(" and workstation=:ws") : QString()),
            p);
}

void VoidWorkTable(Db& db, WorkTable table)
{
    // Clears the whole table, or on a per-workstation table only this station's lines.
    db.exec(QStringLiteral("delete from %1%2").arg(WorkTableName(table), OwnLinesClause(table)), WorkLinesParams(db, table));
}

int WorkLineCount(Db& db, WorkTable table)
{
    return db.scalar(QStringLiteral("select count(*) from %1%2").arg(WorkTableName(table), OwnLinesClause(table)),
                     WorkLinesParams(db, table))
        .toInt();
}

QString WorkLinesSql(WorkTable table)
{
    // Lines come back in ID order. The caller binds WorkLinesParams, since the clause may name
    // :ws.
    return QStringLiteral("select * from %1%2 order by ID").arg(WorkTableName(table), OwnLinesClause(table));
}

QStringList WarehouseNames(Db& db)
{
    QStringList names;
    Query q(db, QStringLiteral("select store from t_store_info order by ID"));
    q.exec();
    while (q.next())
        names << q.str(QStringLiteral("store"));
    return names;
}

qint64 LastDocumentOf(Db& db, const QString& ywlx)
{
    // Takes the highest bseqid of that ywlx. When there is no document of the type, max gives null
    // and toLongLong turns it into 0.
    return db.scalar(QStringLiteral("select max(bseqid) from t_bill_header where ywlx=:a"), {{QStringLiteral(":a"), ywlx}})
        .toLongLong();
}

}  // namespace syt::posting
