#include "core/admin/backup.h"

#include "core/admin/servercopy.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/dbfiles.h"
#include "core/data/failurekind.h"
#include "core/data/failurelog.h"
#include "core/data/filecopy.h"
#include "core/data/foreignobjects.h"
#include "core/data/inifile.h"
#include "core/data/movedmark.h"
#include "core/data/openmarks.h"
#include "core/data/restoremark.h"
#include "core/data/schemastate.h"
#include "core/data/serverdirect.h"
#include "core/data/tabledefinitions.h"
#include "core/data/upkeep.h"
#include "core/data/objectkinds.h"
#include "core/login/keptcheck.h"
#include "core/login/upgrade.h"
#include "core/shell/menu.h"
#include "core/shell/oplog.h"
#include "core/shell/session.h"
#include "core/util/clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace syt::admin {

namespace {

QByteArray fileName(const QString& path)
{
    return QFile::encodeName(path);
}

// A copy that failed because its source is damaged or no database at all.
class DamagedSource : public BackupError {
public:
    using BackupError::BackupError;
};

// A file copy's failure (core/data/filecopy.h) as the backup's own: a write that failed
// names target, and written is how much of it was written.
[[noreturn]] void copyFailed(const FileCopyError& e, const QString& target = QString(), qint64 written = 0)
{
    const QString named = target.isEmpty() ? e.message() : QStringLiteral("无法写入 %1: %2").arg(target, e.message());
    switch (e.cause()) {
    case FileCopyError::Cause::NoRoom:
        throw NoRoom(named, written);
    case FileCopyError::Cause::Damaged:
        throw DamagedSource(e.message());
    case FileCopyError::Cause::Unwritable:
        throw BackupError(named);
    case FileCopyError::Cause::Other:
        break;
    }
    throw BackupError(e.message());
}

qint64 sizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

// What is written beside a copy besides the copy: its record, a restore's marker, the list of
// an archive's rows, the journals of a work copy.
constexpr qint64 kRoomMargin = 1 << 20;

// The free bytes of the folder's disk for this user; -1 when it cannot be told.
qint64 freeBytes(const QString& folder)
{
    struct statvfs fs {};
    if (::statvfs(fileName(folder).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// Bytes as the room messages say them: MB with one decimal, from 1024 MB in GB.
QString sizeText(qint64 bytes)
{
    const double mb = double(std::max<qint64>(bytes, 0)) / (1 << 20);
    return mb >= 1024 ? QString::number(mb / 1024, 'f', 1) + QStringLiteral(" GB")
                      : QString::number(std::max(mb, 0.1), 'f', 1) + QStringLiteral(" MB");
}

// What a file's copy of a database file not open here takes at most: the file and its WAL.
qint64 fileCopySize(const QString& database)
{
    return sizeOf(database) + sizeOf(database + QStringLiteral("-wal"));
}

// What a server's copy (pg_dump's archive) takes where free bytes are left beside what else
// is to be written there: the database's size, which no archive of it reaches, where that
// fits; else the archive's own size, counted by a run of pg_dump that writes nothing.
qint64 serverCopySize(Db& db, qint64 free, qint64 besides)
{
    const qint64 bound = ServerDatabaseSize(db);
    if (free < 0 || free >= bound + besides + kRoomMargin)
        return bound;
    return ServerArchiveSize(db);
}

// A copy that found no room on its way, told as one that was refused for it: needed is what
// was foreseen, at least what was written and a little more.
[[noreturn]] void noRoomOnTheWay(const NoRoom& e, const QString& folder, qint64 needed)
{
    throw NoRoom(BackupNoRoomText(std::max(needed, e.written + kRoomMargin), freeBytes(folder)), e.written, e.message());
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
            // Private from the first byte, whatever the umask: the copy holds the whole shop.
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                return false;
            if (::fchmod(fd, 0600) != 0) {
                ::close(fd);
                return false;
            }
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

// Removes the part file at path when nobody writes it: its writer holds its lock until the
// copy is in place, so one whose lock is free was left by a copy that died, whatever it holds
// (a copy killed in its first moments has not written its header yet).
void removeIfStale(const QString& path)
{
    const QByteArray name = fileName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {}, now {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::stat(name.constData(), &now) == 0 && sameFile(held, now)) {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        QFile::remove(path);
    }
    ::close(fd);
}

// Writes a small file of ours, 0600 whatever the umask.
bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(fileName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (qint64 done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// Copies from to a new private file to, returning the SHA-256 of the bytes it copied (so
// that what is checked is what was copied). Throws NoRoom when the copy found no room, else
// BackupError saying which file failed.
QByteArray copyHashing(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("无法读取 %1").arg(from));
    const int fd = ::open(fileName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw BackupError(QStringLiteral("无法写入 %1").arg(to));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    int failed = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    qint64 written = 0;
    bool readFailed = false;
    while (!failed && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            readFailed = true;
            break;
        }
        hash.addData(chunk);
        for (qint64 done = 0; !failed && done < chunk.size();) {
            const ssize_t n = ::write(fd, chunk.constData() + done, size_t(chunk.size() - done));
            if (n <= 0)
                failed = n < 0 ? errno : ENOSPC;
            done += n > 0 ? n : 0;
            written += n > 0 ? n : 0;
        }
    }
    if (::close(fd) != 0 && !failed)
        failed = errno;
    if (NoRoomErrno(failed))
        throw NoRoom(QStringLiteral("无法写入 %1: %2").arg(to, QString::fromLocal8Bit(std::strerror(failed))), written);
    if (readFailed)
        throw BackupError(QStringLiteral("无法读取 %1").arg(from));
    if (failed)
        throw BackupError(QStringLiteral("无法写入 %1: %2").arg(to, QString::fromLocal8Bit(std::strerror(failed))));
    return hash.result().toHex();
}

// What a copy's record says.
struct CopyRecord {
    bool present = false;
    bool readable = false;
    QByteArray sha256;
};

// Its first line is the copy's digest, as sha256sum writes it (a name with a backslash or a
// line break escaped, the line then begun with a backslash). Lines after it, written by
// an earlier release (engine, schema, time), are read past.
CopyRecord readRecord(const QString& copy)
{
    CopyRecord r;
    QFile f(CopyRecordPath(copy));
    if (!f.exists())
        return r;
    r.present = true;
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024)
        return r;
    static const QRegularExpression first(QStringLiteral("^\\\\?([0-9a-f]{64}) [ *].+$"));
    const QRegularExpressionMatch m = first.match(QString::fromUtf8(f.readAll().split('\n').value(0)));
    if (!m.hasMatch())
        return r;
    r.sha256 = m.captured(1).toLatin1();
    r.readable = true;
    return r;
}

// The record of a complete copy: one line, its SHA-256 and name as sha256sum writes them,
// which `sha256sum -c --strict` checks in the copy's folder.
QByteArray recordOf(const QString& part, const QString& target)
{
    const QByteArray sha = FileSha256(part);
    if (sha.isEmpty())
        return {};
    QByteArray name = QFileInfo(target).fileName().toUtf8();
    if (!name.contains('\\') && !name.contains('\n') && !name.contains('\r'))
        return sha + "  " + name + '\n';
    name.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r");
    return '\\' + sha + "  " + name + '\n';
}

// Puts a complete copy in place with its record. A record of an older copy of the same name
// goes first: a copy cut off between the two steps has no record (restored after a
// warning), never a wrong one.
void publishCopy(const QString& part, const QString& target, const QByteArray& record)
{
    if (record.isEmpty()) {
        removeFileSet(part);
        throw BackupError(QStringLiteral("无法读取刚写好的备份 %1").arg(part));
    }
    QFile::remove(CopyRecordPath(target));
    if (!replaceFile(part, target)) {
        removeFileSet(part);
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    }
    if (!writePrivateFile(CopyRecordPath(target), record)) {
        const int e = errno;
        if (NoRoomErrno(e))
            throw NoRoom(QStringLiteral("无法写入 %1").arg(CopyRecordPath(target)));
        throw BackupError(QStringLiteral("无法写入 %1").arg(CopyRecordPath(target)));
    }
}

// A file's copy to target through copy (a filecopy.h function writing into the file it is
// given), into target + ".part" under the part lock, renamed into place when complete.
// source: the database file copied, which target may not be.
void backupFile(const QString& source, qint64 copySize, const QString& target, const std::function<void(const QString&)>& copy)
{
    if (target.trimmed().isEmpty())
        throw BackupError(QStringLiteral("没有指定备份文件"));
    if (samePath(source, target))
        throw BackupError(QStringLiteral("备份文件不能是数据库文件本身"));

    const QString folder = QFileInfo(target).absolutePath();
    RemoveStaleCopies(folder);
    // A copy that cannot fit is not begun: trying again would fail the same.
    const qint64 needed = copySize + kRoomMargin;
    if (const qint64 free = freeBytes(folder); free >= 0 && free < needed)
        throw NoRoom(BackupNoRoomText(needed, free));
    const QString part = target + QStringLiteral(".part");
    PartLock lock;
    if (!lock.create(part))
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    // Left by a copy that died: its journal must not roll anything into the new copy.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(part + QLatin1String(suffix));
    try {
        try {
            copy(part);
        } catch (const FileCopyError& e) {
            // A copy SQLite finds damaged took the damage from its source.
            const qint64 written = sizeOf(part);
            removeFileSet(part);
            copyFailed(e, target, written);
        }
        publishCopy(part, target, recordOf(part, target));
    } catch (const NoRoom& e) {
        noRoomOnTheWay(e, folder, needed);
    }
}

// A server's database to target, through pg_dump into target + ".part" under the part lock,
// renamed into place when complete.
void backupServer(Db& db, const QString& target)
{
    if (target.trimmed().isEmpty())
        throw BackupError(QStringLiteral("没有指定备份文件"));
    const QString folder = QFileInfo(target).absolutePath();
    RemoveStaleCopies(folder);
    const qint64 free = freeBytes(folder);
    const qint64 needed = serverCopySize(db, free, 0) + kRoomMargin;
    if (free >= 0 && free < needed)
        throw NoRoom(BackupNoRoomText(needed, free));
    const QString part = target + QStringLiteral(".part");
    PartLock lock;
    if (!lock.create(part))
        throw BackupError(QStringLiteral("无法写入 %1").arg(target));
    try {
        try {
            DumpServerDatabase(db, part);
        } catch (const NoRoom& e) {
            const qint64 written = sizeOf(part);
            QFile::remove(part);
            throw NoRoom(e.message(), written);
        } catch (...) {
            QFile::remove(part);
            throw;
        }
        publishCopy(part, target, recordOf(part, target));
    } catch (const NoRoom& e) {
        noRoomOnTheWay(e, folder, needed);
    }
}

// The restore's work: a folder of its own (0700) beside the safety copy for the private copy
// of the chosen file and what is made of it, and the marker in the program folder that
// names it while the restore runs, so that whoever finds the marker with nobody holding it
// knows the restore was cut off (FinishInterruptedRestore). Both go when the restore ends,
// however it ends, but for the program being killed.
class RestoreWork {
public:
    RestoreWork(const QString& folder, Db& db)
    {
        m_marker = ::open(fileName(RestoreMarkerPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_marker < 0 || ::fchmod(m_marker, 0600) != 0)
            throw BackupError(QStringLiteral("无法写入 %1").arg(RestoreMarkerPath()));
        if (::flock(m_marker, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_marker);
            m_marker = -1;
            throw RestoreRefused(QStringLiteral("本程序文件夹的另一个恢复正在进行，请等它完成"));
        }
        QByteArray pattern = fileName(QDir(folder).absoluteFilePath(QStringLiteral(".restore-XXXXXX")));
        if (!::mkdtemp(pattern.data())) {
            const int e = errno;
            release();
            if (NoRoomErrno(e))
                throw NoRoom(QStringLiteral("无法在备份文件夹建立临时文件夹: %1").arg(folder));
            throw BackupError(QStringLiteral("无法在备份文件夹建立临时文件夹: %1").arg(folder));
        }
        m_folder = QFile::decodeName(pattern);
        m_lock = ::open(fileName(file(QStringLiteral(".lock"))).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock >= 0)
            ::flock(m_lock, LOCK_EX | LOCK_NB);
        m_values = {{QStringLiteral("folder"), m_folder},
                    {QStringLiteral("engine"), KeepsDataInFile(db) ? QStringLiteral("sqlite") : QStringLiteral("postgresql")},
                    {QStringLiteral("database"), db.path()},
                    {QStringLiteral("state"), QStringLiteral("check")}};
        write();
    }
    ~RestoreWork()
    {
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
        if (m_lock >= 0)
            ::close(m_lock);
        release();
    }
    RestoreWork(const RestoreWork&) = delete;
    RestoreWork& operator=(const RestoreWork&) = delete;

    QString file(const QString& name) const { return QDir(m_folder).filePath(name); }
    QString folder() const { return m_folder; }
    // The database may change from here on; key tells the next start how to tell.
    void replacing(const QString& key, qint64 value)
    {
        m_values.append({QStringLiteral("state"), QStringLiteral("replace")});
        m_values.append({key, QString::number(value)});
        write();
    }

private:
    void write()
    {
        QByteArray text;
        QHash<QString, QString> last;
        for (const auto& [k, v] : m_values)
            last.insert(k, v);
        for (const QString& k : {QStringLiteral("folder"), QStringLiteral("engine"), QStringLiteral("database"),
                                 QStringLiteral("state"), QStringLiteral("token"), QStringLiteral("txid")}) {
            if (last.contains(k))
                text += k.toUtf8() + '=' + last.value(k).toUtf8() + '\n';
        }
        // Written in place: the lock stays on this file.
        if (::ftruncate(m_marker, 0) != 0 || ::pwrite(m_marker, text.constData(), size_t(text.size()), 0) != text.size()
            || ::fsync(m_marker) != 0)
            throw BackupError(QStringLiteral("无法写入 %1").arg(RestoreMarkerPath()));
    }
    void release()
    {
        if (m_marker >= 0) {
            ::unlink(fileName(RestoreMarkerPath()).constData());
            ::close(m_marker);
        }
        m_marker = -1;
    }
    int m_marker = -1;
    int m_lock = -1;
    QString m_folder;
    QVector<std::pair<QString, QString>> m_values;
};

// What a restore of chosen writes into the backup folder: its private copy of the chosen
// file and the safety copy of the database as it is now, and a little more. Refused before
// anything is written where the safety copy's disk has not the room; else the room it needs,
// for the words of a copy that finds no room on its way after all.
qint64 requireRoom(Db& db, const QString& chosen, const QString& safetyCopy)
{
    const qint64 free = freeBytes(QFileInfo(safetyCopy).absolutePath());
    const qint64 besides = sizeOf(chosen) + kRoomMargin;
    const qint64 needed = besides + (KeepsDataInFile(db) ? CopySizeOf(db) : serverCopySize(db, free, besides));
    if (free >= 0 && free < needed)
        throw RestoreRefused(NoRoomText(needed, free));
    return needed;
}

void tell(const std::function<void(RestoreStep)>& step, RestoreStep s)
{
    if (step)
        step(s);
}

// Copies the chosen file into the work folder as staged and checks it against its record:
// bytes that differ are refused. A copy without a record goes on only when confirmed, and is
// then copied by stageUnrecorded.
void stageChecked(const QString& chosen, const QString& staged, const std::function<bool()>& confirmUnchecked,
                  const std::function<void()>& stageUnrecorded)
{
    const CopyRecord record = readRecord(chosen);
    if (!record.present) {
        if (confirmUnchecked && !confirmUnchecked())
            throw RestoreCancelled(QStringLiteral("没有恢复"));
        stageUnrecorded();
        return;
    }
    const QByteArray sha = copyHashing(chosen, staged);
    if (!record.readable || record.sha256 != sha) {
        LogFailure(QStringLiteral("恢复失败"),
                   BackupError(AlteredCopyText()
                               + QStringLiteral("\n%1: SHA-256 %2, recorded %3")
                                     .arg(chosen, QString::fromLatin1(sha),
                                          record.readable ? QString::fromLatin1(record.sha256) : QStringLiteral("(unreadable)"))));
        throw RestoreRefused(AlteredCopyText());
    }
}

// What a restore is given and learns on its way.
struct RestoreRun {
    Db& db;
    const QString& chosen;
    const QString& safetyCopy;
    const std::function<void(RestoreStep)>& step;
    const std::function<bool()>& confirmUnchecked;
    ShopClosure& closure;
    qint64 needed = 0;  // the room foreseen in the safety copy's folder
    QStringList mended;  // what was put right in the copy
};

// A statement on the restore's private copy that failed for what the copy holds (a name of
// ours taken by an object of another kind, a table or column missing), in one line that
// names what SQLite named.
QString CopyStructureText(const DbError& e)
{
    static const QRegularExpression taken(QStringLiteral("\\b(table|view|index|trigger) \"?(\\w+)\"? already exists"));
    static const QRegularExpression named(QStringLiteral("there is already an? (table|index) named (\\w+)"));
    static const QRegularExpression missing(QStringLiteral("no such (table|column): (?:main\\.)?([\\w.]+)"));
    const auto kindOf = [](const QString& kind) {
        return kind == QLatin1String("view")      ? QStringLiteral("视图")
               : kind == QLatin1String("index")   ? QStringLiteral("索引")
               : kind == QLatin1String("trigger") ? QStringLiteral("触发器")
                                                  : QStringLiteral("数据表");
    };
    QRegularExpressionMatch m = taken.match(e.message());
    if (!m.hasMatch())
        m = named.match(e.message());
    if (m.hasMatch())
        return QStringLiteral("所选文件中的%1 %2 占用了本软件的对象名，不能用来恢复").arg(kindOf(m.captured(1)), m.captured(2));
    if (m = missing.match(e.message()); m.hasMatch())
        return m.captured(1) == QLatin1String("table") ? MissingTablesText({m.captured(2)})
                                                        : QStringLiteral("所选文件的数据表缺少本软件的列 %1，不能用来恢复").arg(m.captured(2));
    return QStringLiteral("所选文件的数据库结构与本软件的不符，不能用来恢复（详情见错误日志）");
}

// A copy a newer build upgraded: this build would take its rules away.
void refuseNewerGeneration(const QString& refusal)
{
    if (!refusal.isEmpty())
        throw RestoreRefused(refusal);
}

void restoreServer(RestoreRun& run)
{
    Db& db = run.db;
    // An archive's statements would run with its rights: a superuser's reach the server's
    // files and programs.
    if (ServerSuperuser(db))
        throw RestoreRefused(SuperuserRestoreText());
    switch (BackupKindOf(run.chosen)) {
    case BackupKind::Server:
        break;
    case BackupKind::File:
        throw RestoreRefused(FileBackupOnServerText());
    case BackupKind::Unknown:
        throw RestoreRefused(DamagedBackupText());
    }
    run.needed = requireRoom(db, run.chosen, run.safetyCopy);
    RestoreWork work(QFileInfo(run.safetyCopy).absolutePath(), db);
    tell(run.step, RestoreStep::Check);
    // A private copy is checked and then restored, so the chosen file cannot change in between.
    const QString staged = work.file(QStringLiteral("restore.dump"));
    stageChecked(run.chosen, staged, run.confirmUnchecked, [&] { copyHashing(run.chosen, staged); });
    try {
        // An archive of another database would leave the program unable even to log in.
        if (const QStringList missing = MissingShopTables(TablesInDump(db, staged), false); !missing.isEmpty())
            throw RestoreRefused(MissingTablesText(missing));
        const QHash<QString, QString> state = SchemaStateInDump(db, staged);
        refuseNewerGeneration(NewerGenerationRefusal(state.value(QStringLiteral("generation")).toInt(), state.value(QStringLiteral("release"))));
    } catch (const DumpUnreadable& e) {
        // The user is told the file is damaged; whoever mends it reads pg_restore's words.
        LogFailure(QStringLiteral("恢复失败"), e);
        throw RestoreRefused(DamagedBackupText());
    }
    // No program but this one is connected, and none comes in until the restore is over: the
    // safety copy holds the last posting anyone was told was posted.
    tell(run.step, RestoreStep::SafetyCopy);
    BackupDatabase(db, run.safetyCopy);

    tell(run.step, RestoreStep::Replace);
    try {
        RestoreServerRows(
            db, staged, work.folder(), NewRestoreMark(), [&work](qint64 txid) { work.replacing(QStringLiteral("txid"), txid); },
            [&run, &db] {
                // The rows are in, not yet committed: a shop nobody could log in to rolls back.
                if (!HoldsUserWhoCanRestore(db))
                    throw RestoreRefused(NoUserWhoCanRestoreText());
                tell(run.step, RestoreStep::Commit);
            });
    } catch (const DumpUnreadable& e) {
        LogFailure(QStringLiteral("恢复失败"), e);
        throw RestoreRefused(DamagedBackupText());
    }
    tell(run.step, RestoreStep::Committed);
    // Statements prepared on the old tables go with the old connection; a new one marks the
    // program open again, once the shop is open. The restore stands when that fails: the
    // program ends after a restore, and the next login connects.
    const QString address = db.path();
    try {
        run.closure.release();
        db.ConnectDatabase(address);
    } catch (const DbError& e) {
        LogFailure(QStringLiteral("恢复后重新连接数据库失败"), e);
    }
}

}  // namespace

QString BackupTimeStamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
}

QString DefaultBackupFolder()
{
    return AppPaths::defaultBackupFolder();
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
        MakePrivateFolder(folder);
        try {
            Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), folder);
        } catch (const std::exception&) {
            // Not remembered this time; the backup itself can still go ahead.
        }
        return folder;
    }
    if (!QFileInfo(folder).isDir())
        MakePrivateFolder(folder);
    return folder;
}

bool MakePrivateFolder(const QString& path)
{
    const QByteArray name = fileName(path);
    // mkdir takes the umask away; chmod sets the mode of the folder just made.
    return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), 0700) == 0;
}

