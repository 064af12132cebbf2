#pragma once
// The schema of this build as a database of either engine takes it, object by object: the
// views and triggers of schema.sql, and on a server the functions of schema_pg.sql and its
// triggers, which call them (core/data/pgschema.h). Each object carries the statement that
// makes it on its database's engine; a database holds it current when the object is what
// that statement makes: on a file the statement SQLite keeps with it is that statement; on a
// server the comment recorded with it names that statement and the digest of the object as
// the server made it then, which the object as the server holds it now still gives
// (RecordedSql, core/data/db.h): an object replaced in place under its comment is not
// current. The login makes anew those that are not (core/login/upgrade.h); whatever makes
// one of them goes through MakeSchemaObject, so that its statement is recorded.
//
//     for (const SchemaObject& o : StaleSchemaObjects(db)) { DropSchemaObject(db, o); MakeSchemaObject(db, o); }

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>
#include <utility>

namespace syt {

struct SchemaObject {
    QString type;    // "view", "trigger" or "function", as StoredSql names them
    QString name;
    QString create;  // the statement that makes it on the database's engine
    QString source;  // schema.sql's statement of a view or trigger; a function's own statement
    QString table;   // the table a trigger is on
};

// The views and triggers of schema.sql, as (name, statement) in the order it makes them.
QVector<std::pair<QString, QString>> SchemaViews();
QVector<std::pair<QString, QString>> SchemaTriggers();

// The objects of this build for db's engine, in the order they are made: on a server the
// functions first (its triggers call them), then the views, then the triggers. Throws
// DbError when schema_pg.sql lacks a trigger of schema.sql.
QVector<SchemaObject> SchemaObjects(const Db& db);

// The trigger of schema.sql of that name, for db's engine; none when there is no such one.
std::optional<SchemaObject> SchemaTrigger(const Db& db, const QString& name);

// The objects of SchemaObjects(db) that db holds in another form or lacks, in their order:
// every kept statement read at once. Reads only. Throws DbError.
QVector<SchemaObject> StaleSchemaObjects(Db& db);

// Drops the object where db has it; nothing when it has none. A server's view goes with the
// views built on it, which are then missing until they are made again (MakeSchemaObject, in
// SchemaObjects' order). A function is replaced, never dropped: this does nothing to it.
// Throws DbError.
void DropSchemaObject(Db& db, const SchemaObject& o);

// Makes the object as SchemaObjects gives it and records its statement (RecordStoredSql); a
// server's trigger fires in every session (AlwaysFiringSql, core/data/pgschema.h); a
// function is created or replaced in place (a change of its arguments or result needs a
// named migration). The object must not be there but for a function. Throws DbError.
void MakeSchemaObject(Db& db, const SchemaObject& o);

// The kept tables (core/data/keptsql.h) whose rules the object carries: a trigger of a kept
// table's; on a server also its trigger function and the functions of this build those call
// (micro, shown, kept_quarter...). Empty for any other.
QStringList KeptTablesCarriedBy(const Db& db, const SchemaObject& o);

// Clears the record of the rules each kept table was counted by where the table is one or
// counts its rows (t_bill_detail, t_bill_header), inside the caller's transaction: the login
// counts it anew (core/login/kepttotals.h). For what changed them otherwise than a posting
// does (another program's trigger, rows carried in). Throws DbError.
void ClearKeptRecordsOf(Db& db, const QString& table);

// A database in memory that schema.sql made, as it makes a new shop's file, for reading what
// SQLite keeps of each statement; null where it cannot be made. The caller closes it.
sqlite3* SchemaInMemory();

// The base tables schema.sql makes, by name in order: read from a database it builds in
// memory. Throws DbError when it cannot.
QStringList SchemaTables();

// The column's type as the database declares it, in lower case ("real", "varchar(20)" on a
// file; "citext", "float8", "text" on a server: the type's own name); empty when the table
// has no such column. Throws DbError.
QString ColumnType(Db& db, const QString& table, const QString& column);

// The indexes the paged lists read a page of lines by (ix_page_*): schema.sql's on a file,
// schema_pg.sql's on a server (there one for each kind's lines). A database made by an
// earlier build lacks those that came since: every login builds them (EnsurePageIndexes).
struct PageIndex {
    QString name;
    QString table;
    QString create;  // "create index <name> on ..." for db's engine
};
QVector<PageIndex> PageIndexes(const Db& db);
// Those db lacks, holds in another definition (an earlier build's), or on a server holds
// unfinished (a concurrent build that failed or is still going), in PageIndexes' order: one
// read of the catalogue. A definition is compared as the engine keeps it, letter case,
// spaces, brackets, a server's schema, "using btree" and casts aside. Throws DbError.
QVector<PageIndex> MissingPageIndexes(Db& db);
// Tests only: changes the build's page indexes (a later build's definition, say) for the
// life of a ScopedHook; empty: the build's again.
using PageIndexHook = std::function<void(QVector<PageIndex>& indexes, Engine engine)>;
PageIndexHook SetPageIndexHook(PageIndexHook hook);

// What EnsurePageIndexes did.
enum class IndexBuild {
    Current,  // nothing was missing, or what is missing is being built by another program
    Built,
    PutOff,   // a file's long build while other programs have it open: left for a later login
};

// Builds the page indexes db lacks. On a server outside any transaction, concurrently: the
// tills go on posting while it builds (minutes at millions of lines), and two programs that
// log in at once build each index once (one being built by another is left to it; one a
// build left unfinished is built anew). On a file inside a transaction of its own, under the
// write lock, where that stops no program (FileMayBuildIndex): an index over millions of lines
// holds the lock past a till's wait for it (12 s at 4,000,000 lines), so it waits for a login
// with no other program on the file, and the lists read their pages without it meanwhile.
// Throws DbError (on a server also inside a transaction).
IndexBuild EnsurePageIndexes(Db& db);

// Whether a file may build an index over the rows of table inside a transaction now: the
// table holds few rows (SetIndexAtOnceRows), so the build takes a moment, or no other
// program has the file open, so nobody waits for it. Asked inside the transaction that would
// build it, so that no program of those counted posts meanwhile. True on a server, whose
// builds block nobody (create index concurrently). Throws DbError.
bool FileMayBuildIndex(Db& db, const QString& table);

// The rows (by the table's highest key) up to which a file builds an index at once whatever
// other programs have it open: 100,000, under a second or two on a loaded machine. Returns
// the number it replaces (tests).
int SetIndexAtOnceRows(int rows);

// A server's trigger of this build's that does not fire in every session: switched off
// (mode 'D': "alter table … disable trigger", as an interrupted bulk load leaves them),
// firing only where session_replication_role is origin ('O': made before AlwaysFiringSql, so
// skipped under an administrator's replica) or only where it is replica ('R').
struct TriggerNotAlwaysFiring {
    QString name;
    QString table;
    QChar mode;          // pg_trigger.tgenabled
    bool owned = false;  // the shop's role may alter its table
};
// Those the database holds, by table; none on a file (whose triggers always fire). One read of
// the catalogue. Throws DbError.
QVector<TriggerNotAlwaysFiring> TriggersNotAlwaysFiring(Db& db);

// Makes each fire in every session, inside the caller's transaction. A kept table whose
// trigger may have missed postings (one off, or one of an earlier build's where a session may
// have run as replica: this one, or one the database's or a role's setting starts so) has its
// record cleared, and the login counts it anew; one of an earlier build's that no session
// skipped is switched without a word. Returns what it did, a line in the shop's words for each
// table whose postings may have been missed. Throws DbError, naming the trigger and what the
// administrator can do, where one that may miss postings is on a table the shop's role does
// not own (nothing switched then: the caller's transaction goes back).
QStringList KeepSchemaTriggersFiring(Db& db);

// On a server, every trigger of schema_pg.sql that the database has, on or off (off: a copy
// brings the kept totals as its source has them); on, each fires in every session whatever
// its session_replication_role (AlwaysFiringSql). Nothing on a file. Throws DbError.
void SwitchSchemaTriggers(Db& db, bool on);

}  // namespace syt
