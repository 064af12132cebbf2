// The till opened while its server is away: one box says the connection is lost and what to
// do, not one per box it could not fill, and a scan says the same instead of asking for a
// price strategy the till could not read. Once the server is back the next scan fills the
// boxes and rings the goods up, without a new login.
#include "core/data/inifile.h"
#include "core/pos/cart.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "devices/voice.h"
#include "pos_screen_fixture.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/widgets.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/pos/till.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;
using syt::test::child;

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