QString CopyRecordPath(const QString& copy)
{
    return copy + QStringLiteral(".sha256");
}

QByteArray FileSha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result().toHex();
}

QString RestoreMarkerPath()
{
    return AppPaths::programDir() + QStringLiteral("restore.running");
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
    // A restore's work folder whose restore is gone: its lock is free, or it is one of an
    // earlier release (no lock, only its archive and script).
    static const QRegularExpression work(QStringLiteral("^\\.restore-[A-Za-z0-9]{6}$"));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!work.match(name).hasMatch())
            continue;
        const QDir w(dir.filePath(name));
        const QStringList inside = w.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        bool stale = false;
        if (inside.contains(QStringLiteral(".lock"))) {
            const int fd = ::open(fileName(w.filePath(QStringLiteral(".lock"))).constData(), O_RDONLY | O_CLOEXEC);
            stale = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (fd >= 0)
                ::close(fd);
        } else {
            stale = std::all_of(inside.cbegin(), inside.cend(), [](const QString& f) {
                return f == QLatin1String("restore.dump") || f == QLatin1String("restore.sql");
            });
        }
        if (stale)
            QDir(w).removeRecursively();
    }
}

void BackupDatabase(Db& db, const QString& target)
{
    if (!db.connected())
        throw BackupError(QStringLiteral("数据库未连接"));
    if (KeepsDataInFile(db))
        backupFile(db.path(), CopySizeOf(db), target, [&db](const QString& part) { CopyDatabase(db, part); });
    else
        backupServer(db, target);
}

