// A link to the server that dies without a word, where the program's thread must not wait
// for it: while the server works on a sale's COMMIT (the program finds it by its keepalives,
// which the server's computer answers however long a statement runs), and under a server
// named by a host name whose name server is behind the same cut (the name is looked up beside
// the program's thread). The till is support/dropped_link.cpp, in networks of its own.
#include "core/documents/purchase_receipt.h"
#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "link_till.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

const QByteArray kAway = QStringLiteral("与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试").toUtf8();

class DeadLinkTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        if (!shop->onServer())
            GTEST_SKIP() << "a file has no network";
        LogInAs(1);
        AddWarehouse(db(), QStringLiteral("一号仓"));
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
        for (const char* name : {"抛光砖", "釉面砖"}) {
            posting::NewWorkLine l;
            l.goodsid = AddGoods(db(), QString::fromUtf8(name));
            l.store = QStringLiteral("一号仓");
            l.quantity = 10;
            l.price = 8;
            posting::AddWorkLine(db(), posting::WorkTable::BuyRk, l);
        }
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一号仓");
        documents::PostPurchaseReceipt(db(), e);
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

}  // namespace

// The link dies while the server commits a sale (a trigger of the test's makes the commit
// take seconds): the till is told within seconds that it is not known whether the sale was
// saved, where it waited 25 s before, and the sale is there whole or not at all, once.
TEST_F(DeadLinkTest, ALinkThatDiesWhileTheServerCommitsASaleIsToldWithinSecondsAndTheSaleIsWholeOrAbsent)
{
    db().execScript(QStringLiteral(
                        "create function syt_slow_commit() returns trigger language plpgsql as "
                        "$$ begin perform pg_sleep(%1); return null; end $$;"
                        "create constraint trigger slow_commit after insert on t_bill_header deferrable initially deferred "
                        "for each row execute function syt_slow_commit()")
                        .arg(kSlowCommitS));
    LinkTill till(*ServerAddress::parse(shop->dbPath()));
    if (const QByteArray why = till.unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    till.send("sale");
    // The server works on the COMMIT: the link goes.
    ASSERT_TRUE(WaitUntil([&] {
        return till.hasLine() ||
               count(QStringLiteral("select count(*) from pg_stat_activity where datname=current_database() and wait_event='PgSleep'")) == 1;
    })) << "the sale never reached its commit";
    ASSERT_FALSE(till.hasLine()) << "the sale ended before its commit: " << till.line().toStdString();
    ASSERT_EQ(till.ask("drop").line, "dropped");
    const TillAnswer sale = till.answer();
    EXPECT_EQ(sale.state(), "lost") << sale.line.toStdString();
    EXPECT_EQ(sale.rest(), QStringLiteral("与数据库服务器的连接在保存时断开，不能确定是否已保存，连接恢复后请先查看再决定是否重做").toUtf8());
    EXPECT_LT(sale.ms(), kDeadLinkFoundMs) << sale.line.toStdString();

    ASSERT_EQ(till.ask("flow").line, "flowing");
    ASSERT_TRUE(till.until("mended")) << till.errors().toStdString();
    // Whole (its two lines, the stock out) or absent (the stock as it was), never twice.
    const int sales = count(QStringLiteral("select count(*) from t_bill_header where bz='断线零售'"));
    EXPECT_LE(sales, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail d join t_bill_header h on h.bseqid=d.bseqid "
                                   "where h.bz='断线零售'")),
              2 * sales);
    EXPECT_EQ(count(QStringLiteral("select sum(total) from t_store where store='一号仓'")), 20 - 2 * sales);
}

// The server is named by a host name, and its name server is cut off with it: each try to
// reach the server waits for a look-up that is never answered, beside the till's thread.
// Every action meanwhile says so at once, where each waited 3 s for a try before.
TEST_F(DeadLinkTest, ActionsWhileTheServerAndItsNameServerAreCutOffAnswerAtOnce)
{
    LinkTill till(*ServerAddress::parse(shop->dbPath()), true);
    if (const QByteArray why = till.unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    till.actThenDrop();

    const TillAnswer first = till.ask("act");
    EXPECT_EQ(first.state(), "lost") << first.line.toStdString();
    EXPECT_LT(first.ms(), kFirstActionOnADeadLinkMs);
    // Tries whose look-up went unanswered, then actions: each at once.
    ASSERT_TRUE(till.untilTried(2)) << till.errors().toStdString();
    for (int i = 0; i < 3; ++i) {
        const TillAnswer a = till.ask("act");
        EXPECT_EQ(a.state(), "lost") << a.line.toStdString();
        EXPECT_EQ(a.rest(), kAway);
        EXPECT_LT(a.ms(), kAtOnceMs) << a.line.toStdString();
        ASSERT_TRUE(till.untilTried(3 + i)) << till.errors().toStdString();
    }

    // The name and the server answer again: mended by itself.
    ASSERT_EQ(till.ask("flow").line, "flowing");
    ASSERT_TRUE(till.until("mended")) << till.errors().toStdString();
    EXPECT_EQ(till.ask("act").line.left(3), "ok ");
}
