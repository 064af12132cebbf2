/*
 * Moves a till's cart into the held-bill table under a new key, lists held bills, recalls one into
 * the recalling till's cart, and gives keys to held rows stored without one. HoldCart and
 * RecallHeldBill copy the same columns, in ID order, so a recalled bill keeps its lines and their
 * order. The bill's card, strategy and salesperson are repeated on every held line and read back
 * from the first. NumberOldHolds runs inside a caller's transaction.
 */
#include "core/pos/heldbills.h"

#include "core/pos/members.h"
#include "core/posting/worktable.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"

namespace syt::pos {

namespace {

// Hold and recall both use this list, so a column added here travels both ways.
const QString kLineColumns = QStringLiteral("goodsid, goods, spec, unit, jj, cc, company, store, color, price, total, amount, bz, dpzk, hs");

}  // namespace

int HoldCart(Db& db, const HoldInput& in)
{
    Transaction t(db);
    const QString ws = db.workstation();
    const int lines = posting::WorkLineCount(db, posting::WorkTable::Sale);
    // An empty cart holds nothing and returns 0.
    if (lines == 0)
        return 0;
    // The key is one above the highest yet, inside the hold's transaction. Keys 1 and 2 in use
    // give 3, and an empty table gives 1.
    const qint64 gdid = db.scalar(QStringLiteral("select coalesce(max(gdid),0)+1 from t_sale_gdqd")).toLongLong();
    // An invalid time means the clock's current time.
    const QDateTime when = in.now.isValid() ? in.now : Now();
    db.exec(QStringLiteral("insert into t_sale_gdqd(gdid, fsrq, %1, card, jgcl, cxyname) "
                           "select :gdid, :fsrq, %1, :card, :jgcl, :cxy from t_sale where workstation=:ws order by ID")
                .arg(kLineColumns),
            {{QStringLiteral(":gdid"), gdid},
             {QStringLiteral(":fsrq"), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
             {QStringLiteral(":card"), in.card.trimmed()},
             {QStringLiteral(":jgcl"), in.strategy.trimmed()},
             {QStringLiteral(":cxy"), in.salesperson.trimmed()},
             {QStringLiteral(":ws"), ws}});
    // The cart is emptied only after the copy, in the same transaction.
    posting::VoidWorkTable(db, posting::WorkTable::Sale);
    t.commit();
    return lines;
}

QString HeldBillListSql()
{
    // One row per held bill. The header fields are the same on every line, so max() just picks
    // that value.
    return QStringLiteral("select gdid, min(fsrq) as fssj, max(cxyname) as cxyname, max(jgcl) as jgcl, max(card) as card "
                          "from t_sale_gdqd group by gdid order by gdid");
}

QString HeldBillLinesSql()
{
    return QStringLiteral("select * from t_sale_gdqd where gdid=:a order by ID");
}

RecalledBill RecallHeldBill(Db& db, qint64 gdid)
{
    RecalledBill r;
    Transaction t(db);
    {
        Query q(db, QStringLiteral("select card, jgcl, cxyname from t_sale_gdqd where gdid=:a order by ID limit 1"));
        q.bind(QStringLiteral(":a"), gdid).exec();
        // An unknown key returns empty boxes and copies nothing.
        if (!q.next())
            return r;
        r.card = q.str(QStringLiteral("card"));
        r.strategy = q.str(QStringLiteral("jgcl"));
        r.salesperson = q.str(QStringLiteral("cxyname"));
    }
    // Into the cart of the till that recalls it, wherever it was held.
    r.lines = db.exec(QStringLiteral("insert into t_sale(%1, workstation) select %1, :ws from t_sale_gdqd where gdid=:a order by ID")
                          .arg(kLineColumns),
                      {{QStringLiteral(":a"), gdid}, {QStringLiteral(":ws"), db.workstation()}});
    // The member boxes are filled only when the stored card finds a member.
    if (const std::optional<Member> m = FindMemberByCard(db, r.card))
        r.member = RecalledBill::MemberBoxes{m->member, m->hydj, m->card, FloatToStr(m->jf), FloatToStr(m->djzk)};
    // The held rows are deleted, so a bill can be recalled only once.
    db.exec(QStringLiteral("delete from t_sale_gdqd where gdid=:a"), {{QStringLiteral(":a"), gdid}});
    t.commit();
    return r;
}

void NumberOldHolds(Db& db)
{
    RequireTransaction(db, QStringLiteral("挂单编号"));
    struct Hold {
        QVariant fsrq, card, jgcl, cxyname;
    };
    QVector<Hold> holds;
    {
        // One key per row of the old list, oldest first, after any key already given.
        Query q(db, QStringLiteral("select fsrq, coalesce(card,'') as card, coalesce(jgcl,'') as jgcl, coalesce(cxyname,'') as cxyname "
                                   "from t_sale_gdqd where gdid is null "
                                   "group by fsrq, coalesce(card,''), coalesce(jgcl,''), coalesce(cxyname,'') "
                                   "order by fsrq, coalesce(card,''), coalesce(jgcl,''), coalesce(cxyname,'')"));
        q.exec();
        while (q.next())
            holds << Hold{q.value(QStringLiteral("fsrq")), q.value(QStringLiteral("card")), q.value(QStringLiteral("jgcl")),
                          q.value(QStringLiteral("cxyname"))};
    }
    // New keys continue above the highest key already given, in the group order above.
    qint64 next = db.scalar(QStringLiteral("select coalesce(max(gdid),0)+1 from t_sale_gdqd")).toLongLong();
    for (const Hold& h : holds)
        db.exec(QStringLiteral("update t_sale_gdqd set gdid=:k where gdid is null and fsrq is :f and coalesce(card,'')=coalesce(:c,'') "
                               "and coalesce(jgcl,'')=coalesce(:j,'') and coalesce(cxyname,'')=coalesce(:x,'')"),
                {{QStringLiteral(":k"), next++},
                 {QStringLiteral(":f"), h.fsrq},
                 {QStringLiteral(":c"), h.card},
                 {QStringLiteral(":j"), h.jgcl},
                 {QStringLiteral(":x"), h.cxyname}});
}

}  // namespace syt::pos