void BackupDatabaseFile(const QString& dbPath, const QString& target)
{
    if (dbPath.trimmed().isEmpty() || !QFileInfo(dbPath).isFile())
        throw BackupError(QStringLiteral("数据库文件不存在: %1").arg(dbPath));
    backupFile(dbPath, fileCopySize(dbPath), target, [&dbPath](const QString& part) { CopyDatabaseFile(dbPath, part); });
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
        return FirstIntegrityProblem(IntegrityReport(db));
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

QString OtherProgramsText(int count, const QStringList& where)
{
    QStringList places;
    for (const QString& w : where) {
        if (!places.contains(w))
            places << w;
    }
    return QStringLiteral("另有%1个程序正在使用此数据库%2，请先关闭它们再恢复")
        .arg(count)
        .arg(places.isEmpty() ? QString() : QStringLiteral("（%1）").arg(places.join(QStringLiteral("、"))));
}

QString DamagedBackupText()
{
    return QStringLiteral("所选文件已损坏或不是本软件的备份文件，不能用来恢复");
}

QString NoRoomText(qint64 needed, qint64 available)
{
    return QStringLiteral("备份文件夹所在磁盘空间不足：恢复需要约 %1，现只有 %2 可用；请腾出空间或另选备份路径后再试")
        .arg(sizeText(needed), sizeText(available));
}

QString BackupNoRoomText(qint64 needed, qint64 available)
{
    return QStringLiteral("磁盘空间不足：备份需要约 %1，现只有 %2 可用；请腾出空间或另选备份位置后再试")
        .arg(sizeText(needed), sizeText(available));
}

QString ServerNoRoomText(qint64 databaseSize)
{
    return QStringLiteral("数据库服务器的磁盘空间不足（现在的数据库约占 %1），恢复没有完成，当前的数据没有改动；"
                          "请让服务器的管理员腾出空间后再试")
        .arg(sizeText(databaseSize));
}

QString NotOurDatabaseText()
{
    return QStringLiteral("所选文件不是本软件的数据库，不能用来恢复");
}

QString AlteredCopyText()
{
    return QStringLiteral("所选备份文件与备份时记下的校验值不符，文件已损坏或被改动过，不能用来恢复");
}

QString UncheckedCopyText()
{
    return QStringLiteral("所选备份文件没有校验记录（本软件较早的版本所做，或记录没有一起复制），"
                          "无法确认它与备份时完全相同。仍要用它恢复吗？");
}

QString SuperuserRestoreText()
{
    return QStringLiteral("当前以数据库服务器的超级用户登录，恢复会带着它的全部权限进行；请用本店的数据库用户恢复");
}

void RefuseRestoreWhileInUse(Db& db)
{
    if (!db.connected())
        throw BackupError(QStringLiteral("数据库未连接"));
    if (KeepsDataInFile(db)) {
        if (const int others = OtherProgramsUsing(db.path()); others > 0)
            throw RestoreRefused(OtherProgramsText(others));
        return;
    }
    if (const int others = OtherProgramsOnServer(db); others > 0)
        throw RestoreRefused(OtherProgramsText(others, OtherProgramsWhere(db)));
}

bool HoldsUserWhoCanRestore(Db& db)
{
    // The right the menu's 备份恢复 asks for; the administrator can give himself any right.
    const MenuItem* restore = FindMenuEntry(QStringLiteral("N107Click"));
    return db
        .scalar(QStringLiteral("select count(*) from t_user_info u where trim(u.userbh)<>'' and u.pass is not null "
                               "and (u.name=:n or exists (select 1 from t_user_qx q where q.userid=u.userid and q.qxmc=:r))"),
                {{QStringLiteral(":n"), Session::administratorName()}, {QStringLiteral(":r"), restore ? restore->right : QString()}})
        .toLongLong()
           > 0;
}

QString NoUserWhoCanRestoreText()
{
    return QStringLiteral("所选文件中没有能登录的系统管理员或有“备份恢复”权限的用户，恢复后将无人能登录，不能用来恢复");
}

QString MissingTablesText(const QStringList& missing)
{
    constexpr int named = 8;
    QString list = QStringList(missing.mid(0, named)).join(QStringLiteral("、"));
    if (missing.size() > named)
        list += QStringLiteral(" 等%1个").arg(missing.size());
    return QStringLiteral("所选文件缺少本软件的数据表：%1，不能用来恢复").arg(list);
}

namespace {

void restoreFile(RestoreRun& run)
{
    Db& db = run.db;
    const QString& chosen = run.chosen;
    // Its bytes are read below: never those of the open database.
    if (IsDatabaseFile(db, chosen))
        throw RestoreRefused(QStringLiteral("所选文件是正在使用的数据库文件本身，不能用来恢复"));

    run.needed = requireRoom(db, chosen, run.safetyCopy);
    RestoreWork work(QFileInfo(run.safetyCopy).absolutePath(), db);
    tell(run.step, RestoreStep::Check);
    // A private copy is checked and then restored, so the chosen file cannot change in
    // between. A copy without a record goes through SQLite, so that a file that is no
    // database fails here and a copy of a file in use is consistent.
    const QString staged = work.file(QStringLiteral("restore.db"));
    try {
        stageChecked(chosen, staged, run.confirmUnchecked, [&] { BackupDatabaseFile(chosen, staged); });
        if (BackupKindOf(staged) == BackupKind::Server)
            throw RestoreRefused(ServerBackupOnFileText());
        try {
            FitPageSize(staged, db);
        } catch (const FileCopyError& e) {
            copyFailed(e);
        }
    } catch (const DamagedSource&) {
        // SQLite has let go of the chosen file: its first bytes may be read.
        throw RestoreRefused(BackupKindOf(chosen) == BackupKind::Server ? ServerBackupOnFileText() : DamagedBackupText());
    } catch (const RestoreRefused&) {
        throw;
    } catch (const NoRoom&) {
        throw;
    } catch (const BackupError& e) {
        // A recorded copy that SQLite cannot open (a header it does not know) is no database.
        if (QFileInfo::exists(staged) && BackupKindOf(staged) != BackupKind::File) {
            LogFailure(QStringLiteral("恢复失败"), e);
            throw RestoreRefused(BackupKindOf(staged) == BackupKind::Server ? ServerBackupOnFileText() : DamagedBackupText());
        }
        throw;
    }
    {
        Db check(QStringLiteral("syt-restore-check"));
        // The user reads one line of Chinese; whoever mends it reads SQLite's words in the log.
        try {
            check.ConnectDatabase(staged);
        } catch (const DbError& e) {
            LogFailure(QStringLiteral("恢复失败：") + chosen, e);
            throw RestoreRefused(NotOurDatabaseText());
        }
        const QString integrity = IntegrityCheck(check);
        if (integrity != QLatin1String("ok")) {
            LogFailure(QStringLiteral("恢复失败：") + chosen, BackupError(QStringLiteral("integrity_check: ") + integrity));
            throw RestoreRefused(DamagedBackupText());
        }
        try {
            // Each of the build's tables and views of its kind, rows carried where rows were:
            // a view in a table's place would pass for the table, and be dropped below.
            try {
                run.mended = PutObjectsInTheirPlaces(check);
            } catch (const MisplacedRowsNotCarried& e) {
                throw RestoreRefused(MisplacedCopyText(e));
            } catch (const TableRowsRefused& e) {
                LogFailure(QStringLiteral("恢复失败：") + chosen, e);
                throw RestoreRefused(CopyTableRefusedText(e.table()));
            }
            // A file that only looks like ours would leave the program unable even to log in.
            if (const QStringList missing = MissingShopTables(check); !missing.isEmpty())
                throw RestoreRefused(MissingTablesText(missing));
            refuseNewerGeneration(NewerGenerationRefusal(check));
            // Its tables as this build defines them, its rows carried; rows that break our rules refuse it.
            try {
                MakeTablesAsBuilt(check);
            } catch (const TableRowsRefused& e) {
                LogFailure(QStringLiteral("恢复失败：") + chosen, e);
                throw RestoreRefused(CopyTableRefusedText(e.table()));
            }
            // Somebody must be able to log in to the restored shop, and to restore it again.
            if (!HoldsUserWhoCanRestore(check))
                throw RestoreRefused(NoUserWhoCanRestoreText());
            // The copy brings the shop's rows; a view or trigger it brought besides goes here,
            // and the build's own are made as the login makes them (a view a table stood in the
            // place of, a trigger taken away), so that the shop works from its first login on.
            // An earlier release's copy gets them from the upgrade at its login.
            if (SchemaUpgradeDue(check))
                DropForeignSchemaObjects(check);
            else
                HoldSchemaObjects(check);
            // The restored shop says it was restored: a program that had the old one open
            // writes nothing into it.
            Transaction t(check, Transaction::OnMovedFile::Write);
            SetSchemaState(check, kRestoredState, NewRestoreMark());
            // What was put right is the restored shop's own history.
            for (const QString& note : std::as_const(run.mended))
                AppendLog(check, Session::current().userid, QStringLiteral("[恢复]") + note, Now());
            t.commit();
        } catch (const DbError& e) {
            // What the copy holds does not fit: trying again fails the same, so the user is told why.
            if (RefusedWhatItWasGiven(e)) {
                LogFailure(QStringLiteral("恢复失败：") + chosen, e);
                throw RestoreRefused(CopyStructureText(e));
            }
            if (FailureKindOf(e) == DbFailureKind::DiskFull)
                throw NoRoom(e.message());
            throw BackupError(e.message());
        }
        check.close();
    }

    // The copy carries a token of this restore in its header (which the program does not
    // use otherwise): a start after a restore cut off reads it in the database to tell
    // whether the restore took place.
    const qint64 token = QRandomGenerator::global()->bounded(1, 0x7fffffff);
    try {
        StampHeaderToken(staged, token);
    } catch (const FileCopyError& e) {
        if (e.cause() == FileCopyError::Cause::NoRoom)
            throw NoRoom(e.message());
        throw BackupError(e.message());
    }
    tell(run.step, RestoreStep::SafetyCopy);
    // The database's write lock from the safety copy to the commit: a posting of a program
    // that is not counted (its open mark could not be made) is in the safety copy, or waits
    // and then finds the shop restored; none is lost between the two.
    const qint64 safetySize = CopySizeOf(db);
    std::optional<CopyWrite> write;
    try {
        write.emplace(staged, db);
    } catch (const FileCopyError& e) {
        throw BackupError(e.message());
    }
    // Read on a connection of its own: this one holds the lock for the write.
    const QString live = db.path();
    backupFile(live, safetySize, run.safetyCopy, [&live](const QString& part) { CopyDatabaseFile(live, part); });

    tell(run.step, RestoreStep::Replace);
    work.replacing(QStringLiteral("token"), token);
    tell(run.step, RestoreStep::Commit);
    // The checked pages go into the open database in one write transaction, which every
    // connection, also of another program, sees whole or not at all.
    try {
        write->commit();
    } catch (const FileCopyError& e) {
        throw BackupError(e.message());
    }
    tell(run.step, RestoreStep::Committed);
    try {
        db.restoreMarkChanged();
        SetHeaderToken(db, 0);
    } catch (const DbError& e) {
        // The restore stands; the token only tells a later start what it already knows.
        LogFailure(QStringLiteral("恢复后清除标记失败"), e);
    }
}

}  // namespace

QStringList RestoreDatabase(Db& db, const QString& chosen, const QString& safetyCopy,
                            const std::function<void(RestoreStep)>& step, const std::function<bool()>& confirmUnchecked)
{
    if (!db.connected())
        throw BackupError(QStringLiteral("数据库未连接"));
    if (db.inTransaction())
        throw BackupError(QStringLiteral("数据库正在保存，请稍后再恢复"));
    // The shop is closed before the other programs are counted: a login after this finds it
    // closed, one before it is counted.
    std::optional<ShopClosure> closure;
    try {
        closure.emplace(db);
    } catch (const DbError& e) {
        throw BackupError(e.message());
    }
    RefuseRestoreWhileInUse(db);
    if (!closure->closed())
        throw RestoreRefused(QStringLiteral("另一个程序正在恢复此数据库，请等它完成"));
    // A file that moved onto a server takes nothing back: a copy from before the move would
    // leave it unmarked and open to postings beside the server.
    if (const std::optional<MovedMark> moved = MovedFileMark(db))
        throw RestoreRefused(MovedFileText(*moved) + QStringLiteral("，本次没有恢复：请重新登录，改用该服务器"));
    // What an earlier restore that was cut off left behind goes first.
    if (const QString earlier = FinishInterruptedRestore(); !earlier.isEmpty())
        LogFailure(QStringLiteral("恢复前发现上次的恢复被中断"), BackupError(earlier));
    const QString folder = QFileInfo(safetyCopy).absolutePath();
    RemoveStaleCopies(folder);
    RestoreRun run{db, chosen, safetyCopy, step, confirmUnchecked, *closure};
    try {
        if (KeepsDataInFile(db))
            restoreFile(run);
        else
            restoreServer(run);
    } catch (const NoRoom& e) {
        // More than was foreseen (the folder filled meanwhile): the work files are gone by
        // now, and the copy is not to blame.
        LogFailure(QStringLiteral("恢复失败"), e);
        throw RestoreRefused(NoRoomText(std::max(run.needed, sizeOf(chosen) + e.written + kRoomMargin), freeBytes(folder)));
    }
    return run.mended;
}

namespace {

QString unchangedText()
{
    return QStringLiteral("上次的恢复在完成前被中断（程序被关闭或断电），数据库仍是恢复前的数据，没有改动；需要时请重新恢复");
}

// Which of the two a restore cut off while it replaced the database left.
QString outcomeOf(const QHash<QString, QString>& marker)
{
    static const QString done = QStringLiteral("上次的恢复在程序退出前已经完成，数据库已是所选备份的数据");
    const QString database = marker.value(QStringLiteral("database"));
    Db d(QStringLiteral("syt-restore-outcome"));
    try {
        d.ConnectDatabase(database);
        if (marker.value(QStringLiteral("engine")) == QLatin1String("postgresql")) {
            // The server ends the transaction of a connection that is gone, a moment later.
            QString status;
            for (int i = 0; i < 300; ++i) {
                status = ServerTransactionStatus(d, marker.value(QStringLiteral("txid")).toLongLong());
                if (status != QLatin1String("in progress"))
                    break;
                QThread::msleep(100);
            }
            if (status == QLatin1String("committed"))
                return done;
            if (status == QLatin1String("aborted"))
                return unchangedText();
            throw BackupError(QStringLiteral("数据库服务器说不出这次恢复的结果（%1）").arg(status));
        }
        const qint64 token = marker.value(QStringLiteral("token")).toLongLong();
        if (token == 0 || HeaderToken(d) != token)
            return unchangedText();
        SetHeaderToken(d, 0);
        return done;
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("无法确认上次恢复的结果"), e);
        return QStringLiteral("上次的恢复被中断，无法确认数据库是否已经恢复；请登录后查看数据，需要时重新恢复");
    }
}

}  // namespace

