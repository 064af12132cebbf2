#include "core/documents/stored_repairs.h"

#include <optional>

namespace syt::documents {

namespace {

struct Repair {
    const char* needed;  // finds a row to mend
    const char* mend;
};

const Repair kRepairs[] = {
    // The opening document is paid in full when it is written.
    {"select 1 from t_bill_header where ywlx='期初入库' and (yjs is null or wjs is null or yhje is null) limit 1",
     "update t_bill_header set yjs=coalesce(amount,0), wjs=0, yhje=coalesce(yhje,0) "
     "where ywlx='期初入库' and (yjs is null or wjs is null or yhje is null)"},
};

}  // namespace

bool RepairStoredFigures(Db& db)
{
    QVector<const Repair*> due;
    for (const Repair& r : kRepairs)
        if (db.scalar(QString::fromUtf8(r.needed)).isValid())
            due << &r;
    if (due.isEmpty())
        return false;
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    for (const Repair* r : due)
        db.exec(QString::fromUtf8(r->mend));
    if (t)
        t->commit();
    return true;
}

}  // namespace syt::documents
