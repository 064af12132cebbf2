#include "core/admin/backup.h"

#include "core/admin/servercopy.h"
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "core/data/openmarks.h"
#include "core/login/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace syt::admin {

namespace {

QByteArray fileName(const QString& path)
{
    return QFile::encodeName(path);
}

QString sqliteError(sqlite3* h)
{
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("SQLite");
}

// A copy that failed because its source is damaged or no database at all.
class DamagedSource : public BackupError {
public:
    using BackupError::BackupError;
};

bool isDamage(int rc)
{
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
}

bool samePath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

void removeFileSet(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Renames over an existing target in one step.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(fileName(from).constData(), fileName(to).constData()) == 0;
}

// Runs a backup to its end, waiting while another connection holds a lock it needs.
int stepBackup(sqlite3_backup* b)
{
    int rc;
    int waits = 0;
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++waits > 400)
            break;
        sqlite3_sleep(25);
    }
    return rc;
}

// An unfinished copy is written to target + ".part" under an exclusive flock that its
// writer holds until the copy is in place, so a part file whose lock is free was left by a
// copy that died.
bool isOurPartName(const QString& name)
{
    return name.endsWith(QStringLiteral(".db.part"), Qt::CaseInsensitive)
        || name.endsWith(QStringLiteral(".db.restore.part"), Qt::CaseInsensitive);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock on a part file while it is written.
class PartLock {
public:
    PartLock() = default;
    ~PartLock() { release(); }
    PartLock(const PartLock&) = delete;
    PartLock& operator=(const PartLock&) = delete;

    // Creates the part file and locks it. False when another copy holds it.
    bool create(const QString& part)
    {
        const QByteArray name = fileName(part);
        for (int tries = 0; tries < 5; ++tries) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                return false;
            }
            // Someone may have removed the file between our open and our lock.
            struct stat held {}, now {};
            if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &now) == 0 && sameFile(held, now)) {
                m_fd = fd;
                return ::ftruncate(fd, 0) == 0;
            }
            ::close(fd);
        }
        return false;
    }
    // Closes the lock. Only after SQLite has closed the file: closing a descriptor drops the
    // process's POSIX locks on that file, SQLite's included.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// An SQLite file, a server's archive (pg_dump's "PGDMP") or nothing yet.
bool looksLikeOurCopy(int fd)
{
    char head[16] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    return n == 0 || (n == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0)
           || (n >= 5 && std::memcmp(head, "PGDMP", 5) == 0);
}

// Removes the part file at path when nobody writes it and it is one of our copies (or empty).
void removeIfStale(const QString& path)
{
    const QByteArray name = fileName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {}, now {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && looksLikeOurCopy(fd) && ::fstat(fd, &held) == 0
        && ::stat(name.constData(), &now) == 0 && sameFile(held, now)) {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        QFile::remove(path);
    }
    ::close(fd);
}

void backupFrom(sqlite3* src, const QString& target)
{
    if (!src)
        throw BackupError(QStringLiteral("数据库未连接"));
    if (target.trimmed().isEmpty())
        throw BackupError(QStringLiteral("没有指定备份文件"));
    const char* srcName = sqlite3_db_filename(src, "main");
    if (srcName && *srcName && samePath(QString::fromUtf8(srcName), target))
        throw BackupError(QStringLiteral("备份文件不能是数据库文件本身"));

    RemoveStaleCopies(QFileInfo(target).absolutePath());
    const QString part = target + QStringLiteral(".part");
    PartLock lock;
    if (!lock.create(part))
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    // Left by a copy that died: its journal must not roll anything into the new copy.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(part + QLatin1String(suffix));
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(part.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString err = sqliteError(dst);
        sqlite3_close(dst);
        removeFileSet(part);
        throw BackupError(QStringLiteral("无法写入 %1: %2").arg(target, err));
    }
    // A copy SQLite finds damaged took the damage from its source.
    auto fail = [&](const QString& err, int code) {
        sqlite3_close(dst);
        removeFileSet(part);
        if (isDamage(code))
            throw DamagedSource(err);
        throw BackupError(err);
    };
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        fail(sqliteError(dst), sqlite3_errcode(dst));
    // One step copies every page under one read transaction: a consistent snapshot even
    // while other connections write. Busy only while another connection holds a lock
    // that stops the read from starting.
    const int rc = stepBackup(b);
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finish != SQLITE_OK)
        fail(rc == SQLITE_DONE ? sqliteError(dst) : QString::fromUtf8(sqlite3_errstr(rc)), rc == SQLITE_DONE ? finish : rc);
    // A backup is one self-contained file, readable from read-only media.
    if (const int jm = sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr); jm != SQLITE_OK)
        fail(sqliteError(dst), jm);
    if (sqlite3_close(dst) != SQLITE_OK) {
        removeFileSet(part);
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    }
    if (!replaceFile(part, target)) {
        removeFileSet(part);
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    }
}

