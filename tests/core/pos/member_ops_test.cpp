// The member operations and the gift redemption: each moves the card and writes its log
// row in one transaction, refusals write nothing.
#include "core/pos/gifts.h"
#include "core/pos/member_ops.h"
#include "core/pos/members.h"
#include "support/failing_writes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

namespace {

// The half second in kNow never shows in the expected fsrq texts: the log keeps the time to the
// whole second.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 20, 30, 500));

// The log rows as "card|cznr|xfjf|xfqb|xcard|dhzp|total|fsrq|userid", empty columns "-".
QStringList LogRows(Db& db)
{
    // Ordering by ID lists the rows in insert order, so each expected list follows the order the
    // operations ran, and a transfer's two rows keep the order they were written in.
    Query q(db, "select * from t_member_gz order by ID");
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (const char* f : {"card", "cznr", "xfjf", "xfqb", "xcard", "dhzp", "total", "fsrq", "userid"})
            cells << (q.isNull(f) ? QStringLiteral("-") : q.value(f).toString());
        out << cells.join(u'|');
    }
    return out;
}

// "jf|dzqb|czcs|ydjf" of a card.
QString Balances(Db& db, const QString& card)
{
    const Member m = *FindMemberByCard(db, card);
    // QString::arg of a double prints the shortest form, so a balance reads "228.5" or "250" and
    // never "250.00".
    return QStringLiteral("%1|%2|%3|%4").arg(m.jf).arg(m.dzqb).arg(m.czcs).arg(m.ydjf);
}

}  // namespace

// Seeds four cards: A001 with balances and counters, B002 with small balances, S003 stopped
// through ty=1, and N004 with only the defaults.
class MemberOpsTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        db().execScript(R"(
insert into t_member(memberid,card,member,jf,dzqb,czcs,xfcs) values(1,'A001','甲',100,50,2,7),(2,'B002','乙',10,5,0,0);
insert into t_member(memberid,card,member,ty) values(3,'S003','停',1);
insert into t_member(memberid,card,member) values(4,'N004','新');
)");
    }
    // Runs the operation as user 7 at kNow, which is why every expected log row ends in the same
    // time and "|7"; value, money and target fill the MemberMoneyOp fields in that order.
    MemberOpResult run(MemberMoneyOpMode mode, const QString& card, double value, double money = 0,
                       const QString& target = QString())
    {
        return RunMemberMoneyOp(db(), {mode, card, value, money, target}, 7, kNow);
    }
};

TEST_F(MemberOpsTest, RechargeAdjustRewardAndConvert)
{
    EXPECT_TRUE(run(MemberMoneyOpMode::Recharge, "A001", 200).ok());
    // 50 + 200 = 250 in dzqb and czcs 2 + 1 = 3; jf and ydjf are untouched.
    EXPECT_EQ(Balances(db(), "A001"), "100|250|3|0");
    // A recharge of 0 still counts; a negative one lowers the wallet and counts too.
    EXPECT_TRUE(run(MemberMoneyOpMode::Recharge, "A001", 0).ok());
    EXPECT_TRUE(run(MemberMoneyOpMode::Recharge, "A001", -30).ok());
    // 250 + 0 - 30 = 220, and czcs 3 + 2 = 5 because both recharges count.
    EXPECT_EQ(Balances(db(), "A001"), "100|220|5|0");
    EXPECT_TRUE(run(MemberMoneyOpMode::PointsAdjust, "A001", -40).ok());
    EXPECT_TRUE(run(MemberMoneyOpMode::CashReward, "A001", 8.5).ok());
    // Points 100 - 40 = 60 and dzqb 220 + 8.5 = 228.5; czcs stays 5, so neither the adjustment nor
    // the reward counts as a recharge.
    EXPECT_EQ(Balances(db(), "A001"), "60|228.5|5|0");
    // Conversion: no rate, the card may go below 0 points.
    EXPECT_TRUE(run(MemberMoneyOpMode::PointsConvert, "A001", 80, 8).ok());
    // jf 60 - 80 = -20 and dzqb 228.5 + 8 = 236.5.
    EXPECT_EQ(Balances(db(), "A001"), "-20|236.5|5|0");
    // Money operations log only xfqb and the points adjustment only xfjf; the conversion logs
    // both, with the points negated.
    EXPECT_EQ(LogRows(db()), (QStringList{
                                 "A001|会员充值|-|200|-|-|-|2024-03-15 10:20:30|7",
                                 "A001|会员充值|-|0|-|-|-|2024-03-15 10:20:30|7",
                                 "A001|会员充值|-|-30|-|-|-|2024-03-15 10:20:30|7",
                                 "A001|会员积分调整|-40|-|-|-|-|2024-03-15 10:20:30|7",
                                 "A001|会员现金奖励|-|8.5|-|-|-|2024-03-15 10:20:30|7",
                                 "A001|会员积分转换|-80|8|-|-|-|2024-03-15 10:20:30|7",
                             }));
}

