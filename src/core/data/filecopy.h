#pragma once
// Copies of a database file made page by page through SQLite's online backup, beside the
// care of the file in upkeep.h: a copy of the open database, consistent while other programs
// write (never a copy of the live file's bytes), a copy of a file not open here, and the
// restore's write of a checked copy into the open database (CopyWrite). core/admin/backup.h builds the
// backup and the restore on them (names, part files and their locks, records, checks).
//
// Only for a database that keeps its data in a file (KeepsDataInFile, core/data/dbfiles.h);
// a server's copies are PostgreSQL's programs' (core/admin/servercopy.h). Every function
// opens the copy on an SQLite connection of its own and closes it before it returns, so the
// caller may then read, measure or remove the copy's file.

#include "core/data/db.h"

#include <QString>

namespace syt {

// A copy that failed, with SQLite's words.
class FileCopyError : public DbError {
public:
    enum class Cause {
        NoRoom,      // the disk of the file written had none left: full, or past a size or quota limit
        Damaged,     // the database read is damaged, or no database at all
        Unwritable,  // the file to write cannot be opened for writing
        Other,
    };
    FileCopyError(const QString& message, Cause cause, int code = 0) : DbError(message, code), m_cause(cause) {}
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// Whether a write's errno says it found no room: the disk is full, or the file is past a
// limit of its size (a FAT stick's 4 GB) or of the user's quota.
bool NoRoomErrno(int e);

// The bytes a copy of db's open file takes: its pages as the connection sees them, those only
// in its WAL included (the WAL file itself keeps its size after a checkpoint).
qint64 CopySizeOf(Db& db);

// Writes a consistent copy of db's open file into the file to, which the caller has made
// (empty; its mode and lock are the caller's): every page in one step under one read
// transaction, while other connections go on writing. A lock that keeps the read from
// starting is waited for, some seconds. The copy is a file on its own (rollback journal, no
// -wal), readable from read-only media. A failure leaves to as far as it got, for the caller
// to measure and remove. Throws FileCopyError.
void CopyDatabase(Db& db, const QString& to);
// The same from the database file from, which is not open here: opened read-only for the
// copy, waiting some seconds for another program's lock.
void CopyDatabaseFile(const QString& from, const QString& to);

// A file copy made ready to be written into db's open database (WriteCopyInto): rewritten
// with db's page size where it has another, as a database in WAL mode takes a copy of its
// own page size only. Throws FileCopyError (Damaged: the copy cannot be read as a database).
void FitPageSize(const QString& copy, Db& db);
// Writes token into the copy's header, where HeaderToken (upkeep.h) reads it once the copy
// is the database. Throws FileCopyError.
void StampHeaderToken(const QString& copy, qint64 token);
// The write of a file copy into db's open database, in one write transaction: SQLite takes
// the locks and writes through the WAL, so every connection, also of another program, reads
// either the old database whole or the copy, never a mix, and a failure leaves the old one.
// Made, it holds the database's write lock (waiting some seconds for another's), so that
// nobody writes until commit() has written the copy's pages and committed; what a
// connection of its own reads meanwhile (a safety copy: CopyDatabaseFile) is the database as
// the copy will replace it. One that goes without commit() writes nothing. Throws
// FileCopyError.
class CopyWrite {
public:
    CopyWrite(const QString& copy, Db& db);
    ~CopyWrite();
    CopyWrite(const CopyWrite&) = delete;
    CopyWrite& operator=(const CopyWrite&) = delete;
    void commit();

private:
    struct Parts;
    Parts* d;
};

}  // namespace syt
