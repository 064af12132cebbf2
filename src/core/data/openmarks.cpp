#include "core/data/openmarks.h"

#include "core/data/db.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace syt {

namespace {

// One byte per program; more programs on one shop's file than this are not marked.
constexpr off_t kSlots = 1024;
// The byte after them: held by a restore while it has the shop closed.
constexpr off_t kClosedByte = kSlots;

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

// The side file for locking, made 0600 from its first byte.
int openForLocks(const QString& key)
{
    return ::open(QFile::encodeName(OpenMarkPath(key)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool lockByte(int fd, off_t at, short type = F_WRLCK)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A lock on the range held through another open file description (another program, or
// another descriptor of this one); false when free or held through fd's own.
bool heldByOther(int fd, off_t start, off_t len)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Runs look with this program's own mark descriptor of the file, else with one opened for
// it (an open file description's locks stay when another descriptor closes); fallback when
// the side file is not there.
template <typename Look>
auto withMarkFile(const QString& dbPath, Look look, decltype(look(0)) fallback)
{
    const QString key = keyOf(dbPath);
    const std::lock_guard<std::mutex> lock(marksMutex());
    const auto it = marks().constFind(key);
    if (it != marks().constEnd() && it->fd >= 0)
        return look(it->fd);
    const int fd = ::open(QFile::encodeName(OpenMarkPath(key)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fallback;
    const auto seen = look(fd);
    ::close(fd);
    return seen;
}

QString serverKeyMatch(const QString& locks)
{
    // A bigint key shows in pg_locks as its high and low halves, objsubid 1.
    return QStringLiteral("%1.locktype='advisory' and %1.granted "
                          "and %1.database=(select oid from pg_database where datname=current_database()) "
                          "and %1.classid=%2 and %1.objid=%3 and %1.objsubid=1")
        .arg(locks)
        .arg(kOpenMark >> 32)
        .arg(kOpenMark & 0xffffffffLL);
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
    m.fd = openForLocks(key);
    if (m.fd < 0)
        return;
    for (off_t slot = 0; slot < kSlots; ++slot) {
        if (lockByte(m.fd, slot))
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
    return withMarkFile(
        dbPath,
        [](int fd) {
            int others = 0;
            if (heldByOther(fd, 0, kSlots)) {
                for (off_t slot = 0; slot < kSlots; ++slot) {
                    if (heldByOther(fd, slot, 1))
                        ++others;
                }
            }
            return others;
        },
        0);
}

bool MarkServerOpen(Db& db)
{
    return db.scalar(QStringLiteral("select pg_try_advisory_lock_shared(%1)").arg(kOpenMark)).toBool();
}

int OtherProgramsOnServer(Db& db)
{
    return db.scalar(QStringLiteral("select count(distinct l.pid) from pg_locks l where %1 and l.pid<>pg_backend_pid()").arg(serverKeyMatch(QStringLiteral("l"))))
        .toInt();
}

QStringList OtherProgramAddressesOnServer(Db& db)
{
    Query q(db, QStringLiteral("select coalesce(host(a.client_addr), '') as addr from pg_stat_activity a "
                               "where a.pid in (select l.pid from pg_locks l where %1) and a.pid<>pg_backend_pid() order by 1")
                    .arg(serverKeyMatch(QStringLiteral("l"))));
    q.exec();
    QStringList out;
    while (q.next())
        out << q.str(QStringLiteral("addr"));
    return out;
}

ShopClosure::ShopClosure(Db& db) : m_db(db)
{
    if (!db.connected())
        throw DbError(QStringLiteral("数据库未连接"));
    if (db.engine() == Engine::Postgres) {
        m_closed = db.scalar(QStringLiteral("select pg_try_advisory_lock(%1)").arg(kOpenMark)).toBool();
        if (m_closed)
            m_session = db.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
        return;
    }
    m_fd = openForLocks(keyOf(db.path()));
    if (m_fd < 0)
        throw DbError(QStringLiteral("无法写入 %1").arg(OpenMarkPath(db.path())));
    m_closed = lockByte(m_fd, kClosedByte);
}

ShopClosure::~ShopClosure()
{
    try {
        release();
    } catch (const std::exception&) {
        // A server's session that is gone took its hold along.
    }
}

void ShopClosure::release()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));  // its lock goes with its open file description
    if (m_session != 0 && m_db.connected()
        && m_db.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong() == std::exchange(m_session, 0))
        m_db.scalar(QStringLiteral("select pg_advisory_unlock(%1)").arg(kOpenMark));
    m_session = 0;
    m_closed = false;
}

bool ShopBeingRestored(Db& db)
{
    if (db.engine() == Engine::Postgres)
        return db.scalar(QStringLiteral("select exists(select 1 from pg_locks l where %1 and l.mode='ExclusiveLock' "
                                        "and l.pid<>pg_backend_pid())")
                             .arg(serverKeyMatch(QStringLiteral("l"))))
            .toBool();
    return withMarkFile(db.path(), [](int fd) { return heldByOther(fd, kClosedByte, 1); }, false);
}

}  // namespace syt
