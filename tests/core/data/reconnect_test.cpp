// A server's connection that went away under a logged-in program: the server restarted (fast
// or immediate), or the program's session ended by the server. The next statement after the
// server is back mends the connection, with the session's settings and the program's open
// mark, without a new login; while the server is away every statement says so in words; a
// transaction left waiting is ended by the server. The same steps leave a file as it was.
// A server whose network stops answering (a relay in front of it that takes connections
// without a word, or networks of the test's own that drop every packet) is tried beside the
// program's thread: its actions say so within seconds, then at once, and it mends by itself.
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/data/openmarks.h"
#include "link_till.h"
#include "support/fixtures.h"
#include "support/loop_watch.h"
#include "support/pg_server.h"
#include "support/tcp_relay.h"
#include "support/trading.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace syt;
using namespace syt::test;

namespace {

const QString kAway = QStringLiteral("与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试");
const QString kCut = QStringLiteral("与数据库服务器的连接已断开，本次操作没有保存任何内容，连接恢复后请再做一次");

enum class Cut { FastRestart, ImmediateRestart, SessionEnded };

// Starts the test server again however a test ends, so that the next test finds it.
struct ServerBack {
    ~ServerBack()
    {
        if (OnServer())
            PgServer::instance().startAgain();
    }
};

QString setting(Db& db, const char* name)
{
    return db.scalar(QStringLiteral("select current_setting(:n)"), {{QStringLiteral(":n"), QString::fromLatin1(name)}}).toString();
}

int goodsCount(Db& db)
{
    return db.scalar(QStringLiteral("select count(*) from t_goods_info")).toInt();
}

struct Action {
    const char* what;
    std::function<void()> run;
};

// Runs an action that must be refused in words for a server that is away, having cut
// nothing; how long it took.
qint64 RefusedAsAway(const Action& a)
{
    QElapsedTimer took;
    took.start();
    try {
        a.run();
        ADD_FAILURE() << a.what << " ran without the server";
    } catch (const DbLost& e) {
        EXPECT_EQ(e.cut(), DbLost::Cut::Nothing) << a.what;
        EXPECT_EQ(FailureReason(e), kAway) << a.what;
    }
    return took.elapsed();
}

}  // namespace

class ReconnectTest : public ShopTest {
protected:
    void TearDown() override
    {
        db().setServerWatch({});
        ShopTest::TearDown();
    }
    // What ends the program's connection; nothing on a file.
    void cut(Cut how)
    {
        if (!shop->onServer())
            return;
        PgServer& server = PgServer::instance();
        switch (how) {
        case Cut::FastRestart:
            server.restart(PgServer::Shutdown::Fast);
            break;
        case Cut::ImmediateRestart:
            server.restart(PgServer::Shutdown::Immediate);
            break;
        case Cut::SessionEnded:
            server.terminate(db().scalar(QStringLiteral("select pg_backend_pid()")).toLongLong());
            break;
        }
    }
};

