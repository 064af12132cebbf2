#include "core/admin/backup.h"

#include "core/data/db.h"
#include "core/data/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>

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

void backupFrom(sqlite3* src, const QString& target)
{
    if (!src)
        throw BackupError(QStringLiteral("数据库未连接"));
    if (target.trimmed().isEmpty())
        throw BackupError(QStringLiteral("没有指定备份文件"));
    const char* srcName = sqlite3_db_filename(src, "main");
    if (srcName && *srcName && samePath(QString::fromUtf8(srcName), target))
        throw BackupError(QStringLiteral("备份文件不能是数据库文件本身"));

    const QString part = target + QStringLiteral(".part");
    removeFileSet(part);
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(part.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const QString err = sqliteError(dst);
        sqlite3_close(dst);
        removeFileSet(part);
        throw BackupError(QStringLiteral("无法写入 %1: %2").arg(target, err));
    }
    auto fail = [&](const QString& err) {
        sqlite3_close(dst);
        removeFileSet(part);
        throw BackupError(err);
    };
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        fail(sqliteError(dst));
    int rc;
    int waits = 0;
    // One step copies every page under one read transaction: a consistent snapshot even
    // while other connections write. Busy only while another connection holds a lock
    // that stops the read from starting.
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++waits > 400)
            break;
        sqlite3_sleep(25);
    }
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finish != SQLITE_OK)
        fail(rc == SQLITE_DONE ? sqliteError(dst) : QString::fromUtf8(sqlite3_errstr(rc)));
    // A backup is one self-contained file, readable from read-only media.
    if (sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sqliteError(dst));
    if (sqlite3_close(dst) != SQLITE_OK) {
        removeFileSet(part);
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    }
    if (!replaceFile(part, target)) {
        removeFileSet(part);
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    }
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
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1(%2).db").arg(base).arg(n));
    return path;
}

QString WithDbExtension(const QString& name)
{
    if (name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".db");
}

void BackupDatabase(Db& db, const QString& target)
{
    if (!db.connected())
        throw BackupError(QStringLiteral("数据库未连接"));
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
    if (db.connected())
        BackupDatabase(db, target);
    else
        BackupDatabaseFile(configuredPath.trimmed(), target);
}

QString IntegrityCheck(Db& db)
{
    try {
        Query q(db, QStringLiteral("PRAGMA integrity_check"));
        q.exec();
        if (!q.next())
            return QStringLiteral("integrity_check 没有结果");
        return q.value(0).toString();
    } catch (const DbError& e) {
        return e.message();
    }
}

void RestoreDatabase(Db& db, const QString& chosen, const QString& safetyCopy,
                     const std::function<void(RestoreStep)>& step)
{
    if (!db.connected())
        throw BackupError(QStringLiteral("数据库未连接"));
    const QString live = db.path();

    if (step)
        step(RestoreStep::SafetyCopy);
    BackupDatabase(db, safetyCopy);

    if (step)
        step(RestoreStep::Replace);
    WorkFile staged{live + QStringLiteral(".restore")};
    removeFileSet(staged.path);
    // Through SQLite, so that a file that is no database fails here and a copy of a file
    // in use is consistent.
    BackupDatabaseFile(chosen, staged.path);
    {
        Db check(QStringLiteral("syt-restore-check"));
        try {
            check.ConnectDatabase(staged.path);
        } catch (const DbError& e) {
            throw BackupError(QStringLiteral("不是本软件的数据库: %1").arg(chosen));
        }
        const QString integrity = IntegrityCheck(check);
        if (integrity != QLatin1String("ok"))
            throw BackupError(QStringLiteral("数据库文件已损坏: %1").arg(integrity));
        check.close();
    }

    db.close();
    // Another program with the file open keeps its -wal beside it: replacing the file
    // under it would mix two databases.
    if (QFileInfo::exists(live + QStringLiteral("-wal"))) {
        db.ConnectDatabase(live);
        throw BackupError(QStringLiteral("数据库正被其他程序使用，请关闭后再恢复"));
    }
    if (!replaceFile(staged.path, live)) {
        db.ConnectDatabase(live);
        throw BackupError(QStringLiteral("无法替换数据库文件: %1").arg(live));
    }
    try {
        db.ConnectDatabase(live);
    } catch (const DbError& e) {
        // The checked copy would not open in place: put the safety copy back.
        BackupDatabaseFile(safetyCopy, staged.path);
        replaceFile(staged.path, live);
        db.ConnectDatabase(live);
        throw BackupError(e.message());
    }
}

void CompactDatabase(Db& db, const QString& safetyCopy)
{
    BackupDatabase(db, safetyCopy);
    try {
        db.execScript(QStringLiteral("VACUUM"));
        // Write the compacted pages back into the file now, so that it shrinks.
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DbError& e) {
        throw BackupError(e.message());
    }
}

}  // namespace syt::admin
