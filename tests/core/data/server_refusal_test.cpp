// A server that refuses the program for a reason of its own: the shop's password changed, its
// database dropped or renamed, the server full, a statement stopped by the server, a database
// that takes no writes. Each is told by its cause, at the login and to a program whose
// connection it meets, in one line (the server's own words go to the error log); the program
// comes back by itself once the cause is gone, and tries a refused password at most once a
// minute (a server that locks an account out after failed logins would lock the shop out).
//
// A server of the test's own, where the shop's role logs in with a password (the shop's
// computers reach it through a relay that stands for the network, support/tcp_relay.h), and
// whose probe pauses the test steps (support/probe_clock.h).
#include "core/data/failurekind.h"
#include "core/data/failurelog.h"
#include "core/login/dbchoice.h"
#include "core/login/login.h"
#include "core/shell/newshop.h"
#include "support/fixtures.h"
#include "support/loop_watch.h"
#include "support/pg_cluster.h"
#include "support/pg_server.h"
#include "support/probe_clock.h"
#include "support/tcp_relay.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace syt;
using namespace syt::test;

namespace {

const QString kShop = QStringLiteral("refusal_shop");
const QString kSpare = QStringLiteral("refusal_spare");  // a copy of the shop, to stand for it once it is dropped
const QString kMoved = QStringLiteral("refusal_moved");
const int kMaxConnections = 12;
const int kPort = 5432;  // of the test's own server, on a socket in its own folder

class ServerRefusalTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        if (!OnServer())
            GTEST_SKIP() << "the program's server connection";
        m_cluster = std::make_unique<ThrowAwayCluster>(QStringLiteral("/tmp/syt-refusal-"));
        // The server's own user over its socket; anyone else with a password.
        {
            QFile hba(m_cluster->dir() + QStringLiteral("/data/pg_hba.conf"));
            ASSERT_TRUE(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
            hba.write("local all " + ThrowAwayCluster::user().toUtf8() + " trust\nlocal all all scram-sha-256\n");
        }
        m_cluster->start(kPort, false,
                         {QStringLiteral("max_connections=%1").arg(kMaxConnections), QStringLiteral("superuser_reserved_connections=3")}, true);
        m_relay = std::make_unique<TcpRelay>(QStringLiteral("%1/.s.PGSQL.%2").arg(m_cluster->dir()).arg(kPort));
        m_previousPassFile = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", path("pgpass").toLocal8Bit());
        admin(QStringLiteral("create role shop login createdb password 'pw-one'"));
        usePassword("pw-one");
        CreateShopDatabase(address());
        admin(QStringLiteral("create database %1 template %2").arg(kSpare, kShop));
    }
    void TearDown() override
    {
        m_admin = QSqlDatabase();
        m_fillers.clear();
        for (const QString& name : m_connections)
            QSqlDatabase::removeDatabase(name);
        m_connections.clear();
        Db::main().close();
        m_relay.reset();
        m_cluster.reset();
        if (m_previousPassFile.isEmpty())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", m_previousPassFile);
        ProgramFolderTest::TearDown();
    }

