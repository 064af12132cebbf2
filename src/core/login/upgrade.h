#pragma once
// Brings a database of an earlier release up to schema version 235: the settings table's
// version column, the tables and the columns that newer screens use.

#include "core/data/db.h"
#include "core/data/pgschema.h"

#include <QString>
#include <QVector>
#include <functional>
#include <utility>

namespace syt {

inline constexpr int CurrentSchemaVersion = 235;

// Adds t_jbsz.BBH when the column is missing.
void EnsureVersionColumn(Db& db);

// BBH of the first settings row, trimmed; empty when the table has no row.
QString SchemaVersion(Db& db);

// True when the version is empty or below 235. Throws DbError when it is not an integer.
bool SchemaNeedsUpgrade(const QString& version);
// Whether the login will upgrade db (UpgradeSchema): it lacks the version column or its version
// asks for it; false for a version that is no number (the login stops there). Throws DbError.
bool SchemaUpgradeDue(Db& db);

// Creates the missing tables (with their indexes), adds the missing columns, makes the
// views and triggers of schema.sql anew and then records version 235, all in one transaction:
// a failure leaves the file as it was, and the next login tries again. The kept totals and
// t_migration are not its: named migrations make them (core/login/migrations.h). Throws DbError.
void UpgradeSchema(Db& db);

// Brings the views, triggers and functions of the database to this build's
// (core/data/schemaobjects.h), on a file and on a server alike: those it holds in another
// form (by the statement kept with each) or lacks are made anew, in one transaction under
// the write lock, where they are read again, so that of two programs logging in at once
// only the first writes; a server's view is made again with the views built on it. A
// trigger of a kept table the database lacks is left to the build of that table
// (core/login/kepttotals.h); a kept table whose trigger is made anew was kept by another
// build's rules perhaps: its record of the rules it was counted by is cleared, and the login
// counts it anew in slices (RunKeptCounts). Writes nothing when every object is current; true
// when it made any. A change of a server function's arguments or result type cannot be made
// so and needs a named migration. Throws DbError.
bool EnsureSchemaObjects(Db& db);
// The login's step of the schema's objects, on a file and a server alike, in one transaction
// under the write lock where there is anything to do (read again there), else reading only:
// each table, view and function of this build put in its place by its kind
// (PutObjectsInTheirPlaces, core/data/objectkinds.h); a table the database lacks (none under
// its name, or a sequence, a type, a domain...) made empty as this build makes it where its
// rows are counted again or the shop can do without them (a kept table once its migration
// built it, a work table of unposted lines, the held bills, the import's staging tables),
// else refused with MissingTableRefused before anything is written; the key views, the views,
// triggers and functions held to this build's (EnsureSchemaObjects); on a server each of this
// build's triggers made to fire in every session (KeepSchemaTriggersFiring,
// core/data/schemaobjects.h: one switched off is switched on, whatever session_replication_role
// an administrator set); and what this build does not make dropped, on a server a rule or
// row-level security too (DropForeignSchemaObjects, core/data/foreignobjects.h). working is
// called once there is something to do, before the lock is taken. Returns what was put right,
// in the shop's words. Throws what those throw.
QStringList HoldSchemaObjects(Db& db, const std::function<void()>& working = {});

// The last step of a login, once every other has gone through: the shop becomes this build's.
// Until then a program of the release that had the shop may still log in and work, so a login
// that cannot finish leaves the shop to it. In one transaction under the write lock: refused,
// writing nothing, where a newer build has recorded its generation meanwhile; the schema's
// objects held to this build's once more (a program of an earlier release may have logged in
// while the steps ran and put its own back: a kept table it kept is then counted anew, which
// the login does next); every table's writers' rule (core/data/writerguard.h), from which on
// no program of an earlier generation writes a row; and this build's generation and release
// recorded. Reads only where the generation and every table's rule are this build's already.
struct ShopTaken {
    bool refused = false;  // a newer build has the shop
    QStringList notes;     // what was put in its place, in the shop's words
    int guarded = 0;       // tables given this build's rule now
};
ShopTaken TakeShopForThisBuild(Db& db);
// The same for the views, the triggers or the (server's) functions alone.
bool EnsureSchemaViews(Db& db);
bool EnsureSchemaTriggers(Db& db);
bool EnsureServerFunctions(Db& db);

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

// The tables of schema.sql that named migrations make after the login on a file of any
// version that lacks them (core/login/migrations.h): the kept totals, the partners' statement
// buckets, t_migration and t_schema_state (made by the login, core/data/schemastate.h). A new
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
// Throws MissingTableRefused (core/data/objectkinds.h) where the users' table is gone, which
// ends the login in its words; DbError otherwise.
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
