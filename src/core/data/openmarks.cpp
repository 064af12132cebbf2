#include "core/data/openmarks.h"

#include "core/data/db.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace syt {

namespace {

// One byte per program; more programs on one shop's file than this are not marked.
constexpr off_t kSlots = 1024;

// The key of the server's open mark; the writing transactions' lock is 0x5359540001.
constexpr qint64 kOpenMark = 0x5359540002LL;

struct Mark {
    int fd = -1;
    int count = 0;
};

std::mutex& marksMutex()
{
    static std::mutex m;
    return m;
}

// By the database's canonical path, so two spellings of one file share one mark.
QHash<QString, Mark>& marks()
{
    static QHash<QString, Mark> m;
    return m;
}

QString keyOf(const QString& dbPath)
{
    const QFileInfo info(dbPath.trimmed());
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool lockSlot(int fd, off_t slot)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = slot;
    fl.l_len = 1;
    return ::fcntl(fd, F_SETLK, &fl) == 0;
}

// The slot's lock held by another process; false when free or held by this one.
bool heldByOther(int fd, off_t start, off_t len)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace

QString OpenMarkPath(const QString& dbPath)
{
    return dbPath.trimmed() + QStringLiteral(".open");
}

void MarkDatabaseOpen(const QString& dbPath)
{
    const QString key = keyOf(dbPath);
    const std::lock_guard<std::mutex> lock(marksMutex());
    Mark& m = marks()[key];
    if (m.count++ > 0)
        return;
    m.fd = ::open(QFile::encodeName(OpenMarkPath(key)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m.fd < 0)
        return;
    for (off_t slot = 0; slot < kSlots; ++slot) {
        if (lockSlot(m.fd, slot))
            return;
    }
}

void UnmarkDatabaseOpen(const QString& dbPath)
{
    const QString key = keyOf(dbPath);
    const std::lock_guard<std::mutex> lock(marksMutex());
    const auto it = marks().find(key);
    if (it == marks().end() || --it->count > 0)
        return;
    if (it->fd >= 0)
        ::close(it->fd);  // drops the lock
    marks().erase(it);
}

int OtherProgramsUsing(const QString& dbPath)
{
    const QString key = keyOf(dbPath);
    const std::lock_guard<std::mutex> lock(marksMutex());
    // This program's own descriptor when it has one: closing another would drop its lock.
    const auto it = marks().constFind(key);
    int fd = it != marks().constEnd() ? it->fd : -1;
    const bool own = fd >= 0;
    if (!own) {
        fd = ::open(QFile::encodeName(OpenMarkPath(key)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;  // nobody has marked it
    }
    int others = 0;
    if (heldByOther(fd, 0, kSlots)) {
        for (off_t slot = 0; slot < kSlots; ++slot) {
            if (heldByOther(fd, slot, 1))
                ++others;
        }
    }
    if (!own)
        ::close(fd);
    return others;
}

void MarkServerOpen(Db& db)
{
    db.execScript(QStringLiteral("select pg_advisory_lock_shared(%1)").arg(kOpenMark));
}

int OtherProgramsOnServer(Db& db)
{
    // A bigint key shows in pg_locks as its high and low halves, objsubid 1.
    return db
        .scalar(QStringLiteral("select count(distinct pid) from pg_locks where locktype='advisory' and granted "
                               "and database=(select oid from pg_database where datname=current_database()) "
                               "and classid=%1 and objid=%2 and objsubid=1 and pid<>pg_backend_pid()")
                    .arg(kOpenMark >> 32)
                    .arg(kOpenMark & 0xffffffffLL))
        .toInt();
}

QStringList OtherProgramAddressesOnServer(Db& db)
{
    Query q(db, QStringLiteral("select coalesce(host(a.client_addr), '') as addr from pg_stat_activity a "
                               "where a.pid in (select l.pid from pg_locks l where l.locktype='advisory' and l.granted "
                               "and l.database=(select oid from pg_database where datname=current_database()) "
                               "and l.classid=%1 and l.objid=%2 and l.objsubid=1) and a.pid<>pg_backend_pid() order by 1")
                    .arg(kOpenMark >> 32)
                    .arg(kOpenMark & 0xffffffffLL));
    q.exec();
    QStringList out;
    while (q.next())
        out << q.str(QStringLiteral("addr"));
    return out;
}

}  // namespace syt
