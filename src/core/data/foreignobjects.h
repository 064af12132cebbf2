#pragma once
// The views and triggers a shop's file holds that this build does not make. A copy's record
// is a digest, not a signature: whoever writes a copy can write its record, and a trigger
// brought so would act on every posting after (change the goods' prices, say). A copy
// brings the shop's rows; what acts on them is this build's alone.
//
// Known are the views and triggers this build makes (SchemaObjects, core/data/schemaobjects.h:
// those of schema.sql, the key views and the kept totals' triggers among them), by type and
// name; a trigger only in the form this build makes it. A view of a known name in another
// form acts on nothing and is made anew by the login (EnsureSchemaObjects), which runs
// first. SQLite's own objects and a connection's temporary ones are no part of the file.

#include "core/data/db.h"

#include <QStringList>

namespace syt {

// Drops from db's file the views and triggers this build does not know, in one transaction
// (under the write lock, where they are read again) unless the caller has one open, and
// notes them in the error log; writes nothing when there are none. On a server it does
// nothing: a restore makes its schema anew. Returns them as "view name", "trigger name".
// Throws DbError.
QStringList DropForeignSchemaObjects(Db& db);

}  // namespace syt
