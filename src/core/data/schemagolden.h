#pragma once
// The schema this build makes, as each engine is given it: a new database's whole script
// (tables, indexes and the page indexes, views, triggers and a server's functions, the kept
// tables' rules written out, the rows a new shop starts with). A copy of each is kept in the
// tree (tests/fixtures/schema/sqlite.sql and postgres.sql, written by scripts/schema-sql.sh),
// so that a change of what the build makes shows in review as a change of SQL; and the
// digest of the two is recorded for the build's generation (tests/fixtures/schema/
// generations.txt, kSchemaGeneration of core/data/schemastate.h), so that a change of the
// schema cannot keep the generation of a build that made it otherwise. The digest is of the
// schema's meaning (SchemaMeaning): a comment or blank space written otherwise keeps it.

#include "core/data/dialect.h"

#include <QMap>
#include <QString>

namespace syt {

// The script for the engine. Throws DbError.
QString GeneratedSchema(Engine engine);
// The digest of both engines' scripts' meaning ("sha256:<hex>").
QString GeneratedSchemaDigest();

// What a script says, not how it is written: its statements as their tokens
// (core/data/sqltokens.h: comments, in function bodies too, and layout gone, words in lower
// case, quoted texts as they stand), a statement a line. Left out too: the statements that
// give a server's view, trigger or function its comment, which records a statement of the
// script itself, as written (core/data/pgschema.h).
QString SchemaMeaning(const QString& script);

// The generations recorded in a generations.txt ("<generation> <digest>" a line; '#' begins
// a comment), by generation.
QMap<int, QString> ReadSchemaGenerations(const QString& text);

// Where the two scripts first differ: "line N of <name>, in the statement that begins
// "<its first line>": kept "<a line>", the build makes "<b line>"", empty when they are equal.
QString FirstSchemaDifference(const QString& name, const QString& kept, const QString& made);

}  // namespace syt
