#pragma once
// What kind of failure a DbError is, in the same words for both engines: a server's failure
// carries the code of SQLite's failure of the same kind (core/data/db.h), and whoever tells
// the user why something failed asks here rather than read the codes itself.

#include "core/data/db.h"

namespace syt {

enum class DbFailureKind {
    Program,       // the program's own words (no code): a missing file, a file that is not ours
    NotADatabase,  // the file is no database
    Damaged,       // the database is damaged
    Busy,          // another program holds the lock
    NotWritable,   // read-only, no permission, cannot be opened for writing
    DiskFull,
    DiskError,     // reading or writing the disk failed
    Other,
};

DbFailureKind FailureKindOf(const DbError& e);

}  // namespace syt