// A server's database to target, through pg_dump into target + ".part" under the part lock,
// renamed into place when complete.
void backupServer(Db& db, const QString& target)
{
    if (target.trimmed().isEmpty())
        throw BackupError(QStringLiteral("没有指定备份文件"));
    RemoveStaleCopies(QFileInfo(target).absolutePath());
    const QString part = target + QStringLiteral(".part");
    PartLock lock;
    if (!lock.create(part))
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    try {
        DumpServerDatabase(db, part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    if (!replaceFile(part, target)) {
        QFile::remove(part);
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    }
}

void restoreServer(Db& db, const QString& chosen, const QString& safetyCopy, const std::function<void(RestoreStep)>& step)
{
    switch (BackupKindOf(chosen)) {
    case BackupKind::Server:
        break;
    case BackupKind::File:
        throw RestoreRefused(FileBackupOnServerText());
    case BackupKind::Unknown:
        throw RestoreRefused(DamagedBackupText());
    }
    if (step)
        step(RestoreStep::SafetyCopy);
    BackupDatabase(db, safetyCopy);

    if (step)
        step(RestoreStep::Replace);
    // A private copy is checked and then restored, so the chosen file cannot change in between;
    // beside the safety copy, where there is room for copies (the script it becomes is
    // larger than the archive).
    QTemporaryDir work(QFileInfo(safetyCopy).absoluteDir().filePath(QStringLiteral(".restore-XXXXXX")));
    const QString staged = work.filePath(QStringLiteral("restore.dump"));
    if (!work.isValid())
        throw BackupError(QStringLiteral("无法在备份文件夹建立临时文件夹: %1").arg(work.errorString()));
    if (!QFile::copy(chosen, staged))
        throw BackupError(QStringLiteral("无法读取 %1").arg(chosen));
    try {
        // An archive of another database would leave the program unable even to log in.
        if (const QStringList missing = MissingShopTables(TablesInDump(db, staged), false); !missing.isEmpty())
            throw RestoreRefused(MissingTablesText(missing));
        RestoreServerDump(db, staged, work.path());
    } catch (const DumpUnreadable& e) {
        // The user is told the file is damaged; whoever mends it reads pg_restore's words.
        LogFailure(QStringLiteral("恢复失败"), e);
        throw RestoreRefused(DamagedBackupText());
    }
    // Statements prepared on the old tables go with the old connection; a new one marks the
    // program open again. The restore stands when that fails: the program ends after a
    // restore, and the next login connects.
    const QString address = db.path();
    try {
        db.ConnectDatabase(address);
    } catch (const DbError& e) {
        LogFailure(QStringLiteral("恢复后重新连接数据库失败"), e);
    }
}

// A connection of our own to a work file.
struct Handle {
    explicit Handle(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const QString err = sqliteError(h);
            sqlite3_close(h);
            h = nullptr;
            throw BackupError(err);
        }
    }
    ~Handle() { sqlite3_close(h); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* h = nullptr;
};

int pageSize(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(h, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

// A database in WAL mode takes a backup only of its own page size: a copy written with
// another one is rewritten first.
void matchPageSize(Handle& copy, sqlite3* live)
{
    const int want = pageSize(live);
    if (want <= 0 || pageSize(copy.h) == want)
        return;
    const QByteArray sql = "PRAGMA page_size=" + QByteArray::number(want) + "; VACUUM;";
    const int rc = sqlite3_exec(copy.h, sql.constData(), nullptr, nullptr, nullptr);
    if (isDamage(rc))
        throw DamagedSource(sqliteError(copy.h));
    if (rc != SQLITE_OK || pageSize(copy.h) != want)
        throw BackupError(sqliteError(copy.h));
}

// Removes a work file when the scope ends.
struct WorkFile {
    QString path;
    ~WorkFile() { removeFileSet(path); }
};

}  // namespace

QString BackupTimeStamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
}

QString DefaultBackupFolder()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("软件备份"));
}

