// Backup, restore and compacting of the database file.
#include "core/admin/backup.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/data/movedmark.h"
#include "core/data/restoremark.h"
#include "core/data/writerguard.h"
#include "core/admin/log_rows.h"
#include "support/fixtures.h"
#include "support/old_shop.h"
#include "support/shop_holder.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace syt;
using namespace syt::admin;
using syt::test::AddLogRows;
using syt::test::LogRows;

namespace {

// Another program on the same database: when SYT_TEST_DB_WRITER names a database file, this
// test program does nothing but open and write it in a loop, as a second process, until
// the file named by SYT_TEST_DB_WRITER_STOP appears or the test that started it is gone. Each
// round opens a new connection that writes at once; one long-lived connection writes every
// round too.
int runWriter(const char* path, const char* stopFile)
{
    const pid_t test = getppid();
    sqlite3* kept = nullptr;
    sqlite3_open_v2(path, &kept, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(kept, test::kHangGuardMs);
    // A program of this build: what the tables' rule calls is there.
    RegisterShopFunctions(kept);
    while (access(stopFile, F_OK) != 0 && getppid() == test) {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(path, &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(h, test::kHangGuardMs);
            RegisterShopFunctions(h);
            sqlite3_exec(h, "insert into t_log(czrq, userid, czzy) values('2024-01-02 00:00:00', 2, 'writer')",
                         nullptr, nullptr, nullptr);
        }
        sqlite3_close(h);
        sqlite3_exec(kept, "insert into t_log(czrq, userid, czzy) values('2024-01-02 00:00:00', 2, 'kept')", nullptr,
                     nullptr, nullptr);
        test::LetPass(test::kWriterPaceMs);
    }
    sqlite3_close(kept);
    return 0;
}

const bool g_writerMode = [] {
    const char* path = std::getenv("SYT_TEST_DB_WRITER");
    const char* stop = std::getenv("SYT_TEST_DB_WRITER_STOP");
    if (path && stop)
        std::_Exit(runWriter(path, stop));
    return false;
}();

// Backup, restore and compacting of the SQLite file: a file shop on every run.
class BackupTest : public test::FileShopTest {
protected:
    void SetUp() override
    {
        test::FileShopTest::SetUp();
        backups = shop->file(QStringLiteral("backups"));
        QDir().mkpath(backups);
    }

    // Opens a copy on its own connection and reads it.
    int rowsIn(const QString& path, QString* integrity = nullptr)
    {
        Db other(QStringLiteral("test-other"));
        other.ConnectDatabase(path);
        if (integrity)
            *integrity = IntegrityCheck(other);
        return LogRows(other);
    }

    // A database of backups/name made by the statements, not by this program.
    QString rawDatabase(const QString& name, const char* sql)
    {
        const QString path = backups + u'/' + name;
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &h);
        sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
        sqlite3_close(h);
        return path;
    }

    QString backups;
};

}  // namespace

