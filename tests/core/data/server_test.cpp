// The connection to a PostgreSQL server: its address as config.ini keeps it, a new shop made
// on the server, statements in the file's SQL run there, and a server that cannot be reached
// said in words.
#include "core/data/db.h"
#include "support/pg_server.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

TEST(ServerAddressTest, AddressesReadAndWritten)
{
    const struct {
        const char* text;
        const char* host;
        int port;
        const char* database;
        const char* user;
    } cases[] = {
        {"postgresql://shop@192.168.1.10:5433/shiyuntong", "192.168.1.10", 5433, "shiyuntong", "shop"},
        {"postgresql://shop@server/shiyuntong", "server", 5432, "shiyuntong", "shop"},
        {"postgresql://syt@/t1?host=/tmp/syt-pg-x&port=5432", "/tmp/syt-pg-x", 5432, "t1", "syt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ServerAddress> a = ServerAddress::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->host, QString::fromLatin1(c.host));
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->database, QString::fromLatin1(c.database));
        EXPECT_EQ(a->user, QString::fromLatin1(c.user));
        EXPECT_EQ(ServerAddress::parse(a->text()).value().text(), a->text());
    }
    for (const char* no : {"/home/shop/data.db", "data.db", "postgresql://shop@server/", "http://server/x"})
        EXPECT_FALSE(IsServerAddress(QString::fromLatin1(no))) << no;
    EXPECT_EQ(DatabaseDisplayName(QStringLiteral("postgresql://shop@192.168.1.10:5433/shiyuntong")),
              QStringLiteral("服务器 192.168.1.10:5433/shiyuntong"));
}

TEST(ServerTest, AShopOnTheServerTakesTheFilesStatements)
{
    PgServer& server = PgServer::instance();
    const QString address = server.address(QStringLiteral("server_test_shop"));
    server.drop(QStringLiteral("server_test_shop"));
    Db::CreateDatabase(address);
    EXPECT_THROW(Db::CreateDatabase(address), DbError);
    Db db(QStringLiteral("server-test"));
    db.ConnectDatabase(address);
    EXPECT_EQ(db.engine(), Engine::Postgres);
    EXPECT_TRUE(db.hasTable(QStringLiteral("t_jbsz")));
    EXPECT_TRUE(db.hasColumn(QStringLiteral("t_jbsz"), QStringLiteral("BBH")));
    EXPECT_EQ(db.scalar(QStringLiteral("select ifnull(BBH, 'x') from t_jbsz where BBH=:v"), {{QStringLiteral(":v"), QStringLiteral("235")}})
                  .toString(),
              QStringLiteral("235"));
    {
        Transaction t(db);
        db.exec(QStringLiteral("insert into t_jbsz(BBH) values(:v)"), {{QStringLiteral(":v"), QStringLiteral("236")}});
        EXPECT_GT(db.lastInsertId(), 1);
    }  // rolled back
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
    db.close();
    server.drop(QStringLiteral("server_test_shop"));
}

