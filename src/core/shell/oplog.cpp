/*
 * Writes operation log rows. AppendLog requires an open transaction, so the log row commits or
 * rolls back with the operation it records.
 */
#include "core/shell/oplog.h"

namespace syt {

void AppendLog(Db& db, int userid, const QString& czzy, const QDateTime& now)
{
    RequireTransaction(db, QStringLiteral("操作日志"));
    // Rebuilt from hour, minute and second without milliseconds, e.g. 10:15:30.742 is stored as
    // 10:15:30.
    const QDateTime second(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    db.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values(:a, :b, :c)"),
            {{QStringLiteral(":a"), second}, {QStringLiteral(":b"), userid}, {QStringLiteral(":c"), czzy}});
}

}  // namespace syt
