#pragma once
// What kind of failure a DbError is, in the same words for both engines: a server's failure
// carries the code of SQLite's failure of the same kind (core/data/db.h), and whoever tells
// the user why something failed asks here rather than read the codes itself. A server's own
// refusals are named by their cause: of a connection (LinkCause: a password changed, a
// database gone, a server full...) and of a statement (stopped by the server, a read-only
// database), in one line each, the server's words left to the error log.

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

// Whether a statement was refused for what it was given (a value, a key, a name or an object
// the schema does not take, a statement that does not fit it): the same again fails the same.
// False for a failure of the moment (the connection, a lock, the disk, the server's resources,
// an administrator), which a later try may not meet.
bool RefusedWhatItWasGiven(const DbError& e);

// The SQLSTATE a server's failure quotes in its text: libpq's verbose words
// ("FATAL:  28P01: password authentication failed...") or the driver's, on a line of its own
// after the message ("(25006)"); empty when it quotes none.
QString QuotedState(const QString& error);
// The cause a failed connection's text tells: by the SQLSTATE it quotes, else by the words of
// libpq and of the server (in English or in Chinese, whichever they speak). Unknown for
// anything else.
LinkCause LinkCauseOf(const QString& error);
// The cause in a few words, for the status bar ("口令已更改"); empty for Unknown.
QString LinkCauseWords(LinkCause cause);
// What a statement is told while a lost server cannot be reached again, for the cause the
// last try found: one line, what happened and what to do.
QString ServerAwayText(LinkCause cause);

// A statement the server refused for a reason of its own, in one line: it stopped the
// statement (an administrator cancelled it, a time-out), or the database takes no writes.
// Empty for any other failure (and on a file).
QString ServerRefusalText(const DbError& e);

}  // namespace syt
