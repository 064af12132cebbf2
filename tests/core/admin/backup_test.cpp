// Backup, restore and compacting of the database file.
#include "core/admin/backup.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace syt;
using namespace syt::admin;

namespace {

class BackupTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        backups = shop->file(QStringLiteral("backups"));
        QDir().mkpath(backups);
    }

    int logRows(Db& d) { return d.scalar(QStringLiteral("select count(*) from t_log")).toInt(); }
    void addLogRows(int n, const QString& tag)
    {
        Transaction t(db());
        for (int i = 0; i < n; ++i)
            db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 1, :z)"),
                      {{QStringLiteral(":z"), tag}});
        t.commit();
    }
    // Opens a copy on its own connection and reads it.
    int rowsIn(const QString& path, QString* integrity = nullptr)
    {
        Db other(QStringLiteral("test-other"));
        other.ConnectDatabase(path);
        if (integrity)
            *integrity = IntegrityCheck(other);
        return logRows(other);
    }

    QString backups;
};

}  // namespace

TEST_F(BackupTest, BackupWhileAnotherConnectionWritesIsConsistent)
{
    addLogRows(500, QStringLiteral("before"));
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    const QByteArray path = QFile::encodeName(shop->dbPath());
    std::thread writer([&] {
        sqlite3* h = nullptr;
        sqlite3_open(path.constData(), &h);
        sqlite3_busy_timeout(h, 5000);
        while (!stop) {
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = 0; i < 50; ++i)
                sqlite3_exec(h, "insert into t_log(czrq, userid, czzy) values('2024-01-02 00:00:00', 2, 'writer')",
                             nullptr, nullptr, nullptr);
            if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
                ++committed;
        }
        sqlite3_close(h);
    });
    while (committed < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QStringList copies;
    for (int i = 0; i < 5; ++i) {
        const QString target = BackupFileIn(backups, BackupTimeStamp(), QString());
        BackupDatabase(db(), target);
        copies << target;
    }
    stop = true;
    writer.join();

    EXPECT_EQ(QSet<QString>(copies.begin(), copies.end()).size(), 5);  // no copy overwrote another
    for (const QString& c : copies) {
        EXPECT_FALSE(QFileInfo::exists(c + QStringLiteral("-wal"))) << c.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c + QStringLiteral(".part")));
        QString integrity;
        const int rows = rowsIn(c, &integrity);
        EXPECT_EQ(integrity, QStringLiteral("ok"));
        EXPECT_GE(rows, 500 + 3 * 50);
        EXPECT_EQ((rows - 500) % 50, 0) << "a copy holds half a transaction";
    }
}

TEST_F(BackupTest, BackupRefusesTheDatabaseItselfAndUnwritableTargets)
{
    EXPECT_THROW(BackupDatabase(db(), shop->dbPath()), BackupError);
    EXPECT_THROW(BackupDatabase(db(), shop->file(QStringLiteral("no/such/dir/x.db"))), BackupError);
    EXPECT_FALSE(QFileInfo::exists(shop->file(QStringLiteral("no/such/dir/x.db.part"))));
    EXPECT_EQ(IntegrityCheck(db()), QStringLiteral("ok"));
    Db closed(QStringLiteral("test-closed"));
    EXPECT_THROW(BackupDatabase(closed, shop->file(QStringLiteral("y.db"))), BackupError);
    EXPECT_THROW(BackupDatabaseFile(shop->file(QStringLiteral("missing.db")), shop->file(QStringLiteral("y.db"))),
                 BackupError);
}

TEST_F(BackupTest, NamesKeepTheStampAndNeverCollide)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(BackupTimeStamp(t), QStringLiteral("2024-03-05 07-08-09"));
    const QString stamp = BackupTimeStamp(t);
    const QString first = BackupFileIn(backups, stamp, QStringLiteral("恢复前的备份"));
    EXPECT_EQ(first, backups + QStringLiteral("/2024-03-05 07-08-09恢复前的备份.db"));
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(BackupFileIn(backups, stamp, QStringLiteral("恢复前的备份")),
              backups + QStringLiteral("/2024-03-05 07-08-09恢复前的备份(2).db"));
    EXPECT_EQ(WithDbExtension(QStringLiteral("/x/周一")), QStringLiteral("/x/周一.db"));
    EXPECT_EQ(WithDbExtension(QStringLiteral("/x/周一.db")), QStringLiteral("/x/周一.db"));
    EXPECT_EQ(WithDbExtension(QStringLiteral("/x/周一.DB")), QStringLiteral("/x/周一.DB"));
}

