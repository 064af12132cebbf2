#pragma once
// Copies of the database file: backup through SQLite's online backup (never a copy of a
// live file; its pages are copied by core/data/filecopy.h), restore from a copy, and
// compacting. The screens resolve folders and names here and show their own words for
// failures.
//
// On a server (a database that keeps no data in a file: KeepsDataInFile, core/data/dbfiles.h)
// the same functions work through PostgreSQL's own programs (core/admin/servercopy.h): a backup is a pg_dump archive under the same names
// (".db"), told from a file's copy by its first bytes; neither kind of copy restores into the
// other kind of database, and the refusal points at the login's "数据库" button.
//
// Every copy holds the whole shop (password hashes, members, money): each file written here
// is 0600 from its creation, whatever the umask, and a folder made here is 0700 (a folder
// the user made is left as it is). Beside each copy its record "<copy>.sha256" says what
// its bytes must be (SHA-256, in the form `sha256sum -c --strict` checks); a restore
// refuses a copy whose bytes differ before it touches anything.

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

// The user chose not to restore a copy that has no record; nothing was replaced.
class RestoreCancelled : public BackupError {
public:
    using BackupError::BackupError;
};

// A copy cannot be made or read until the user does something, which the message's first
// line says; trying again alone fails the same.
class BackupNeedsAction : public BackupError {
public:
    using BackupError::BackupError;
};

// The server refused the login of a program that makes or reads a server's copy (its
// password was changed, ~/.pgpass holds an old one).
class ServerLoginRefused : public BackupNeedsAction {
public:
    using BackupNeedsAction::BackupNeedsAction;
};

// PostgreSQL's program for a server's copies is not installed (or too old for the server).
class ToolMissing : public BackupNeedsAction {
public:
    using BackupNeedsAction::BackupNeedsAction;
};

// A copy could not be written for want of room: its disk is full, or its size is past a
// limit. written: how much of it was written when it failed (0 when not known). A backup
// says so in BackupNoRoomText, refused before it writes anything where the room it needs is
// known not to be there; detail keeps the system's words of one that failed on its way.
class NoRoom : public BackupError {
public:
    explicit NoRoom(const QString& message, qint64 written = 0, const QString& detail = QString())
        : BackupError(message, detail), written(written)
    {
    }
    qint64 written;
};

// "yyyy-MM-dd hh-mm-ss".
QString BackupTimeStamp(const QDateTime& t = QDateTime::currentDateTime());

// The backup folder used when none is set: "软件备份" in the user's home folder.
QString DefaultBackupFolder();
// The folder the backup screen starts with when there is no config.ini: the home folder.
QString DefaultBackupRoot();

// The folder to write to: the trimmed text, created (one level, 0700) when missing; an empty
// text gives DefaultBackupFolder(), created and stored in config.ini [CONFIG] DATABFHF.
// Failures to create a folder are not reported here: the copy into it fails later.
QString ResolveBackupFolder(const QString& folderText);

// Makes the folder (one level) 0700 whatever the umask; false when it exists or cannot be
// made. An existing folder keeps its mode.
bool MakePrivateFolder(const QString& path);

// "<copy>.sha256": one line, the copy's SHA-256 and name as sha256sum writes them. A record
// of an earlier release has lines after it (engine, schema, time), which a restore reads past.
QString CopyRecordPath(const QString& copy);
// The SHA-256 of a file's bytes in lower-case hex; empty when it cannot be read. Never call
// it on a database file this program has open (core/data/dbfiles.h).
QByteArray FileSha256(const QString& path);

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

// Removes the unfinished copies in folder that no running copy is writing, known by their
// name ("*.db.part", "*.db.restore.part", with their journals) and their lock (free: the
// copy that wrote it died), whatever they hold. Also removes the work folders
// (".restore-XXXXXX") of restores that are no longer running. Other files are never touched.
void RemoveStaleCopies(const QString& folder);

// "ok", or the first problem PRAGMA integrity_check reports.
QString IntegrityCheck(Db& db);
// The first problem of an integrity_check report (one line).
QString FirstIntegrityProblem(const QString& report);

// Check: the chosen copy is copied into the restore's work folder and checked; SafetyCopy,
// Replace: as their names say; Commit: the copy is being put in place but is not yet final
// (a program killed now leaves the old data); Committed: it is final.
enum class RestoreStep { Check, SafetyCopy, Replace, Commit, Committed };

