#include "core/pos/heldbills.h"

#include "core/pos/members.h"
#include "core/util/numbers.h"

namespace syt::pos {

namespace {

const QString kLineColumns = QStringLiteral("goodsid, goods, spec, unit, jj, cc, company, store, color, price, total, amount, bz, dpzk, hs");

}  // namespace

int HoldCart(Db& db, const HoldInput& in)
{
    Transaction t(db);
    const int lines = db.scalar(QStringLiteral("select count(*) from t_sale")).toInt();
    if (lines == 0)
        return 0;
    const qint64 gdid = db.scalar(QStringLiteral("select coalesce(max(gdid),0)+1 from t_sale_gdqd")).toLongLong();
    const QDateTime when = in.now.isValid() ? in.now : QDateTime::currentDateTime();
    db.exec(QStringLiteral("insert into t_sale_gdqd(gdid, fsrq, %1, card, jgcl, cxyname) "
                           "select :gdid, :fsrq, %1, :card, :jgcl, :cxy from t_sale order by ID")
                .arg(kLineColumns),
            {{QStringLiteral(":gdid"), gdid},
             {QStringLiteral(":fsrq"), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
             {QStringLiteral(":card"), in.card.trimmed()},
             {QStringLiteral(":jgcl"), in.strategy.trimmed()},
             {QStringLiteral(":cxy"), in.salesperson.trimmed()}});
    db.exec(QStringLiteral("delete from t_sale"));
    t.commit();
    return lines;
}

QString HeldBillListSql()
{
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
        if (!q.next())
            return r;
        r.card = q.str(QStringLiteral("card"));
        r.strategy = q.str(QStringLiteral("jgcl"));
        r.salesperson = q.str(QStringLiteral("cxyname"));
    }
    r.lines = db.exec(QStringLiteral("insert into t_sale(%1) select %1 from t_sale_gdqd where gdid=:a order by ID").arg(kLineColumns),
                      {{QStringLiteral(":a"), gdid}});
    if (const std::optional<Member> m = FindMemberByCard(db, r.card))
        r.member = RecalledBill::MemberBoxes{m->member, m->hydj, m->card, FloatToStr(m->jf), FloatToStr(m->djzk)};
    db.exec(QStringLiteral("delete from t_sale_gdqd where gdid=:a"), {{QStringLiteral(":a"), gdid}});
    t.commit();
    return r;
}

void NumberOldHolds(Db& db)
{
    RequireTransaction(db, QStringLiteral("挂单编号"));
    // One key per row of the old list, oldest first, after any key already given.
    db.exec(QStringLiteral(
        "with k as (select fsrq, coalesce(card,'') as c, coalesce(jgcl,'') as j, coalesce(cxyname,'') as x, "
        "(select coalesce(max(gdid),0) from t_sale_gdqd) + dense_rank() over (order by fsrq, coalesce(card,''), "
        "coalesce(jgcl,''), coalesce(cxyname,'')) as n from t_sale_gdqd where gdid is null) "
        "update t_sale_gdqd set gdid=(select n from k where k.fsrq is t_sale_gdqd.fsrq and k.c=coalesce(t_sale_gdqd.card,'') "
        "and k.j=coalesce(t_sale_gdqd.jgcl,'') and k.x=coalesce(t_sale_gdqd.cxyname,'') limit 1) where gdid is null"));
}

}  // namespace syt::pos