TEST_F(BackupTest, AnEmptyFolderBecomesTheDefaultFolderAndIsStored)
{
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(shop->file(QStringLiteral("home"))));
    QDir().mkpath(shop->file(QStringLiteral("home")));
    const QString folder = ResolveBackupFolder(QStringLiteral("  "));
    EXPECT_EQ(folder, shop->file(QStringLiteral("home/软件备份")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(Config().ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")), folder);
    // A named folder is made (one level) and not stored.
    const QString named = shop->file(QStringLiteral("mine"));
    EXPECT_EQ(ResolveBackupFolder(QStringLiteral(" %1 ").arg(named)), named);
    EXPECT_TRUE(QFileInfo(named).isDir());
    EXPECT_EQ(Config().ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")), folder);
    qputenv("HOME", oldHome);
}

TEST_F(BackupTest, RestoreReplacesTheDataAfterASafetyCopy)
{
    addLogRows(10, QStringLiteral("old"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    addLogRows(7, QStringLiteral("after the copy"));
    ASSERT_EQ(logRows(db()), 17);

    QVector<RestoreStep> steps;
    const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份"));
    RestoreDatabase(db(), copy, safety, [&](RestoreStep s) { steps << s; });
    EXPECT_EQ(steps, (QVector<RestoreStep>{RestoreStep::SafetyCopy, RestoreStep::Replace}));
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(db().path(), shop->dbPath());
    EXPECT_EQ(logRows(db()), 10);
    EXPECT_EQ(rowsIn(safety), 17);
    EXPECT_FALSE(QFileInfo::exists(shop->dbPath() + QStringLiteral(".restore")));
    // The restored database takes writes.
    addLogRows(1, QStringLiteral("new"));
    EXPECT_EQ(logRows(db()), 11);
}

TEST_F(BackupTest, RestoreRefusesWhatIsNotADatabaseOfThisProgram)
{
    addLogRows(3, QStringLiteral("keep"));
    const QString text = backups + QStringLiteral("/notes.db");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是数据库\n").repeated(500));
    }
    const QString empty = backups + QStringLiteral("/empty.db");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = backups + QStringLiteral("/foreign.db");
    {
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(foreign).constData(), &h);
        sqlite3_exec(h, "create table t_goods(x); insert into t_goods values(1);", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    // A database of this program with a damaged page.
    const QString damaged = backups + QStringLiteral("/damaged.db");
    BackupDatabase(db(), damaged);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        f.seek(size - 4096 * 3);
        f.write(QByteArray(4096, '\x5A'));
    }

    for (const QString& chosen : {text, empty, foreign, damaged, backups + QStringLiteral("/missing.db")}) {
        const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份"));
        EXPECT_THROW(RestoreDatabase(db(), chosen, safety), BackupError) << chosen.toStdString();
        ASSERT_TRUE(db().connected()) << chosen.toStdString();
        EXPECT_EQ(logRows(db()), 3);
        EXPECT_EQ(IntegrityCheck(db()), QStringLiteral("ok"));
        EXPECT_FALSE(QFileInfo::exists(shop->dbPath() + QStringLiteral(".restore")));
    }
    addLogRows(1, QStringLiteral("still usable"));
    EXPECT_EQ(logRows(db()), 4);
}

TEST_F(BackupTest, RestoreStopsWhenTheSafetyCopyFails)
{
    addLogRows(2, QStringLiteral("keep"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    addLogRows(5, QStringLiteral("more"));
    QVector<RestoreStep> steps;
    EXPECT_THROW(RestoreDatabase(db(), copy, shop->file(QStringLiteral("no/such/folder/x.db")),
                                 [&](RestoreStep s) { steps << s; }),
                 BackupError);
    EXPECT_EQ(steps, QVector<RestoreStep>{RestoreStep::SafetyCopy});
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(logRows(db()), 7);
}

TEST_F(BackupTest, RestoreRefusesWhileAnotherConnectionHasTheFileOpen)
{
    addLogRows(2, QStringLiteral("keep"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    addLogRows(1, QStringLiteral("more"));
    Db other(QStringLiteral("test-open"));
    other.ConnectDatabase(shop->dbPath());
    ASSERT_EQ(logRows(other), 3);
    EXPECT_THROW(RestoreDatabase(db(), copy, BackupFileIn(backups, BackupTimeStamp())), BackupError);
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(logRows(db()), 3);
    EXPECT_EQ(logRows(other), 3);
}

TEST_F(BackupTest, CompactingKeepsEveryRowAndShrinksTheFile)
{
    addLogRows(4000, QStringLiteral("行"));
    db().exec(QStringLiteral("delete from t_log where ID % 4 <> 0"));
    db().execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 before = QFileInfo(shop->dbPath()).size();
    const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("优化前的备份"));
    CompactDatabase(db(), safety);
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(logRows(db()), 1000);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where ID % 4 <> 0")).toInt(), 0);
    EXPECT_EQ(IntegrityCheck(db()), QStringLiteral("ok"));
    EXPECT_LT(QFileInfo(shop->dbPath()).size(), before);
    EXPECT_EQ(rowsIn(safety), 1000);
    // A failed safety copy stops the compacting.
    EXPECT_THROW(CompactDatabase(db(), shop->file(QStringLiteral("no/such/x.db"))), BackupError);
    EXPECT_EQ(logRows(db()), 1000);
}
