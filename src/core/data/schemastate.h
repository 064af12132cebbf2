#pragma once
// What the database says of itself, as rows of t_schema_state (name, value): the newest
// build generation that has upgraded it ("generation") and the release of the build that
// recorded it ("release", core/data/release.h), what each kept table's rows were counted by
// ("kept:<table>", core/data/keptsql.h), and the like. A database of an earlier build lacks
// the table: it reads as having no rows, and the first write makes it.
//
//     if (const QString refusal = NewerGenerationRefusal(db); !refusal.isEmpty()) ... refuse, touching nothing

#include "core/data/db.h"

#include <QString>

namespace syt {

// The generation of this build's schema: raised by every build that changes a schema object
// (table, view, trigger, function), a kept table's rules or a page index, so that an older
// build can tell a database it must not touch. tests/core/data/schema_golden_test.cpp fails
// when the schema differs from the one recorded for this number.
inline constexpr int kSchemaGeneration = 3;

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

// The release that recorded the database's generation; empty where none did (a build before
// releases were recorded, or one built outside git). Throws DbError.
QString SchemaReleaseOf(Db& db);

// Records this build's generation, with its release, where the database records an older one
// (or none), in a transaction of its own, read again under the write lock. False, having
// written nothing, where a newer build has upgraded it meanwhile. Throws DbError.
bool RecordSchemaGeneration(Db& db);
// The same inside the caller's transaction, for a database that records no newer generation.
void WriteSchemaGeneration(Db& db);
// The statement that records this build's release in a new database, whose script records its
// generation (WithSchemaState), bound with :release (BuildRelease()).
QString ReleaseStateSql();

// "此数据库已由较新版本的程序（2027-01-05-1a2b3c4）升级，请先把本机程序升级到这一版或更新的版本",
// or without a release "此数据库已由较新版本的程序升级，请先升级本机程序".
QString NewerSchemaText(const QString& release = QString());
// What refuses a database of that generation and release: NewerSchemaText, empty where the
// generation is this build's or older.
QString NewerGenerationRefusal(int generation, const QString& release);
// The same for the database db has open: read before anything else is, so that a path that
// writes a shop asks it first and refuses with nothing changed. Throws DbError.
QString NewerGenerationRefusal(Db& db);

// schema.sql's statement of the table, for a database of an earlier build.
QString SchemaStateTableSql();

}  // namespace syt
