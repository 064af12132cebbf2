#pragma once
// The views, triggers and (on a server) functions a shop's database holds that this build
// does not make; on a server also the rules (create rule … do instead nothing: receipts told
// posted with no lines) and row-level security (a policy, the table's switch: every receipt
// refused, lines hidden from every report) on its tables, of which this build makes none. A copy's record is a digest, not a signature: whoever writes a copy can write
// its record, and a trigger brought so would act on every posting after (change the goods'
// prices, say); and an earlier release's trigger that this build no longer makes would go on
// firing beside this build's. What acts on the shop's rows is this build's alone.
//
// Known are the objects this build makes (SchemaObjects, core/data/schemaobjects.h: those of
// schema.sql, the key views and the kept totals' triggers among them; on a server also those
// of schema_pg.sql and their functions), by type and name; a file's trigger only in the form
// this build makes it, a server's trigger only on its own table, a server's function only in
// the form this build made it (the statement recorded with it, so that an overload of another
// signature, an earlier release's, is none of this build's). A view of a known name in another
// form acts on nothing and is made anew by the login (EnsureSchemaObjects), which runs first.
// SQLite's own objects, a connection's temporary ones and a server's extensions' are no part
// of the shop; on a server what the shop's role may not drop (another owner's) is left, and so
// is a function something left in place still uses, but for a rule or row-level security on a
// table or view of ours, which refuses (see DropForeignSchemaObjects).

#include "core/data/db.h"

#include <QStringList>

namespace syt {

// The objects DropForeignSchemaObjects would drop now, as "view name", "trigger name on table",
// "rule name on table", "policy name on table", "[forced ]row security on table", "function
// name(argument types)". Reads only. Throws DbError.
QStringList ForeignSchemaObjects(Db& db);

// The tables (lower case) a trigger or rule this build does not make is on. Reads only. Throws
// DbError.
QStringList ForeignTriggerTables(Db& db);

enum class ForeignKinds {
    All,
    // A server's triggers and functions alone (none on a file), before this build's objects
    // are made: of one name (a trigger on another table, a function of another signature),
    // this build's is then the one its statement is recorded with.
    TriggersAndFunctions,
};

// Drops them, in one transaction (under the write lock, where they are read again) unless the
// caller has one open, and notes them in the error log; writes nothing when there are none. A
// trigger, rule or policy dropped from a kept table or from the rows one counts (t_bill_detail,
// t_bill_header) may have moved its buckets or hidden rows from a count: its record is cleared
// (ClearKeptRecordsOf), and the login counts it anew. A rule or policy dropped, or row security
// switched off, is added to notes in the shop's words (the login shows it and writes it to
// t_log). Returns what it dropped. Throws DbError, before it drops anything, where a rule or
// row-level security on a table of ours belongs to another role than the shop's, naming it and
// the statement the administrator runs.
QStringList DropForeignSchemaObjects(Db& db, ForeignKinds kinds = ForeignKinds::All, QStringList* notes = nullptr);

}  // namespace syt
