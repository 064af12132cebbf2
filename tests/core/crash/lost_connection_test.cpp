// A posting whose server connection is lost in the middle: the server stopped, the session
// ended from another connection, or the posting program frozen inside its transaction (SIGSTOP)
// until the server ended its session. The posting is refused in words, nothing of it is in the
// database, its lines wait in the work table, and the next try posts it once; meanwhile the
// other programs post. The same steps on a file post at the first try.
#include "core/data/failurelog.h"
#include "core/documents/orders.h"
#include "core/documents/purchase_receipt.h"
#include "core/posting/worktable.h"
#include "support/books.h"
#include "support/driver_run.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/trading.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

const QString kCut = QStringLiteral("与数据库服务器的连接已断开，本次操作没有保存任何内容，连接恢复后请再做一次");
const QString kAway = QStringLiteral("与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试");

// Starts the test server again however a test ends, so that the next test finds it.
struct ServerBack {
    ~ServerBack()
    {
        if (OnServer())
            PgServer::instance().startAgain();
    }
};

int count(Db& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// Whether the process is stopped (its state in /proc is 'T').
bool Stopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && s.mid(close + 2, 1) == "T";
}

}  // namespace

class LostConnectionTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        LogInAs(1);
        for (const char* s : {"一号仓", "二号仓"})
            AddWarehouse(db(), QString::fromUtf8(s));
        tile = AddGoods(db(), QStringLiteral("抛光砖"));
        glaze = AddGoods(db(), QStringLiteral("釉面砖"));
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
    }
    void line(int goodsid, double quantity, double price)
    {
        posting::NewWorkLine l;
        l.goodsid = goodsid;
        l.store = QStringLiteral("一号仓");
        l.quantity = quantity;
        l.price = price;
        posting::AddWorkLine(db(), posting::WorkTable::BuyRk, l);
    }
    posting::DocumentEntry entry()
    {
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一号仓");
        e.remark = QStringLiteral("断线重试");
        e.shown = posting::FiguresOf(posting::ReadWorkLines(db(), posting::WorkTable::BuyRk));
        return e;
    }
    int tile = 0, glaze = 0;
};

TEST_F(LostConnectionTest, APostingCutInTheMiddleIsRefusedAndTheNextTryPostsItOnce)
{
    const struct {
        const char* what;
        bool stopServer;  // else the session is ended from another connection
    } cuts[] = {{"server stopped", true}, {"session ended", false}};
    int documents = 0;
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.what);
        line(tile, 10, 8);
        line(glaze, 5, 20);
        const posting::DocumentEntry e = entry();
        const qint64 pid = shop->onServer() ? db().scalar(QStringLiteral("select pg_backend_pid()")).toLongLong() : 0;
        bool cutDone = false;
        // At the first line, inside the posting's transaction.
        const posting::LineProgress cutInside = [&](const QString& text) {
            if (text.isEmpty() || cutDone || !shop->onServer())
                return;
            cutDone = true;
            if (c.stopServer)
                PgServer::instance().shutDown(PgServer::Shutdown::Fast);
            else
                PgServer::instance().terminate(pid);
        };
        const ServerBack back;
        bool posted = false;
        try {
            posted = documents::PostPurchaseReceipt(db(), e, cutInside) > 0;
            EXPECT_FALSE(shop->onServer()) << "posted through a lost connection";
        } catch (const DbLost& lost) {
            EXPECT_EQ(FailureReason(lost), kCut);
        }
        if (c.stopServer && shop->onServer()) {
            // While the server is away the next try is refused in words, nothing written.
            try {
                documents::PostPurchaseReceipt(db(), e);
                ADD_FAILURE() << "posted without the server";
            } catch (const DbLost& lost) {
                EXPECT_EQ(FailureReason(lost), kAway);
            }
            PgServer::instance().startAgain();
        }
        if (!posted) {
            // Nothing of it is in the database; its lines wait for the next try.
            EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_bill_header")), documents);
            EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_buy_rk")), 2);
            EXPECT_GT(documents::PostPurchaseReceipt(db(), e), 0);
        }
        ++documents;
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_bill_header")), documents);
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_buy_rk")), 0);
    }
    // Two receipts of 10 at 8 and 5 at 20, each posted once.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_bill_detail")), 4);
    EXPECT_EQ(StoreRow(db(), QStringLiteral("一号仓"), tile).total, 20);
    EXPECT_EQ(StoreRow(db(), QStringLiteral("一号仓"), glaze).total, 10);
    EXPECT_TRUE(BooksBalance(db()));
}

