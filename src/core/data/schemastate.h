#pragma once
// What the database says of itself, as rows of t_schema_state (name, value): the newest
// build generation that has upgraded it ("generation"), what each kept table's rows were
// counted by ("kept:<table>", core/data/keptsql.h), and the like. A database of an earlier
// build lacks the table: it reads as having no rows, and the first write makes it.
//
//     if (SchemaGenerationOf(db) > kSchemaGeneration) ... refuse: a newer build upgraded it

#include "core/data/db.h"

#include <QString>

namespace syt {

// The generation of this build's schema: raised by every build that changes a schema object
// (table, view, trigger, function), a kept table's rules or a page index, so that an older
// build can tell a database it must not touch. tests/core/data/schema_golden_test.cpp fails
// when the schema differs from the one recorded for this number.
inline constexpr int kSchemaGeneration = 2;

// The value of the row, empty where there is none (or no table). Throws DbError.
QString SchemaStateValue(Db& db, const QString& name);
// Writes the row (the table first where the database lacks it), inside the caller's
// transaction. Throws DbError.
void SetSchemaState(Db& db, const QString& name, const QString& value);

// The generation the database records, 0 for none (a database of a build before generations).
// Throws DbError.
int SchemaGenerationOf(Db& db);

// The script with the line "-- {schema state}" replaced by the rows a new database starts with.
QString WithSchemaState(const QString& script);

// Records this build's generation where the database records an older one (or none), in a
// transaction of its own, read again under the write lock. False, having written nothing,
// where a newer build has upgraded it meanwhile. Throws DbError.
bool RecordSchemaGeneration(Db& db);

// "此数据库已由较新版本的程序升级，请先升级本机程序"
QString NewerSchemaText();

// schema.sql's statement of the table, for a database of an earlier build.
QString SchemaStateTableSql();

}  // namespace syt
