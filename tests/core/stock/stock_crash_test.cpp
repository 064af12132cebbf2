// Crash safety of the stock documents: the posting driver posts stock-taking, surplus, other
// stock-in and stock-out and transfers while this test kills it at random moments; after
// every kill the books balance. Two drivers at once draw no document number twice
// (SYT_CONCURRENT_SECONDS: they run that long instead of a fixed number of postings).
#include "support/books.h"
#include "support/driver_run.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <QProcess>
#include <QRandomGenerator>

using namespace syt;
using namespace syt::test;

namespace {

const QString kKinds = QStringLiteral("check_ck,yd_rk,store_yd,check_rk,yd_ck");

}  // namespace

class StockCrashTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        for (const char* s : {"一号仓", "二号仓", "三号仓"})
            AddWarehouse(db(), QString::fromUtf8(s));
        for (int i = 1; i <= 20; ++i)
            AddGoods(db(), QStringLiteral("瓷砖%1号").arg(i));
        for (const char* p : {"华南陶瓷厂", "金牌卫浴"})
            AddPartner(db(), QString::fromUtf8(p));
        AddEmployee(db(), QStringLiteral("张三"));
        AddAccount(db(), QStringLiteral("工商银行"), 10000);
    }
    int documents() { return db().scalar(QStringLiteral("select count(*) from t_bill_header")).toInt(); }
    // Counts, stock-outs and transfers through empty and negative stock must not run a
    // warehouse's cost away: it stays at least 0, and no higher than ten times a price the
    // driver types (1 to 120), however far below cost it takes goods out.
    ::testing::AssertionResult costsStayInBounds()
    {
        const QVariant bad = db().scalar(QStringLiteral("select store || ' ' || goodsid || ': ' || total || ' @ ' "
                                                        "|| coalesce(cast(price as text), 'null') "
                                                        "from t_store where price is null or price < 0 or price > 1200.01 limit 1"));
        if (bad.isValid())
            return ::testing::AssertionFailure() << bad.toString().toStdString();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(StockCrashTest, KilledAtRandomTheBooksStillBalance)
{
    QRandomGenerator rnd(20250316);
    for (int kill = 1; kill <= 25 || documents() < 200; ++kill) {
        ASSERT_LT(kill, 200) << "posted only " << documents() << " documents";
        const std::unique_ptr<QProcess> driver = StartDriver(shop->dbPath(), kKinds, rnd.generate());
        // Kills in the first few documents of a run first; then runs of some dozens of
        // documents reach the count, however slow the machine.
        ASSERT_TRUE(KilledAt(*driver, kill <= 25 ? RandomKillPoint(rnd, 0, 4) : RandomKillPoint(rnd, 20, 60)))
            << "kill " << kill << ", " << documents() << " documents posted";
        ASSERT_TRUE(BooksBalance(db())) << "after kill " << kill;
    }
    EXPECT_TRUE(costsStayInBounds());
    // Every kind got posted.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(distinct ywlx) from t_bill_header")).toInt(), 6);
}

TEST_F(StockCrashTest, TwoProgramsPostingAtOnceDrawNoNumberTwice)
{
    // A fixed number of postings each, or SYT_CONCURRENT_SECONDS for a soak run.
    const QString stop = StopArg("SYT_CONCURRENT_SECONDS", 100);
    const std::vector<std::unique_ptr<QProcess>> drivers = StartDriversTogether(shop->dbPath(), kKinds, {1, 2}, stop);
    ASSERT_TRUE(EndedCleanly(drivers));
    EXPECT_GE(DriverSwitches(db()), 10) << "the two drivers hardly posted at the same time";
    EXPECT_FALSE(db().scalar(QStringLiteral("select bseqid from t_bill_header group by bseqid having count(*) > 1")).isValid());
    // A transfer's two documents are numbered one after the other.
    EXPECT_FALSE(db().scalar(QStringLiteral("select o.bseqid from t_bill_header o where o.ywlx='异动移出' and not exists("
                                            "select 1 from t_bill_header i where i.ywlx='异动移入' and i.bseqid=o.bseqid+1)"))
                     .isValid());
    EXPECT_GT(documents(), 20);
    EXPECT_TRUE(BooksBalance(db()));
    EXPECT_TRUE(costsStayInBounds());
}