TEST(ServerTest, ANewShopFillsAnEmptyDatabaseAndLeavesOneWithTablesAlone)
{
    PgServer& server = PgServer::instance();
    const QString empty = QStringLiteral("server_test_empty");
    const QString used = QStringLiteral("server_test_used");
    server.drop(empty);
    server.drop(used);
    // As the server's set-up script leaves it for the first workstation.
    server.createEmpty(empty);
    server.createEmpty(used);
    {
        QSqlDatabase db = server.connect(used, QStringLiteral("server-test-used"));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table notes(a integer); insert into notes values (7)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("server-test-used"));

    Db::CreateDatabase(server.address(empty));
    {
        Db db(QStringLiteral("server-test-filled"));
        db.ConnectDatabase(server.address(empty));
        EXPECT_EQ(db.scalar(QStringLiteral("select BBH from t_jbsz")).toString(), QStringLiteral("235"));
    }
    try {
        Db::CreateDatabase(server.address(used));
        ADD_FAILURE() << "filled a database that holds a table";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库已存在"))) << e.message().toStdString();
    }
    {
        // Still there, as it was: neither dropped nor half filled.
        QSqlDatabase db = server.connect(used, QStringLiteral("server-test-used"));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select string_agg(tablename, ',') || ':' || (select a from notes) from pg_tables "
                                          "where schemaname='public'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("notes:7"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("server-test-used"));
    server.drop(empty);
    server.drop(used);
}

// An administrator's search path on the shop's database or role (a schema of their own first,
// or one that is not there) leaves the program in the shop's own schema.
TEST(ServerTest, AnAdministratorsSearchPathLeavesTheShopInItsSchema)
{
    PgServer& server = PgServer::instance();
    const QString name = QStringLiteral("server_test_path");
    server.drop(name);
    Db::CreateDatabase(server.address(name));
    {
        QSqlDatabase admin = server.connect(name, QStringLiteral("server-test-path-admin"));
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec(QStringLiteral("create schema elsewhere; create table elsewhere.t_jbsz(x integer)")));
        ASSERT_TRUE(q.exec(QStringLiteral("alter database server_test_path set search_path = nowhere, elsewhere")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("server-test-path-admin"));
    {
        Db db(QStringLiteral("server-test-path"));
        db.ConnectDatabase(server.address(name));
        EXPECT_EQ(db.scalar(QStringLiteral("select BBH from t_jbsz")).toString(), QStringLiteral("235"));
        EXPECT_TRUE(db.hasTable(QStringLiteral("t_goods_info")));
    }
    server.drop(name);
}

TEST(ServerTest, AServerThatCannotBeReachedIsSaidWithinSeconds)
{
    Db db(QStringLiteral("server-test-unreachable"));
    QElapsedTimer t;
    t.start();
    try {
        // A closed port of this machine answers at once; an address that does not answer
        // is cut off by the connect time-out.
        db.ConnectDatabase(QStringLiteral("postgresql://shop@127.0.0.1:1/shiyuntong"));
        ADD_FAILURE() << "connected";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法连接数据库服务器 127.0.0.1:1"))) << e.message().toStdString();
    }
    // At once; a minute (far more than a loaded machine needs) would mean waits or retries.
    EXPECT_LT(t.elapsed(), test::kGiveUpOnASilentServerMs) << "a closed port took a minute to say so";
}

// A statement kept prepared is planned for its values outside a posting (a report over a year
// must not take the plan made for a day), and keeps one plan inside a posting's transaction,
// where planning every lookup would cost more than it saves.
TEST(ServerTest, KeptStatementsArePlannedForTheirValuesOutsideAPosting)
{
    PgServer& server = PgServer::instance();
    const QString address = server.address(QStringLiteral("server_test_plans"));
    server.drop(QStringLiteral("server_test_plans"));
    Db::CreateDatabase(address);
    Db db(QStringLiteral("server-test-plans"));
    db.ConnectDatabase(address);
    const QString report = QStringLiteral("select count(*) from t_bill_detail where fsrq between :a and :b");
    const QString lookup = QStringLiteral("select count(*) from t_goods_info where goodsid=:g");
    for (int i = 0; i < 8; ++i)
        db.scalar(report, {{QStringLiteral(":a"), QStringLiteral("2026-01-01")}, {QStringLiteral(":b"), QStringLiteral("2026-12-31")}});
    {
        Transaction t(db);
        for (int i = 0; i < 8; ++i)
            db.scalar(lookup, {{QStringLiteral(":g"), i}});
        t.commit();
    }
    const auto plans = [&db](const QString& like) {
        QSqlQuery q(db.handle());
        q.prepare(QStringLiteral("select generic_plans, custom_plans from pg_prepared_statements where statement like ?"));
        q.addBindValue(like);
        EXPECT_TRUE(q.exec());
        EXPECT_TRUE(q.next()) << like.toStdString();
        return std::pair{q.value(0).toInt(), q.value(1).toInt()};
    };
    EXPECT_EQ(plans(QStringLiteral("%from t_bill_detail where fsrq between%")), std::pair(0, 8));
    EXPECT_GT(plans(QStringLiteral("%from t_goods_info where goodsid=%")).first, 0);
    db.close();
    server.drop(QStringLiteral("server_test_plans"));
}
