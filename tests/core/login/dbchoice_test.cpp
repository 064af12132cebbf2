// The login's choice of database as config.ini keeps it, and what a connection that fails
// says: for a server, the reason naming host and port, from the failures a real server gives.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/data/schemastate.h"
#include "core/login/dbchoice.h"
#include "core/login/login.h"
#include "core/login/upgrade.h"
#include "core/shell/passwords.h"
#include "core/shell/newshop.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "support/pg_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace syt;
using namespace syt::test;

namespace {

// Fixture whose helpers read the DATA section of the config and run a login that must fail at
// connecting, returning the text the login window would show for it.
class DbChoiceTest : public ProgramFolderTest {
protected:
    // Reads one key of the DATA section, where SaveDatabaseChoice keeps the choice; the tests
    // check the saved choice key by key through this.
    static QString data(const char* key) { return Config().ReadString(QStringLiteral("DATA"), QLatin1String(key)); }
    // What the login window says after a login on path failed.
    static QString failure(const QString& path)
    {
        // The user number and password are arbitrary: each path given here is expected to fail
        // while connecting, so the credentials are never reached in a passing case.
        const LoginOutcome r = RunLoginSequence(Db::main(), path, QStringLiteral("001"), QStringLiteral("666"));
        // EXPECT rather than ASSERT, so the text is still built and compared when the status
        // differs; the path is streamed to name the failing case.
        EXPECT_EQ(r.status, LoginStatus::ConnectFailed) << path.toStdString();
        return ConnectFailureText(path, r.error);
    }
};

// A port of 127.0.0.1 that was free a moment ago: nothing listens there.
int closedPort()
{
    // Binds to port 0 on loopback so the system assigns a free port, reads that port back with
    // getsockname, then closes the socket without ever listening, so a connection to it is
    // refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // If bind or getsockname fails, port stays 0 and the caller gets 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

QString unique(const char* what)
{
    // Suffixes the process id, e.g. "choice_ours_4242", so test processes sharing one server use
    // distinct databases and roles.
    return QStringLiteral("%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

}  // namespace

TEST_F(DbChoiceTest, KeptInConfigWithoutAPasswordAndSwitchedBackInOneChoice)
{
    // Before this test saves anything, the choice read back is the default database file and not a
    // server.
    DatabaseChoice none = ChosenDatabase();
    EXPECT_FALSE(none.server);
    EXPECT_EQ(none.path(), AppPaths::defaultDatabase());

    DatabaseChoice c;
    c.file = QStringLiteral("/srv/shop/data.db");
    c.server = true;
    c.address.host = QStringLiteral("192.168.1.10");
    c.address.port = 5433;
    c.address.database = QStringLiteral("shiyuntong");
    c.address.user = QStringLiteral("shop");
    SaveDatabaseChoice(c);
    // A server choice's path() is a postgresql URI of user@host:port/database; the file path is
    // saved beside it but not used in the path.
    EXPECT_EQ(ChosenDatabase().path(), QStringLiteral("postgresql://shop@192.168.1.10:5433/shiyuntong"));
    // The section holds these keys and no others: no password among them.
    QStringList keys = Config().ReadSection(QStringLiteral("DATA"));
    // Sorted so the comparison does not depend on the order ReadSection returns keys in.
    keys.sort();
    EXPECT_EQ(keys, QStringList({QStringLiteral("DATAONE"), QStringLiteral("DUANKOU"), QStringLiteral("FUWUQI"),
                                 QStringLiteral("SHUJUKU"), QStringLiteral("YONGHU"), QStringLiteral("ZHUJI")}));
    EXPECT_EQ(data("DATAONE"), QStringLiteral("/srv/shop/data.db"));
    EXPECT_EQ(data("FUWUQI"), QStringLiteral("1"));
    EXPECT_EQ(data("ZHUJI"), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(data("DUANKOU"), QStringLiteral("5433"));

    // Back to the file, and to the server again: the other's keys wait unchanged.
    c.server = false;
    SaveDatabaseChoice(c);
    EXPECT_EQ(ChosenDatabase().path(), QStringLiteral("/srv/shop/data.db"));
    EXPECT_EQ(data("SHUJUKU"), QStringLiteral("shiyuntong"));
    c.server = true;
    SaveDatabaseChoice(c);
    EXPECT_EQ(ChosenDatabase().path(), QStringLiteral("postgresql://shop@192.168.1.10:5433/shiyuntong"));

    // A socket folder, and no user: libpq takes this computer's user.
    c.address.host = QStringLiteral("/var/run/postgresql");
    c.address.port = 5432;
    c.address.user.clear();
    SaveDatabaseChoice(c);
    const DatabaseChoice socket = ChosenDatabase();
    EXPECT_EQ(socket.address.host, QStringLiteral("/var/run/postgresql"));
    // An empty user is saved and read back as an empty string, not as some default name.
    EXPECT_EQ(socket.address.user, QString());
    // The display name shows host, port and database, but no user.
    EXPECT_EQ(DatabaseDisplayName(socket.path()), QStringLiteral("服务器 /var/run/postgresql:5432/shiyuntong"));
}

// A postgresql URI written straight into DATAONE is read as a server choice, while the file falls
// back to the default database path.
TEST_F(DbChoiceTest, AnAddressWrittenIntoDataoneAndAHalfWrittenServer)
{
    IniFile ini = Config();
    ini.WriteString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), QStringLiteral("postgresql://shop@server/shiyuntong"));
    DatabaseChoice c = ChosenDatabase();
    EXPECT_TRUE(c.server);
    EXPECT_EQ(c.address.host, QStringLiteral("server"));
    EXPECT_EQ(c.file, AppPaths::defaultDatabase());

    // A server without its host stays the choice, and says what it lacks.
    ini.WriteString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), QStringLiteral("/srv/shop/data.db"));
    // The server switch is set with no host, port or database keys written at all.
    ini.WriteBool(QStringLiteral("DATA"), QStringLiteral("FUWUQI"), true);
    c = ChosenDatabase();
    EXPECT_TRUE(c.server);
    // CheckServerFields reports the first missing or wrong field in the order host, port,
    // database, and an empty string when all are fine: port 70000 exceeds 65535, then port 5432
    // passes and the empty database name is reported.
    EXPECT_EQ(CheckServerFields(c.address), QStringLiteral("请填写服务器地址（主机名、IP 地址，或本机套接字目录）"));
    c.address.host = QStringLiteral("server");
    c.address.port = 70000;
    EXPECT_EQ(CheckServerFields(c.address), QStringLiteral("端口应是 1 到 65535 之间的数"));
    c.address.port = 5432;
    EXPECT_EQ(CheckServerFields(c.address), QStringLiteral("请填写数据库名"));
    c.address.database = QStringLiteral("shop");
    EXPECT_EQ(CheckServerFields(c.address), QString());

