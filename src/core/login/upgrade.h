#pragma once
// Brings a database of an earlier release up to schema version 235: the settings table's
// version column, the tables and the columns that newer screens use.

#include "core/data/db.h"

#include <QString>
#include <QVector>
#include <utility>

namespace syt {

inline constexpr int CurrentSchemaVersion = 235;

// Adds t_jbsz.BBH when the column is missing.
void EnsureVersionColumn(Db& db);

// BBH of the first settings row, trimmed; empty when the table has no row.
QString SchemaVersion(Db& db);

// True when the version is empty or below 235. Throws DbError when it is not an integer.
bool SchemaNeedsUpgrade(const QString& version);

// Creates the missing tables (with their indexes), adds the missing columns, makes the
// views and triggers of schema.sql anew and then records version 235, all in one transaction:
// a failure leaves the file as it was, and the next login tries again. The kept totals and
// t_migration are not its: named migrations make them (core/login/migrations.h). Throws DbError.
void UpgradeSchema(Db& db);

// Makes anew each view of schema.sql that the file holds in another form (or lacks): a file
// written at this version by an earlier build keeps the views of that build. Writes nothing
// when every view is current; true when it made any. Throws DbError.
bool EnsureSchemaViews(Db& db);
// The same for the triggers of schema.sql (those that keep the summary buckets change with
// the release); a trigger of a kept table the file lacks is left to the build of that table
// (core/login/kepttotals.h).
bool EnsureSchemaTriggers(Db& db);
// On a server: replaces (create or replace) each function of schema_pg.sql whose recorded
// statement (StoredSql "function") differs from this build's, or that the database lacks, in
// schema_pg.sql's order and in one transaction, recording the new statement; the server's
// views and triggers, made with its database, call them by name and stay. Writes nothing when
// every function is current, and nothing on a file. A change of a function's arguments or
// result type cannot be replaced so and needs a named migration. Throws DbError.
bool EnsureServerFunctions(Db& db);

// The triggers of schema.sql, as (name, statement), in order.
QVector<std::pair<QString, QString>> SchemaTriggers();

// Builds the kept totals (core/login/kepttotals.h) the file lacks, with the triggers that
// keep them, whatever its version says, and the goods quarters of a file kept before them:
// every slice, each in its own transaction unless the caller has one open. The login runs
// the same slices as the named migration "kept-totals". True when it made any. Throws
// DbError.
bool EnsureSummaryBuckets(Db& db);

// Puts schema.sql's covering index of the member summary (ix_detail_member_sums) in place of
// the plain one on member and day of an earlier build, on a file or a server; the named
// migration "member-figures-index". True when it made it. Throws DbError.
bool EnsureMemberFiguresIndex(Db& db);

// On a server, the kinds of t_bill_sums (ywlx) compared as plain text, as schema.sql now
// makes them, where an earlier build made them caseless; a file keeps what it has (both hold
// the kinds' exact names). The named migration "bill-sums-kinds-plain". True when it changed
// the column. Throws DbError.
bool EnsureBillSumsKindsPlain(Db& db);

// On a server, the indexes of schema_pg.sql that the paged lists read a page of lines by
// (ix_page_*), built where a server's shop of an earlier build lacks them; nothing on a
// file. The named migration "server-page-indexes". Minutes at most on millions of lines:
// without a transaction (concurrently true) the server builds them while programs go on
// posting, and an index such a build left unfinished is built anew; inside one (concurrently
// false) it builds what is still missing, blocking the postings while it does, and throws
// DbError while another program's build is not finished. True when it built one.
bool EnsureServerPageIndexes(Db& db, bool concurrently);

// Builds the index of a kind's lines by amount (ix_page_kind_amount) where a shop of an
// earlier build lacks it: on a file from schema.sql (half a minute at 4,000,000 lines), on a
// server as EnsureServerPageIndexes does. The named migration "page-kind-amount-index". True
// when it built it. Throws DbError.
bool EnsurePageKindAmountIndex(Db& db, bool concurrently);

// The tables of schema.sql that named migrations make after the login on a file of any
// version that lacks them (core/login/migrations.h): the kept totals and t_migration. A new
// table of a later build is made by a migration of its own and named here.
QStringList MigrationTables();

// The tables of a new database (schema.sql) that the file lacks and that the login would not
// make on it: the upgrade's tables are left out when the file's version asks for the upgrade,
// those of the named migrations always. Empty for a file the program can work on. Throws DbError.
QStringList MissingShopTables(Db& db);
// The same for a database whose tables are named (a server's backup); upgrade: whether its
// version asks for the upgrade.
QStringList MissingShopTables(const QStringList& present, bool upgrade);

// Hashes every password that an earlier release stored in plain (an old shop's file, or a
// backup of one), in one transaction, then checkpoints, so that no plain password stays in
// the database file while the program runs; returns how many. The one step the login runs
// before the password check, on every file: a plain password checks against nothing, so it
// must be hashed first. It reads the few user rows and writes only when one is plain.
// Throws DbError.
int HashPlainPasswords(Db& db);

// Gives the till's cart t_sale and the retail return's t_sale_ls_th the column of the till
// each line belongs to on a file that lacks it, whatever its version says, and hands lines
// that belong to no till to this connection's workstation (the lines of a file written
// before each till kept its own). The upgrade runs it, and the named migration
// "till-lines-own-workstation" on a file at this version. True when it changed anything.
// Throws DbError.
bool EnsureWorkstationColumns(Db& db);

// Texts of the upgrade's wait window and of its failure.
QString UpgradeWaitText();
QString UpgradeFailureText();

}  // namespace syt
