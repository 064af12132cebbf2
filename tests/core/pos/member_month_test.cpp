// A member's month worked out by hand: a card issued at a level, a recharge, sales with the
// level discount under whole-order and then per-item points, a stored-value payment, a
// return, a gift, a points conversion and the transfer of the lost card to a new one. The
// sales and the return are rung up and posted as the till does (cart, settlement, retail
// sale; return lines, retail return); the cards, the log and the consumption reports must
// match the figures below.
#include "core/documents/purchase_receipt.h"
#include "core/masterdata/stockview.h"
#include "core/pos/cart.h"
#include "core/pos/gifts.h"
#include "core/pos/member_levels.h"
#include "core/pos/member_ops.h"
#include "core/pos/member_sale.h"
#include "core/pos/members.h"
#include "core/pos/retail_return.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "core/reports/member_reports.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/report_rows.h"
#include "support/trading.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::pos;
using namespace syt::reports;
using namespace syt::test;

namespace {

struct Piece {
    int goodsid;
    double quantity;
};

QDateTime Day(int d)
{
    return QDateTime(QDate(2024, 3, d), QTime(10, 0));
}

ReportRequest Request(Trigger trigger, int mode, const QVariant& key = {})
{
    ReportRequest r;
    r.trigger = trigger;
    r.open.mode = mode;
    r.open.key = key;
    r.period = WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31));
    r.search = {0, MatchMode::Fuzzy, QString()};
    return r;
}

}  // namespace

// Goods: 1 抛光砖 (retail 100, member 95, 2 points a piece, commission 1), 2 填缝剂 (retail 20,
// member 19, no points); 100 of each came into 一号仓 at 60 and 10 on 1 March.
class MemberMonthTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Session::current().userid = 1;
        Session::current().name = QStringLiteral("系统管理员");
        clock = std::make_unique<ScopedHook<ClockHook>>(&SetClock, [this] { return now; });
        db().execScript(R"(
insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('辅料','全部',0);
insert into t_goods_info(goodsid,company,class,dpjfqy,dpjf,jjtc) values(1,'抛光砖','瓷砖',1,2,1),(2,'填缝剂','辅料',0,0,0);
insert into t_goods_price(goodsid,jgcl,price) values(1,'零售价',100),(1,'会员价',95),(2,'零售价',20),(2,'会员价',19);
update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1, DANPIN=0, DANPINBEISHU=2;
)");
        AddWarehouse(db(), QStringLiteral("一号仓"));
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
        for (const auto& [goodsid, cost] : {std::pair{1, 60.0}, std::pair{2, 10.0}}) {
            posting::NewWorkLine l;
            l.goodsid = goodsid;
            l.quantity = 100;
            l.price = cost;
            l.store = QStringLiteral("一号仓");
            posting::AddWorkLine(db(), posting::WorkTable::BuyRk, l);
        }
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一号仓");
        e.date = QDate(2024, 3, 1);
        e.settled = e.discount = QStringLiteral("0");
        now = Day(1);
        ASSERT_EQ(documents::PostPurchaseReceipt(db(), e), 1);
    }
    void TearDown() override
    {
        clock.reset();
        ShopTest::TearDown();
    }

    // The till: each piece picked from 一号仓 at the price the picker proposes for the card,
    // then settled with a whole-order discount in percent, part of it from the wallet.
    void sell(const QString& card, const std::vector<Piece>& cart, double discount, double storedValue, int day)
    {
        now = Day(day);
        for (const Piece& p : cart) {
            const QString price = RetailPriceRule(db(), p.goodsid, card, QStringLiteral("零售价")).priceText();
            ASSERT_EQ(AddPickedLine(db(), p.goodsid, QStringLiteral("一号仓"), price, QString::number(p.quantity), false).status,
                      AddLineResult::Added);
        }
        Tender t;
        t.total = ReadCartTotals(db()).amount;
        t.discount = discount;
        t.due = AmountDue(t.total, discount);
        t.storedValue = storedValue;
        t.cash = t.due - storedValue;
        ASSERT_FALSE(CheckTender(db(), t, card).has_value());
        RetailSaleEntry e;
        e.card = card;
        e.businessDate = now.date();
        e.tender = t;
        ASSERT_GT(PostRetailSale(db(), e).bseqid, 0);
    }
    // The retail return: the pieces back into 一号仓 at the price typed.
    void takeBack(const QString& card, int goodsid, double quantity, const QString& price, int day)
    {
        now = Day(day);
        ASSERT_EQ(AddReturnLine(db(), goodsid, QStringLiteral("一号仓"), price, QString::number(quantity)).status,
                  ReturnLineResult::Added);
        RetailReturnEntry e;
        e.warehouse = QStringLiteral("一号仓");
        e.card = card;
        e.businessDate = now.date();
        ASSERT_GT(PostRetailReturn(db(), e).bseqid, 0);
    }

    QDateTime now;
    std::unique_ptr<ScopedHook<ClockHook>> clock;
};