    // Accepts letters, digits and underscores; a leading digit, a hyphen, a quote or an empty name
    // are all rejected.
    EXPECT_TRUE(PlainDatabaseName(QStringLiteral("shop_2")));
    for (const char* no : {"2shop", "shop-2", "shop\"; drop", ""})
        EXPECT_FALSE(PlainDatabaseName(QString::fromLatin1(no))) << no;
}

TEST_F(DbChoiceTest, AFailedConnectionNamesTheServerAndWhy)
{
    PgServer& server = PgServer::instance();
    const QString dirHost = server.socketDir();
    const QString ours = unique("choice_ours");
    const QString foreign = unique("choice_foreign");
    // Dropped before creating, so databases left by an earlier aborted run do not make creation
    // fail.
    server.drop(ours);
    server.drop(foreign);
    CreateShopDatabase(server.address(ours));
    // An empty database, not made by CreateShopDatabase, which the login must tell apart from a
    // shop.
    server.createEmpty(foreign);
    // A folder with no server socket in it, so connecting through it fails the way a closed port
    // does.
    QTemporaryDir empty;
    const int port = closedPort();
    // A role at its limit of connections, and a role of no limit on a database at its own:
    // the server is full for them, whatever else their words name.
    const QString full = unique("choice_full"), clerk = unique("choice_clerk"), limited = unique("choice_limited");
    server.drop(limited);
    CreateShopDatabase(server.address(limited));
    server.admin(QStringLiteral("drop role if exists %1").arg(full));
    server.admin(QStringLiteral("drop role if exists %1").arg(clerk));
    // A role with a connection limit of 0: every login as it is refused.
    server.admin(QStringLiteral("create role %1 login connection limit 0").arg(full));
    server.admin(QStringLiteral("create role %1 login").arg(clerk));
    // The database itself is limited to 0 connections, so clerk, whose role has no limit, is still
    // refused.
    server.admin(QStringLiteral("alter database %1 connection limit 0").arg(limited));
    // Both full cases must give this same text, naming the socket folder as host and port 5432.
    const QString serverFull = QStringLiteral("连接失败\n数据库服务器 %1:5432 拒绝连接：服务器连接数已满，请关闭不用的程序或稍后再试").arg(dirHost);

    const struct {
        QString path;
        QString text;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.db")), QStringLiteral("连接失败")},
        {QStringLiteral("postgresql://shop@127.0.0.1:%1/shiyuntong").arg(port),
         QStringLiteral("连接失败\n无法连接数据库服务器 127.0.0.1:%1，请确认服务器已开启，地址和端口无误").arg(port)},
        {QStringLiteral("postgresql://shop@/shiyuntong?host=%1&port=5432").arg(empty.path()),
         QStringLiteral("连接失败\n无法连接数据库服务器 %1:5432，请确认服务器已开启，地址和端口无误").arg(empty.path())},
        {server.address(QStringLiteral("nosuchshop")),
         QStringLiteral("连接失败\n数据库服务器 %1:5432 上没有数据库 nosuchshop").arg(dirHost)},
        {QStringLiteral("postgresql://nobody@/%1?host=%2&port=5432").arg(ours, dirHost),
         QStringLiteral("连接失败\n数据库服务器 %1:5432 上没有用户 nobody：请核对用户名").arg(dirHost)},
        {server.address(foreign),
         QStringLiteral("连接失败\n数据库服务器 %1:5432 上的数据库 %2 不是本软件的数据库").arg(dirHost, foreign)},
        {QStringLiteral("postgresql://%1@/%2?host=%3&port=5432").arg(full, ours, dirHost), serverFull},
        {QStringLiteral("postgresql://%1@/%2?host=%3&port=5432").arg(clerk, limited, dirHost), serverFull},
    };
    // Each case covers one failure: a missing file gets only the heading, and each server failure
    // names host and port with its own reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(failure(c.path).toStdString(), c.text.toStdString());
        // A failed connection must leave no one logged in.
        EXPECT_FALSE(LoggedIn());
    }
    server.drop(ours);
    server.drop(foreign);
    server.drop(limited);
    // The roles are dropped after the databases they were refused by.
    server.admin(QStringLiteral("drop role %1").arg(full));
    server.admin(QStringLiteral("drop role %1").arg(clerk));
}