// "另有2个程序正在使用此数据库，请先关闭它们再恢复"; with the other computers' addresses
// when they are known: "另有2个程序正在使用此数据库（192.168.1.20、本机），请先关闭它们再恢复".
QString OtherProgramsText(int count, const QStringList& where = {});
// "所选文件已损坏或不是本软件的备份文件，不能用来恢复": a file SQLite cannot read as a
// database (a text file, a truncated or damaged copy), or one its integrity check finds
// damaged (the check's words go to the error log).
QString DamagedBackupText();
// "备份文件夹所在磁盘空间不足：恢复需要约 2.4 MB，现只有 1.1 MB 可用；请腾出空间或另选备份
// 路径后再试": the backup folder's disk has not the room for the safety copy and the restore's
// private copy of the chosen file (sizes in MB, from 1024 MB in GB, one decimal).
QString NoRoomText(qint64 needed, qint64 available);
// "磁盘空间不足：备份需要约 2.4 MB，现只有 1.1 MB 可用；请腾出空间或另选备份位置后再试": the
// disk of a backup's target, sizes as NoRoomText's. A file's copy needs the database file and
// its WAL; a server's its archive (the database's size where that fits, else the archive's
// own, counted by a run of pg_dump that writes nothing).
QString BackupNoRoomText(qint64 needed, qint64 available);
// "数据库服务器的磁盘空间不足（现在的数据库约占 120.5 MB），恢复没有完成，当前的数据没有改动；请让
// 服务器的管理员腾出空间后再试": the server's own disk, which the program cannot look at, had
// no room for the restored rows (the server's "disk full").
QString ServerNoRoomText(qint64 databaseSize);
// A database that is none of this program's (it has not the settings table).
QString NotOurDatabaseText();
// A copy whose bytes are not those its record names.
QString AlteredCopyText();
// The question before a copy without a record (made by an earlier release) is restored.
QString UncheckedCopyText();
// A server connection with superuser rights: a restore would run with them.
QString SuperuserRestoreText();
// Throws RestoreRefused(OtherProgramsText(n)) while n other programs have db's database
// open (core/data/openmarks.h; on a server, n other connections hold the program's open
// mark, named by their addresses): a restore would replace the data under them.
void RefuseRestoreWhileInUse(Db& db);

// "所选文件缺少本软件的数据表：t_user_info、t_goods_info，不能用来恢复" (the first eight named).
QString MissingTablesText(const QStringList& missing);

// Whether the database holds a user who can log in (a number and a password) and get back to
// 备份恢复: the administrator (系统管理员), who can give himself every right, or a user who
// holds the right 备份恢复. A shop restored or moved without one would leave nobody who could
// log in and restore it again (the users' table emptied, say). Throws DbError.
bool HoldsUserWhoCanRestore(Db& db);
// "所选文件中没有能登录的系统管理员或有“备份恢复”权限的用户，恢复后将无人能登录，不能用来恢复".
QString NoUserWhoCanRestoreText();

