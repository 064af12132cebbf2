#pragma once
// A list screen's statement: core builds it, the grid runs it as it is. A list of many rows
// keeps only their ids and reads the rows a page at a time, as the grid shows them.

#include "core/data/db.h"
#include "core/data/enginesql.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace syt {

struct ListSql {
    QString sql;
    Params params;
};

// The ids as a JSON array ("[4,99,1]"), bound as the param of IdsSelect
// (core/data/enginesql.h, with KeyOrder).
QString IdArray(const QVector<int>& ids);

// The rows of the ids, in their order and one per id, with the columns fields of table (the
// first field is the key the ids name). An id that names no row (deleted meanwhile) gives
// a row of nulls with only its key. table and fields are names of ours, never input.
QVector<QVector<QVariant>> RowsByIds(Db& db, const QString& table, const QStringList& fields, const QVector<int>& ids);

}  // namespace syt