TEST_F(ReconnectTest, TheNextStatementAfterTheServerIsBackWorksWithoutANewLogin)
{
    LogInAs(1);
    AddGoods(db(), QStringLiteral("抛光砖"));
    // A lock wait the program chose is kept by the new session too.
    const int programsLockWait = db().lockWait();
    db().setLockWait(kChosenLockWaitMs);
    std::vector<bool> seen;
    db().setServerWatch([&seen](bool lost) { seen.push_back(lost); });
    std::unique_ptr<Db> other;
    if (shop->onServer()) {
        other = std::make_unique<Db>(QStringLiteral("reconnect-other"));
        other->ConnectDatabase(shop->dbPath());
        ASSERT_EQ(OtherProgramsOnServer(*other), 1);
    }
    const struct {
        Cut how;
        const char* what;
    } cuts[] = {{Cut::FastRestart, "fast restart"}, {Cut::ImmediateRestart, "immediate restart"}, {Cut::SessionEnded, "session ended"}};
    int goods = 1;
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.what);
        seen.clear();
        cut(c.how);
        // The next action reads, writes and posts as before the cut.
        EXPECT_EQ(goodsCount(db()), goods);
        AddGoods(db(), QStringLiteral("釉面砖"));
        {
            Transaction t(db());
            db().exec(QStringLiteral("update t_goods_info set bz='已核对' where goodsid=1"));
            t.commit();
        }
        EXPECT_EQ(goodsCount(db()), ++goods);
        EXPECT_EQ(db().scalar(QStringLiteral("select bz from t_goods_info where goodsid=1")).toString(), QStringLiteral("已核对"));
        EXPECT_FALSE(db().serverLost());
        if (!shop->onServer()) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        // Seen gone, then mended; the session as the program set it, its open mark held again.
        EXPECT_EQ(seen, (std::vector<bool>{true, false}));
        EXPECT_EQ(setting(db(), "lock_timeout"), QStringLiteral("3s"));
        EXPECT_EQ(setting(db(), "idle_in_transaction_session_timeout"), QStringLiteral("30s"));
        EXPECT_EQ(setting(db(), "plan_cache_mode"), QStringLiteral("force_custom_plan"));
        if (c.how != Cut::SessionEnded) {
            // The other connection went with the server; its next statement mends it.
            EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from t_goods_info")).toInt(), goods);
        }
        EXPECT_EQ(OtherProgramsOnServer(*other), 1);
    }
    EXPECT_EQ(goods, 4);
    db().setLockWait(programsLockWait);
}

TEST_F(ReconnectTest, WhileTheServerIsAwayEveryStatementSaysSoInWords)
{
    AddGoods(db(), QStringLiteral("抛光砖"));
    if (!shop->onServer()) {
        // A file has no server to lose.
        EXPECT_EQ(goodsCount(db()), 1);
        return;
    }
    const ServerBack back;
    PgServer::instance().shutDown(PgServer::Shutdown::Fast);
    const Action actions[] = {
        {"read", [this] { goodsCount(db()); }},
        {"write", [this] { AddGoods(db(), QStringLiteral("釉面砖")); }},
        {"transaction", [this] { Transaction t(db()); }},
        {"schema", [this] { db().hasTable(QStringLiteral("t_goods_info")); }},
    };
    for (const Action& a : actions) {
        RefusedAsAway(a);
        // Still the shop's database, mended at the next statement.
        EXPECT_TRUE(db().serverLost()) << a.what;
        EXPECT_TRUE(db().connected()) << a.what;
    }
    PgServer::instance().startAgain();
    EXPECT_EQ(goodsCount(db()), 1);
    EXPECT_FALSE(db().serverLost());
}