// A workstation frozen (SIGSTOP) inside its posting holds the writers' lock: the server ends
// its session after the limit, another program posts, and the frozen one, woken, says that its
// posting was not saved and posts it again once.
TEST_F(LostConnectionTest, AProgramFrozenInItsPostingHoldsTheOthersUpOnlyToTheLimit)
{
    if (!shop->onServer())
        GTEST_SKIP() << "a file's lock is the system's: a frozen program keeps it";
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SYT_DRIVER_PAUSE"), QStringLiteral("1"));
    env.insert(QStringLiteral("SYT_DRIVER_IDLE_LIMIT_MS"), QString::number(kShortIdleInTransactionMs));
    driver.setProcessEnvironment(env);
    driver.start(QStringLiteral(SYT_POSTING_DRIVER), {shop->dbPath(), QStringLiteral("buy_rk"), QStringLiteral("7"), QStringLiteral("1p")});
    ASSERT_TRUE(driver.waitForStarted(kHangGuardMs));
    struct Wake {
        QProcess& p;
        ~Wake()
        {
            if (p.state() != QProcess::NotRunning) {
                ::kill(pid_t(p.processId()), SIGCONT);
                if (!p.waitForFinished(kHangGuardMs))
                    p.kill();
            }
        }
    } wake{driver};
    QByteArray said;
    driver.setReadChannel(QProcess::StandardError);
    while (!said.contains("paused") && driver.state() == QProcess::Running && driver.waitForReadyRead(kHangGuardMs))
        said += driver.readAllStandardError();
    ASSERT_TRUE(said.contains("paused 第7-0单")) << said.toStdString();
    ASSERT_TRUE(WaitUntil([&driver] { return Stopped(driver.processId()); })) << "the driver never stopped";

    // Another program posts (a purchase order, of a work table of its own): its wait for the
    // lock ends when the server ends the frozen session.
    posting::NewWorkLine l;
    l.goodsid = tile;
    l.quantity = 3;
    l.price = 9;
    posting::AddWorkLine(db(), posting::WorkTable::BuyDd, l);
    posting::DocumentEntry e = entry();
    e.shown = posting::FiguresOf(posting::ReadWorkLines(db(), posting::WorkTable::BuyDd));
    qint64 posted = 0;
    QElapsedTimer heldUp;
    heldUp.start();
    ASSERT_TRUE(WaitUntil([&] {
        try {
            posted = documents::PostOrder(db(), documents::OrderKind::Purchase, e);
        } catch (const DbBusy&) {
            // The lock wait ran out before the limit did (a slow machine): the clerk tries again.
        }
        return posted != 0;
    })) << "the frozen program held the others up";
    EXPECT_LT(heldUp.elapsed(), kHeldUpAtMostMs) << "the frozen program held the others up past its limit";
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_bill_header where bz='第7-0单'")), 0);

    ::kill(pid_t(driver.processId()), SIGCONT);
    ASSERT_TRUE(driver.waitForFinished(kHangGuardMs));
    said += driver.readAllStandardError();
    EXPECT_EQ(driver.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("lost: %1").arg(kCut).toUtf8())) << said.toStdString();
    EXPECT_TRUE(driver.readAllStandardOutput().startsWith("posted 1 ")) << said.toStdString();
    // The frozen posting is nowhere; its lines went into the woken driver's next document, once.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_bill_header where bz='第7-0单'")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_bill_header where bz='第7-1单'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_bill_header where bz='断线重试'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from t_buy_rk")), 0);
    EXPECT_TRUE(BooksBalance(db()));
}
