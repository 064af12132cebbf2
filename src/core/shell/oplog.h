#pragma once
// The operation log t_log: one row per destructive operation (time, operator, a text).

#include "core/data/db.h"

#include <QDateTime>
#include <QString>

namespace syt {

// Appends the row: czrq is now cut to the whole second. A step of its owner's transaction.
void AppendLog(Db& db, int userid, const QString& czzy, const QDateTime& now);

}  // namespace syt
