// The till killed in the middle of its settlements: a driver rings up carts and settles them
// (with purchase receipts between them to bring stock in) while this test kills it at random
// moments. After every kill each sale is posted whole or not at all: the books balance, the
// members' visits, points and wallets are exactly those of the posted sales, and a cart left
// behind is the whole cart of a sale that was not posted.
// Two tills (two program folders) on one file ringing up and settling at once: every sale
// posts the lines of its own cart and takes the money of them.
//
// SYT_TWO_TILLS_SECONDS makes each of the three rounds of the two tills run that long (a soak
// run) instead of a fixed number of postings.
#include "core/data/inifile.h"
#include "core/pos/cart.h"
#include "support/books.h"
#include "support/driver_run.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace syt;
using namespace syt::test;

namespace {

struct Card {
    QString card;
    int visits;
    double points, wallet;
};
const Card kCards[] = {{QStringLiteral("VIP001"), 3, 100, 500}, {QStringLiteral("VIP002"), 0, 0, 80},
                       {QStringLiteral("VIP003"), 1, 20, 0}};

void SeedTill(Db& db)
{
    for (const char* s : {"一号仓", "二号仓"})
        AddWarehouse(db, QString::fromUtf8(s));
    for (int i = 1; i <= 20; ++i)
        AddGoods(db, QStringLiteral("瓷砖%1号").arg(i));
    // Every third goods is sold by the box or in pieces; every second earns per-item points.
    db.exec(QStringLiteral("update t_goods_info set hssl=4, hsdw='片' where goodsid % 3 = 0"));
    db.exec(QStringLiteral("update t_goods_info set dpjfqy=1, dpjf=2 where goodsid % 2 = 0"));
    db.exec(QStringLiteral("update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1"));
    AddPartner(db, QStringLiteral("华南陶瓷厂"));
    AddEmployee(db, QStringLiteral("张三"));
    db.exec(QStringLiteral("insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 95, 1)"));
    int id = 0;
    for (const Card& c : kCards)
        db.exec(QStringLiteral("insert into t_member(memberid, card, member, hydj, xfcs, jf, dzqb) values(:i, :c, :c, '金卡', :v, :j, :w)"),
                {{QStringLiteral(":i"), ++id},
                 {QStringLiteral(":c"), c.card},
                 {QStringLiteral(":v"), c.visits},
                 {QStringLiteral(":j"), c.points},
                 {QStringLiteral(":w"), c.wallet}});
}

// Every sale posted whole or not at all, read from the records a sale writes.
void CheckTill(Db& db, int kill)
{
    ASSERT_TRUE(BooksBalance(db)) << "after kill " << kill;
    for (const Card& c : kCards) {
        Query q(db, QStringLiteral("select count(*) as n, coalesce(sum(jfamount),0) as j, coalesce(sum(czje),0) as w "
                                   "from t_bill_header where ywlx='零售出库' and card=:c"));
        q.bind(QStringLiteral(":c"), c.card).exec();
        ASSERT_TRUE(q.next());
        Query m(db, QStringLiteral("select xfcs, jf, dzqb, (select count(*) from t_member_gz g where g.card=t_member.card) as logs "
                                   "from t_member where card=:c"));
        m.bind(QStringLiteral(":c"), c.card).exec();
        ASSERT_TRUE(m.next());
        EXPECT_EQ(m.toInt(QStringLiteral("xfcs")), c.visits + q.toInt(QStringLiteral("n"))) << c.card.toStdString() << " kill " << kill;
        EXPECT_EQ(m.toInt(QStringLiteral("logs")), q.toInt(QStringLiteral("n"))) << c.card.toStdString() << " kill " << kill;
        EXPECT_NEAR(m.dbl(QStringLiteral("jf")), c.points + q.dbl(QStringLiteral("j")), 1e-6) << c.card.toStdString() << " kill " << kill;
        EXPECT_NEAR(m.dbl(QStringLiteral("dzqb")), c.wallet - q.dbl(QStringLiteral("w")), 1e-6) << c.card.toStdString() << " kill " << kill;
    }
    // A cart left behind belongs to one sale, none of whose lines was posted.
    const QVariant marks = db.scalar(QStringLiteral("select count(distinct bz) from t_sale"));
    EXPECT_LE(marks.toInt(), 1) << "kill " << kill;
    const QString mark = db.scalar(QStringLiteral("select bz from t_sale limit 1")).toString();
    if (!mark.isEmpty()) {
        EXPECT_FALSE(db.scalar(QStringLiteral("select 1 from t_bill_detail where ywlx='零售出库' and bz=:b"), {{QStringLiteral(":b"), mark}})
                         .isValid())
            << "kill " << kill << ": the cart of a posted sale is still there";
    }
    // Every posted sale has all the lines its cart had: one per goods that still exists.
    EXPECT_FALSE(db.scalar(QStringLiteral("select h.bseqid from t_bill_header h where h.ywlx='零售出库' and not exists "
                                          "(select 1 from t_bill_detail d where d.bseqid=h.bseqid)"))
                     .isValid());
}

}  // namespace

class TillCrashTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        SeedTill(db());
    }
};

TEST_F(TillCrashTest, KilledMidSettlementEverySaleIsWholeOrAbsent)
{
    constexpr int kKills = 40;
    constexpr int kSales = 200;
    QRandomGenerator rnd(20250302);
    int interrupted = 0;  // kills that left a cart behind: mid-fill or mid-settlement
    const auto sales = [this] {
        return db().scalar(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")).toInt();
    };
    for (int kill = 1; kill <= kKills || sales() < kSales; ++kill) {
        // The test's own folder: every run is the same till, and finds the cart a kill left.
        const std::unique_ptr<QProcess> driver =
            StartDriver(shop->dbPath(), QStringLiteral("pos,pos,buy_rk"), rnd.generate(), QString(), shop->dir());
        // Kills in the first few carts of a run, in the ring-up or the settlement; once they
        // are made, runs of some dozens of turns reach the sales, however slow the machine.
        const KillPoint at = kill <= kKills ? RandomKillPoint(rnd, 0, 4) : RandomKillPoint(rnd, 20, 80);
        ASSERT_TRUE(KilledAt(*driver, at)) << "kill " << kill << ", " << sales() << " sales settled";
        if (pos::CartLineCount(db()) > 0)
            ++interrupted;
        if (qEnvironmentVariableIsSet("SYT_CRASH_TRACE"))
            std::fprintf(stderr, "kill %d in turn %d%s: %d sales, %d carts left\n", kill, at.turn, at.posting ? " (settling)" : "",
                         sales(), interrupted);
        CheckTill(db(), kill);
        if (HasFailure())
            return;
    }
    EXPECT_GE(sales(), kSales);
    EXPECT_GE(interrupted, kKills / 5) << "the kills missed the settlements";
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库' and card<>''")).toInt(), 0);
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from t_bill_header where czje>0")).toInt(), 0);
}

TEST_F(TillCrashTest, TwoTillsOnOneFileSettleTheirOwnCartsAtOnce)
{
    const QString stop = StopArg("SYT_TWO_TILLS_SECONDS", 60);
    struct Till {
        QTemporaryDir folder;
        int seedBase;
    };
    Till tills[2] = {{{}, 1000}, {{}, 2000}};
    for (int round = 0; round < 3; ++round) {
        const std::vector<std::unique_ptr<QProcess>> drivers =
            StartDriversTogether(shop->dbPath(), QStringLiteral("pos,pos,buy_rk"),
                                 {unsigned(tills[0].seedBase + round), unsigned(tills[1].seedBase + round)}, stop,
                                 {tills[0].folder.path(), tills[1].folder.path()});
        ASSERT_TRUE(EndedCleanly(drivers));
        SCOPED_TRACE(round);
        // Each sale's lines are all of one cart, the one its remark names ("零售N", lines "第N单").
        EXPECT_FALSE(db().scalar(QStringLiteral("select h.bseqid from t_bill_header h join t_bill_detail d on d.bseqid=h.bseqid "
                                                "where h.ywlx='零售出库' and d.bz <> '第' || substr(h.bz, 3) || '单' limit 1"))
                         .isValid());
        EXPECT_GT(db().scalar(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库' and bz like '零售1%'")).toInt(), 0);
        EXPECT_GT(db().scalar(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库' and bz like '零售2%'")).toInt(), 0);
        // A cart left at a till holds that till's lines only.
        for (const Till& t : tills) {
            const QString ws = IniFile(t.folder.filePath(QStringLiteral("config.ini"))).ReadString(QStringLiteral("WORKSTATION"), QStringLiteral("ID"));
            ASSERT_FALSE(ws.isEmpty());
            EXPECT_FALSE(db().scalar(QStringLiteral("select 1 from t_sale where workstation=:w and bz not like :m"),
                                     {{QStringLiteral(":w"), ws}, {QStringLiteral(":m"), QStringLiteral("第%1%").arg(t.seedBase / 1000)}})
                             .isValid());
        }
        // Their money: the books check compares every retail header's tenders with its lines.
        ASSERT_TRUE(BooksBalance(db()));
    }
}