// A program that stops between the statements of its transaction (frozen, suspended, cut
// off) holds the writers' lock: the server ends its session after the limit, undoing the
// transaction, and no longer counts it as an open program.
TEST_F(ReconnectTest, ATransactionLeftWaitingIsEndedByTheServer)
{
    if (!shop->onServer())
        GTEST_SKIP() << "a file has no session to end";
    Db frozen(QStringLiteral("reconnect-frozen"));
    ServerLimits limits;
    limits.idleInTransactionMs = kShortIdleInTransactionMs;
    frozen.setServerLimits(limits);
    frozen.ConnectDatabase(shop->dbPath());
    MarkServerOpen(frozen);
    ASSERT_EQ(OtherProgramsOnServer(db()), 1);
    const qint64 pid = frozen.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
    {
        Transaction t(frozen);
        frozen.exec(QStringLiteral("insert into t_log(czzy) values('冻结')"));
        ASSERT_TRUE(WaitUntil([&] {
            return db().scalar(QStringLiteral("select count(*) from pg_stat_activity where pid=:p"), {{QStringLiteral(":p"), pid}})
                       .toInt() == 0;
        })) << "the server never ended the waiting transaction";
        try {
            frozen.exec(QStringLiteral("insert into t_log(czzy) values('解冻')"));
            ADD_FAILURE() << "the ended transaction went on";
        } catch (const DbLost& e) {
            EXPECT_EQ(e.cut(), DbLost::Cut::Transaction);
            EXPECT_EQ(FailureReason(e), kCut);
        }
        EXPECT_THROW(t.commit(), DbLost);
    }
    EXPECT_EQ(OtherProgramsOnServer(db()), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where czzy in ('冻结','解冻')")).toInt(), 0);
    // The woken program's next statement works on a new session.
    EXPECT_EQ(frozen.scalar(QStringLiteral("select count(*) from t_log where czzy='冻结'")).toInt(), 0);
    frozen.close();
}

// A connection lost while the server commits leaves it unknown whether the commit went
// through: that is what the user is told, never that nothing was saved.
TEST_F(ReconnectTest, AConnectionLostOnTheCommitsWaySaysItIsNotKnown)
{
    if (!shop->onServer())
        GTEST_SKIP() << "a file commits in this process";
    // A check run at the commit that ends the session.
    db().execScript(QStringLiteral(
        "create function syt_cut_commit() returns trigger language plpgsql as "
        "$$ begin perform pg_terminate_backend(pg_backend_pid()); return null; end $$;"
        "create constraint trigger cut_commit after insert on t_log deferrable initially deferred "
        "for each row execute function syt_cut_commit()"));
    try {
        Transaction t(db());
        db().exec(QStringLiteral("insert into t_log(czzy) values('提交中断')"));
        t.commit();
        ADD_FAILURE() << "committed through a lost connection";
    } catch (const DbLost& e) {
        EXPECT_EQ(e.cut(), DbLost::Cut::Commit);
        EXPECT_EQ(FailureReason(e),
                  QStringLiteral("与数据库服务器的连接在保存时断开，不能确定是否已保存，连接恢复后请先查看再决定是否重做"));
    }
    EXPECT_FALSE(db().inTransaction());
    // The next statement works; this server ended the session before it committed.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where czzy='提交中断'")).toInt(), 0);
}

// The network to the server goes silent (the relay cuts the program's connection and takes
// the tries to reach the server without a word): the program finds it by itself, its actions
// say so at once, and it mends by itself once the server answers.
TEST_F(ReconnectTest, ActionsWhileTheServerIsSilentAnswerAtOnceAndTheProgramMendsWhenItAnswers)
{
    if (!shop->onServer())
        GTEST_SKIP() << "a file has no server to lose";
    AddGoods(db(), QStringLiteral("抛光砖"));
    // The till's connection, through the relay to the shop's server.
    ServerAddress address = *ServerAddress::parse(shop->dbPath());
    TcpRelay relay(QStringLiteral("%1/.s.PGSQL.%2").arg(address.host).arg(address.port));
    address.host = QStringLiteral("127.0.0.1");
    address.port = relay.port();
    Db till(QStringLiteral("server-away-till"));
    std::vector<bool> seen;
    till.setServerWatch([&seen](bool lost) { seen.push_back(lost); });
    till.ConnectDatabase(address.text());
    till.setLockWait(kChosenLockWaitMs);
    const auto goods = [&till] { return till.scalar(QStringLiteral("select count(*) from t_goods_info")).toInt(); };
    ASSERT_EQ(goods(), 1);

    relay.goSilent();
    // Seen gone by its socket, no statement needed; the tries go on beside this thread.
    ASSERT_TRUE(RunEventsUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<bool>{true});
    const int before = relay.taken();
    ASSERT_TRUE(RunEventsUntil([&] { return relay.taken() >= before + 2; })) << "no try reached the server's address";

    // A try went unanswered: each action says so at once (a try of its own would wait two
    // seconds or more for a server that never answers).
    const Action actions[] = {
        {"read", goods},
        {"write", [&till] { AddGoods(till, QStringLiteral("釉面砖")); }},
        {"transaction", [&till] { Transaction t(till); }},
    };
    for (const Action& a : actions) {
        EXPECT_LT(RefusedAsAway(a), kAtOnceMs) << a.what << " waited for the server";
        EXPECT_TRUE(till.serverLost()) << a.what;
    }

    // The server answers again: mended by itself, no statement, no login; the session as set.
    relay.passOn();
    ASSERT_TRUE(RunEventsUntil([&] { return seen.size() == 2; })) << "never mended";
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(till.serverLost());
    EXPECT_EQ(till.scalar(QStringLiteral("select current_setting('lock_timeout')")).toString(), QStringLiteral("3s"));
    AddGoods(till, QStringLiteral("釉面砖"));
    EXPECT_EQ(goods(), 2);
    till.setServerWatch({});
    till.close();
}

// The limits that end a connection to a server gone silent leave one to a server that works
// long on a statement alone: the server's computer acknowledges the statement and the
// keepalives while it works. Scaled down: a statement of some seconds under a send time-out
// of half a second and keepalives after a second of silence.
TEST_F(ReconnectTest, AStatementTheServerTakesLongOverIsNotCut)
{
    if (!shop->onServer())
        GTEST_SKIP() << "a file has no network";
    ServerAddress address = *ServerAddress::parse(shop->dbPath());
    TcpRelay relay(QStringLiteral("%1/.s.PGSQL.%2").arg(address.host).arg(address.port));
    address.host = QStringLiteral("127.0.0.1");
    address.port = relay.port();
    Db report(QStringLiteral("long-report"));
    ServerLimits limits;
    limits.keepaliveIdleS = kShortKeepaliveS;
    limits.keepaliveIntervalS = kShortKeepaliveS;
    limits.sendTimeoutMs = kShortSendTimeoutMs;
    report.setServerLimits(limits);
    report.ConnectDatabase(address.text());
    EXPECT_EQ(report.scalar(QStringLiteral("select count(*) from (select pg_sleep(%1)) s").arg(kLongStatementS)).toInt(), 1);
    EXPECT_FALSE(report.serverLost());
    report.close();
}

// The network to the server drops every packet under a connection that knows nothing of it.
TEST_F(ReconnectTest, ActionsOnALinkThatDroppedItsPacketsAnswerWithinSecondsAndItMendsWhenTheyFlow)
{
    if (!shop->onServer())
        GTEST_SKIP() << "a file has no network";
    AddGoods(db(), QStringLiteral("抛光砖"));
    LinkTill till(*ServerAddress::parse(shop->dbPath()));
    if (const QByteArray why = till.unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    till.actThenDrop();

    // The statement goes out and nothing comes back: the program's send time-out (5 s) ends
    // it, where the 30 s one ended it before.
    const TillAnswer first = till.ask("act");
    EXPECT_EQ(first.state(), "lost") << first.line.toStdString();
    EXPECT_EQ(first.rest(), kAway.toUtf8());
    EXPECT_LT(first.ms(), kFirstActionOnADeadLinkMs);
    EXPECT_EQ(first.said, QList<QByteArray>{"lost"});
    // It waited longer than a try to reach the server would: every later action says so at
    // once, where the next used to try five times (13 s) and each after it once (2 s).
    for (int i = 0; i < 3; ++i) {
        const TillAnswer a = till.ask("act");
        EXPECT_EQ(a.state(), "lost") << a.line.toStdString();
        EXPECT_EQ(a.rest(), kAway.toUtf8());
        EXPECT_LT(a.ms(), kAtOnceMs) << a.line.toStdString();
    }

    ASSERT_EQ(till.ask("flow").line, "flowing");
    ASSERT_TRUE(till.until("mended")) << till.errors().toStdString();
    const TillAnswer after = till.ask("act");
    EXPECT_EQ(after.line, "ok " + QByteArray::number(after.ms()) + " 1");
}
