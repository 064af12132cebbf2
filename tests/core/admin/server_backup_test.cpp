// Backup, restore and compacting of a server's database through PostgreSQL's programs.
#include "core/admin/backup.h"
#include "core/admin/servercopy.h"
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/data/openmarks.h"
#include "core/documents/purchase_receipt.h"
#include "core/posting/worktable.h"
#include "core/admin/log_rows.h"
#include "core/admin/shop_role.h"
#include "support/fixtures.h"
#include "support/books.h"
#include "support/pg_server.h"
#include "support/trading.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace syt;
using namespace syt::admin;
using syt::test::AddLogRows;
using syt::test::LogRows;

namespace {

// The server's copies: on the test server in both passes, in a database of the shop's own
// role reached as that role (a restore refuses a superuser).
class ServerBackupTest : public test::ShopTest {
protected:
    ServerBackupTest() { place = test::ShopPlace::Server; }

    void SetUp() override
    {
        test::ShopTest::SetUp();
        backups = shop->file(QStringLiteral("backups"));
        QDir().mkpath(backups);
        static int n = 0;
        db().close();
        serverName = QStringLiteral("copies_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        address = test::ShopRoleDatabase(serverName);
        db().ConnectDatabase(address);
    }
    void TearDown() override
    {
        db().close();
        test::PgServer::instance().drop(serverName);
        test::ShopTest::TearDown();
    }

    // Runs statements as they are, not through the program's rewriting.
    void sql(Db& d, const QString& statements)
    {
        for (const QString& s : statements.split(u';', Qt::SkipEmptyParts)) {
            if (s.trimmed().isEmpty())
                continue;
            QSqlQuery q(d.handle());
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    QStringList column(Db& d, const QString& select)
    {
        QSqlQuery q(d.handle());
        EXPECT_TRUE(q.exec(select)) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // What the database holds: per table its row count and a checksum of its rows in order
    // (but the mark each restore leaves of its own); per sequence its last value; the views
    // with their recorded statements, the triggers and the functions.
    QMap<QString, QString> fingerprint(Db& d)
    {
        QMap<QString, QString> out;
        for (const QString& table : column(d, QStringLiteral("select tablename from pg_tables where schemaname='public'"))) {
            const QStringList row = column(d, QStringLiteral("select count(*) || ' ' || md5(coalesce(string_agg(cast(t as text), "
                                                             "'|' order by cast(t as text)), '')) from \"%1\" t %2")
                                                  .arg(table, table == QLatin1String("t_schema_state")
                                                                  ? QStringLiteral("where name <> 'restored'")
                                                                  : QString()));
            out.insert(QStringLiteral("table ") + table, row.value(0));
        }
        for (const QString& s : column(d, QStringLiteral("select sequencename || ' ' || coalesce(cast(last_value as text), '-') "
                                                         "from pg_sequences where schemaname='public'")))
            out.insert(QStringLiteral("sequence ") + s.section(u' ', 0, 0), s.section(u' ', 1));
        for (const QString& v : column(d, QStringLiteral("select c.relname || ' ' || coalesce(obj_description(c.oid, 'pg_class'), '') "
                                                         "from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                                         "where n.nspname='public' and c.relkind='v'")))
            out.insert(QStringLiteral("view ") + v.section(u' ', 0, 0), v.section(u' ', 1));
        for (const QString& t : column(d, QStringLiteral("select tgname from pg_trigger where not tgisinternal")))
            out.insert(QStringLiteral("trigger ") + t, QString());
        for (const QString& f : column(d, QStringLiteral("select p.proname from pg_proc p join pg_namespace n on n.oid=p.pronamespace "
                                                         "where n.nspname='public' and not exists (select 1 from pg_depend e "
                                                         "where e.objid=p.oid and e.deptype='e')")))
            out.insert(QStringLiteral("function ") + f, QString());
        return out;
    }


    // Another program on the same database: a connection of its own that holds the mark.
    std::unique_ptr<Db> otherProgram(const QString& name)
    {
        auto d = std::make_unique<Db>(name);
        d->ConnectDatabase(address);
        MarkServerOpen(*d);
        return d;
    }

    // A closed connection's server process lets go of its locks a moment after the close:
    // until the server counts that many others (the hang guard only ends a wait for ever).
    void waitForOthers(int count)
    {
        test::WaitUntil([&] { return OtherProgramsOnServer(db()) == count; });
        ASSERT_EQ(OtherProgramsOnServer(db()), count) << "the server never let go of the closed connections";
    }

    // The restore's work folder (its staged archive and the script, the shop's data in plain
    // text) is gone when the restore ends, however it ends.
    QStringList workLeft()
    {
        return QDir(backups).entryList({QStringLiteral(".restore-*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString safetyCopy() { return BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份")); }

    QString restoreRefusal(const QString& chosen)
    {
        try {
            RestoreDatabase(db(), chosen, safetyCopy());
        } catch (const RestoreRefused& e) {
            return e.message();
        } catch (const BackupError& e) {
            return QStringLiteral("failed: ") + e.message();
        }
        return QStringLiteral("restored");
    }

    QString backups;
    QString serverName;
    QString address;
};

}  // namespace

// Everything changed after the backup, rows, the settings, a table made since, goes back;
// every table, sequence, view (with its recorded statement), trigger and function is as
// the backup had it, and the program goes on writing.
TEST_F(ServerBackupTest, RestoreUndoesEveryChangeSinceTheBackup)
{
    AddLogRows(db(), 20, QStringLiteral("before"));
    const QMap<QString, QString> before = fingerprint(db());
    ASSERT_TRUE(before.contains(QStringLiteral("table t_goods_info")));
    ASSERT_TRUE(before.contains(QStringLiteral("view t_detail")));
    const QString copy = BackupFileIn(backups, BackupTimeStamp());
    BackupDatabase(db(), copy);
    EXPECT_EQ(BackupKindOf(copy), BackupKind::Server);
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));

    AddLogRows(db(), 5, QStringLiteral("after"));
    sql(db(), QStringLiteral("delete from t_log where czzy='before' and ID % 2 = 0; update t_jbsz set BBH='999';"
                             "update t_user_info set name='改过的名字' where userid=1; create table t_after_backup(x integer);"
                             "insert into t_after_backup values (1); drop view t_detail_detail"));
    ASSERT_NE(fingerprint(db()), before);
    const int changedRows = LogRows(db());

    QVector<RestoreStep> steps;
    const QString safety = safetyCopy();
    RestoreDatabase(db(), copy, safety, [&](RestoreStep s) { steps << s; });
    EXPECT_EQ(steps, (QVector<RestoreStep>{RestoreStep::Check, RestoreStep::SafetyCopy, RestoreStep::Replace, RestoreStep::Commit,
                                           RestoreStep::Committed}));
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(db().path(), address);
    const QMap<QString, QString> after = fingerprint(db());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key(), QStringLiteral("(missing)")), it.value()) << it.key().toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("table t_after_backup")));
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(workLeft(), QStringList());

    // The safety copy holds the data as it was just before.
    EXPECT_EQ(BackupKindOf(safety), BackupKind::Server);
    RestoreDatabase(db(), safety, safetyCopy());
    EXPECT_EQ(LogRows(db()), changedRows);
    EXPECT_EQ(db().scalar(QStringLiteral("select BBH from t_jbsz")).toString(), QStringLiteral("999"));
    RestoreDatabase(db(), copy, safetyCopy());

    // The keys go on from where the backup left them, and the connection is marked open again.
    const qint64 lastId = db().scalar(QStringLiteral("select max(ID) from t_log")).toLongLong();
    AddLogRows(db(), 1, QStringLiteral("new"));
    EXPECT_EQ(db().scalar(QStringLiteral("select max(ID) from t_log")).toLongLong(), lastId + 1);
    Db watcher(QStringLiteral("test-watcher"));
    watcher.ConnectDatabase(address);
    EXPECT_EQ(OtherProgramsOnServer(watcher), 1);
}

// An archive whose sequences are behind its rows (made so by hand, or by a tool that set
// them back) restores with each identity past the highest key of its table: the next
// posting takes new keys. A sequence ahead of its rows (the last rows deleted) keeps its
// place, so no deleted key comes back.
TEST_F(ServerBackupTest, KeysGoOnPastTheRestoredRowsWhateverTheArchivesSequencesSay)
{
    test::LogInAs(1);
    test::AddWarehouse(db(), QStringLiteral("一号仓"));
    const int goods = test::AddGoods(db());
    test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
    test::AddEmployee(db(), QStringLiteral("张三"));
    posting::DocumentEntry entry;
    entry.partner = QStringLiteral("华南陶瓷厂");
    entry.handler = QStringLiteral("张三");
    entry.warehouse = QStringLiteral("一号仓");
    entry.date = QDate(2026, 12, 1);
    const auto receive = [&](double quantity) {
        test::AddLine(db(), posting::WorkTable::BuyRk, goods, quantity, 12.5, QStringLiteral("一号仓"));
        return documents::PostPurchaseReceipt(db(), entry);
    };
    ASSERT_GT(receive(40), 0);
    AddLogRows(db(), 10, QStringLiteral("before"));
    sql(db(), QStringLiteral("delete from t_log where ID > (select max(ID) - 3 from t_log)"));
    const qint64 lastLog = column(db(), QStringLiteral("select max(ID) from t_log")).value(0).toLongLong();
    // Every identity but t_log's set back to its start.
    column(db(), QStringLiteral("do $$ declare r record; begin for r in select pg_get_serial_sequence(quote_ident(c.relname), a.attname) s "
                                "from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
                                "where n.nspname = 'public' and a.attidentity <> '' and c.relname <> 't_log' "
                                "loop perform setval(r.s, 1, false); end loop; end $$"));
    const QString copy = backups + QStringLiteral("/behind.db");
    BackupDatabase(db(), copy);
    AddLogRows(db(), 2, QStringLiteral("after"));

    RestoreDatabase(db(), copy, safetyCopy());
    EXPECT_EQ(column(db(), QStringLiteral("select sum(total) from t_bill_detail")), QStringList{QStringLiteral("40")});
    const qint64 headers = column(db(), QStringLiteral("select max(ID) from t_bill_header")).value(0).toLongLong();
    EXPECT_GT(receive(7), 0);
    EXPECT_EQ(column(db(), QStringLiteral("select count(*) from t_bill_header where ID > %1").arg(headers)), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(db(), QStringLiteral("select sum(total) from t_bill_detail")), QStringList{QStringLiteral("47")});
    EXPECT_TRUE(test::BooksBalance(db()));
    AddLogRows(db(), 1, QStringLiteral("new"));
    EXPECT_EQ(column(db(), QStringLiteral("select max(ID) from t_log")).value(0).toLongLong(), lastLog + 4);
}

// Another program connected would have the data replaced under it: refused, naming how
// many, before the safety copy; a connection that is no program (no mark) is not counted.
TEST_F(ServerBackupTest, RestoreIsRefusedWhileOtherProgramsAreConnected)
{
    AddLogRows(db(), 3, QStringLiteral("keep"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    AddLogRows(db(), 2, QStringLiteral("more"));
    Db plain(QStringLiteral("test-plain"));
    plain.ConnectDatabase(address);
    std::unique_ptr<Db> first = otherProgram(QStringLiteral("test-first"));
    std::unique_ptr<Db> second = otherProgram(QStringLiteral("test-second"));

    EXPECT_EQ(restoreRefusal(copy), QStringLiteral("另有2个程序正在使用此数据库（本机），请先关闭它们再恢复"));
    first->close();
    waitForOthers(1);
    EXPECT_EQ(restoreRefusal(copy), QStringLiteral("另有1个程序正在使用此数据库（本机），请先关闭它们再恢复"));
    EXPECT_THROW(RefuseRestoreWhileInUse(db()), RestoreRefused);
    EXPECT_EQ(LogRows(db()), 5);
    EXPECT_EQ(QDir(backups).entryList({QStringLiteral("*恢复前的备份*")}, QDir::Files).size(), 0);

    second.reset();
    waitForOthers(0);
    EXPECT_NO_THROW(RefuseRestoreWhileInUse(db()));
    EXPECT_EQ(restoreRefusal(copy), QStringLiteral("restored"));
    EXPECT_EQ(LogRows(db()), 3);
}

// A copy of the other kind of database is refused with words that say which kind it is;
// the database is not touched.
TEST_F(ServerBackupTest, CopiesOfTheOtherKindAreRefused)
{
    AddLogRows(db(), 3, QStringLiteral("keep"));
    const QString serverCopy = backups + QStringLiteral("/server.db");
    BackupDatabase(db(), serverCopy);

    // A file shop's backup on the server.
    const QString fileCopy = backups + QStringLiteral("/file.db");
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fileCopy).constData(), &h), SQLITE_OK);
        sqlite3_exec(h, "create table t_jbsz(BBH text); insert into t_jbsz values('235');", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    EXPECT_EQ(BackupKindOf(fileCopy), BackupKind::File);
    EXPECT_EQ(restoreRefusal(fileCopy),
              QStringLiteral("所选文件是单机数据库文件的备份，不能恢复到数据库服务器；要把单机的数据搬到服务器上，"
                             "请在登录窗口点“数据库”按钮操作"));
    EXPECT_EQ(LogRows(db()), 3);

    // The server's backup on a file shop.
    QTemporaryDir fileShop;
    const QString filePath = fileShop.filePath(QStringLiteral("data.db"));
    test::CopyFreshShop(filePath);
    Db file(QStringLiteral("test-file-shop"));
    file.ConnectDatabase(filePath);
    const int fileRows = LogRows(file);
    QString refusal;
    try {
        RestoreDatabase(file, serverCopy, fileShop.filePath(QStringLiteral("safety.db")));
    } catch (const RestoreRefused& e) {
        refusal = e.message();
    }
    EXPECT_EQ(refusal, QStringLiteral("所选文件是数据库服务器的备份，不能恢复到单机的数据库文件；"
                                      "请在登录窗口点“数据库”按钮连接到数据库服务器后再恢复"));
    EXPECT_EQ(LogRows(file), fileRows);
    EXPECT_EQ(IntegrityCheck(file), QStringLiteral("ok"));
}

// A copy pg_restore cannot read whole (cut short in its data or in its list, or no archive
// at all), and one that reads but whose rows the program's tables cannot take (a column they
// do not have, a key twice), both leave the database as it was and report
// failure; pg_restore's and the server's own words go to the error log.
TEST_F(ServerBackupTest, AFailedRestoreLeavesTheDatabaseAsItWas)
{
    // Rows that do not compress away, so that the archive is mostly data.
    sql(db(), QStringLiteral("insert into t_log(czrq, userid, czzy) select '2024-01-01 00:00:00', 1, "
                             "md5(cast(random() as text)) || md5(cast(i as text)) from generate_series(1, 20000) as i"));
    const QString whole = backups + QStringLiteral("/whole.db");
    BackupDatabase(db(), whole);
    QByteArray bytes;
    {
        QFile f(whole);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    const auto written = [&](const QString& name, const QByteArray& content) {
        QFile f(backups + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    // Rows that the program's own tables cannot take: a column they do not have, a key twice.
    sql(db(), QStringLiteral("alter table t_log add column extra text"));
    const QString extraColumn = backups + QStringLiteral("/extra-column.db");
    BackupDatabase(db(), extraColumn);
    sql(db(), QStringLiteral("alter table t_log drop column extra; alter table t_log drop constraint t_log_pkey;"
                             "insert into t_log(ID, czrq, userid, czzy) select ID, czrq, userid, 'twice' from t_log "
                             "where ID = (select min(ID) from t_log)"));
    const QString twice = backups + QStringLiteral("/twice.db");
    BackupDatabase(db(), twice);
    sql(db(), QStringLiteral("delete from t_log where czzy = 'twice'; alter table t_log add primary key (ID)"));
    for (const QString& copy : {extraColumn, twice})
        QFile::remove(CopyRecordPath(copy));

    // Another server database with a settings table and nothing else of the shop's.
    const QString foreign = backups + QStringLiteral("/foreign.db");
    {
        const QString name = QStringLiteral("foreign_%1").arg(QCoreApplication::applicationPid());
        test::PgServer::instance().createEmpty(name);
        {
            const QSqlDatabase h = test::PgServer::instance().connect(name, QStringLiteral("test-foreign"));
            QSqlQuery(h).exec(QStringLiteral("create table t_jbsz(bbh text)"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-foreign"));
        Db other(QStringLiteral("test-foreign-db"));
        other.ConnectDatabase(test::PgServer::instance().address(name));
        BackupDatabase(other, foreign);
        other.close();
        test::PgServer::instance().drop(name);
    }

    AddLogRows(db(), 4, QStringLiteral("since the backup"));
    const QMap<QString, QString> now = fingerprint(db());
    const QString damaged = DamagedBackupText();
    const struct {
        QString chosen;
        QString expected;
    } cases[] = {
        {written(QStringLiteral("data-cut.db"), bytes.left(bytes.size() * 3 / 4)), damaged},
        {written(QStringLiteral("list-cut.db"), bytes.left(200)), damaged},
        {written(QStringLiteral("text.db"), QByteArray("PGDMP 其实是一段文字\n").repeated(50)), damaged},
        {written(QStringLiteral("notes.db"), QByteArray("这不是备份\n").repeated(50)), damaged},
        {foreign, QStringLiteral("所选文件缺少本软件的数据表：t_bill_detail、t_bill_header、")},
        {extraColumn, QStringLiteral("所选文件的数据表 t_log 含有本软件没有的列（extra），不能用来恢复")},
        {twice, QStringLiteral("所选文件中数据表 t_log 的数据不能放回本软件的数据表，不能用来恢复")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(restoreRefusal(c.chosen).startsWith(c.expected)) << c.chosen.toStdString() << " → "
                                                                     << restoreRefusal(c.chosen).toStdString();
        ASSERT_TRUE(db().connected());
        EXPECT_EQ(fingerprint(db()), now) << c.chosen.toStdString();
        EXPECT_EQ(workLeft(), QStringList());
    }
    QFile log(FailureLogPath(address));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("pg_restore"))) << logged.toStdString();
    AddLogRows(db(), 1, QStringLiteral("still usable"));
}

// An archive whose rows go into a column the program's table makes itself (goods' display
// name, kept as a plain column where it was made): refused in words that say why, not to be
// tried again, the data as it was.
TEST_F(ServerBackupTest, AnArchiveTheTablesCannotTakeSaysWhyAndNotToTryAgain)
{
    sql(db(), QStringLiteral("insert into t_goods_info(goodsid, company) values (7, '抛光砖');"
                             "alter table t_goods_info alter column goods drop expression"));
    const QString copy = backups + QStringLiteral("/plain-goods.db");
    BackupDatabase(db(), copy);
    const QMap<QString, QString> now = fingerprint(db());
    EXPECT_EQ(restoreRefusal(copy), QStringLiteral("所选文件中数据表 t_goods_info 的数据不能放回本软件的数据表，不能用来恢复"));
    EXPECT_EQ(fingerprint(db()), now);
    EXPECT_EQ(workLeft(), QStringList());
}

// A restored shop's first statements are planned for what its tables hold: the restore
// leaves the planner's statistics of every table it filled.
TEST_F(ServerBackupTest, TheRestoredTablesHaveTheirStatisticsBeforeTheShopWorksOnThem)
{
    AddLogRows(db(), 30, QStringLiteral("before"));
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    ASSERT_EQ(restoreRefusal(copy), QStringLiteral("restored"));
    // reltuples: -1 for a table never analysed, its rows once it is.
    EXPECT_EQ(db().scalar(QStringLiteral("select reltuples from pg_class where relname='t_log' and relkind='r'")).toInt(), LogRows(db()));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                         "where n.nspname='public' and c.relkind='r' and c.reltuples < 0")).toInt(),
              0);
}

// Compacting makes its safety copy, then VACUUM ANALYZE; every row stays.
TEST_F(ServerBackupTest, CompactingVacuumsAndAnalyses)
{
    AddLogRows(db(), 400, QStringLiteral("行"));
    db().exec(QStringLiteral("delete from t_log where ID % 4 <> 0"));
    const int rows = LogRows(db());
    const QString safety = BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("优化前的备份"));
    CompactDatabase(db(), safety);
    EXPECT_EQ(BackupKindOf(safety), BackupKind::Server);
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(LogRows(db()), rows);
    EXPECT_EQ(column(db(), QStringLiteral("select (last_vacuum is not null and last_analyze is not null) "
                                          "from pg_stat_user_tables where relname='t_log'")),
              QStringList{QStringLiteral("true")});
}

// What a pg_dump killed half-way leaves is removed by the next copy, like a file's.
TEST_F(ServerBackupTest, ALeftoverArchiveOfADeadCopyIsRemoved)
{
    const QString dead = backups + QStringLiteral("/2024-03-05 07-08-09.db.part");
    {
        QFile f(dead);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PGDMP\x01\x0e\x00half an archive");
    }
    BackupDatabase(db(), BackupFileIn(backups, BackupTimeStamp()));
    EXPECT_FALSE(QFileInfo::exists(dead));
}

// Where the programs are found: the server's own version among those installed side by
// side, else the first on the search path that is as new as the server (by what it says of
// itself), else the newest installed that is; an older one fails against the server.
TEST(PgToolLookup, TheServersVersionThenOneAsNewOnThePathThenTheNewest)
{
    QTemporaryDir dir;
    const auto tool = [&](const QString& path, bool executable, const char* version = "15.18") {
        QDir().mkpath(QFileInfo(dir.filePath(path)).absolutePath());
        QFile f(dir.filePath(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\necho \"pg_dump (PostgreSQL) ") + version + "\"\n");
        f.close();
        f.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        return dir.filePath(path);
    };
    tool(QStringLiteral("bin-a/pg_dump"), false);  // not executable: skipped
    const QString old14 = tool(QStringLiteral("bin-b/pg_dump"), true, "14.2");
    const QString new16 = tool(QStringLiteral("bin-c/pg_dump"), true, "16.1 (Debian 16.1-1)");
    const QString v9 = tool(QStringLiteral("lib/9/bin/pg_dump"), true);
    tool(QStringLiteral("lib/10/bin/pg_dump"), true);
    tool(QStringLiteral("lib/11/bin/pg_dump"), false);
    tool(QStringLiteral("lib/12/bin/psql"), true);
    const QString v15 = tool(QStringLiteral("lib/15/bin/pg_dump"), true);
    const QString a = dir.filePath(QStringLiteral("bin-a")), b = dir.filePath(QStringLiteral("bin-b")),
                  c = dir.filePath(QStringLiteral("bin-c"));
    const QString lib = dir.filePath(QStringLiteral("lib"));
    EXPECT_EQ(PgToolMajor(new16), 16);

    const struct {
        QStringList path;
        int major;
        QString expected;
    } cases[] = {
        {{a, b, c}, 15, v15},   // the server's own, before any on the path
        {{a, b, c}, 16, new16}, // none installed as new: the path's, skipping the older one
        {{a, b}, 16, QString()},
        {{a, b}, 14, old14},
        {{a}, 11, v15},         // the newest installed
        {{a}, 0, v15},          // version unknown: any
        {{a}, 9, v9},
    };
    for (const auto& t : cases)
        EXPECT_EQ(FindPgTool(QStringLiteral("pg_dump"), t.major, t.path, lib), t.expected) << t.major << " " << t.path.size();
    EXPECT_EQ(FindPgTool(QStringLiteral("pg_restore"), 15, {a}, lib), QString());
}