TEST_F(DbChoiceTest, AShopOnAServerLogsInAndItsPlainPasswordsAreHashedFirst)
{
    PgServer& server = PgServer::instance();
    const QString name = unique("choice_login");
    server.drop(name);
    const QString address = server.address(name);
    // A real shop schema on the server, into which a user is then written directly.
    CreateShopDatabase(address);
    {
        // A user written by hand with a plain password, as an old release kept them.
        Db other(QStringLiteral("choice-plain"));
        other.ConnectDatabase(address);
        other.exec(QStringLiteral("insert into t_user_info(userid,userbh,name,pass) values(7,'007','张三','abc')"));
    }
    // A wrong password on an existing user gives WrongUser, not a connection failure.
    EXPECT_EQ(RunLoginSequence(Db::main(), address, QStringLiteral("007"), QStringLiteral("xyz")).status, LoginStatus::WrongUser);
    // The user number is given with spaces around it and still logs in as 007.
    const LoginOutcome r = RunLoginSequence(Db::main(), address, QStringLiteral(" 007 "), QStringLiteral("abc"));
    EXPECT_EQ(r.status, LoginStatus::LoggedIn) << r.error.toStdString();
    EXPECT_EQ(r.user.name, QStringLiteral("张三"));
    EXPECT_EQ(Session::current().dbPath, address);
    EXPECT_EQ(Db::main().engine(), Engine::Postgres);
    // After the login the stored password is a hash, no longer the plain "abc".
    EXPECT_TRUE(IsPasswordHash(Db::main().scalar(QStringLiteral("select pass from t_user_info where userid=7")).toString()));
    EXPECT_EQ(SchemaVersion(Db::main()), QStringLiteral("235"));
    // Closed first, since PostgreSQL refuses to drop a database that still has a session
    // connected.
    Db::main().close();
    server.drop(name);
}