QString FinishInterruptedRestore()
{
    // What copies killed with their program left in the backup folder goes at each start
    // (the default folder is stored there when a copy makes it).
    try {
        RemoveStaleCopies(Config().ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")).trimmed());
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("清理备份文件夹失败"), e);
    }
    const QByteArray path = fileName(RestoreMarkerPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return {};
    // Held: the restore is running, in another program of this folder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return {};
    }
    QByteArray text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, n);
    QHash<QString, QString> marker;
    for (const QByteArray& line : text.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            marker.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    // The private copy and what was made of it go, whatever became of the restore, and so
    // does a safety copy it was writing.
    static const QRegularExpression work(QStringLiteral("/\\.restore-[A-Za-z0-9]{6}$"));
    const QString folder = marker.value(QStringLiteral("folder"));
    if (work.match(folder).hasMatch()) {
        QDir(folder).removeRecursively();
        RemoveStaleCopies(QFileInfo(folder).absolutePath());
    }
    const QString said = marker.value(QStringLiteral("state")) == QLatin1String("replace") ? outcomeOf(marker) : unchangedText();
    ::unlink(path.constData());
    ::close(fd);
    return said;
}

QString BackupFailureText(const std::exception& e)
{
    if (const auto* action = dynamic_cast<const BackupNeedsAction*>(&e))
        return QStringLiteral("备份数据失败：") + action->message().section(u'\n', 0, 0);
    if (const auto* full = dynamic_cast<const NoRoom*>(&e))
        return QStringLiteral("备份数据失败：") + full->message().section(u'\n', 0, 0);
    return QStringLiteral("备份数据失败，请重试！!");
}

