#pragma once
// Copies of a server's database, made and restored by PostgreSQL's own programs (pg_dump,
// pg_restore, psql) started with argument lists, never through a shell. They reach the
// server through the environment (PGHOST, PGPORT, PGUSER, PGDATABASE of the open Db's
// address); a password comes from libpq's password file, as for the program itself, and is
// never put on a command line. backup.h decides when; this file does the work.

#include "core/admin/backup.h"

#include <QString>
#include <QStringList>

namespace syt {
class Db;
}

namespace syt::admin {

// pg_restore could not read the archive whole (cut short, damaged, no archive at all); the
// message holds pg_restore's words. Nothing was written to the database.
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

// The program name: found on the search path first, else the newest
// libRoot/<version>/bin/name, the server's major version preferred when it is there.
// Empty when there is none.
QString FindPgTool(const QString& name, int serverMajor, const QStringList& searchPath,
                   const QString& libRoot = QStringLiteral("/usr/lib/postgresql"));

// How long a program may run before it is stopped and reported: copying a big shop takes
// minutes, a program that waits for ever must not hang the till.
inline constexpr int kPgToolTimeoutMs = 30 * 60 * 1000;

// Writes a pg_dump archive (custom format) of db's server database to path, replacing it.
// Throws BackupError: a first line in Chinese, then whatever the program said.
void DumpServerDatabase(Db& db, const QString& path);

// The tables of a server's backup, read from the archive's list; throws DumpUnreadable when
// pg_restore cannot read the list.
QStringList TablesInDump(Db& db, const QString& dump);

// Replaces every object of db's database (its schema public: tables, views, functions,
// triggers, sequences, the citext extension) by the archive's, in one transaction: the
// archive is written out as a script into workFolder first (an archive cut short fails
// there, before the database is touched; the script is removed at the end), then psql runs it after dropping the schema, stopping at the first
// failure and then rolling all back. Objects made after the backup are gone afterwards too.
// Throws DumpUnreadable (the archive) or BackupError; the database is then as it was.
void RestoreServerDump(Db& db, const QString& dump, const QString& workFolder);

}  // namespace syt::admin