TEST_F(DbChoiceTest, AFailedNewDatabaseSaysWhy)
{
    PgServer& server = PgServer::instance();
    const QString name = unique("choice_new");
    server.drop(name);
    // Made once here, so creating it again in the cases hits "already exists".
    const ServerAddress made = ServerAddress::parse(server.address(name)).value();
    CreateShopDatabase(made.text());
    ServerAddress badName = made;
    badName.database = QStringLiteral("shop-2");
    const int port = closedPort();
    // A server address on a port nobody listens on.
    const ServerAddress nobodyThere = ServerAddress::parse(QStringLiteral("postgresql://shop@127.0.0.1:%1/shop").arg(port)).value();
    // A shop a newer build made: said so, naming that build's release, and left as it was.
    ServerAddress newer = made;
    newer.database = unique("choice_newer");
    server.drop(newer.database);
    CreateShopDatabase(newer.text());
    // Reads every t_schema_state row as name=value, sorted, on a connection of its own, to show
    // later that failed creations changed nothing.
    const auto stateOf = [&newer] {
        Db db(QStringLiteral("choice-newer"));
        db.ConnectDatabase(newer.text());
        return FirstColumn(db, QStringLiteral("select name || '=' || value from t_schema_state order by name"));
    };
    {
        Db db(QStringLiteral("choice-newer"));
        db.ConnectDatabase(newer.text());
        // The generation is set one past what this build knows and a release label is written, so
        // the database looks upgraded by a newer build.
        db.exec(QStringLiteral("update t_schema_state set value=:g where name='generation'"), {{QStringLiteral(":g"), kSchemaGeneration + 1}});
        db.exec(QStringLiteral("update t_schema_state set value='2099-01-02-abcdef1' where name='release'"));
    }
    const QStringList before = stateOf();

    const struct {
        ServerAddress at;
        QString text;
    } cases[] = {
        {made, QStringLiteral("新建数据库失败\n数据库已存在: 服务器 %1:5432/%2").arg(server.socketDir(), name)},
        {badName, QStringLiteral("新建数据库失败\n数据库名只能由字母、数字和下划线组成: shop-2")},
        {nobodyThere, QStringLiteral("新建数据库失败\n无法连接数据库服务器 127.0.0.1:%1，请确认服务器已开启，地址和端口无误").arg(port)},
        {newer, QStringLiteral("新建数据库失败\n数据库已存在: 服务器 %1:5432/%2\n此数据库已由较新版本的程序（2099-01-02-abcdef1）升级，"
                               "请先把本机程序升级到这一版或更新的版本")
                    .arg(server.socketDir(), newer.database)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.text().toStdString());
        // Stays "made" only if creation succeeds, so a case that wrongly succeeds shows up in the
        // comparison.
        QString said = QStringLiteral("made");
        try {
            CreateShopDatabase(c.at.text());
        } catch (const DbError& e) {
            // CreateFailureText turns the caught error's message into the heading and reason shown
            // to the user.
            said = CreateFailureText(c.at, e.message());
        }
        EXPECT_EQ(said.toStdString(), c.text.toStdString());
    }
    // The newer shop's schema state is as it was before the attempts: creating over it wrote
    // nothing.
    EXPECT_EQ(stateOf(), before);
    server.drop(name);
    server.drop(newer.database);
}
