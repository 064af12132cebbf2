#pragma once
// Pieces of statements that the two engines write differently and that the rewriting of
// core/data/dialect.h cannot make from the text alone. A statement takes them from here,
// with the connection it runs on, and stays one text for both engines:
//
//     "select ... from t_stock s where s.goodsid in " + IdsSelect(db, ":ids") + KeyOrder(db, "s.goodsid")

#include "core/data/db.h"

#include <QString>

namespace syt {

// The subquery that lists the ids of the JSON array bound as param ("[4,99,1]"):
//     "goodsid in " + IdsSelect(db, ":ids")   with  bind(":ids", IdArray(ids))
QString IdsSelect(const Db& db, const QString& param);

// " order by key" for a key that is never null (a table's primary key). On a server it says
// "nulls last", the order of the key's index, which the server then reads instead of sorting
// (the rewriting would ask for SQLite's nulls first).
QString KeyOrder(const Db& db, const QString& key);

// The column that tells apart the rows of a table an old file may have made without its key
// (t_jbsz, t_user_info of an early release): SQLite's rowid on a file; on a server, whose
// tables were all made with their keys, key itself.
QString RowKey(const Db& db, const QString& key);

// " not indexed" after a table a statement reads by its ID range, so that SQLite never reads
// it through an index on another column; nothing on a server, which chooses by the range.
QString NotIndexed(const Db& db);

// " cross join " for a join whose tables are read in the order written (SQLite keeps that
// order for a cross join); " join " on a server, which plans the order itself and takes no
// "on" after a cross join.
QString OrderedJoin(const Db& db);

// Whether each statement costs a round trip whatever its rows (a server; not a file), so that
// a step of many small statements takes longer there than its rows say.
bool StatementsCostARoundTrip(const Db& db);

// A create table or create index statement of schema.sql in the form db takes (translated on
// a server, core/data/pgschema.h). Throws DbError for another statement on a server.
QString SchemaStatementFor(const Db& db, const QString& sqliteStatement);

// schema.sql's statement that creates the index name. Throws DbError where it has none.
QString SchemaIndexSql(const QString& name);

}  // namespace syt
