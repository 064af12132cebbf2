// The member's side of the till's postings: the points rules of a bill, the stored-value
// checks and the card's totals with its log row.
#include "core/pos/member_sale.h"
#include "core/pos/members.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

namespace {

// The fields follow BillPoints::addLine's arguments in order; converted defaults to false so most
// cases leave it out.
struct LineIn {
    bool pointsGoods;
    double goodsPoints;
    double quantity;
    double amount;
    bool converted = false;
};

// Turns on the whole-order rule alone; the per-item switch keeps its default, as PerItem does for
// the whole-order one.
PointsSettings Whole(double base, double factor)
{
    PointsSettings s;
    s.wholeOrder = true;
    s.wholeOrderBase = base;
    s.wholeOrderFactor = factor;
    return s;
}

PointsSettings PerItem(double factor)
{
    PointsSettings s;
    s.perItem = true;
    s.perItemFactor = factor;
    return s;
}

}  // namespace

TEST(BillPointsTest, WholeOrderAndPerItemRules)
{
    PointsSettings both = Whole(10, 2);
    both.perItem = true;
    both.perItemFactor = 2;
    struct Case {
        const char* name;
        PointsSettings settings;
        int sign;
        std::vector<LineIn> lines;
        double sum;
        std::optional<double> points;
        std::vector<std::optional<double>> lineJf;
    };
    // In "whole order" only the 60 of points goods counts although the sum is 95: Trunc(60 / 10) =
    // 6, times 2 is 12. In "per item" the line that is not points goods gives no line points even
    // with 5 goods points. Each return case negates its sale figure through the sign of -1.
    const Case cases[] = {
        // 60 of points goods and 35 of other goods: Trunc(60 / 10) x 2.
        {"whole order", Whole(10, 2), 1, {{true, 3, 6, 60}, {false, 0, 1, 35}}, 95, 12.0, {std::nullopt, std::nullopt}},
        // 3 points a piece, factor 2, 4 pieces.
        {"per item", PerItem(2), 1, {{true, 3, 4, 40}, {false, 5, 1, 10}}, 50, 24.0, {24.0, std::nullopt}},
        // Per-item points win when both are on.
        {"both", both, 1, {{true, 3, 4, 95}}, 95, 24.0, {24.0}},
        {"neither", PointsSettings{}, 1, {{true, 3, 4, 95}}, 95, std::nullopt, {std::nullopt}},
        // A line in the conversion unit earns nothing itself, its amount counts for the bill.
        {"converted", Whole(10, 1), 1, {{true, 3, 4, 25, true}}, 25, 2.0, {std::nullopt}},
        {"converted per item", PerItem(1), 1, {{true, 3, 4, 25, true}}, 25, 0.0, {std::nullopt}},
        // Factor and goods points count as whole numbers, halves to even: 2 x 2 x 2.
        {"whole numbers", PerItem(2.5), 1, {{true, 2.5, 2, 20}}, 20, 8.0, {8.0}},
        // Returns take the points back: 2 units, 3 points, factor 2; 25 at base 10.
        {"return per item", PerItem(2), -1, {{true, 3, 2, 20}}, 20, -12.0, {-12.0}},
        {"return whole order", Whole(10, 1), -1, {{true, 0, 1, 25}}, 25, -2.0, {std::nullopt}},
        // (0.4 - 0.1) / 0.1 is a hair below 3 in binary; the bill still earns 3 units.
        {"no float cut", Whole(0.1, 1), 1, {{true, 0, 1, 0.3}, {false, 0, 1, 0.1}}, 0.4, 3.0, {std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        // sign is +1 for a sale and -1 for a return; billPoints gives nullopt when neither rule is
        // on.
        BillPoints p(c.settings, c.sign);
        std::vector<std::optional<double>> jf;
        for (const LineIn& l : c.lines) {
            const BillPoints::Line out = p.addLine(l.pointsGoods, l.goodsPoints, l.quantity, l.amount, l.converted);
            jf.push_back(out.jf);
            // jfbs is set on exactly the lines that are not in the conversion unit.
            EXPECT_EQ(out.jfbs.has_value(), !l.converted) << c.name;
        }
        EXPECT_EQ(p.billPoints(c.sum), c.points) << c.name;
        EXPECT_EQ(jf, c.lineJf) << c.name;
    }
    // A whole-order base of 0 makes billPoints throw Error instead of dividing by zero.
    BillPoints zeroBase(Whole(0, 1));
    zeroBase.addLine(true, 0, 1, 10, false);
    EXPECT_THROW(zeroBase.billPoints(10), Error);
}

class MemberSaleTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Card A001 starts at jf 10, dzqb 30 and xfcs 1; card() reads these three back as
        // "jf|dzqb|xfcs".
        db().exec("insert into t_member(memberid,card,member,jf,dzqb,xfcs) values(5,'A001','甲',10,30,1)");
    }
    QString card() const
    {
        const Member m = *FindMemberByCard(Db::main(), "A001");
        return QStringLiteral("%1|%2|%3").arg(m.jf).arg(m.dzqb).arg(m.xfcs);
    }
    const QDateTime now{QDate(2024, 3, 15), QTime(9, 0, 1)};
};

