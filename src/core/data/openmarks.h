#pragma once
// Which programs have a database open. While its connection is open, the program marks the
// file with a POSIX write lock on a byte of its own in the side file "<database>.open" (never
// the database, -wal or -shm, which only SQLite opens). The system drops the lock when the
// process ends, however it ends, so a program that died is never counted; locks of one
// process do not conflict with each other, so the count is of the other programs.

#include <QString>

namespace syt {

class Db;

// "<database>.open". Nothing of ours reads, writes or removes it but the functions below: a
// process loses its locks on it whenever any descriptor of it is closed in the process.
QString OpenMarkPath(const QString& dbPath);

// Marks and unmarks the database as open in this program (counted: a second mark of the
// same file is undone by a second unmark). A folder where the side file cannot be made
// leaves the program unmarked, and nothing fails.
void MarkDatabaseOpen(const QString& dbPath);
void UnmarkDatabaseOpen(const QString& dbPath);

// How many other programs have marked the database open now.
int OtherProgramsUsing(const QString& dbPath);

// A server's database has no side file: there the program's connection holds a shared
// session advisory lock of the program's one key while it is open (Db::main() takes it as
// it connects). The server drops it when the connection ends, however it ends. Nothing
// waits on it: the lock is shared, and only counted.
void MarkServerOpen(Db& db);
// How many other connections to db's database hold that lock now (each running program
// holds it once). Throws DbError.
int OtherProgramsOnServer(Db& db);
// The client addresses of those connections, in order (empty for one over the local socket;
// the server shows them to connections of the same role). Throws DbError.
QStringList OtherProgramAddressesOnServer(Db& db);

}  // namespace syt
