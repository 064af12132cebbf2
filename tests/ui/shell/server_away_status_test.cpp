// The status bar while the program's server is away: the database panel says the connection
// is lost as soon as the server goes (seen on the connection's socket, no statement needed),
// and why, as the tries to reach it again find it (no server there, no answer), and goes back
// to the server's name by itself once the server is there again. The window answers all the
// while, also when the server's network takes the tries to reach it without a word.
#include "core/data/db.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "support/loop_watch.h"
#include "support/pg_server.h"
#include "support/tcp_relay.h"
#include "support/waits.h"
#include "ui/shell/f_main.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

class ServerAwayStatusTest : public test::ShopTest {
protected:
    ServerAwayStatusTest() { place = test::ShopPlace::Server; }
    void TearDown() override
    {
        test::PgServer::instance().startAgain();
        test::ShopTest::TearDown();
    }
    // Runs the event loop until the panel reads text; false after the hang guard without it.
    static bool panelBecomes(Tt_main& w, const QString& text)
    {
        return test::RunEventsUntil([&] { return w.panelText(3) == text; });
    }
};

}  // namespace

TEST_F(ServerAwayStatusTest, TheDatabasePanelShowsTheServerAwayUntilItIsBack)
{
    test::LogInAs(1);
    Session::current().dbPath = shop->dbPath();
    Tt_main w;
    w.showSession();
    const QString server = QStringLiteral("服务器 %1:5432/%2").arg(test::PgServer::instance().socketDir(),
                                                                  ServerAddress::parse(shop->dbPath())->database);
    ASSERT_EQ(w.panelText(3), server);

    test::PgServer::instance().shutDown(test::PgServer::Shutdown::Fast);
    EXPECT_TRUE(panelBecomes(w, server + QStringLiteral("（连接已断开：服务器没有开启）"))) << w.panelText(3).toStdString();
    test::PgServer::instance().startAgain();
    EXPECT_TRUE(panelBecomes(w, server)) << w.panelText(3).toStdString();
    EXPECT_FALSE(Db::main().serverLost());
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
}

TEST_F(ServerAwayStatusTest, TheWindowAnswersWhileTheTriesToReachTheServerGoUnanswered)
{
    test::LogInAs(1);
    // The program's connection through a relay that stands for the network to the server.
    ServerAddress address = *ServerAddress::parse(shop->dbPath());
    test::TcpRelay relay(QStringLiteral("%1/.s.PGSQL.%2").arg(address.host).arg(address.port));
    address.host = QStringLiteral("127.0.0.1");
    address.port = relay.port();
    Db::main().ConnectDatabase(address.text());
    Session::current().dbPath = address.text();
    Tt_main w;
    w.showSession();
    const QString server = QStringLiteral("服务器 127.0.0.1:%1/%2").arg(relay.port()).arg(address.database);
    ASSERT_EQ(w.panelText(3), server);

    relay.goSilent();
    ASSERT_TRUE(test::RunEventsUntil([&] { return w.panelText(3).startsWith(server + QStringLiteral("（连接已断开")); }))
        << w.panelText(3).toStdString();
    // Three tries to reach it, each taken and never answered: the window's events never
    // waited for one (a try waits two seconds for an answer).
    const int before = relay.taken();
    const test::LoopWatch watch;
    ASSERT_TRUE(test::RunEventsUntil([&] { return relay.taken() >= before + 3; })) << "no try reached the server's address";
    EXPECT_LT(watch.longestGapMs(), test::kAtOnceMs);
    EXPECT_EQ(w.panelText(3), server + QStringLiteral("（连接已断开：服务器没有应答）"));

    relay.passOn();
    EXPECT_TRUE(panelBecomes(w, server)) << w.panelText(3).toStdString();
    EXPECT_FALSE(Db::main().serverLost());
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
}
