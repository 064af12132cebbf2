// A member's month worked out by hand: a card issued at a level, a recharge, sales with the
// level discount under whole-order and then per-item points, a stored-value payment, a
// return, a gift, a points conversion and the transfer of the lost card to a new one. The
// sales go through the member-side steps the till's posting calls; the cards, the log and
// the consumption reports must match the figures below.
#include "core/pos/gifts.h"
#include "core/pos/member_levels.h"
#include "core/pos/member_ops.h"
#include "core/pos/member_sale.h"
#include "core/pos/members.h"
#include "core/reports/member_reports.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::pos;
using namespace syt::reports;
using namespace syt::test;

namespace {

struct CartLine {
    int goodsid;
    double quantity;
};

// Goods: 1 抛光砖 (retail 100, cost 60, 2 points a piece, commission 1), 2 填缝剂 (retail 20,
// cost 10, no points).
struct GoodsFacts {
    double cost;
    bool pointsGoods;
    double goodsPoints;
    double commission;
};
GoodsFacts Facts(int goodsid)
{
    return goodsid == 1 ? GoodsFacts{60, true, 2, 1} : GoodsFacts{10, false, 0, 0};
}

QDateTime Day(int d)
{
    return QDateTime(QDate(2024, 3, d), QTime(10, 0));
}

// What the till's posting does on the member's side, with the cart priced for the card.
// discount: the whole-order discount d in percent; sign -1 posts a return.
void PostRetail(Db& db, const QString& card, const std::vector<CartLine>& cart, double discount, double storedValue,
                const QDateTime& when, int sign = 1)
{
    Transaction t(db);
    const int bseqid = NextBillSeq(db);
    const std::optional<int> memberid = MemberIdOfCard(db, card);
    BillPoints points(LoadPointsSettings(db), sign);
    double s = 0;
    for (const CartLine& l : cart) {
        const GoodsFacts g = Facts(l.goodsid);
        const double price = *MemberLinePrice(db, card, l.goodsid);
        const double a = Round6(discount * price * l.quantity / 100);
        const BillPoints::Line lp = points.addLine(g.pointsGoods, g.goodsPoints, l.quantity, a, false);
        const double cb = Round6(l.quantity * g.cost);
        db.exec("insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,memberid,cb,ml,mll,jjtc,fsrq,czrq,jf,jfbs) "
                "values(:b,:y,:g,:p,:t,:a,:m,:cb,:ml,:mll,:jj,:f,:f,:jf,:jfbs)",
                {{":b", bseqid},
                 {":y", sign > 0 ? "零售出库" : "零售退回"},
                 {":g", l.goodsid},
                 {":p", price * discount / 100},
                 {":t", sign * l.quantity},
                 {":a", sign * a},
                 {":m", memberid ? QVariant(*memberid) : QVariant()},
                 {":cb", sign * cb},
                 {":ml", sign * Round6(a - cb)},
                 {":mll", Round6((a - cb) / a * 100)},
                 {":jj", sign * Round6(g.commission * l.quantity)},
                 {":f", when},
                 {":jf", lp.jf ? QVariant(*lp.jf) : QVariant()},
                 {":jfbs", lp.jfbs ? QVariant(*lp.jfbs) : QVariant()}});
        s += a;
    }
    const std::optional<double> jfamount = points.billPoints(s);
    db.exec("insert into t_bill_header(bseqid,ywlx,amount,card,czje,fsrq,czrq,jfamount) values(:b,:y,:a,:c,:cz,:f,:f,:jf)",
            {{":b", bseqid},
             {":y", sign > 0 ? "零售出库" : "零售退回"},
             {":a", sign * s},
             {":c", card},
             {":cz", storedValue},
             {":f", when},
             {":jf", jfamount ? QVariant(*jfamount) : QVariant()}});
    if (sign > 0)
        PostMemberSale(db, {card, s, jfamount, storedValue, bseqid, QString(), 1, when});
    else
        PostMemberReturn(db, {card, s, jfamount, bseqid, 1, when});
    t.commit();
}

QStringList Rows(Db& db, const ReportStatement& st, const QStringList& fields)
{
    EXPECT_TRUE(st.run);
    Query q(db, st.sql);
    q.bind(st.params).exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = q.value(f);
            cells << (v.isNull() ? QStringLiteral("-") : FloatToStr(Round2(v.toDouble())));
            if (!v.isNull() && v.typeId() == QMetaType::QString)
                cells.last() = v.toString();
        }
        out << cells.join(u'|');
    }
    return out;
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

