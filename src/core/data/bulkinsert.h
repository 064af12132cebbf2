#pragma once
// Many rows written into one table as fast as each engine takes them, inside the caller's
// transaction: on a file one statement of SQLite's own, prepared once and run per row (the
// transaction that writes a large sheet is all a till on the same file waits for, so it does
// no more than SQLite); on a server a hundred rows a statement, each statement a round trip.
// Values are stored as Query stores them: null, a double, an integer, a day as
// "yyyy-MM-dd 00:00:00", anything else as its text.
//
//     Transaction t(db); InsertRows(db, "t_goods_dr", {"goodsid", "company"}, rows); t.commit();

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace syt {

// table and columns are names of ours, never input. Throws DbError.
void InsertRows(Db& db, const QString& table, const QStringList& columns, const QVector<QVector<QVariant>>& rows);

}  // namespace syt
