// A new shop's files are its user's alone from the moment each is made: the database file, and
// the -wal and -shm SQLite makes beside it, while the file is made and once it is in use.
// Seen from inside SQLite's own open: a VFS over the default one notes each file's mode as
// soon as SQLite has made it, before anything of ours could change it. The error log is the
// owner's alone too.
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstdio>
#include <sys/stat.h>

using namespace syt;

namespace {

struct Umask {
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool exists(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0;
}

// Every file SQLite made while the watch was on, with its mode at that moment.
QMap<QString, int>& made()
{
    static QMap<QString, int> m;
    return m;
}

// "name mode" a line, the names in folder.
QString listed(const QMap<QString, int>& files, const QString& folder)
{
    QStringList lines;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        lines << QStringLiteral("%1 %2").arg(QDir(folder).relativeFilePath(it.key())).arg(it.value(), 4, 8, QLatin1Char('0'));
    return lines.join(u'\n');
}

sqlite3_vfs* g_real = nullptr;

// A file of the watching VFS: the default VFS's own file follows it in the same block.
struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real;
    char shm[1024];  // the -shm beside a main database file, made at its first mapping
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<WatchedFile*>(f)->real;
}

void note(const char* path)
{
    const QString name = QFile::decodeName(path);
    made().insert(name, modeOf(name));
}

int wClose(sqlite3_file* f)
{
    return real(f)->pMethods->xClose(real(f));
}
int wRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
int wWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int wTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    return real(f)->pMethods->xTruncate(real(f), s);
}
int wSync(sqlite3_file* f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int wFileSize(sqlite3_file* f, sqlite3_int64* s)
{
    return real(f)->pMethods->xFileSize(real(f), s);
}
int wLock(sqlite3_file* f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int wUnlock(sqlite3_file* f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int wCheckReservedLock(sqlite3_file* f, int* r)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), r);
}
int wFileControl(sqlite3_file* f, int op, void* a)
{
    return real(f)->pMethods->xFileControl(real(f), op, a);
}
int wSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int wDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int wShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p)
{
    const char* shm = reinterpret_cast<WatchedFile*>(f)->shm;
    const bool before = exists(shm);
    const int rc = real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
    if (!before && exists(shm))
        note(shm);
    return rc;
}
int wShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void wShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int wShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int wFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p)
{
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
int wUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

const sqlite3_io_methods kWatchedIo = {3,          wClose,         wRead,       wWrite,    wTruncate, wSync,
                                       wFileSize,  wLock,          wUnlock,     wCheckReservedLock,  wFileControl,
                                       wSectorSize, wDeviceCharacteristics, wShmMap, wShmLock, wShmBarrier,
                                       wShmUnmap,  wFetch,         wUnfetch};

int wOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* w = reinterpret_cast<WatchedFile*>(f);
    w->real = reinterpret_cast<sqlite3_file*>(w + 1);
    w->shm[0] = 0;
    const bool before = name && exists(name);
    const int rc = g_real->xOpen(g_real, name, w->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        f->pMethods = nullptr;
        return rc;
    }
    if (name && !before)
        note(name);
    if (name && (flags & SQLITE_OPEN_MAIN_DB))
        std::snprintf(w->shm, sizeof w->shm, "%s-shm", name);
    f->pMethods = w->real->pMethods ? &kWatchedIo : nullptr;
    return rc;
}

// The default VFS, watched while it stands.
class WatchNewFiles {
public:
    WatchNewFiles()
    {
        g_real = sqlite3_vfs_find(nullptr);
        m_vfs = *g_real;
        m_vfs.zName = "syt-watch-new-files";
        m_vfs.szOsFile = int(sizeof(WatchedFile)) + g_real->szOsFile;
        m_vfs.xOpen = wOpen;
        made().clear();
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~WatchNewFiles()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(g_real, 1);
    }

private:
    sqlite3_vfs m_vfs{};
};

}  // namespace

TEST(NewShopFile, IsTheUsersAloneFromTheMomentEachFileIsMade)
{
    // Under the usual umask, in a folder whose name an SQLite file name would mistake for
    // more than a path.
    const Umask usual(022);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("门店 #1?a=b%20"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/data.db");
    {
        const WatchNewFiles watch;
        Db::CreateDatabase(path);
        Db d(QStringLiteral("test-new-shop-in-use"));
        d.ConnectDatabase(path);
        d.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 1, 'x')"));
        ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
        d.close();
    }
    // Made while the file was made (under its name before it was put in place), then by the
    // program that used it.
    const QMap<QString, int> expected{
        {path + QStringLiteral(".new"), 0600},     {path + QStringLiteral(".new-journal"), 0600},
        {path + QStringLiteral(".new-wal"), 0600}, {path + QStringLiteral(".new-shm"), 0600},
        {path + QStringLiteral("-wal"), 0600},     {path + QStringLiteral("-shm"), 0600},
    };
    EXPECT_EQ(listed(made(), folder).toStdString(), listed(expected, folder).toStdString());
    EXPECT_EQ(modeOf(path), 0600);
    // Nothing of the making is left beside it.
    const QStringList left = QDir(folder).entryList({QStringLiteral("*.new*"), QStringLiteral("*mode*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.join(u' ').toStdString(), "");
}

// An entry of the error log may quote a value of the shop's data.
class ErrorLogTest : public syt::test::ShopTest {};

TEST_F(ErrorLogTest, IsMadeForTheOwnerAlone)
{
    {
        const Umask usual(022);
        LogFailure(QStringLiteral("入库失败"), Error(QStringLiteral("磁盘已满")));
    }
    EXPECT_EQ(modeOf(FailureLogPath(shop->dbPath())), 0600);
}
