/*
 * Builds the shops and program folders the tests run against. CopyFreshShop makes one fresh shop
 * per test program, either as a template file or as a database on the test server, and copies it
 * to each new path. TempShop and FileAndServerTest call it after pointing AppPaths at their temp
 * folder. The fixtures share global state: Db::main(), Session::current(), the logged-in flag and
 * the program folder. So each SetUp sets that state, and each TearDown or destructor resets it,
 * closing connections before a server database is dropped.
 */
#include "support/fixtures.h"

#include "core/data/apppaths.h"
#include "core/login/login.h"
#include "core/shell/newshop.h"
#include "core/shell/session.h"
#include "support/pg_server.h"

#include <QCoreApplication>
#include <QFile>

namespace syt::test {

namespace {

// Database names on the test server: unique per program and shop.
QString serverName(const char* what)
{
    // One count for every kind of name, so a program gives "fresh_4321_1", then "shop_4321_2". The
    // pid keeps programs running side by side apart, and the count keeps one program's databases
    // apart.
    static int n = 0;
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid()).arg(++n);
}

}  // namespace

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void CopyFreshShop(const QString& path)
{
    if (IsServerAddress(path)) {
        // Made once, on the first server path, and kept as the template that copyDatabase clones
        // on the server for each later shop.
        static const QString fresh = [] {
            const QString name = serverName("fresh");
            CreateShopDatabase(PgServer::instance().address(name));
            return name;
        }();
        PgServer::instance().copyDatabase(ServerAddress::parse(path)->database, fresh);
        return;
    }
    // Hashing the administrator's password costs tens of milliseconds: build the fresh shop
    // once per test program and copy it.
    static QTemporaryDir templateDir;
    static const QString templ = [] {
        const QString p = templateDir.path() + QStringLiteral("/fresh.db");
        CreateShopDatabase(p);
        return p;
    }();
    if (!QFile::copy(templ, path))
        throw DbError(QStringLiteral("cannot copy the fresh shop to ") + path);
    // The copy keeps only owner read and write, whatever permissions it came with.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void ProgramFolderTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    AppPaths::setProgramDir(dir.path());
    // Clears any operator an earlier test left logged in.
    Session::current() = Session();
    SetLoggedIn(false);
}

void ProgramFolderTest::TearDown()
{
    Db::main().close();
    Session::current() = Session();
    SetLoggedIn(false);
    AppPaths::setProgramDir(QString());
}

void LogInAs(int userid, const QString& name)
{
    Session s;
    s.userid = userid;
    s.name = name;
    Session::current() = s;
}

TempShop::TempShop(bool connect, ShopPlace place) : m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid())
        throw DbError(QStringLiteral("no temp folder"));
    AppPaths::setProgramDir(m_dir->path());
    // A server shop when asked for, or when AsRun falls on a run with SYT_TEST_SERVER; a File
    // place never. m_server is set before CopyFreshShop because dbPath() reads it.
    if (place == ShopPlace::Server || (OnServer() && place == ShopPlace::AsRun))
        m_server = serverName("shop");
    CopyFreshShop(dbPath());
    if (connect)
        Db::main().ConnectDatabase(dbPath());
}

TempShop::~TempShop()
{
    // The connection is closed before its server database is dropped.
    Db::main().close();
    if (!m_server.isEmpty())
        PgServer::instance().drop(m_server);
    Session::current() = Session();
    AppPaths::setProgramDir(QString());
}

QString TempShop::dir() const
{
    return m_dir->path() + QStringLiteral("/");
}

QString TempShop::dbPath() const
{
    if (!m_server.isEmpty())
        return PgServer::instance().address(m_server);
    return dir() + QStringLiteral("data.db");
}

void FileAndServerTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    AppPaths::setProgramDir(m_dir.path());
    m_server = serverName("side");
    const QString file = m_dir.path() + QStringLiteral("/data.db");
    // Throws when the test server cannot start: such a test needs it in either pass.
    const QString address = PgServer::instance().address(m_server);
    CopyFreshShop(file);
    CopyFreshShop(address);
    m_file.ConnectDatabase(file);
    m_pg.ConnectDatabase(address);
    // Each Db picks its engine from the path it was given; these checks confirm the pair really is
    // one of each.
    ASSERT_EQ(m_file.engine(), Engine::Sqlite);
    ASSERT_EQ(m_pg.engine(), Engine::Postgres);
    LogInAs(1);
}

void FileAndServerTest::TearDown()
{
    m_file.close();
    m_pg.close();
    PgServer::instance().drop(m_server);
    Session::current() = Session();
    AppPaths::setProgramDir(QString());
}

}  // namespace syt::test
