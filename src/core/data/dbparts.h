#pragma once
// What the parts of Db's implementation share, and no other file includes: db.cpp (the
// connection), dblink.cpp (a server's connection that went away, and its mending),
// dbstatements.cpp (statements, queries, transactions) and dbschema.cpp (the schema's
// objects as either engine keeps them).

#include <QSqlError>
#include <QString>

namespace syt::dbparts {

// The program's one lock that serialises writing transactions on a server, as the file's
// write lock does: numbers drawn inside are never drawn twice.
constexpr qint64 kWriteLock = 0x5359540001LL;

// How long a try to reach a lost server waits for it to let a session in, and the pause after
// a try before the next. A server on the shop's network answers in milliseconds; one that
// restarts is let in again within a second of being back.
constexpr int kProbeTryMs = 2000;
constexpr int kProbePauseMs = 1000;
// The pause after a try the server refused for a reason that no restart mends: a database
// gone or a server full (an administrator's work), and a refused password or login, where a
// server that locks an account out after failed logins would lock the shop out: at most one
// try a minute per program.
constexpr int kProbeRefusedPauseMs = 5000;
constexpr int kProbeLoginRefusedPauseMs = 60000;
// A statement waits this long for the try under way to look the server's name up: a name
// server on the shop's network answers in milliseconds; one that does not is not waited for.
constexpr int kProbeLookupGraceMs = 200;

// A new connection waits this long for a server to answer (libpq's connect_timeout, and the
// try that finds the server for it beside the window's thread, ReachServer), and as long for
// the server's name to be looked up there.
constexpr int kConnectTimeoutS = 5;

// The driver's words of a failure: the database's own where it gave any.
inline QString errorText(const QSqlError& e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}

}  // namespace syt::dbparts
