/*
 * Draws new keys as one more than the largest key a key view holds, and records each draw in a
 * shared global. Keeps per-goods counters in t_packno and t_packthno: it reads them here and
 * writes them back with an update, or with an insert when the goods has no row yet. EnsureKeyViews
 * rebuilds four of the key views when the schema reports them stale, and adds the index
 * ix_sz_company; it works inside the caller's transaction when one is open.
 */
#include "core/shell/keys.h"

#include "core/data/schemaobjects.h"

#include <optional>

namespace syt {

// nextOf sets these on every draw, even when the caller never writes the key. The pack counters
// keep no such value.
int NewUserId = 0;
int NewCompanyId = 0;
int NewGoodsId = 0;
int NewMemberId = 0;
int NewPriceStrategyId = 0;
int NewBillSeq = 0;
int NewSettleSeq = 0;

namespace {

// Runs a one-row max() query. With keys 1 to 7 in use it returns and records 8; with none it
// returns 1.
int nextOf(Db& db, const QString& sql, int& shared)
{
    Query q(db, sql);
    q.exec();
    int id = 1;
    if (q.next())
        id = int(q.value(0).toLongLong()) + 1;  // max() of nothing is null, read as 0
    shared = id;
    return id;
}

// Unlike nextOf, it reads one goods' stored counter rather than a maximum, and records nothing. A
// goods without a row gets 1.
int nextCounter(Db& db, const QString& sql, int goodsid)
{
    Query q(db, sql);
    q.bind(QStringLiteral(":a"), goodsid).exec();
    if (q.next())
        return int(q.value(0).toLongLong()) + 1;
    return 1;
}

}  // namespace

void EnsureKeyViews(Db& db)
{
    // Only stale views named here are rebuilt; any other stale object is left untouched by this
    // function.
    const QStringList views = {QStringLiteral("t_company_id"), QStringLiteral("t_goods_id"), QStringLiteral("t_member_id"),
                               QStringLiteral("t_js_bseqid")};
    QVector<SchemaObject> stale;
    for (const SchemaObject& o : StaleSchemaObjects(db)) {
        if (o.type == QStringLiteral("view") && views.contains(o.name))
            stale << o;
    }
    const bool indexMissing = !db.hasIndex(QStringLiteral("ix_sz_company"));
    if (stale.isEmpty() && !indexMissing)
        return;
    // A transaction is opened, and committed, only when the caller has none. A caller's open
    // transaction therefore carries the index and the rebuilt views along with its own work.
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    // The index is made only in a file that has t_sz_detail. Without that table it is skipped, and
    // indexMissing holds again on the next run.
    if (indexMissing && db.hasTable(QStringLiteral("t_sz_detail")))
        db.exec(QStringLiteral("create index if not exists ix_sz_company on t_sz_detail(companyid)"));
    for (const SchemaObject& o : stale) {
        // Each view is dropped before it is remade from the same object description.
        DropSchemaObject(db, o);
        MakeSchemaObject(db, o);
    }
    if (t)
        t->commit();
}

int NextUserId(Db& db)
{
    return nextOf(db, QStringLiteral("select max(userid) as id from t_user_id"), NewUserId);
}

int NextCompanyId(Db& db)
{
    return nextOf(db, QStringLiteral("select max(companyid) as id from t_company_id"), NewCompanyId);
}

int NextGoodsId(Db& db)
{
    return nextOf(db, QStringLiteral("select max(goodsid) as id from t_goods_id"), NewGoodsId);
}

int NextMemberId(Db& db)
{
    // The rows without a card are the view's key parts; the cards' part is not scanned.
    return nextOf(db, QStringLiteral("select max(memberid) as id from t_member_id where card is null"), NewMemberId);
}

int NextPriceStrategyId(Db& db)
{
    return nextOf(db, QStringLiteral("select max(jgclid) as id from t_price_cl_id"), NewPriceStrategyId);
}

int NextBillSeq(Db& db)
{
    return nextOf(db, QStringLiteral("select max(bseqid) as id from t_bseqid"), NewBillSeq);
}

int NextSettleSeq(Db& db)
{
    return nextOf(db, QStringLiteral("select max(jsbseqid) as id from t_js_bseqid"), NewSettleSeq);
}

int NextPackNo(Db& db, int goodsid)
{
    return nextCounter(db, QStringLiteral("select packno from t_packno where goodsid=:a"), goodsid);
}

int NextPackReturnNo(Db& db, int goodsid)
{
    return nextCounter(db, QStringLiteral("select packthno from t_packthno where goodsid=:a"), goodsid);
}

void StorePackNo(Db& db, int goodsid, int packno)
{
    // When the update changes no row, the goods has no counter yet, so one is inserted with the
    // new value.
    if (db.exec(QStringLiteral("update t_packno set packno=:b where goodsid=:a"),
                {{QStringLiteral(":a"), goodsid}, {QStringLiteral(":b"), packno}}) == 0)
        db.exec(QStringLiteral("insert into t_packno(goodsid,packno) values(:a,:b)"),
                {{QStringLiteral(":a"), goodsid}, {QStringLiteral(":b"), packno}});
}

void StorePackReturnNo(Db& db, int goodsid, int packthno)
{
    if (db.exec(QStringLiteral("update t_packthno set packthno=:b where goodsid=:a"),
                {{QStringLiteral(":a"), goodsid}, {QStringLiteral(":b"), packthno}}) == 0)
        db.exec(QStringLiteral("insert into t_packthno(goodsid,packthno) values(:a,:b)"),
                {{QStringLiteral(":a"), goodsid}, {QStringLiteral(":b"), packthno}});
}

}  // namespace syt