TEST_F(MemberOpsTest, RefusalsWriteNothing)
{
    struct Case {
        MemberMoneyOp op;
        MemberOpResult::Status status;
        QString message;
    };
    // Each case runs against the untouched seed. The card check gives CardMissing with an empty
    // message. The target is compared trimmed and without regard to case, so " a001 " counts as
    // the card itself. Money with more than two decimals is refused before anything is written.
    const Case cases[] = {
        {{MemberMoneyOpMode::PointsConvert, "A001", 0, 5}, MemberOpResult::BadPoints, "请输入有效积分"},
        {{MemberMoneyOpMode::PointsConvert, "A001", 5, 0}, MemberOpResult::BadMoney, "请输入有效钱包金额"},
        {{MemberMoneyOpMode::Recharge, "NOPE", 5}, MemberOpResult::CardMissing, ""},
        {{MemberMoneyOpMode::Recharge, "S003", 5}, MemberOpResult::Stopped, "会员卡S003已经停用"},
        {{MemberMoneyOpMode::Transfer, "A001", 0, 0, "ZZZ"}, MemberOpResult::TargetMissing, "过户卡号不存在,请重新输入"},
        {{MemberMoneyOpMode::Transfer, "A001", 0, 0, " a001 "}, MemberOpResult::SameCard, "过户卡号不能是本卡,请重新输入"},
        // The wallet is money: never a fraction of a cent.
        {{MemberMoneyOpMode::Recharge, "A001", 3.333}, MemberOpResult::BadValue, "充值金额只能精确到分（最多两位小数），请重新输入"},
        {{MemberMoneyOpMode::CashReward, "A001", 0.001}, MemberOpResult::BadValue, "现金金额只能精确到分（最多两位小数），请重新输入"},
        {{MemberMoneyOpMode::PointsConvert, "A001", 10, 5.005}, MemberOpResult::BadMoney,
         "转换充值金额只能精确到分（最多两位小数），请重新输入"},
    };
    for (const Case& c : cases) {
        const MemberOpResult r = RunMemberMoneyOp(db(), c.op, 7, kNow);
        // The case's message is streamed with the status so that a failed check names the case.
        EXPECT_EQ(r.status, c.status) << c.message.toStdString();
        EXPECT_EQ(r.message, c.message);
    }
    // The seed's 100|50|2|0 and an empty log show that no refused case got part way.
    EXPECT_EQ(Balances(db(), "A001"), "100|50|2|0");
    EXPECT_TRUE(LogRows(db()).isEmpty());
}

TEST_F(MemberOpsTest, TransferMovesTheStoredBalancesWithTwoOppositeLogRows)
{
    // The balances changed after the dialog showed them: the transfer moves what is stored.
    db().exec("update t_member set jf=120 where card='A001'");
    EXPECT_TRUE(run(MemberMoneyOpMode::Transfer, "A001", 0, 0, " B002 ").ok());
    // A001 drops to 0|0 and keeps czcs 2. B002 gets 10 + 120 = 130 points and 5 + 50 = 55.
    EXPECT_EQ(Balances(db(), "A001"), "0|0|2|0");
    EXPECT_EQ(Balances(db(), "B002"), "130|55|0|0");
    EXPECT_EQ(FindMemberByCard(db(), "A001")->xfcs, 7);  // only the balances move
    EXPECT_FALSE(FindMemberByCard(db(), "A001")->ty);
    // The target's row comes first with positive figures. The source's row follows, with the same
    // figures negated and xcard naming the target.
    EXPECT_EQ(LogRows(db()), (QStringList{
                                 "B002|会员过户|120|50|-|-|-|2024-03-15 10:20:30|7",
                                 "A001|会员过户|-120|-50|B002|-|-|2024-03-15 10:20:30|7",
                             }));
    // A stopped target is not tested.
    EXPECT_TRUE(run(MemberMoneyOpMode::Transfer, "B002", 0, 0, "S003").ok());
    EXPECT_EQ(Balances(db(), "S003"), "130|55|0|0");
}

TEST_F(MemberOpsTest, AFailingLogRowUndoesTheCardsChange)
{
    // With every insert into t_member_gz failing, both operations throw DbError. The card updates
    // made before the log insert are rolled back, so both cards keep their seeded balances.
    FailWrites(db(), "no_log", "insert", "t_member_gz");
    EXPECT_THROW(run(MemberMoneyOpMode::Recharge, "A001", 200), DbError);
    EXPECT_THROW(run(MemberMoneyOpMode::Transfer, "A001", 0, 0, "B002"), DbError);
    EXPECT_EQ(Balances(db(), "A001"), "100|50|2|0");
    EXPECT_EQ(Balances(db(), "B002"), "10|5|0|0");
}

