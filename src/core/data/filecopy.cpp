#include "core/data/filecopy.h"
#include "core/data/writerguard.h"

#include <cerrno>
#include <utility>
#include <sqlite3.h>

namespace syt {

bool NoRoomErrno(int e)
{
    return e == ENOSPC || e == EFBIG || e == EDQUOT;
}

namespace {

QString sqliteError(sqlite3* h)
{
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("SQLite");
}

// SQLite's failure rc on h as a cause: a write that found no room, a database read that is
// damaged or none.
FileCopyError::Cause causeOf(sqlite3* h, int rc)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL)
        return FileCopyError::Cause::NoRoom;
    if (primary == SQLITE_IOERR && h) {
        if (NoRoomErrno(sqlite3_system_errno(h)))
            return FileCopyError::Cause::NoRoom;
    }
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return FileCopyError::Cause::Damaged;
    return FileCopyError::Cause::Other;
}

[[noreturn]] void fail(sqlite3* h, int rc, const QString& message)
{
    throw FileCopyError(message, causeOf(h, rc), rc);
}

// A connection of its own to a file, closed with it.
class Handle {
public:
    Handle(const QString& path, int flags, FileCopyError::Cause cantOpen)
    {
        if (const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_h, flags, nullptr); rc != SQLITE_OK) {
            const QString err = sqliteError(m_h);
            sqlite3_close(m_h);
            m_h = nullptr;
            throw FileCopyError(err, cantOpen, rc);
        }
        // A copy's page size is changed by VACUUM, which rewrites rows: the tables' rule
        // calls what this build registers.
        RegisterShopFunctions(m_h);
    }
    ~Handle() { sqlite3_close(m_h); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* get() const { return m_h; }
    // Closes it now; false when SQLite could not.
    bool close()
    {
        const bool ok = sqlite3_close(m_h) == SQLITE_OK;
        m_h = nullptr;
        return ok;
    }

private:
    sqlite3* m_h = nullptr;
};

// Runs a backup pages pages on (-1: to its end), waiting while another connection holds a
// lock it needs.
int stepBackup(sqlite3_backup* b, int pages = -1)
{
    int rc;
    int waits = 0;
    while ((rc = sqlite3_backup_step(b, pages)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++waits > 400)
            break;
        sqlite3_sleep(25);
    }
    return rc;
}

// Copies every page of from's main database into to's. False with SQLite's failure in rc
// and its words in err.
bool backup(sqlite3* to, sqlite3* from, int* rc, QString* err)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) {
        *rc = sqlite3_errcode(to);
        *err = sqliteError(to);
        return false;
    }
    // One step copies every page under one read transaction: a consistent snapshot even
    // while other connections write. Busy only while another connection holds a lock that
    // stops the read from starting.
    const int step = stepBackup(b);
    const int finish = sqlite3_backup_finish(b);
    if (step == SQLITE_DONE && finish == SQLITE_OK)
        return true;
    *rc = step == SQLITE_DONE ? finish : step;
    *err = step == SQLITE_DONE ? sqliteError(to) : QString::fromUtf8(sqlite3_errstr(step));
    return false;
}

void copyFrom(sqlite3* src, const QString& to)
{
    Handle dst(to, SQLITE_OPEN_READWRITE, FileCopyError::Cause::Unwritable);
    int rc = SQLITE_OK;
    QString err;
    if (!backup(dst.get(), src, &rc, &err))
        fail(dst.get(), rc, err);
    // A copy is one self-contained file, readable from read-only media.
    if (const int jm = sqlite3_exec(dst.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr); jm != SQLITE_OK)
        fail(dst.get(), jm, sqliteError(dst.get()));
    if (!dst.close())
        throw FileCopyError(QStringLiteral("SQLite 无法关闭它"), FileCopyError::Cause::Unwritable);
}

int pageSize(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(h, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

sqlite3* fileOf(Db& db)
{
    sqlite3* h = db.raw();
    if (!h)
        throw FileCopyError(QStringLiteral("数据库未连接"), FileCopyError::Cause::Other);
    return h;
}

}  // namespace

qint64 CopySizeOf(Db& db)
{
    sqlite3* h = fileOf(db);
    sqlite3_stmt* st = nullptr;
    qint64 pages = 0;
    if (sqlite3_prepare_v2(h, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        pages = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return pages * pageSize(h);
}

void CopyDatabase(Db& db, const QString& to)
{
    copyFrom(fileOf(db), to);
}

void CopyDatabaseFile(const QString& from, const QString& to)
{
    Handle src(from, SQLITE_OPEN_READONLY, FileCopyError::Cause::Other);
    sqlite3_busy_timeout(src.get(), 10000);
    copyFrom(src.get(), to);
}

void FitPageSize(const QString& copy, Db& db)
{
    const int want = pageSize(fileOf(db));
    Handle h(copy, SQLITE_OPEN_READWRITE, FileCopyError::Cause::Other);
    if (want <= 0 || pageSize(h.get()) == want)
        return;
    const QByteArray sql = "PRAGMA page_size=" + QByteArray::number(want) + "; VACUUM;";
    const int rc = sqlite3_exec(h.get(), sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(h.get(), rc, sqliteError(h.get()));
    if (pageSize(h.get()) != want)
        throw FileCopyError(sqliteError(h.get()), FileCopyError::Cause::Other);
}

void StampHeaderToken(const QString& copy, qint64 token)
{
    Handle h(copy, SQLITE_OPEN_READWRITE, FileCopyError::Cause::Other);
    const QByteArray sql = "PRAGMA user_version=" + QByteArray::number(token);
    if (const int rc = sqlite3_exec(h.get(), sql.constData(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(h.get(), rc, sqliteError(h.get()));
}

struct CopyWrite::Parts {
    Handle copy;
    sqlite3* live = nullptr;
    sqlite3_backup* b = nullptr;
};

CopyWrite::CopyWrite(const QString& copy, Db& db)
    : d(new Parts{Handle(copy, SQLITE_OPEN_READWRITE, FileCopyError::Cause::Other), fileOf(db), nullptr})
{
    d->b = sqlite3_backup_init(d->live, "main", d->copy.get(), "main");
    if (!d->b) {
        const QString err = sqliteError(d->live);
        const int rc = sqlite3_errcode(d->live);
        delete d;
        throw FileCopyError(QStringLiteral("无法写入数据库文件: %1").arg(err), FileCopyError::Cause::Other, rc);
    }
    // A step of no pages takes the database's write lock and keeps it to the next step.
    const int rc = stepBackup(d->b, 0);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        sqlite3_backup_finish(d->b);
        delete d;
        throw FileCopyError(QStringLiteral("无法写入数据库文件: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))),
                            FileCopyError::Cause::Other, rc);
    }
}

CopyWrite::~CopyWrite()
{
    // Unfinished, the write transaction is rolled back: nothing of the copy stays.
    if (d && d->b)
        sqlite3_backup_finish(d->b);
    delete d;
}

void CopyWrite::commit()
{
    const int step = stepBackup(d->b, -1);
    const int finish = sqlite3_backup_finish(std::exchange(d->b, nullptr));
    if (step != SQLITE_DONE || finish != SQLITE_OK) {
        const int rc = step == SQLITE_DONE ? finish : step;
        throw FileCopyError(QStringLiteral("无法写入数据库文件: %1")
                                .arg(step == SQLITE_DONE ? sqliteError(d->live) : QString::fromUtf8(sqlite3_errstr(step))),
                            FileCopyError::Cause::Other, rc);
    }
}

}  // namespace syt