TEST_F(BackupTest, BackupWhileAnotherConnectionWritesIsConsistent)
{
    AddLogRows(db(), 500, QStringLiteral("before"));
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    const QByteArray path = QFile::encodeName(shop->dbPath());
    std::thread writer([&] {
        sqlite3* h = nullptr;
        sqlite3_open(path.constData(), &h);
        sqlite3_busy_timeout(h, test::kHangGuardMs);
        RegisterShopFunctions(h);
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
    EXPECT_TRUE(test::WaitUntil([&] { return committed >= 3; })) << "the writer never committed";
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
    AddLogRows(db(), 10, QStringLiteral("old"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    AddLogRows(db(), 7, QStringLiteral("after the copy"));
    ASSERT_EQ(LogRows(db()), 17);

    QVector<RestoreStep> steps;
    const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份"));
    RestoreDatabase(db(), copy, safety, [&](RestoreStep s) { steps << s; });
    EXPECT_EQ(steps, (QVector<RestoreStep>{RestoreStep::Check, RestoreStep::SafetyCopy, RestoreStep::Replace, RestoreStep::Commit,
                                           RestoreStep::Committed}));
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(db().path(), shop->dbPath());
    EXPECT_EQ(LogRows(db()), 10);
    EXPECT_EQ(rowsIn(safety), 17);
    EXPECT_FALSE(QFileInfo::exists(shop->dbPath() + QStringLiteral(".restore")));
    // The restored database takes writes.
    AddLogRows(db(), 1, QStringLiteral("new"));
    EXPECT_EQ(LogRows(db()), 11);
}

// A file that moved onto a server is not restored: a copy from before the move would take the
// mark away and let postings into the file beside the server.
TEST_F(BackupTest, AMovedFileIsNotRestored)
{
    AddLogRows(db(), 3, QStringLiteral("before the move"));
    const QString copy = backups + QStringLiteral("/before-the-move.db");
    BackupDatabase(db(), copy);
    {
        Transaction t(db());
        MarkFileMoved(db(), MovedMark{ServerAddress{QStringLiteral("192.168.1.10"), 5432, QStringLiteral("shiyuntong"),
                                                    QStringLiteral("shop")},
                                      QStringLiteral("2025-03-02 09:30:15")});
        t.commit();
    }
    const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份"));
    try {
        RestoreDatabase(db(), copy, safety);
        ADD_FAILURE() << "restored a moved file";
    } catch (const RestoreRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("此数据文件已于 2025-03-02 09:30:15 迁移到服务器 192.168.1.10:5432/shiyuntong，"
                                              "本次没有恢复：请重新登录，改用该服务器"));
    }
    EXPECT_TRUE(MovedFileMark(db()).has_value());
    EXPECT_FALSE(QFileInfo::exists(safety));
}

TEST_F(BackupTest, RestoreRefusesWhatIsNotADatabaseOfThisProgram)
{
    AddLogRows(db(), 3, QStringLiteral("keep"));
    const QString text = backups + QStringLiteral("/notes.db");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是数据库\n").repeated(500));
    }
    const QString empty = backups + QStringLiteral("/empty.db");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = rawDatabase(QStringLiteral("foreign.db"), "create table t_goods(x); insert into t_goods values(1);");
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

    // Each refusal in one line of the user's words, no path and none of SQLite's; a file
    // that is not there is no refusal of the copy (tried again once it is there).
    const QString damagedText = QStringLiteral("所选文件已损坏或不是本软件的备份文件，不能用来恢复");
    const QString notOurs = QStringLiteral("所选文件不是本软件的数据库，不能用来恢复");
    const struct {
        QString chosen;
        QString said;
    } cases[] = {
        {text, damagedText},
        {empty, notOurs},
        {foreign, notOurs},
        {damaged, QStringLiteral("所选备份文件与备份时记下的校验值不符，文件已损坏或被改动过，不能用来恢复")},
        {backups + QStringLiteral("/missing.db"), QStringLiteral("failed")},
    };
    for (const auto& [chosen, said] : cases) {
        const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份"));
        try {
            RestoreDatabase(db(), chosen, safety);
            ADD_FAILURE() << "restored " << chosen.toStdString();
        } catch (const RestoreRefused& e) {
            EXPECT_EQ(e.message(), said) << chosen.toStdString() << ": " << e.message().toStdString();
        } catch (const BackupError&) {
            EXPECT_EQ(QStringLiteral("failed"), said) << chosen.toStdString();
        }
        ASSERT_TRUE(db().connected()) << chosen.toStdString();
        EXPECT_EQ(LogRows(db()), 3);
        EXPECT_EQ(IntegrityCheck(db()), QStringLiteral("ok"));
        EXPECT_FALSE(QFileInfo::exists(shop->dbPath() + QStringLiteral(".restore")));
    }
    AddLogRows(db(), 1, QStringLiteral("still usable"));
    EXPECT_EQ(LogRows(db()), 4);
}

// A file that opens as ours but lacks the shop's tables would leave even the login failing
// ("no such table: t_user_info"): refused, naming what is missing, before anything is replaced.
TEST_F(BackupTest, RestoreRefusesAFileWithoutTheShopsTablesAndNamesThem)
{
    AddLogRows(db(), 3, QStringLiteral("keep"));
    auto fileWith = [this](const QString& name, const std::function<void(Db&)>& change) {
        const QString path = backups + u'/' + name;
        test::CopyFreshShop(path);
        Db d(QStringLiteral("test-shape"));
        d.ConnectDatabase(path);
        change(d);
        d.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return path;
    };
    const QString noUsers = fileWith(QStringLiteral("no-users.db"), [](Db& d) {
        d.execScript(QStringLiteral("drop view if exists t_user_info_detail; drop view if exists t_user_id;"
                                    "drop table t_user_info; drop table t_user_qx"));
    });
    const QString settingsOnly =
        rawDatabase(QStringLiteral("settings-only.db"), "create table t_jbsz(BBH varchar(10)); insert into t_jbsz values('235');");
    // At 235 the login makes none of the upgrade's tables.
    const QString at235 = backups + QStringLiteral("/old-235.db");
    test::MakeOldShop(at235, {test::OldVersion::V235});
    const struct {
        QString chosen;
        QString message;  // how it starts
    } refused[] = {
        {noUsers, QStringLiteral("所选文件缺少本软件的数据表：t_user_info、t_user_qx，不能用来恢复")},
        {settingsOnly, QStringLiteral("所选文件缺少本软件的数据表：t_bill_detail、t_bill_header、t_bmfl、")},
        {at235, QStringLiteral("所选文件缺少本软件的数据表：t_buy_tj、t_company_dr、t_goods_dr、t_jbkq、t_member_dr、t_qjkq、t_rc、t_ygkq，")},
    };
    for (const auto& r : refused) {
        const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份"));
        try {
            RestoreDatabase(db(), r.chosen, safety);
            ADD_FAILURE() << "restored " << r.chosen.toStdString();
        } catch (const RestoreRefused& e) {
            EXPECT_TRUE(e.message().startsWith(r.message)) << e.message().toStdString();
        }
        EXPECT_EQ(LogRows(db()), 3);
        EXPECT_TRUE(db().hasTable(QStringLiteral("t_user_info")));
    }
    // The first eight are named, then how many there are.
    try {
        RestoreDatabase(db(), settingsOnly, BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份")));
    } catch (const RestoreRefused& e) {
        EXPECT_EQ(e.message().count(QStringLiteral("、")), 7) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QRegularExpression(QStringLiteral(" 等\\d+个，不能用来恢复$")))) << e.message().toStdString();
    }

    // A file of an earlier release lacks what its first login makes: restored.
    const QString older = backups + QStringLiteral("/old-empty-version.db");
    test::MakeOldShop(older, {test::OldVersion::Empty});
    RestoreDatabase(db(), older, BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份")));
    EXPECT_FALSE(db().hasTable(QStringLiteral("t_rc")));
    EXPECT_TRUE(db().hasTable(QStringLiteral("t_user_info")));
}

TEST_F(BackupTest, RestoreStopsWhenTheSafetyCopyFails)
{
    AddLogRows(db(), 2, QStringLiteral("keep"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    AddLogRows(db(), 5, QStringLiteral("more"));
    QVector<RestoreStep> steps;
    EXPECT_THROW(RestoreDatabase(db(), copy, shop->file(QStringLiteral("no/such/folder/x.db")),
                                 [&](RestoreStep s) { steps << s; }),
                 BackupError);
    // Its work folder goes beside the safety copy: the restore stops before it starts.
    EXPECT_EQ(steps, QVector<RestoreStep>{});
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(LogRows(db()), 7);
}

// Another connection that had the file open reads the restored database; a write of it would
// go into a shop it never logged into: refused, and nothing written. The restore's own
// connection goes on writing.
TEST_F(BackupTest, AnotherConnectionThatHasTheFileOpenReadsTheRestoredShopAndWritesNothing)
{
    AddLogRows(db(), 2, QStringLiteral("keep"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    AddLogRows(db(), 1, QStringLiteral("more"));
    Db other(QStringLiteral("test-open"));
    other.ConnectDatabase(shop->dbPath());
    ASSERT_EQ(LogRows(other), 3);
    RestoreDatabase(db(), copy, BackupFileIn(backups, BackupTimeStamp()));
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(LogRows(db()), 2);
    EXPECT_EQ(LogRows(other), 2);
    try {
        other.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-03 00:00:00', 3, 'other')"));
        ADD_FAILURE() << "written into the restored shop";
    } catch (const ShopRestoredRefusal& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据已被恢复为备份中的数据，本次没有保存：请重新登录"));
    }
    EXPECT_EQ(LogRows(db()), 2);
    AddLogRows(db(), 1, QStringLiteral("restorer"));
    EXPECT_EQ(LogRows(db()), 3);
    EXPECT_EQ(IntegrityCheck(db()), QStringLiteral("ok"));
}

TEST_F(BackupTest, RestoresWhileAnotherProgramOpensAndWritesTheFile)
{
    // Two copies told apart by their rows; restored in turn while a second process opens
    // and writes the file every 2 ms and keeps one connection writing throughout.
    const QString copies[2] = {backups + QStringLiteral("/a.db"), backups + QStringLiteral("/b.db")};
    const char* tags[2] = {"copy-a", "copy-b"};
    const int counts[2] = {10, 20};
    for (int i = 0; i < 2; ++i) {
        db().exec(QStringLiteral("delete from t_log"));
        AddLogRows(db(), counts[i], QLatin1String(tags[i]));
        BackupDatabase(db(), copies[i]);
    }
    const QString stop = shop->file(QStringLiteral("stop-writer"));
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SYT_TEST_DB_WRITER"), shop->dbPath());
    env.insert(QStringLiteral("SYT_TEST_DB_WRITER_STOP"), stop);
    writer.setProcessEnvironment(env);
    writer.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(writer.waitForStarted(test::kHangGuardMs));
    auto count = [&](Db& d, const char* tag) {
        return d.scalar(QStringLiteral("select count(*) from t_log where czzy=:t"), {{QStringLiteral(":t"), QLatin1String(tag)}})
            .toInt();
    };
    // Until the writer has put rows of its own into the database that is there now: the
    // hang guard (support/waits.h) only ends a wait that would last for ever.
    const auto waitForWriter = [&](const char* tag, int rows) { return test::WaitUntil([&] { return count(db(), tag) >= rows; }); };
    ASSERT_TRUE(waitForWriter("kept", 3)) << "the writer never wrote before the first restore";

    // Every round restores under the writer: it has written into the database the last round
    // restored before the next restore replaces it.
    constexpr int kRounds = 100;
    int failures = 0;
    int rounds = 0;
    int last = 0;
    for (int round = 0; round < kRounds && failures < 5; round = ++rounds) {
        if (round > 0 && !waitForWriter("writer", 1)) {
            ADD_FAILURE() << "round " << round << ": the writer wrote nothing into the restored database";
            break;
        }
        const int i = round % 2;
        const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份"));
        try {
            RestoreDatabase(db(), copies[i], safety);
        } catch (const BackupError& e) {
            ADD_FAILURE() << "round " << round << ": " << e.message().toStdString();
            ++failures;
            continue;
        }
        QFile::remove(safety);
        last = i;
        const QString check = db().scalar(QStringLiteral("PRAGMA quick_check")).toString();
        const int mine = count(db(), tags[i]);
        const int theirs = count(db(), tags[1 - i]);
        if (check != QLatin1String("ok") || mine != counts[i] || theirs != 0) {
            ADD_FAILURE() << "round " << round << ": " << check.left(200).toStdString() << ", " << mine << " rows of "
                          << tags[i] << ", " << theirs << " of " << tags[1 - i];
            ++failures;
        }
    }
    RecordProperty("restores", rounds);
    // The writer's long-lived connection writes into the restored database, not into a file
    // that is gone.
    EXPECT_TRUE(waitForWriter("kept", 3)) << "the writer's kept connection wrote nothing into the restored database";
    QFile(stop).open(QIODevice::WriteOnly);
    EXPECT_TRUE(writer.waitForFinished(test::kHangGuardMs)) << "the writer did not stop";
    Db fresh(QStringLiteral("test-fresh"));
    fresh.ConnectDatabase(shop->dbPath());
    EXPECT_EQ(IntegrityCheck(fresh), QStringLiteral("ok"));
    EXPECT_EQ(count(fresh, tags[last]), counts[last]);
    EXPECT_EQ(count(fresh, tags[1 - last]), 0);
}

// A restore replaces the data under every program that has the file open: while others have
// it, it is refused, naming how many, and nothing is done, not even the safety copy. A
// second connection of this program is no other program.
TEST_F(BackupTest, RestoreIsRefusedWhileOtherProgramsHaveTheShopOpen)
{
    AddLogRows(db(), 3, QStringLiteral("keep"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    AddLogRows(db(), 2, QStringLiteral("more"));
    Db mine(QStringLiteral("test-mine"));
    mine.ConnectDatabase(shop->dbPath());

    std::unique_ptr<QProcess> first = test::StartShopHolder(shop->dbPath());
    std::unique_ptr<QProcess> second = test::StartShopHolder(shop->dbPath());
    const QString safety = backups + QStringLiteral("/safety.db");
    auto refusal = [&]() -> QString {
        try {
            RestoreDatabase(db(), copy, safety);
        } catch (const RestoreRefused& e) {
            return e.message();
        }
        return QStringLiteral("restored");
    };
    EXPECT_EQ(refusal(), QStringLiteral("另有2个程序正在使用此数据库，请先关闭它们再恢复"));
    test::StopShopHolder(*first);
    EXPECT_EQ(refusal(), QStringLiteral("另有1个程序正在使用此数据库，请先关闭它们再恢复"));
    EXPECT_THROW(RefuseRestoreWhileInUse(db()), RestoreRefused);
    EXPECT_EQ(LogRows(db()), 5);
    EXPECT_FALSE(QFileInfo::exists(safety));
    // A program that dies lets go of the file as it ends.
    second->kill();
    ASSERT_TRUE(second->waitForFinished(test::kHangGuardMs)) << "the killed holder did not end";
    EXPECT_NO_THROW(RefuseRestoreWhileInUse(db()));
    RestoreDatabase(db(), copy, safety);
    EXPECT_EQ(LogRows(db()), 3);
    EXPECT_EQ(LogRows(mine), 3);
}

// A file SQLite cannot read as a database, a text file or a backup cut short, is refused
// in words that say so; nothing is replaced.
TEST_F(BackupTest, RestoreOfADamagedFileOrOneThatIsNoBackupSaysSo)
{
    AddLogRows(db(), 2000, QStringLiteral("填充的日志行"));
    const QString whole = backups + QStringLiteral("/whole.db");
    BackupDatabase(db(), whole);
    QByteArray bytes;
    {
        QFile f(whole);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    ASSERT_GT(bytes.size(), 40 * 4096);
    auto written = [&](const QString& name, const QByteArray& content) {
        const QString path = backups + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    };
    const QString files[] = {
        written(QStringLiteral("notes.txt"), QByteArray("进货清单\n抛光砖 20箱\n").repeated(300)),
        written(QStringLiteral("head.db"), bytes.left(60)),
        written(QStringLiteral("page.db"), bytes.left(4096 + 100)),
        written(QStringLiteral("half.db"), bytes.left(bytes.size() / 2)),
    };
    for (const QString& file : files) {
        try {
            RestoreDatabase(db(), file, BackupFileIn(backups, BackupTimeStamp()));
            ADD_FAILURE() << file.toStdString() << " was restored";
        } catch (const RestoreRefused& e) {
            EXPECT_EQ(e.message(), QStringLiteral("所选文件已损坏或不是本软件的备份文件，不能用来恢复")) << file.toStdString();
        } catch (const BackupError& e) {
            ADD_FAILURE() << file.toStdString() << " failed as if to be tried again: " << e.message().toStdString();
        }
        EXPECT_EQ(LogRows(db()), 2000);
        EXPECT_EQ(IntegrityCheck(db()), QStringLiteral("ok"));
    }
}

TEST_F(BackupTest, AnIntegrityFailureNamesTheFirstProblemOnly)
{
    const QString report = QStringLiteral("*** in database main ***\nPage 7: btreeInitPage() returns error code 11\n"
                                          "On tree page 3 cell 0: Child page depth differs\nPage 9 is never used");
    EXPECT_EQ(FirstIntegrityProblem(report), QStringLiteral("Page 7: btreeInitPage() returns error code 11"));
    EXPECT_EQ(FirstIntegrityProblem(QStringLiteral("row 3 missing from index x")), QStringLiteral("row 3 missing from index x"));

    // A copy with many broken pages: the refusal says one line.
    AddLogRows(db(), 3000, QStringLiteral("填充的日志行"));
    const QString damaged = backups + QStringLiteral("/damaged.db");
    BackupDatabase(db(), damaged);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (qint64 page = f.size() / 4096 - 40; page < f.size() / 4096 - 2; page += 2) {
            f.seek(page * 4096);
            f.write(QByteArray(4096, '\x5A'));
        }
    }
    // As a copy of an earlier release, which has no record: SQLite's check finds the damage.
    // The user is told it is damaged; the error log holds the first problem SQLite names.
    QFile::remove(CopyRecordPath(damaged));
    try {
        RestoreDatabase(db(), damaged, BackupFileIn(backups, BackupTimeStamp()));
        ADD_FAILURE() << "a damaged copy was restored";
    } catch (const RestoreRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("所选文件已损坏或不是本软件的备份文件，不能用来恢复"));
    }
    EXPECT_EQ(LogRows(db()), 3000);
    QFile log(shop->dbPath() + QStringLiteral(".error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("integrity_check: "))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("***"))) << logged.toStdString();
}

TEST_F(BackupTest, RestoreTakesACopyWrittenWithAnotherPageSize)
{
    AddLogRows(db(), 4, QStringLiteral("old"));
    const QString copy = backups + QStringLiteral("/small-pages.db");
    BackupDatabase(db(), copy);
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &h), SQLITE_OK);
        RegisterShopFunctions(h);
        ASSERT_EQ(sqlite3_exec(h, "PRAGMA page_size=1024; VACUUM;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    QFile::remove(CopyRecordPath(copy));  // no longer the bytes the backup wrote
    AddLogRows(db(), 6, QStringLiteral("new"));
    RestoreDatabase(db(), copy, BackupFileIn(backups, BackupTimeStamp()));
    EXPECT_EQ(LogRows(db()), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA page_size")).toInt(), 4096);
    EXPECT_EQ(IntegrityCheck(db()), QStringLiteral("ok"));
}

// A part file is ours by its name, and left by a copy that died when its lock is free,
// whatever it holds: the next copy removes it, and so does the next start.
TEST_F(BackupTest, LeftoversOfADeadCopyAreRemovedOthersKept)
{
    // What a backup killed half-way leaves: its part file and journal.
    const QString dead = backups + QStringLiteral("/2024-03-05 07-08-09.db.part");
    BackupDatabase(db(), backups + QStringLiteral("/seed.db"));
    ASSERT_TRUE(QFile::copy(backups + QStringLiteral("/seed.db"), dead));
    QFile(dead + QStringLiteral("-journal")).open(QIODevice::WriteOnly);
    const QString deadRestore = backups + QStringLiteral("/x恢复前的备份.DB.part");
    QFile(deadRestore).open(QIODevice::WriteOnly);  // killed before its first page
    // Killed in its first moments: pages written, the header still zeros.
    const QString noHeader = backups + QStringLiteral("/2024-03-05 07-08-10.db.part");
    {
        QFile f(noHeader);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\0') + QByteArray(4096, '\x0d'));
    }
    // Not ours: other names.
    const QString notOurs[] = {backups + QStringLiteral("/movie.mkv.part"), backups + QStringLiteral("/notes.db.parts"),
                               backups + QStringLiteral("/seed.db")};
    {
        QFile f(notOurs[0]);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("downloading");
        QFile g(notOurs[1]);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("written by someone else");
    }
    // A copy being written right now (its writer holds the lock).
    const QString busy = backups + QStringLiteral("/running.db.part");
    QFile(busy).open(QIODevice::WriteOnly);
    const int fd = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    BackupDatabase(db(), BackupFileIn(backups, BackupTimeStamp()));
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(dead + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(deadRestore));
    EXPECT_FALSE(QFileInfo::exists(noHeader));
    for (const QString& f : notOurs)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo::exists(busy));
    // Its name is taken while it is written: the next copy of the same name waits its turn.
    EXPECT_THROW(BackupDatabase(db(), backups + QStringLiteral("/running.db")), BackupError);
    EXPECT_EQ(BackupFileIn(backups, QStringLiteral("running")), backups + QStringLiteral("/running(2).db"));
    ::close(fd);
    RemoveStaleCopies(backups);
    EXPECT_FALSE(QFileInfo::exists(busy));

    // The next start tidies the backup folder of config.ini, restore or none.
    Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), backups);
    QFile(noHeader).open(QIODevice::WriteOnly);
    EXPECT_EQ(FinishInterruptedRestore(), QString());
    EXPECT_FALSE(QFileInfo::exists(noHeader));
    for (const QString& f : notOurs)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

TEST_F(BackupTest, CompactingKeepsEveryRowAndShrinksTheFile)
{
    AddLogRows(db(), 4000, QStringLiteral("行"));
    db().exec(QStringLiteral("delete from t_log where ID % 4 <> 0"));
    db().execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 before = QFileInfo(shop->dbPath()).size();
    const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("优化前的备份"));
    CompactDatabase(db(), safety);
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(LogRows(db()), 1000);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where ID % 4 <> 0")).toInt(), 0);
    EXPECT_EQ(IntegrityCheck(db()), QStringLiteral("ok"));
    EXPECT_LT(QFileInfo(shop->dbPath()).size(), before);
    EXPECT_EQ(rowsIn(safety), 1000);
    // A failed safety copy stops the compacting.
    EXPECT_THROW(CompactDatabase(db(), shop->file(QStringLiteral("no/such/x.db"))), BackupError);
    EXPECT_EQ(LogRows(db()), 1000);
}