// Replaces db's database by the chosen copy. The shop is closed from the first check to the
// commit (ShopClosure, core/data/openmarks.h): a login meanwhile is refused (RestoringText,
// core/data/restoremark.h), and the restored shop holds a new restore mark, so that a program
// that had the old one open (one that could not mark itself open) writes nothing into it.
// 0. refused while other programs have the database open (RefuseRestoreWhileInUse), and on a
//    file marked as moved onto a server (core/data/movedmark.h: MovedFileText and "，本次没有
//    恢复：请重新登录，改用该服务器"), which a copy from before the move would unmark; a
//    restore of this program folder that was cut off is finished first
//    (FinishInterruptedRestore), and the leftovers of dead restores in the safety copy's
//    folder are removed; refused (NoRoomText) before anything is written when the safety
//    copy's disk has not the room for the private copy of the chosen file and the safety
//    copy, and so is a restore whose copies still find no room on the way (NoRoom): the
//    chosen copy is never called damaged for it;
// 1. (Check) the chosen copy is copied into a work folder of its own (0700, beside the
//    safety copy, removed at the end) and checked against its record: bytes that differ
//    are refused (AlteredCopyText); a copy without a record is restored only when
//    confirmUnchecked, asked once, says yes (else RestoreCancelled); the private copy must
//    open as a database of this program (else NotOurDatabaseText) that passes
//    integrity_check (else DamagedBackupText, as when SQLite cannot read it as a database at
//    all; SQLite's words go to the error log), holds each table and view of the build of its
//    kind once PutObjectsInTheirPlaces has made them so (core/data/objectkinds.h: a view in a
//    table's place whose rows cannot all be carried is refused, MisplacedCopyText, and one
//    whose rows break the table's rules too, CopyTableRefusedText), has every table the
//    program needs (MissingShopTables), was not upgraded by a newer build
//    (NewerGenerationRefusal, naming its release) and holds a user who can log in and
//    restore (HoldsUserWhoCanRestore, else NoUserWhoCanRestoreText); the views and triggers
//    it holds that this build does not make are dropped from it and this build's made
//    where it lacks them or holds them otherwise (HoldSchemaObjects; a copy the login will
//    upgrade gets them from the upgrade): a copy brings rows. A statement on the private copy that fails for what the copy holds (a name
//    of ours taken, a table or column missing) refuses it in one line saying so. What was put
//    in its place is written into the copy's t_log ("[恢复]" and the note, the Session's
//    operator) and returned;
// 2. (SafetyCopy) the database's write lock is taken (CopyWrite, core/data/filecopy.h) and a
//    safety copy of the database goes to safetyCopy; when it fails nothing else happens;
// 3. (Replace, Commit) the checked copy is written into db's open database through SQLite's
//    online backup, in the same write transaction: other connections, also of other
//    programs, wait for it and then read the restored database; none of them can mix the
//    two, and no posting falls between the safety copy and the restore.
// Any failure leaves the old database in place with db connected to it, and throws
// BackupError. step, when given, is told of each RestoreStep.
// A copy of the other kind (a server's archive here, a file's copy on a server) is refused
// (ServerBackupOnFileText, FileBackupOnServerText in core/admin/servercopy.h).
//
// On a server: 0. as above, and a connection with superuser rights is refused
// (SuperuserRestoreText); the chosen file must be a server's archive; 1. as above; its
// list (pg_restore --list) must name every table the program needs (unreadable:
// DamagedBackupText, its error logged) and its generation must be none newer; 2. the safety
// copy (an archive); 3. RestoreServerRows rebuilds the program's own schema and takes only
// the rows of its tables from the archive, in one transaction (core/admin/servercopy.h),
// which rolls back where they hold no user who can log in and restore
// (NoUserWhoCanRestoreText); a server whose disk has no room for them is said in
// ServerNoRoomText; and db connects anew, so it prepares its statements on the restored
// tables. The login after the restore runs the
// schema check and the migrations.
// Returns what the restore put right in the copy, a line each in the shop's words (a view
// made its table again, with how many rows), for the screen to show; none on a server.
QStringList RestoreDatabase(Db& db, const QString& chosen, const QString& safetyCopy,
                            const std::function<void(RestoreStep)>& step = {},
                            const std::function<bool()>& confirmUnchecked = {});

// Run at each start. A restore of this program folder that ended with its program (killed,
// power lost): its marker (RestoreMarkerPath) names its work folder, which is removed with
// what dead copies left beside it (a safety copy cut off), and what became of the database,
// which is told in one line ("上次的恢复没有完成……数据没有改动" or "……已经完成"). Empty
// when there was none, or when that restore is still running. Removes what dead copies left
// in the backup folder of config.ini (RemoveStaleCopies) in any case. Never throws.
QString FinishInterruptedRestore();
// "restore.running" in the program folder: written while a restore runs.
QString RestoreMarkerPath();

// What a failed backup says: "备份数据失败，请重试！!", or, where a retry alone would fail
// the same (BackupNeedsAction: the server refused the password, pg_dump is not installed;
// NoRoom: the disk is full), "备份数据失败：" and what to do.
QString BackupFailureText(const std::exception& e);

// Makes the safety copy (stops when it fails); holds the schema's objects to this build's as a
// login does (HoldSchemaObjects, core/login/upgrade.h: a trigger switched off is switched on,
// a rule or policy of someone's dropped; what it put right in t_log); checks each kept table
// against the documents it counts and counts anew, in slices, what differs
// (CountAnewWhatDiffers, core/login/keptcheck.h: the operator of the Session in t_log,
// progress told what it does, and an empty text once it is done); then VACUUM, which
// rewrites the file in one transaction, so a failure leaves the database as it was. The
// connection stays open. On a server: VACUUM ANALYZE (outside a transaction). Returns what was
// put right and counted anew, in words ("汇总数据已按本版的规则重算：…"), none when all agreed.
// Throws BackupError.
QStringList CompactDatabase(Db& db, const QString& safetyCopy, const std::function<void(const QString&)>& progress = {});

}  // namespace syt::admin
