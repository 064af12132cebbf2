#pragma once
// Copies of the database file: backup through SQLite's online backup (never a copy of a
// live file), restore from a copy, and compacting. The screens resolve folders and names
// here and show their own words for failures.
//
// On a server (Db::engine() Postgres) the same functions work through PostgreSQL's own
// programs (core/admin/servercopy.h): a backup is a pg_dump archive under the same names
// (".db"), told from a file's copy by its first bytes; neither kind of copy restores into the
// other kind of database, and the refusal points at the login's "数据库" button.

#include "core/util/error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace syt {
class Db;
}

namespace syt::admin {

class BackupError : public Error {
public:
    using Error::Error;
};

// The chosen file cannot be restored (not a database of this program, damaged, tables
// missing), or other programs have the database open; the message says why in the user's
// words, and nothing was replaced.
class RestoreRefused : public BackupError {
public:
    using BackupError::BackupError;
};

// "yyyy-MM-dd hh-mm-ss".
QString BackupTimeStamp(const QDateTime& t = QDateTime::currentDateTime());

// The backup folder used when none is set: "软件备份" in the user's home folder.
QString DefaultBackupFolder();
// The folder the backup screen starts with when there is no config.ini: the home folder.
QString DefaultBackupRoot();

// The folder to write to: the trimmed text, created (one level) when missing; an empty
// text gives DefaultBackupFolder(), created and stored in config.ini [CONFIG] DATABFHF.
// Failures to create a folder are not reported here: the copy into it fails later.
QString ResolveBackupFolder(const QString& folderText);

// folder/stamp + tag + ".db"; when that file (or a copy being written to it) exists,
// "(2)", "(3)"... is put before ".db", so two backups in the same second keep both.
QString BackupFileIn(const QString& folder, const QString& stamp, const QString& tag = QString());

// A name chosen in the save dialog with ".db" added unless it already ends so.
QString WithDbExtension(const QString& name);

// Writes a consistent copy of db's open database to target, also while other connections
// write to it. The copy is a single file (no -wal) and appears only when complete; an
// existing target is replaced then. It is written to target + ".part", which a copy that
// dies leaves behind: every copy first removes such leftovers from its folder
// (RemoveStaleCopies). On a server the copy is pg_dump's archive (custom format), one
// snapshot of the database. Throws BackupError.
void BackupDatabase(Db& db, const QString& target);
// The same for a database file that is not open here (opened read-only for the copy).
void BackupDatabaseFile(const QString& dbPath, const QString& target);
// The program's database: db's when db is connected, else the configured file or server.
void BackupProgramDatabase(Db& db, const QString& configuredPath, const QString& target);

// Removes the unfinished copies ("*.db.part", "*.db.restore.part" and their journals) in
// folder that no running copy is writing: SQLite files, server archives or empty files.
// Other files are never touched.
void RemoveStaleCopies(const QString& folder);

// "ok", or the first problem PRAGMA integrity_check reports.
QString IntegrityCheck(Db& db);
// The first problem of an integrity_check report (one line).
QString FirstIntegrityProblem(const QString& report);

enum class RestoreStep { SafetyCopy, Replace };

// "另有2个程序正在使用此数据库，请先关闭它们再恢复".
QString OtherProgramsText(int count);
// "所选文件已损坏或不是本软件的备份文件，不能用来恢复": a file SQLite cannot read as a
// database (a text file, a truncated or damaged copy).
QString DamagedBackupText();
// Throws RestoreRefused(OtherProgramsText(n)) while n other programs have db's database
// open (core/data/openmarks.h; on a server, n other connections hold the program's open
// mark): a restore would replace the data under them.
void RefuseRestoreWhileInUse(Db& db);

// "所选文件缺少本软件的数据表：t_user_info、t_goods_info，不能用来恢复" (the first eight named).
QString MissingTablesText(const QStringList& missing);

// Replaces db's database by the chosen copy:
// 0. refused while other programs have the database open (RefuseRestoreWhileInUse);
// 1. a safety copy of the current database goes to safetyCopy; when it fails nothing else
//    happens;
// 2. the chosen file is copied beside the database and must open as a database of this
//    program that passes integrity_check and has every table the program needs
//    (MissingShopTables), else RestoreRefused (DamagedBackupText when SQLite cannot read it
//    as a database at all);
// 3. the checked copy is written into db's open database through SQLite's online backup,
//    in one write transaction: other connections, also of other programs, wait for it and
//    then read the restored database; none of them can mix the two.
// Any failure leaves the old database in place with db connected to it, and throws
// BackupError. step, when given, is told before steps 1 and 2.
// A copy of the other kind (a server's archive here, a file's copy on a server) is refused
// (ServerBackupOnFileText, FileBackupOnServerText in core/admin/servercopy.h).
//
// On a server: 0. as above; the chosen file must be a server's archive, else RestoreRefused
// before anything is written; 1. the safety copy (an archive); 2. a private copy of the
// chosen file must list every table the program needs (pg_restore --list; unreadable:
// DamagedBackupText, its error logged); 3. RestoreServerDump replaces every object of the
// database in one transaction (core/admin/servercopy.h), and db connects anew, so it
// prepares its statements on the restored tables. Other programs' connections are refused
// in 0; the login after the restore runs the schema check and the migrations.
void RestoreDatabase(Db& db, const QString& chosen, const QString& safetyCopy,
                     const std::function<void(RestoreStep)>& step = {});

// Makes the safety copy (stops when it fails), then VACUUM, which rewrites the file in one
// transaction, so a failure leaves the database as it was. The connection stays open.
// On a server: VACUUM ANALYZE (outside a transaction). Throws BackupError.
void CompactDatabase(Db& db, const QString& safetyCopy);

}  // namespace syt::admin
