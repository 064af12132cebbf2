#pragma once
// Copies of a server's database, made and read by PostgreSQL's own programs (pg_dump,
// pg_restore) started with argument lists, never through a shell, with umask 077 and
// ended with the program. They reach the server through the environment (PGHOST, PGPORT,
// PGUSER, PGDATABASE of the open Db's address); a password comes from libpq's password
// file, as for the program itself, and is never put on a command line. backup.h decides
// when; this file does the work.
//
// A restore runs nothing an archive says: the program makes the schema itself and takes
// from the archive only the rows of its own tables and the values of their sequences,
// which it loads through its own connection (COPY ... FROM STDIN, statements it writes),
// straight from pg_restore's output.

#include "core/admin/backup.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace syt {
class Db;
}

namespace syt::admin {

// pg_restore could not read the archive whole (cut short, damaged, no archive at all); the
// message holds pg_restore's words. The database is as it was.
class DumpUnreadable : public BackupError {
public:
    using BackupError::BackupError;
};

// What a backup file holds, told by its first bytes: a server's copy is a pg_dump archive
// ("PGDMP"), a file's an SQLite database ("SQLite format 3"). Reads the file: never call it
// on a database file that this program has open through SQLite (its locks would be lost).
enum class BackupKind { Unknown, File, Server };
BackupKind BackupKindOf(const QString& path);

// "所选文件是单机数据库文件的备份，不能恢复到数据库服务器；要把单机的数据搬到服务器上，
// 请在登录窗口点“数据库”按钮操作".
QString FileBackupOnServerText();
// "所选文件是数据库服务器的备份，不能恢复到单机的数据库文件；请在登录窗口点“数据库”按钮
// 连接到数据库服务器后再恢复".
QString ServerBackupOnFileText();

// The program name of the server's major version or newer: libRoot/<serverMajor>/bin/name
// first, else the first on the search path whose `--version` is new enough, else the newest
// libRoot/<version>/bin/name that is. An older one fails against a newer server. Empty when
// there is none; serverMajor 0 (unknown) takes any version.
QString FindPgTool(const QString& name, int serverMajor, const QStringList& searchPath,
                   const QString& libRoot = QStringLiteral("/usr/lib/postgresql"));
// The major version a program says it is (`name --version`: "pg_dump (PostgreSQL) 15.18"),
// 0 when it says none.
int PgToolMajor(const QString& program);

// How long a program may run before it is stopped and reported: copying a big shop takes
// minutes, a program that waits for ever must not hang the till.
inline constexpr int kPgToolTimeoutMs = 30 * 60 * 1000;

// Writes a pg_dump archive (custom format) of db's server database to path, replacing it.
// Throws NoRoom when its disk had no room for it, ToolMissing, ServerLoginRefused, or
// BackupError: a first line in Chinese, then whatever the program said.
void DumpServerDatabase(Db& db, const QString& path);

// The size pg_dump's archive of db's database has now, counted as pg_dump writes it into a
// pipe: nothing is written to disk. Throws as DumpServerDatabase.
qint64 ServerArchiveSize(Db& db);

// The tables of a server's backup, read from the archive's list; throws DumpUnreadable when
// pg_restore cannot read the list, or what else stopped it (as DumpServerDatabase).
QStringList TablesInDump(Db& db, const QString& dump);
// The archive's rows of t_schema_state (core/data/schemastate.h: its generation, the release
// that recorded it...), by name, as COPY's text form writes them; throws as TablesInDump.
QHash<QString, QString> SchemaStateInDump(Db& db, const QString& dump);

// Where the other programs on db's database connect from: one text per program holding the
// open mark (core/data/openmarks.h), its address or "本机" for this computer's socket, in
// order; empty when the server does not say.
QStringList OtherProgramsWhere(Db& db);

// Replaces db's database (its schema public) by the program's own schema, as a new
// database has it, holding the archive's rows, in one transaction on db's connection
// (ServerRowsLoad, core/data/serverdirect.h):
// 1. pg_restore reads from the archive only those entries that are TABLE DATA or SEQUENCE
//    SET of schema public and writes them as a script into a pipe (workFolder holds only
//    their list): nothing of the rows is written to disk;
// 2. the transaction drops schema public, makes the program's schema and empties its tables;
// 3. the script is read as rows only, as it comes: COPY of a table with its columns and its
//    data, loaded with the table's triggers off, and setval of a sequence; anything else in
//    it is refused (RestoreRefused), and so is a table or column the program does not have,
//    and rows a table refuses for what they are (RefusedWhatItWasGiven, core/data/
//    failurekind.h), naming the table;
// 4. each identity goes on past the highest key of its table, restoreMark is written as
//    the restore's (core/data/restoremark.h), the planner's statistics of every table are
//    taken, and the transaction commits once pg_restore has ended well. The settings of the
//    role and the database stay.
// begun is told the transaction's id once it has one (a restore cut off is told apart by
// it), beforeCommit just before the commit. Throws DumpUnreadable (the archive: pg_restore
// could not read it whole), RestoreRefused (a server without room for the rows:
// ServerNoRoomText) or BackupError; the database is then as it was.
void RestoreServerRows(Db& db, const QString& dump, const QString& workFolder, const QString& restoreMark,
                       const std::function<void(qint64)>& begun = {}, const std::function<void()>& beforeCommit = {});

// What became of a restore transaction: "committed", "aborted", "in progress", or empty
// when the server no longer knows. Throws DbError.
QString ServerTransactionStatus(Db& db, qint64 txid);

}  // namespace syt::admin