class GiftsTest : public MemberOpsTest {
protected:
    // Adds one gift worth 100 points at a cost of 12.5 and keeps its id in cup for giftCounts.
    void SetUp() override
    {
        MemberOpsTest::SetUp();
        Gift g;
        g.zpmc = "保温杯";
        g.xfjf = 100;
        g.cb = 12.5;
        cup = AddGift(db(), g).id;
    }
    QString giftCounts() const
    {
        // Returns "ydsl|cbje" of the cup, read fresh on each call.
        const Gift g = *LoadGift(Db::main(), cup);
        return QStringLiteral("%1|%2").arg(g.ydsl).arg(g.cbje);
    }
    int cup = 0;
};

TEST_F(GiftsTest, EditorChecksTheNameAndNeverWritesTheCounts)
{
    // An empty Gift is refused for its missing name. The changed record's ydsl of 99 is then
    // ignored by ChangeGift while its padded name is saved trimmed.
    EXPECT_EQ(AddGift(db(), Gift{}).message, "请输入赠品名称");
    Gift g = *LoadGift(db(), cup);
    g.zpmc = " 雨伞 ";
    g.ydsl = 99;
    ASSERT_TRUE(ChangeGift(db(), g).ok());
    EXPECT_EQ(LoadGift(db(), cup)->zpmc, "雨伞");
    EXPECT_EQ(giftCounts(), "0|0");
    DeleteGift(db(), cup);
    EXPECT_FALSE(LoadGift(db(), cup));
}

TEST_F(GiftsTest, RedemptionTakesThePointsOnceAndCountsEveryPiece)
{
    // Three cups for the 100 points of the redemption, not 300.
    ASSERT_TRUE(RedeemGift(db(), {" A001 ", " 保温杯 ", 100, 3}, 7, kNow).ok());
    // 100 - 100 = 0 points and ydjf 0 + 100 = 100, taken once for all 3 pieces.
    EXPECT_EQ(Balances(db(), "A001"), "0|50|2|100");
    // ydsl 3 and cbje 3 x 12.5 = 37.5.
    EXPECT_EQ(giftCounts(), "3|37.5");
    // A name typed by hand is logged and changes no gift; 0 points still log a row.
    ASSERT_TRUE(RedeemGift(db(), {"B002", "手写礼品", 0, 1}, 7, kNow).ok());
    EXPECT_EQ(giftCounts(), "3|37.5");
    // Each log row carries the points once in xfjf, the gift name in dhzp and the piece count in
    // total.
    EXPECT_EQ(LogRows(db()), (QStringList{"A001|积分兑换礼品|-100|-|-|保温杯|3|2024-03-15 10:20:30|7",
                                          "B002|积分兑换礼品|0|-|-|手写礼品|1|2024-03-15 10:20:30|7"}));
}

TEST_F(GiftsTest, ACardMayGoBelowZeroPoints)
{
    // 10 points pay a gift of 100: the card is left at -90.
    ASSERT_TRUE(RedeemGift(db(), {"B002", "保温杯", 100, 1}, 7, kNow).ok());
    // jf 10 - 100 = -90 and ydjf 100; a single cup gives 1|12.5.
    EXPECT_EQ(Balances(db(), "B002"), "-90|5|0|100");
    EXPECT_EQ(giftCounts(), "1|12.5");
}

TEST_F(GiftsTest, RefusedRedemptionsWriteNothing)
{
    struct Case {
        Redemption r;
        RedeemResult::Status status;
        QString message;
    };
    // A blank gift name is refused before the card is checked. An empty card and an unknown one
    // give the same status and message.
    const Case cases[] = {
        {{"A001", " ", 10, 1}, RedeemResult::MissingGift, "请输入兑换的礼品名称"},
        {{"", "保温杯", 10, 1}, RedeemResult::CardMissing, "请检查会员卡号输入！"},
        {{"NOPE", "保温杯", 10, 1}, RedeemResult::CardMissing, "请检查会员卡号输入！"},
    };
    for (const Case& c : cases) {
        const RedeemResult r = RedeemGift(db(), c.r, 7, kNow);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
    }
    FailWrites(db(), "no_log", "insert", "t_member_gz");
    // A failing log insert rolls back the card's points and the gift's counts as well, so the seed
    // and 0|0 remain.
    EXPECT_THROW(RedeemGift(db(), {"A001", "保温杯", 100, 1}, 7, kNow), DbError);
    EXPECT_EQ(Balances(db(), "A001"), "100|50|2|0");
    EXPECT_EQ(Balances(db(), "B002"), "10|5|0|0");
    EXPECT_EQ(giftCounts(), "0|0");
}