class MemberMonthTest : public ShopTest {};

TEST_F(MemberMonthTest, CardsLogAndReportsMatchTheHandFigures)
{
    db().execScript(R"(
insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('辅料','全部',0);
insert into t_goods_info(goodsid,company,class) values(1,'抛光砖','瓷砖'),(2,'填缝剂','辅料');
insert into t_goods_price(goodsid,jgcl,price) values(1,'零售价',100),(1,'会员价',95),(2,'零售价',20),(2,'会员价',19);
update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1, DANPIN=0, DANPINBEISHU=2;
)");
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
    PostRetail(db(), "A001", {{1, 3}, {2, 2}}, 100, 100, Day(5));
    // 10 March the shop turns to per-item points (factor 2).
    db().exec("update t_jbsz set ZHENGDAN=0, DANPIN=1");
    // 2 抛光砖 and 1 填缝剂 with a whole-order discount of 95: 171 + 17.1; points 2 x 2 x 2 = 8.
    PostRetail(db(), "A001", {{1, 2}, {2, 1}}, 95, 0, Day(10));
    // 12 March one 抛光砖 comes back at 90: 2 x 1 x 2 = 4 points go.
    PostRetail(db(), "A001", {{1, 1}}, 100, 0, Day(12), -1);
    // 14 March a cup for 20 points; 15 March 10 points become 5 on the wallet.
    ASSERT_TRUE(RedeemGift(db(), {"A001", "保温杯", 20, 1}, 1, Day(14)).ok());
    ASSERT_TRUE(RunMemberMoneyOp(db(), {MemberMoneyOpMode::PointsConvert, "A001", 10, 5}, 1, Day(15)).ok());
    // 20 March the card is lost: a new card, and the balances go over to it.
    m.card = "B002";
    const int b002 = AddMember(db(), m, QDate(2024, 3, 20)).memberid;
    ASSERT_TRUE(RunMemberMoneyOp(db(), {MemberMoneyOpMode::Transfer, "A001", 0, 0, "B002"}, 1, Day(20)).ok());
    // 25 March 5 填缝剂 at 18 = 90, all from the wallet; no points goods, so 0 points.
    ASSERT_EQ(CheckStoredValuePayment(db(), "B002", 90), "");
    PostRetail(db(), "B002", {{2, 5}}, 100, 90, Day(25));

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
    EXPECT_EQ(Rows(db(), MemberGzDef().statement(Request(Trigger::Query, 3)), logFields),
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
    // cost of 180+20+120+10-60 = 270; B002 5 pieces for 90 at 50.
    EXPECT_EQ(Rows(db(), MemberXsHzDef().statement(Request(Trigger::Query, 1)),
                   {"card", "xssl", "xsje", "xsml", "xsmll", "xscb", "xsjj"}),
              (QStringList{"A001|7|404.1|134.1|33.18|270|4", "B002|5|90|40|44.44|50|0"}));
    EXPECT_EQ(Rows(db(), MemberXsHzDef().statement(Request(Trigger::Open, 2, "B002")), {"card", "xsje"}),
              QStringList{"B002|90"});

    // Consumption detail: every line of the card (member list), its 抛光砖 lines (class),
    // the lines of one bill (tracking log).
    EXPECT_EQ(Rows(db(), MemberXsDetailDef().statement(Request(Trigger::Open, 3, a001)), {"company", "total", "amount"}),
              (QStringList{"抛光砖|3|270", "填缝剂|2|36", "抛光砖|2|171", "填缝剂|1|17.1", "抛光砖|-1|-90"}));
    ReportRequest byClass = Request(Trigger::ClassClick, 1);
    byClass.className = "瓷砖";
    byClass.search = {0, MatchMode::Exact, " A001 "};
    EXPECT_EQ(Rows(db(), MemberXsDetailDef().statement(byClass), {"total", "amount"}),
              (QStringList{"3|270", "2|171", "-1|-90"}));
    EXPECT_EQ(Rows(db(), MemberXsDetailDef().statement(Request(Trigger::Open, 6, 4)), {"card", "amount"}),
              QStringList{"B002|90"});
}