QStringList CompactDatabase(Db& db, const QString& safetyCopy, const std::function<void(const QString&)>& progress)
{
    if (db.inTransaction())
        throw BackupError(QStringLiteral("数据库正在保存，请稍后再优化"));
    BackupDatabase(db, safetyCopy);
    // What acts on the postings held to this build's as at a login (a trigger switched off, a
    // rule or policy of someone's): else the next posting would miss the totals counted below.
    QStringList put;
    try {
        put = HoldSchemaObjects(db);
        if (!put.isEmpty()) {
            Transaction t(db);
            for (const QString& note : put)
                AppendLog(db, Session::current().userid, QStringLiteral("[数据维护]") + note, Now());
            t.commit();
        }
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("数据维护(视图和触发器)失败"), e);
        throw BackupError(QStringLiteral("整理数据（视图和触发器）时出错：") + FailureReason(e));
    }
    // The kept totals against the documents: a bucket changed by hand is counted anew here.
    const MigrationRun counted = CountAnewWhatDiffers(db, Session::current().userid, Now(), progress);
    if (!counted.failed.isEmpty())
        throw BackupError(QStringLiteral("核对汇总数据时出错：") + counted.failure);
    if (progress)
        progress(QString());
    try {
        CompactInPlace(db);
    } catch (const DbError& e) {
        throw BackupError(e.message());
    }
    return put + counted.notes;
}

}  // namespace syt::admin
