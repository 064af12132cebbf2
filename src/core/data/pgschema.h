#pragma once
// The schema of a shop kept on a PostgreSQL 15 server instead of the SQLite file.
//
// schema.sql stays the one source of the tables, columns, indexes and the fresh shop's rows:
// its statements are translated here, type by type (integer bigint, real double precision,
// text, citext where SQLite compares with NOCASE, blob bytea, the key that counts up an
// identity column). What SQLite alone understands is written by hand in schema_pg.sql
// under the same names: the triggers that keep the summary buckets (PL/pgSQL functions),
// the views listed by PostgresOwnViews(), and bill_sums(kinds, dim, fromtime, totime), a
// function with the rows of the SQLite table-valued function of core/data/billsums.h.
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

class Db;

// On a server, the indexes of schema_pg.sql that the paged lists read a page of lines by
// (ix_page_*), built where a server's shop of an earlier build lacks them; nothing on a
// file. The named migration "server-page-indexes". Minutes at most on millions of lines:
// without a transaction (concurrently true) the server builds them while programs go on
// posting, and an index such a build left unfinished is built anew; inside one (concurrently
// false) it builds what is still missing, blocking the postings while it does, and throws
// DbError while another program's build is not finished. True when it built one.
bool EnsureServerPageIndexes(Db& db, bool concurrently);

// What a step that builds a missing index did.
enum class IndexBuild {
    Current,  // nothing was missing (or, outside the transaction, nothing to do there)
    Built,
    PutOff,   // a file's long build while other programs have it open: left for a later login
};

// Builds the index of a kind's lines by amount (ix_page_kind_amount) where a shop of an
// earlier build lacks it: on a server as EnsureServerPageIndexes does; on a file from
// schema.sql inside the caller's transaction, with the planner's statistics where the file
// keeps them, but only where holding the write lock that long stops no other program
// (FileMayBuildIndex): a build over millions of lines takes ten seconds and more, past what
// a till's posting waits for the lock. The named migration "page-kind-amount-index". Throws
// DbError.
IndexBuild EnsurePageKindAmountIndex(Db& db, bool concurrently);

// Whether a file may build an index over the rows of table inside a transaction now: the
// table holds few rows (IndexAtOnceRows), so the build takes a moment, or no other program
// has the file open, so nobody waits for it. Asked inside the transaction that would build
// it, so that no program of those counted posts meanwhile. True on a server, whose builds
// block nobody (create index concurrently). Throws DbError.
bool FileMayBuildIndex(Db& db, const QString& table);

// The rows (by the table's highest key) up to which a file builds an index at once whatever
// other programs have it open: 100,000, under a second or two on a loaded machine. Returns
// the number it replaces (tests).
int SetIndexAtOnceRows(int rows);

// A trigger of schema_pg.sql: its name (that of its SQLite twin), the table it is on and
// its create trigger statement (its function is made with the schema and stays).
struct PostgresTrigger {
    QString name;
    QString table;
    QString create;
};
QVector<PostgresTrigger> PostgresTriggers();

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
