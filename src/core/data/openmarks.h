#pragma once
// Which programs have a database open, and the restore's closing of it. While its connection
// is open, the program marks the file with a write lock on a byte of its own in the side file
// "<database>.open" (never the database, -wal or -shm, which only SQLite opens). The locks are
// those of an open file description (Linux's F_OFD_SETLK): the system drops one when the
// process ends, however it ends, so a program that died is never counted, and no other
// descriptor of the file closed in the process takes it along. One program marks a file once,
// so the count is of the other programs.
//
// A restore closes the shop for its whole length (ShopClosure): from before it counts the
// other programs to after it commits, a login (ShopBeingRestored) and a server connection made
// or re-made (MarkServerOpen) are refused.
//
// The side file is the user's alone from its first byte (0600 whatever the umask): whoever can
// lock its bytes can keep every restore out.

#include "core/data/db.h"

#include <QString>

namespace syt {

// "<database>.open". Nothing of ours reads, writes or removes it but the functions below.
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
// it connects, and again when it re-makes a lost connection). The server drops it when the
// connection ends, however it ends. Nothing waits on it: it is taken only where it is free of
// a restore's exclusive hold of the same key (ShopClosure), else false and nothing is held.
bool MarkServerOpen(Db& db);
// How many other connections to db's database hold that lock now (each running program
// holds it once). Throws DbError.
int OtherProgramsOnServer(Db& db);
// The client addresses of those connections, in order (empty for one over the local socket;
// the server shows them to connections of the same role). Throws DbError.
QStringList OtherProgramAddressesOnServer(Db& db);

// A restore's closing of db's shop, while the object stands (released at the latest with it):
// on a file an exclusive lock on the byte after the programs' marks, through a descriptor of
// its own, so that any other program and any other connection of this one sees it; on a
// server the exclusive form of the open mark on db's connection, which is had only while no
// other connection holds the shared one, and keeps every later one out. closed() says whether
// the shop is now closed: on a file unless another restore holds it, on a server unless
// another program (or restore) is connected. Throws DbError when a file's side file cannot
// be made.
class ShopClosure {
public:
    explicit ShopClosure(Db& db);
    ~ShopClosure();
    ShopClosure(const ShopClosure&) = delete;
    ShopClosure& operator=(const ShopClosure&) = delete;

    bool closed() const { return m_closed; }
    // Opens the shop again (a server's hold goes only on the session that took it).
    void release();

private:
    Db& m_db;
    bool m_closed = false;
    int m_fd = -1;           // a file: the closing lock's descriptor
    qint64 m_session = 0;    // a server: the backend that holds the lock
};

// Whether a restore of another program, or of another connection of this one, has db's shop
// closed now (ShopClosure). A login asks it after its own mark is made: a restore that closed
// the shop after that counts the login's program, so one of the two always refuses.
bool ShopBeingRestored(Db& db);

}  // namespace syt
