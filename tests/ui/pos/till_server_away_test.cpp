// The till and its server away: opened so, one box says the connection is lost and what to
// do, not one per box it could not fill, and a scan says the same instead of asking for a
// price strategy the till could not read; once the server is back the next scan fills the
// boxes and rings the goods up, without a new login. Cut while it holds a cart, it keeps
// showing the cart the server keeps; a sale whose commit lost its answer is not offered again.
#include "core/data/inifile.h"
#include "core/pos/cart.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "devices/voice.h"
#include "pos_screen_fixture.h"
#include "support/fixtures.h"
#include "support/waits.h"
#include "support/pg_server.h"
#include "support/tcp_relay.h"
#include "support/widgets.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/pos/till.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;
using syt::test::child;
using syt::test::Front;

namespace {

class TillServerAwayTest : public test::ShopTest {
protected:
    TillServerAwayTest() { place = test::ShopPlace::Server; }
    void SetUp() override
    {
        test::ShopTest::SetUp();
        std::tie(tile, boxGoods) = test::SeedRetailShop(db(), {"一号仓"}, true);
        db().exec(QStringLiteral("update t_jbsz set TIAOMAQIANG=1"));
        Config().WriteString(QStringLiteral("SALE"), QStringLiteral("JIAGECELUE"), QStringLiteral("零售价"));
    }
    void TearDown() override
    {
        test::PgServer::instance().startAgain();
        test::ShopTest::TearDown();
    }
    // The next statement once the server lets the program in again: it mends the connection.
    void waitForTheServer()
    {
        ASSERT_TRUE(test::WaitUntil([this] {
            try {
                db().scalar(QStringLiteral("select 1"));
                return true;
            } catch (const DbLost&) {
                return false;
            }
        })) << "the server did not let the program in again";
    }
    void scan(TillScreen& till, const QString& code)
    {
        QLineEdit* box = child<QLineEdit>(till, "cxtxtdt4");
        box->setFocus();
        box->setText(code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    std::shared_ptr<devices::RecordingDisplayDriver> display = std::make_shared<devices::RecordingDisplayDriver>();
    ScopedHook<std::shared_ptr<devices::DisplayDriver>> displayHook{&devices::SetCustomerDisplay, display};
    std::shared_ptr<devices::RecordingClipPlayer> clips = std::make_shared<devices::RecordingClipPlayer>();
    ScopedHook<std::shared_ptr<devices::ClipPlayer>> clipHook{&devices::SetClipPlayer, clips};
    ScopedHook<ClockHook> clock{&SetClock, [] { return QDateTime(QDate(2025, 3, 3), QTime(9, 30, 0)); }};
    int tile = 0, boxGoods = 0;
};

}  // namespace

TEST_F(TillServerAwayTest, OneBoxSaysTheServerIsAwayAndTheFirstScanAfterItIsBackSells)
{
    const QString away = QStringLiteral("与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试");
    test::PgServer::instance().shutDown(test::PgServer::Shutdown::Fast);
    MsgCapture boxes;
    TillScreen till;
    test::Front(till);
    EXPECT_EQ(boxes.texts(), QStringList{away});
    EXPECT_EQ(test::text(till, "cxtxtdt3"), QString());

    boxes.clear();
    scan(till, QStringLiteral("6901"));
    EXPECT_EQ(boxes.texts(), QStringList{away});

    test::PgServer::instance().startAgain();
    boxes.clear();
    scan(till, QStringLiteral("6901"));
    EXPECT_EQ(boxes.texts(), QStringList{});
    EXPECT_EQ(test::text(till, "cxtxtdt3"), QStringLiteral("零售价"));
    EXPECT_EQ(pos::CartLineCount(db()), 1);
    EXPECT_EQ(till.grid()->rowCount(), 1);
}

// The network to the server goes (the relay cuts the till's connection): F8 is refused with
// the connection box, and the till goes on showing the cart as the server keeps it, 共计 and
// 品规 with it, the code selected for the next scan. Back, F8 settles that cart.
TEST_F(TillServerAwayTest, ACutKeepsTheCartInSight)
{
    ServerAddress address = *ServerAddress::parse(shop->dbPath());
    test::TcpRelay relay(QStringLiteral("%1/.s.PGSQL.%2").arg(address.host).arg(address.port));
    address.host = QStringLiteral("127.0.0.1");
    address.port = relay.port();
    Db::main().ConnectDatabase(address.text());
    TillScreen till;
    Front(till);
    for (const char* code : {"6901", "6901", "6903"})
        scan(till, QString::fromLatin1(code));
    ASSERT_EQ(till.grid()->rowCount(), 3);
    const QString total = test::text(till, "cxtxtdt8"), kinds = test::text(till, "cxtxtdt9");
    EXPECT_EQ(total, QStringLiteral("125.00"));
    EXPECT_EQ(kinds, QStringLiteral("3.00"));

    relay.goSilent();
    QLineEdit* code = child<QLineEdit>(till, "cxtxtdt4");
    {
        MsgCapture boxes;
        OpenCapture screens([](QDialog& s) { return s.result(); });
        QTest::keyClick(code, Qt::Key_F8);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试")});
        EXPECT_TRUE(screens.opened().isEmpty());
    }
    EXPECT_EQ(till.grid()->rowCount(), 3);
    EXPECT_EQ(test::text(till, "cxtxtdt8"), total);
    EXPECT_EQ(test::text(till, "cxtxtdt9"), kinds);
    QCoreApplication::processEvents();  // the activation the till asked for
    EXPECT_EQ(QApplication::focusWidget(), code);
    EXPECT_EQ(code->selectedText(), QStringLiteral("6903"));

    relay.passOn();
    waitForTheServer();
    QString settled;
    OpenCapture screens([&settled](QDialog& s) {
        Front(s);
        settled = child<QLineEdit>(s, "cxclcdt1")->text();
        return s.result();
    });
    MsgCapture boxes;
    QTest::keyClick(code, Qt::Key_F8);
    EXPECT_EQ(settled, total);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

// The answer to a sale's commit is lost (the server ends the session as it commits): nobody
// knows whether it was saved, so the dialog closes rather than offer a 结算 that could take
// the money twice, and the till says where to look. Here the server had not committed: the
// cart is still there to settle.
TEST_F(TillServerAwayTest, ASaleWhoseCommitLostItsAnswerIsNotOfferedAgain)
{
    db().execScript(QStringLiteral(
        "create function syt_cut_commit() returns trigger language plpgsql as "
        "$$ begin perform pg_terminate_backend(pg_backend_pid()); return null; end $$;"
        "create constraint trigger cut_commit after insert on t_bill_header deferrable initially deferred "
        "for each row execute function syt_cut_commit()"));
    TillScreen till;
    Front(till);
    scan(till, QStringLiteral("6901"));
    bool closed = false;
    OpenCapture screens([&closed](QDialog& s) {
        Front(s);
        test::click(s, "btn1");
        closed = !s.isVisible();
        return s.result();
    });
    MsgCapture boxes;
    QTest::keyClick(child<QLineEdit>(till, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_TRUE(closed);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("零售失败：与数据库服务器的连接在保存时断开，不能确定是否已保存，连接恢复后请先查看再决定是否重做\n"
                                         "请点【票据查询】看最后一张零售出库单：有这一单就是已经保存，不要再结算；没有才重新结算。")});
    EXPECT_EQ(till.grid()->rowCount(), 1);
    QCoreApplication::processEvents();  // the activation the till asked for
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(till, "cxtxtdt4"));
    waitForTheServer();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")).toInt(), 0);
    EXPECT_EQ(pos::CartLineCount(db()), 1);
}
