#pragma once
// The schema of a shop kept on a PostgreSQL 15 server instead of the SQLite file.
//
// schema.sql stays the one source of the tables, columns, indexes and the fresh shop's rows:
// its statements are translated here, type by type (integer bigint, real double precision,
// text, citext where SQLite compares with NOCASE, blob bytea, the key that counts up an
// identity column). What SQLite alone understands is in schema_pg.sql under the same names:
// the triggers that keep the summary buckets and their PL/pgSQL functions (written in from
// the kept tables' rules, core/data/keptsql.h), the views listed by PostgresOwnViews(), and
// bill_sums(kinds, dim, fromtime, totime), a function with the rows of the SQLite
// table-valued function of core/data/billsums.h.
// Each view carries schema.sql's statement of it as its comment (StoredSql), each trigger
// and function schema_pg.sql's, with the digest of what the server made of it (RecordedSql),
// so that the login finds them current as it finds a new file's (core/data/schemaobjects.h).
//
// The database is created from template0 with encoding UTF8 and LC_COLLATE and LC_CTYPE
// 'C.UTF-8', so that text sorts and compares by its bytes, as SQLite's BINARY does:
//     create database shop template template0 encoding 'UTF8'
//         lc_collate 'C.UTF-8' lc_ctype 'C.UTF-8'
// The schema needs the extension citext (package postgresql-contrib), which it creates; a
// database owner may, as citext is a trusted extension.

#include <QString>
#include <QStringList>
#include <QVector>

namespace syt {

// The whole schema of a new shop for PostgreSQL, with its rows, as one script (statements
// separated by ';', function bodies in $$ quotes): run it in one transaction on an empty
// database. Every named migration (core/data/migrationnames.h) is recorded applied. Throws DbError when schema.sql holds a statement it cannot translate.
QString PostgresSchemaSql();

// A create table or create index statement of schema.sql in PostgreSQL's form (a migration
// that makes one of schema.sql's tables by name makes it with this on a server). Throws
// DbError for any other statement.
QString PostgresTableSql(const QString& sqliteStatement);

// The views of schema.sql that schema_pg.sql writes for PostgreSQL by hand (the others are
// taken as schema.sql has them).
QStringList PostgresOwnViews();

// schema_pg.sql itself: the triggers, functions and views written for PostgreSQL.
QString PostgresOwnSql();

// A trigger of schema_pg.sql: its name (that of its SQLite twin), the table it is on and
// its create trigger statement (its function is made with the schema and stays).
struct PostgresTrigger {
    QString name;
    QString table;
    QString create;
};
QVector<PostgresTrigger> PostgresTriggers();

// The statement that makes a trigger of this build's fire in every session, whatever its
// session_replication_role: an administrator's replica on the database or the role (as
// replication and bulk loads set it) would otherwise skip every trigger made the ordinary
// way, and the kept totals would miss the postings. The table's owner may run it, no
// superuser needed; a new database's script runs it for every trigger, and so does whatever
// makes one (MakeSchemaObject) or switches them on again (SwitchSchemaTriggers).
QString AlwaysFiringSql(const QString& table, const QString& trigger);

// A function of schema_pg.sql: its name (one signature each), its argument list as written and
// its create function statement. A new server database records each statement as the
// function's comment (StoredSql "function"); the login replaces one whose recorded text
// differs (EnsureSchemaObjects, core/login/upgrade.h).
struct PostgresFunction {
    QString name;
    QString arguments;
    QString create;
};
QVector<PostgresFunction> PostgresFunctions();

}  // namespace syt
