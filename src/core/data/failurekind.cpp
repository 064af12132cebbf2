#include "core/data/failurekind.h"

#include <sqlite3.h>

namespace syt {

DbFailureKind FailureKindOf(const DbError& e)
{
    if (e.code() == 0)
        return DbFailureKind::Program;
    switch (e.code() & 0xff) {
    case SQLITE_NOTADB:
        return DbFailureKind::NotADatabase;
    case SQLITE_CORRUPT:
        return DbFailureKind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFailureKind::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return DbFailureKind::NotWritable;
    case SQLITE_FULL:
        return DbFailureKind::DiskFull;
    case SQLITE_IOERR:
        return DbFailureKind::DiskError;
    default:
        return DbFailureKind::Other;
    }
}

}  // namespace syt