QString DefaultBackupRoot()
{
    return QDir::homePath();
}

QString ResolveBackupFolder(const QString& folderText)
{
    QString folder = folderText.trimmed();
    if (folder.isEmpty()) {
        folder = DefaultBackupFolder();
        QDir().mkdir(folder);
        try {
            Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), folder);
        } catch (const std::exception&) {
            // Not remembered this time; the backup itself can still go ahead.
        }
        return folder;
    }
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    return folder;
}

QString BackupFileIn(const QString& folder, const QString& stamp, const QString& tag)
{
    const QDir dir(folder);
    const QString base = stamp + tag;
    QString path = dir.filePath(base + QStringLiteral(".db"));
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")); ++n)
        path = dir.filePath(QStringLiteral("%1(%2).db").arg(base).arg(n));
    return path;
}

QString WithDbExtension(const QString& name)
{
    if (name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".db");
}

void RemoveStaleCopies(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isOurPartName(name))
            removeIfStale(dir.filePath(name));
    }
}

void BackupDatabase(Db& db, const QString& target)
{
    if (!db.connected())
        throw BackupError(QStringLiteral("数据库未连接"));
    if (db.engine() == Engine::Postgres)
        backupServer(db, target);
    else
        backupFrom(db.raw(), target);
}

void BackupDatabaseFile(const QString& dbPath, const QString& target)
{
    if (dbPath.trimmed().isEmpty() || !QFileInfo(dbPath).isFile())
        throw BackupError(QStringLiteral("数据库文件不存在: %1").arg(dbPath));
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString err = sqliteError(src);
        sqlite3_close(src);
        throw BackupError(err);
    }
    sqlite3_busy_timeout(src, 10000);
    try {
        backupFrom(src, target);
    } catch (...) {
        sqlite3_close(src);
        throw;
    }
    sqlite3_close(src);
}

void BackupProgramDatabase(Db& db, const QString& configuredPath, const QString& target)
{
    if (db.connected()) {
        BackupDatabase(db, target);
    } else if (IsServerAddress(configuredPath)) {
        Db server(QStringLiteral("syt-backup-server"));
        server.ConnectDatabase(configuredPath.trimmed());
        BackupDatabase(server, target);
    } else {
        BackupDatabaseFile(configuredPath.trimmed(), target);
    }
}

QString IntegrityCheck(Db& db)
{
    try {
        Query q(db, QStringLiteral("PRAGMA integrity_check"));
        q.exec();
        if (!q.next())
            return QStringLiteral("integrity_check 没有结果");
        return FirstIntegrityProblem(q.value(0).toString());
    } catch (const DbError& e) {
        return e.message();
    }
}

QString FirstIntegrityProblem(const QString& report)
{
    // A damaged file's report is one text of many lines, headed by "*** in database main ***".
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("***")))
            return t;
    }
    return report.trimmed();
}

QString OtherProgramsText(int count)
{
    return QStringLiteral("另有%1个程序正在使用此数据库，请先关闭它们再恢复").arg(count);
}

QString DamagedBackupText()
{
    return QStringLiteral("所选文件已损坏或不是本软件的备份文件，不能用来恢复");
}

void RefuseRestoreWhileInUse(Db& db)
{
    if (!db.connected())
        throw BackupError(QStringLiteral("数据库未连接"));
    const int others = db.engine() == Engine::Postgres ? OtherProgramsOnServer(db) : OtherProgramsUsing(db.path());
    if (others > 0)
        throw RestoreRefused(OtherProgramsText(others));
}

