// The exit dialog's "备份退出" while the program's server is away: no backup can be taken, and
// it says so at once, with the cause, and lets the program close without one (or stay, to try
// again later).
#include "core/data/db.h"
#include "support/fixtures.h"
#include "support/loop_watch.h"
#include "support/pg_server.h"
#include "support/waits.h"
#include "support/widgets.h"
#include "ui/admin/f_tcxt.h"
#include "ui/kit/msg.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

class ExitDialogServerAwayTest : public test::ShopTest {
protected:
    ExitDialogServerAwayTest() { place = test::ShopPlace::Server; }
    void TearDown() override
    {
        Db::main().setServerWatch({});
        test::PgServer::instance().startAgain();
        test::ShopTest::TearDown();
    }
};

}  // namespace

TEST_F(ExitDialogServerAwayTest, BackupAndQuitSaysAtOnceThatTheServerIsAwayAndLetsTheProgramClose)
{
    // As the main window watches it: the server's going is seen without a statement.
    Db::main().setServerWatch([](bool) {});
    test::PgServer::instance().shutDown(test::PgServer::Shutdown::Fast);
    ASSERT_TRUE(test::RunEventsUntil([] { return Db::main().serverLost(); }));
    const QString says = QStringLiteral(
        "现在不能备份：与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试\n要不备份直接退出吗？");

    const struct {
        QMessageBox::StandardButton answer;
        bool closes;
    } cases[] = {{QMessageBox::No, false}, {QMessageBox::Yes, true}};
    for (const auto& c : cases) {
        Tt_tcxt d;
        d.show();
        MsgCapture msgs({c.answer});
        QElapsedTimer took;
        took.start();
        test::click(d, "rzbtbtn1");
        EXPECT_LT(took.elapsed(), test::kAtOnceMs);
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.last().text.toStdString(), says.toStdString());
        EXPECT_EQ(d.isVisible(), !c.closes);
        EXPECT_EQ(d.result() == QDialog::Accepted, c.closes);
    }
}
