#pragma once
// Rows of t_log as a marker of what a copy holds: the backup tests count them before and
// after a copy or a restore.

#include "core/data/db.h"

namespace syt::test {

inline int LogRows(Db& d)
{
    return d.scalar(QStringLiteral("select count(*) from t_log")).toInt();
}

inline void AddLogRows(Db& d, int n, const QString& tag)
{
    Transaction t(d);
    for (int i = 0; i < n; ++i)
        d.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 1, :z)"), {{QStringLiteral(":z"), tag}});
    t.commit();
}

}  // namespace syt::test