QString MissingTablesText(const QStringList& missing)
{
    constexpr int named = 8;
    QString list = QStringList(missing.mid(0, named)).join(QStringLiteral("、"));
    if (missing.size() > named)
        list += QStringLiteral(" 等%1个").arg(missing.size());
    return QStringLiteral("所选文件缺少本软件的数据表：%1，不能用来恢复").arg(list);
}

void RestoreDatabase(Db& db, const QString& chosen, const QString& safetyCopy,
                     const std::function<void(RestoreStep)>& step)
{
    if (!db.connected())
        throw BackupError(QStringLiteral("数据库未连接"));
    if (db.inTransaction())
        throw BackupError(QStringLiteral("数据库正在保存，请稍后再恢复"));
    RefuseRestoreWhileInUse(db);
    if (db.engine() == Engine::Postgres) {
        restoreServer(db, chosen, safetyCopy, step);
        return;
    }
    const QString live = db.path();

    if (step)
        step(RestoreStep::SafetyCopy);
    BackupDatabase(db, safetyCopy);

    if (step)
        step(RestoreStep::Replace);
    WorkFile staged{live + QStringLiteral(".restore")};
    removeFileSet(staged.path);
    // A private copy is checked and then restored, so the chosen file cannot change in
    // between; through SQLite, so that a file that is no database fails here and a copy of
    // a file in use is consistent.
    try {
        BackupDatabaseFile(chosen, staged.path);
        Handle copy(staged.path);
        matchPageSize(copy, db.raw());
    } catch (const DamagedSource&) {
        // SQLite has let go of the chosen file: its first bytes may be read.
        throw RestoreRefused(BackupKindOf(chosen) == BackupKind::Server ? ServerBackupOnFileText() : DamagedBackupText());
    }
    {
        Db check(QStringLiteral("syt-restore-check"));
        try {
            check.ConnectDatabase(staged.path);
        } catch (const DbError&) {
            throw RestoreRefused(QStringLiteral("不是本软件的数据库: %1").arg(chosen));
        }
        const QString integrity = IntegrityCheck(check);
        if (integrity != QLatin1String("ok"))
            throw RestoreRefused(QStringLiteral("数据库文件已损坏: %1").arg(integrity));
        // A file that only looks like ours would leave the program unable even to log in.
        QStringList missing;
        try {
            missing = MissingShopTables(check);
        } catch (const DbError& e) {
            throw BackupError(e.message());
        }
        if (!missing.isEmpty())
            throw RestoreRefused(MissingTablesText(missing));
        check.close();
    }

    Handle copy(staged.path);
    // The checked pages go into the open database in one write transaction: SQLite takes
    // the locks and writes through the WAL, so every connection, also of another program,
    // sees either the old database whole or the restored one, never a mix.
    sqlite3_backup* b = sqlite3_backup_init(db.raw(), "main", copy.h, "main");
    if (!b)
        throw BackupError(sqliteError(db.raw()));
    const int rc = stepBackup(b);
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finish != SQLITE_OK)
        throw BackupError(QStringLiteral("无法写入数据库文件: %1")
                              .arg(rc == SQLITE_DONE ? sqliteError(db.raw()) : QString::fromUtf8(sqlite3_errstr(rc))));
}

void CompactDatabase(Db& db, const QString& safetyCopy)
{
    if (db.inTransaction())
        throw BackupError(QStringLiteral("数据库正在保存，请稍后再优化"));
    BackupDatabase(db, safetyCopy);
    try {
        if (db.engine() == Engine::Postgres) {
            // The server reuses the space of deleted rows and plans from fresh statistics;
            // VACUUM runs outside any transaction.
            db.execScript(QStringLiteral("VACUUM ANALYZE"));
            return;
        }
        db.execScript(QStringLiteral("VACUUM"));
        // Write the compacted pages back into the file now, so that it shrinks.
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DbError& e) {
        throw BackupError(e.message());
    }
}

}  // namespace syt::admin