TEST_F(MemberSaleTest, LoadsThePointsSwitchesOfTheSettingsRow)
{
    // The fresh shop's settings row has the whole-order switch off.
    EXPECT_FALSE(LoadPointsSettings(db()).wholeOrder);
    db().exec("update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=2, DANPIN=1, DANPINBEISHU=3");
    const PointsSettings s = LoadPointsSettings(db());
    EXPECT_TRUE(s.wholeOrder);
    EXPECT_EQ(s.wholeOrderBase, 10);
    EXPECT_EQ(s.wholeOrderFactor, 2);
    EXPECT_TRUE(s.perItem);
    EXPECT_EQ(s.perItemFactor, 3);
}

TEST_F(MemberSaleTest, StoredValueChecks)
{
    // An empty card with 0 of stored value passes; a blank card with an amount is asked for a
    // member; an unknown card is invalid. 30.01 exceeds the wallet of 30, while exactly 30 passes.
    EXPECT_EQ(CheckStoredValuePayment(db(), "", 0), "");
    EXPECT_EQ(CheckStoredValuePayment(db(), " ", 50), "您选择的的是会员充值卡付款,请回到销售窗口选择一个会员");
    EXPECT_EQ(CheckStoredValuePayment(db(), "NOPE", 50), "您选择的的是会员充值卡无效,请回到销售窗口重新选择消费会员");
    EXPECT_EQ(CheckStoredValuePayment(db(), "A001", 30.01), "您输入的会员充值卡金额超出卡本身余额，请重新输入");
    EXPECT_EQ(CheckStoredValuePayment(db(), "A001", 30), "");
    // The card lookup trims and ignores case; an empty card gives no id.
    EXPECT_EQ(MemberIdOfCard(db(), " a001 "), 5);
    EXPECT_FALSE(MemberIdOfCard(db(), ""));
}

TEST_F(MemberSaleTest, SaleAndReturnMoveTheCardAndLogInsideThePosting)
{
    // The fields are card, amount, points, stored value, bill, note, user and time. Posting
    // outside a transaction throws DbError.
    const MemberSale sale{" A001 ", 95, 12.0, 20, 41, " 老客户 ", 7, now};
    EXPECT_THROW(PostMemberSale(db(), sale), DbError);  // only inside the posting's transaction
    {
        Transaction t(db());
        EXPECT_TRUE(PostMemberSale(db(), sale));
        // An empty card or an unknown card on a return returns false and changes nothing.
        EXPECT_FALSE(PostMemberSale(db(), {"", 50, 5.0, 0, 42, "", 7, now}));
        EXPECT_TRUE(PostMemberReturn(db(), {"A001", 20, -2.0, 43, 7, now}));
        EXPECT_FALSE(PostMemberReturn(db(), {"NOPE", 20, -2.0, 44, 7, now}));
        t.commit();
    }
    // jf 10 + 12 - 2 = 20, dzqb 30 - 20 = 10, and xfcs 1 + 2 = 3 because the return counts as well
    // as the sale.
    EXPECT_EQ(card(), "20|10|3");
    Query q(db(), "select card,cznr,amount,xfjf,xfqb,bseqid,bz,fsrq,userid from t_member_gz order by ID");
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 9; ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        rows << cells.join(u'|');
    }
    // Card and note are stored trimmed; the return row leaves xfqb and the note null.
    EXPECT_EQ(rows, (QStringList{"A001|零售出库|95|12|-20|41|老客户|2024-03-15 09:00:01|7",
                                 "A001|零售退回|-20|-2|-|43|-|2024-03-15 09:00:01|7"}));
}

TEST_F(MemberSaleTest, AWalletSpentSinceTheCheckFailsThePosting)
{
    Transaction t(db());
    // Stored value of 30.5 against a wallet of 30 throws inside the posting, and so does an
    // unknown card with stored value, whereas an empty card only returns false. The rollback
    // leaves 10|30|1.
    EXPECT_THROW(PostMemberSale(db(), {"A001", 95, std::nullopt, 30.5, 41, "", 7, now}), Error);
    EXPECT_THROW(PostMemberSale(db(), {"NOPE", 95, std::nullopt, 10, 41, "", 7, now}), Error);
    t.rollback();
    EXPECT_EQ(card(), "10|30|1");
    // Without points the card's points stay and the log leaves them empty.
    Transaction t2(db());
    EXPECT_TRUE(PostMemberSale(db(), {"A001", 95, std::nullopt, 0, 41, "", 7, now}));
    t2.commit();
    EXPECT_EQ(card(), "10|30|2");
    EXPECT_TRUE(db().scalar("select xfjf from t_member_gz").isNull());
}