    // The shop's address as its computers have it: through the relay, as the role shop.
    QString address(const QString& database = kShop) const
    {
        return QStringLiteral("postgresql://shop@127.0.0.1:%1/%2").arg(m_relay->port()).arg(database);
    }
    QString where() const { return QStringLiteral("127.0.0.1:%1").arg(m_relay->port()); }
    // The password the shop's computers keep in their password file.
    void usePassword(const char* password)
    {
        QFile f(path("pgpass"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("127.0.0.1:%1:*:shop:%2\n").arg(m_relay->port()).arg(QLatin1String(password)).toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // A connection of the server's own user, kept until the test ends.
    QSqlDatabase connection(const QString& database)
    {
        const QString name = QStringLiteral("refusal-%1").arg(m_connections.size());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_cluster->dir());
        db.setPort(kPort);
        db.setUserName(ThrowAwayCluster::user());
        db.setDatabaseName(database);
        m_connections << name;
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    }
    // One statement of the server's administrator, on the maintenance database.
    QVariant admin(const QString& sql)
    {
        if (!m_admin.isValid())
            m_admin = connection(QStringLiteral("postgres"));
        QSqlQuery q(m_admin);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // Ends the sessions of the shop's role, and returns once they are gone.
    void endShopSessions()
    {
        admin(QStringLiteral("select pg_terminate_backend(pid, 60000) from pg_stat_activity where usename='shop'"));
    }
    // Connections of the server's own user until the shop's role finds no room.
    void fillTheServer()
    {
        for (;;) {
            try {
                Db probe(QStringLiteral("refusal-room"));
                probe.ConnectServerDatabase(address());
            } catch (const DbError& e) {
                ASSERT_EQ(LinkCauseOf(e.message()), LinkCause::ServerFull) << e.message().toStdString();
                return;
            }
            ASSERT_LT(m_fillers.size(), kMaxConnections) << "the server never said it was full";
            m_fillers.push_back(connection(QStringLiteral("postgres")));
        }
    }
    void emptyTheServer()
    {
        for (QSqlDatabase& f : m_fillers)
            f.close();
        m_fillers.clear();
    }
    // Stands the database in as it was made, after it was dropped.
    void spareForShop() { admin(QStringLiteral("alter database %1 rename to %2").arg(kSpare, kShop)); }

    // The login's words for the shop; empty when it logged in.
    QString loginSays()
    {
        const LoginOutcome r = RunLoginSequence(Db::main(), address(), QStringLiteral("001"), QStringLiteral("666"));
        Db::main().close();
        return r.status == LoginStatus::LoggedIn ? QString() : ConnectFailureText(address(), r.error);
    }

    std::unique_ptr<ThrowAwayCluster> m_cluster;
    std::unique_ptr<TcpRelay> m_relay;
    QByteArray m_previousPassFile;
    QStringList m_connections;
    QSqlDatabase m_admin;
    std::vector<QSqlDatabase> m_fillers;
};

// A connected program of the shop, with what its connection said ("lost" true, "mended" false).
struct Program {
    Db db{QStringLiteral("refusal-program")};
    std::vector<bool> said;

    explicit Program(const QString& address)
    {
        db.setServerWatch([this](bool lost) { said.push_back(lost); });
        db.ConnectDatabase(address);
    }
    ~Program()
    {
        db.setServerWatch({});
        db.close();
    }
    // What an action is told while its server refuses it, and how long it took; empty when it ran.
    QString refused(qint64* ms = nullptr)
    {
        QElapsedTimer took;
        took.start();
        QString reason;
        try {
            db.scalar(QStringLiteral("select count(*) from t_jbsz"));
        } catch (const DbLost& e) {
            reason = FailureReason(e);
        }
        if (ms)
            *ms = took.elapsed();
        return reason;
    }
};

}  // namespace

TEST_F(ServerRefusalTest, EachRefusalIsToldByItsCauseAtTheLoginAndToAProgramThatMeetsItAndTheProgramComesBack)
{
    const QString away = QStringLiteral("与数据库服务器的连接已断开，");
    const struct {
        const char* what;
        std::function<void()> cause;
        std::function<void()> gone;
        QString login;       // what the login says
        LinkCause found;     // what the program's probe finds
        QString told;        // what the program's actions are told
        QString status;      // what the status bar adds
    } cases[] = {
        {"password changed", [&] { admin(QStringLiteral("alter role shop password 'pw-two'")); },
         [&] { admin(QStringLiteral("alter role shop password 'pw-one'")); },
         QStringLiteral("连接失败\n数据库服务器 %1 不接受用户 shop 的口令：请核对 ~/.pgpass 中主机为 127.0.0.1 的那一行（服务器换过口令时要改）").arg(where()),
         LinkCause::Password,
         away + QStringLiteral("服务器不接受本机的口令（口令已更改）：请在本机用户的 ~/.pgpass 中写入新口令，程序会自动重新连接"),
         QStringLiteral("口令已更改")},
        {"database dropped", [&] { admin(QStringLiteral("drop database %1 with (force)").arg(kShop)); }, [&] { spareForShop(); },
         QStringLiteral("连接失败\n数据库服务器 %1 上没有数据库 refusal_shop").arg(where()), LinkCause::NoDatabase,
         away + QStringLiteral("服务器上的数据库不存在（已删除或改名）：请服务器管理员恢复，程序会自动重新连接"),
         QStringLiteral("数据库不存在")},
        {"database renamed", [&] { admin(QStringLiteral("alter database %1 rename to %2").arg(kShop, kMoved)); },
         [&] { admin(QStringLiteral("alter database %1 rename to %2").arg(kMoved, kShop)); },
         QStringLiteral("连接失败\n数据库服务器 %1 上没有数据库 refusal_shop").arg(where()), LinkCause::NoDatabase,
         away + QStringLiteral("服务器上的数据库不存在（已删除或改名）：请服务器管理员恢复，程序会自动重新连接"),
         QStringLiteral("数据库不存在")},
        {"server full", [&] { fillTheServer(); }, [&] { emptyTheServer(); },
         QStringLiteral("连接失败\n数据库服务器 %1 拒绝连接：服务器连接数已满，请关闭不用的程序或稍后再试").arg(where()),
         LinkCause::ServerFull, away + QStringLiteral("服务器连接数已满：请关闭不用的程序或稍后再试，程序会自动重新连接"),
         QStringLiteral("服务器连接数已满")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeClock clock;
        Program program(address());
        // The program's session ends, and its first try to get in again is turned away, while
        // nothing may connect; its next try waits for the test's clock, and the cause comes.
        admin(QStringLiteral("alter database %1 allow_connections false").arg(kShop));
        endShopSessions();
        ASSERT_TRUE(RunEventsUntil([&] { return !program.said.empty(); })) << "the program never saw its session end";
        ASSERT_GE(clock.nextPause().ends, 0);
        admin(QStringLiteral("alter database %1 allow_connections true").arg(kShop));
        c.cause();

        EXPECT_EQ(loginSays().toStdString(), c.login.toStdString());

        // The program's next try meets the cause: its actions are told it at once, and the
        // status bar names it.
        for (ProbeClock::Pause p = clock.nextPause(); program.db.serverLostCause() != c.found; p = clock.nextPause()) {
            ASSERT_GE(p.ends, 0) << "the program's tries never found the cause";
            clock.advanceTo(p.ends);
        }
        qint64 ms = 0;
        EXPECT_EQ(program.refused(&ms).toStdString(), c.told.toStdString());
        EXPECT_LT(ms, kAtOnceMs);
        EXPECT_EQ(LinkCauseWords(program.db.serverLostCause()), c.status);

        // The cause goes: the program's next try gets in, with no login; and so does a login.
        c.gone();
        clock.advanceTo(clock.nextPause().ends);
        ASSERT_TRUE(RunEventsUntil([&] { return program.said.size() == 2; })) << "never mended";
        EXPECT_EQ(program.said, (std::vector<bool>{true, false}));
        EXPECT_EQ(program.refused(), QString());
        EXPECT_EQ(loginSays(), QString());
    }
}

// The password changed under a running program: its tries to get in again are refused, and
// the next waits a minute, whatever the program is asked meanwhile; the error log keeps the
// server's words.
TEST_F(ServerRefusalTest, ARefusedPasswordIsTriedAtMostOnceAMinute)
{
    ProbeClock clock;
    Program program(address());
    admin(QStringLiteral("alter role shop password 'pw-two'"));
    endShopSessions();
    ASSERT_TRUE(RunEventsUntil([&] { return !program.said.empty(); }));
    ProbeClock::Pause pause = clock.nextPause();
    ASSERT_EQ(program.db.serverLostCause(), LinkCause::Password);

    // Over the minute after the refused try, the program's actions are told at once, and no try
    // reaches the server.
    const int tries = m_relay->taken();
    const qint64 refusedAt = pause.begins;
    for (; pause.ends - refusedAt < kRefusedLoginRetryMs; pause = clock.nextPause()) {
        ASSERT_GE(pause.ends, 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(program.refused().contains(QStringLiteral("口令已更改")));
        clock.advanceTo(pause.ends);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(program.refused().contains(QStringLiteral("口令已更改")));
    EXPECT_EQ(m_relay->taken() - tries, 0);
    try {
        program.db.scalar(QStringLiteral("select 1"));
    } catch (const DbLost& e) {
        EXPECT_EQ(QuotedState(e.message()), QStringLiteral("28P01")) << e.message().toStdString();
    }
    // A minute on, one try; refused again, the next a minute after it.
    clock.advanceTo(pause.ends);
    pause = clock.nextPause();
    EXPECT_EQ(m_relay->taken() - tries, 1);
    EXPECT_EQ(pause.ends - pause.begins, kRefusedLoginRetryMs);
}

// The server stops a statement (an administrator cancels it): the login, and a program's
// action, say so; the next statement runs.
TEST_F(ServerRefusalTest, AStatementTheServerStopsIsToldSo)
{
    // Cancels every statement of the shop's role that waits so, until it ends.
    class Canceller {
    public:
        Canceller(const ThrowAwayCluster& cluster, const QString& waiting)
            : m_thread([this, dir = cluster.dir(), waiting] {
                  {
                      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("refusal-canceller"));
                      db.setHostName(dir);
                      db.setPort(kPort);
                      db.setUserName(ThrowAwayCluster::user());
                      db.setDatabaseName(QStringLiteral("postgres"));
                      if (db.open()) {
                          QSqlQuery q(db);
                          WaitUntil([&] {
                              if (q.exec(QStringLiteral("select count(pg_cancel_backend(pid)) from pg_stat_activity where usename='shop' and ") +
                                         waiting) &&
                                  q.next())
                                  m_cancelled += q.value(0).toInt();
                              return bool(m_stop);
                          });
                      }
                  }
                  QSqlDatabase::removeDatabase(QStringLiteral("refusal-canceller"));
              })
        {
        }
        ~Canceller()
        {
            m_stop = true;
            m_thread.join();
        }
        int cancelled() const { return m_cancelled; }

    private:
        std::atomic<bool> m_stop{false};
        std::atomic<int> m_cancelled{0};
        std::thread m_thread;
    };
    const QString stopped = QStringLiteral("服务器中止了该语句，本次操作没有完成，请再试一次");

    // The login's read of the users waits for a lock another session holds: stopped.
    QSqlDatabase holder = connection(kShop);
    QSqlQuery lock(holder);
    ASSERT_TRUE(lock.exec(QStringLiteral("begin")));
    ASSERT_TRUE(lock.exec(QStringLiteral("lock table t_user_info in access exclusive mode")));
    {
        const Canceller canceller(*m_cluster, QStringLiteral("wait_event_type='Lock'"));
        EXPECT_EQ(loginSays().toStdString(), (QStringLiteral("连接失败\n在数据库服务器 %1 上登录时出错：").arg(where()) + stopped).toStdString());
        EXPECT_GE(canceller.cancelled(), 1);
    }
    ASSERT_TRUE(lock.exec(QStringLiteral("rollback")));
    EXPECT_EQ(loginSays(), QString());

    // A long report of a program, stopped.
    Program program(address());
    {
        const Canceller canceller(*m_cluster, QStringLiteral("wait_event='PgSleep'"));
        try {
            program.db.scalar(QStringLiteral("select count(*) from (select pg_sleep(%1)) s").arg(kHangGuardMs / 1000));
            ADD_FAILURE() << "not stopped";
        } catch (const DbError& e) {
            EXPECT_EQ(FailureReason(e), stopped) << e.message().toStdString();
        }
    }
    EXPECT_EQ(program.db.scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
    EXPECT_FALSE(program.db.serverLost());
}

// The server takes no writes (it came back as a standby): a posting says the database is
// read-only, not that a file is; once the server takes writes again, so does the program.
TEST_F(ServerRefusalTest, ADatabaseThatTakesNoWritesIsToldSoUntilItTakesThem)
{
    Program program(address());
    m_cluster->stop();
    QFile signal(m_cluster->dir() + QStringLiteral("/data/standby.signal"));
    ASSERT_TRUE(signal.open(QIODevice::WriteOnly));
    signal.close();
    m_cluster->start(kPort, false, {QStringLiteral("max_connections=%1").arg(kMaxConnections)}, true);
    m_admin = connection(QStringLiteral("postgres"));

    const QString readOnly = QStringLiteral("数据库为只读，服务器不接受写入：请服务器管理员处理，恢复后再试");
    const auto post = [&program]() -> QString {
        try {
            Transaction t(program.db);
            program.db.exec(QStringLiteral("insert into t_log(czzy) values('只读时')"));
            t.commit();
        } catch (const DbError& e) {
            return FailureReason(e);
        }
        return {};
    };
    // Its connection mends on the server as it is; its reads run, its writes are refused.
    ASSERT_TRUE(RunEventsUntil([&] { return program.said.size() == 2; })) << "never mended";
    EXPECT_EQ(program.db.scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
    EXPECT_EQ(post(), readOnly);
    EXPECT_EQ(loginSays().toStdString(), QString().toStdString());

    admin(QStringLiteral("select pg_promote()"));
    EXPECT_EQ(post(), QString());
    EXPECT_EQ(program.db.scalar(QStringLiteral("select count(*) from t_log where czzy='只读时'")).toInt(), 1);
}