TEST_F(MemberMonthTest, CardsLogAndReportsMatchTheHandFigures)
{
    MemberLevel gold;
    gold.hydj = "金卡";
    gold.djzk = 90;
    gold.zkqy = true;
    ASSERT_TRUE(AddMemberLevel(db(), gold).ok());
    Gift cup;
    cup.zpmc = "保温杯";
    cup.xfjf = 20;
    cup.cb = 12;
    ASSERT_TRUE(AddGift(db(), cup).ok());

    Member m;
    m.card = "A001";
    m.member = "王芳";
    m.hydj = "金卡";
    m.djzk = 90;
    const int a001 = AddMember(db(), m, QDate(2024, 3, 1)).memberid;

    // 2 March: recharge 500.
    ASSERT_TRUE(RunMemberMoneyOp(db(), {MemberMoneyOpMode::Recharge, "A001", 500}, 1, Day(2)).ok());
    // 5 March, whole-order points: 3 抛光砖 at 90 (level 90% of 100) = 270 earn points,
    // 2 填缝剂 at 18 = 36 do not: Trunc(270 / 10) = 27 points; 100 paid from the wallet.
    sell("A001", {{1, 3}, {2, 2}}, 100, 100, 5);
    // 10 March the shop turns to per-item points (factor 2).
    db().exec("update t_jbsz set ZHENGDAN=0, DANPIN=1");
    // 2 抛光砖 and 1 填缝剂 with a whole-order discount of 95: 171 + 17.1; points 2 x 2 x 2 = 8.
    sell("A001", {{1, 2}, {2, 1}}, 95, 0, 10);
    // 12 March one 抛光砖 comes back at 90: 2 x 1 x 2 = 4 points go.
    takeBack("A001", 1, 1, QStringLiteral("90"), 12);
    // 14 March a cup for 20 points; 15 March 10 points become 5 on the wallet.
    ASSERT_TRUE(RedeemGift(db(), {"A001", "保温杯", 20, 1}, 1, Day(14)).ok());
    ASSERT_TRUE(RunMemberMoneyOp(db(), {MemberMoneyOpMode::PointsConvert, "A001", 10, 5}, 1, Day(15)).ok());
    // 20 March the card is lost: a new card, and the balances go over to it.
    m.card = "B002";
    const int b002 = AddMember(db(), m, QDate(2024, 3, 20)).memberid;
    ASSERT_TRUE(RunMemberMoneyOp(db(), {MemberMoneyOpMode::Transfer, "A001", 0, 0, "B002"}, 1, Day(20)).ok());
    // 25 March 5 填缝剂 at 18 = 90, all from the wallet; no points goods, so 0 points.
    ASSERT_EQ(CheckStoredValuePayment(db(), "B002", 90), "");
    sell("B002", {{2, 5}}, 100, 90, 25);

    const Member a = *LoadMember(db(), a001);
    EXPECT_EQ(a.jf, 0);
    EXPECT_EQ(a.dzqb, 0);
    EXPECT_EQ(a.xfcs, 3);
    EXPECT_EQ(a.czcs, 1);
    EXPECT_EQ(a.ydjf, 20);
    const Member b = *LoadMember(db(), b002);
    EXPECT_EQ(b.jf, 1);
    EXPECT_EQ(Round2(b.dzqb), 315);  // 500 - 100 + 5 - 90
    EXPECT_EQ(b.xfcs, 1);
    EXPECT_EQ(b.czcs, 0);
    EXPECT_EQ(LoadGift(db(), 1)->ydsl, 1);

    // The log, as the tracking screen lists it for the month.
    const QStringList logFields = {"card", "cznr", "amount", "xfjf", "xfqb", "xcard", "dhzp"};
    EXPECT_EQ(ReportRows(db(), MemberGzDef().statement(Request(Trigger::Query, 3)), logFields),
              (QStringList{
                  "A001|会员充值|-|-|500|-|-",
                  "A001|零售出库|306|27|-100|-|-",
                  "A001|零售出库|188.1|8|0|-|-",
                  "A001|零售退回|-90|-4|-|-|-",
                  "A001|积分兑换礼品|-|-20|-|-|保温杯",
                  "A001|会员积分转换|-|-10|5|-|-",
                  "B002|会员过户|-|1|405|-|-",
                  "A001|会员过户|-|-1|-405|B002|-",
                  "B002|零售出库|90|0|-90|-|-",
              }));
    // The old card's own log (tracking from the member list) nets to its balances of 0.
    double points = 0, wallet = 0;
    Query q(db(), MemberGzDef().statement(Request(Trigger::Open, 1, a001)).sql);
    q.bind(MemberGzDef().statement(Request(Trigger::Open, 1, a001)).params).exec();
    int rows = 0;
    while (q.next()) {
        ++rows;
        points += q.dbl("xfjf");
        wallet += q.dbl("xfqb");
    }
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(Round2(points), 0);
    EXPECT_EQ(Round2(wallet), 0);

    // Consumption summary: A001 sold 3+2+2+1-1 = 7 pieces for 270+36+171+17.1-90 = 404.1 at a
    // cost of 180+20+120+10-60 = 270, a margin of 134.1 and 134.1 / 404.1 = 33.1849%; B002 5
    // pieces for 90 at 50, 40 / 90 = 44.4444%.
    EXPECT_EQ(ReportRows(db(), MemberXsHzDef().statement(Request(Trigger::Query, 1)),
                         {"card", "xssl", "xsje", "xsml", "xsmll", "xscb", "xsjj"}),
              (QStringList{"A001|7|404.1|134.1|33.1849|270|4", "B002|5|90|40|44.4444|50|0"}));
    EXPECT_EQ(ReportRows(db(), MemberXsHzDef().statement(Request(Trigger::Open, 2, "B002")), {"card", "xsje"}),
              QStringList{"B002|90"});

    // Consumption detail: every line of the card (member list), its 抛光砖 lines (class),
    // the lines of one bill (tracking log).
    EXPECT_EQ(ReportRows(db(), MemberXsDetailDef().statement(Request(Trigger::Open, 3, a001)), {"company", "total", "amount"}),
              (QStringList{"抛光砖|3|270", "填缝剂|2|36", "抛光砖|2|171", "填缝剂|1|17.1", "抛光砖|-1|-90"}));
    ReportRequest byClass = Request(Trigger::ClassClick, 1);
    byClass.className = "瓷砖";
    byClass.search = {0, MatchMode::Exact, " A001 "};
    EXPECT_EQ(ReportRows(db(), MemberXsDetailDef().statement(byClass), {"total", "amount"}),
              (QStringList{"3|270", "2|171", "-1|-90"}));
    // The bills: the receipt 1, the sales 2 and 3, the return 4, B002's sale 5.
    EXPECT_EQ(ReportRows(db(), MemberXsDetailDef().statement(Request(Trigger::Open, 6, 5)), {"card", "amount"}),
              QStringList{"B002|90"});
    EXPECT_TRUE(BooksBalance(db()));
}
