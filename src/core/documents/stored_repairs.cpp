#include "core/documents/stored_repairs.h"

#include "core/posting/kinds.h"

#include <optional>

namespace syt::documents {

namespace {

struct Repair {
    const char* needed;  // finds a row to mend
    const char* mend;
};

const Repair kRepairs[] = {
    // The opening document is paid in full when it is written.
    {"select 1 from t_bill_header where ywlx=:opening and (yjs is null or wjs is null or yhje is null) limit 1",
     "update t_bill_header set yjs=coalesce(amount,0), wjs=0, yhje=coalesce(yhje,0) "
     "where ywlx=:opening and (yjs is null or wjs is null or yhje is null)"},
    // Margin rates over a sales or retail amount that cancelled to a trace under half a cent
    // were taken over the trace: such an amount is 0, as is a margin that cancelled with it.
    {"select 1 from t_jxc where amountxs<>0 and round(amountxs,2)=0 "
     "and mll is not (case when round(coalesce(ml,0),2)=0 then 0 else 100 end) limit 1",
     "update t_jxc set mll=(case when round(coalesce(ml,0),2)=0 then 0 else 100 end) "
     "where amountxs<>0 and round(amountxs,2)=0"},
    {"select 1 from t_jxc where amountls<>0 and round(amountls,2)=0 "
     "and lsmll is not (case when round(coalesce(lsml,0),2)=0 then 0 else 100 end) limit 1",
     "update t_jxc set lsmll=(case when round(coalesce(lsml,0),2)=0 then 0 else 100 end) "
     "where amountls<>0 and round(amountls,2)=0"},
};

}  // namespace

bool RepairStoredFigures(Db& db)
{
    // The kind a statement names, bound where it names one.
    const auto params = [](const char* sql) {
        return QByteArray(sql).contains(":opening") ? Params{{QStringLiteral(":opening"), posting::ywlx::OpeningStock()}} : Params{};
    };
    QVector<const Repair*> due;
    for (const Repair& r : kRepairs)
        if (db.scalar(QString::fromUtf8(r.needed), params(r.needed)).isValid())
            due << &r;
    if (due.isEmpty())
        return false;
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    for (const Repair* r : due)
        db.exec(QString::fromUtf8(r->mend), params(r->mend));
    if (t)
        t->commit();
    return true;
}

}  // namespace syt::documents
