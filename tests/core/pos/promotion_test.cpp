// The full-amount promotion: line by line, the figures of the edge cases, the refused
// thresholds and reductions, the guarded divisions and the one transaction.
#include "core/pos/promotion.h"
#include "till_fixture.h"
#include "support/failing_writes.h"

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

class PromotionTest : public TillTest {};

TEST_F(PromotionTest, EachLineLosesYForEveryWholeX)
{
    const int tile = goods(QStringLiteral("抛光砖"), 100);    // strategy price 100
    const int cheap = goods(QStringLiteral("水泥"), 50);      // strategy price 50
    const int free = goods(QStringLiteral("无价砖"), -1);     // no strategy price
    const int zero = goods(QStringLiteral("零价砖"), 0);      // strategy price 0
    struct Line {
        const char* name;
        int goodsid;
        double quantity, price;
        double amount, newPrice;
        int dpzk;
    };
    const Line lines[] = {
        {"two whole hundreds", tile, 1, 250, 230, 230, 100},
        {"just short", tile, 1, 99.99, 99.99, 99.99, 100},
        {"exactly X", tile, 1, 100, 90, 90, 90},
        {"price rounded, amount not", cheap, 3, 250.0 / 3, 230, 76.67, 100},
        {"discount 92", tile, 1, 102.22, 92.22, 92.22, 92},
        {"no strategy price", free, 1, 200, 180, 180, 100},
        {"strategy price 0", zero, 1, 200, 180, 180, 100},
    };
    for (const Line& l : lines)
        add(l.goodsid, QStringLiteral("一号仓"), l.quantity, l.price);
    // A line whose amount is 250 at 3 pieces: set the amount as it stood.
    const QVector<CartLine> cart = ReadCart(db());
    db().exec(QStringLiteral("update t_sale set amount=250 where ID=:id"), {{QStringLiteral(":id"), cart[3].id}});
    add(tile, QStringLiteral("一号仓"), 2, 30);
    MakeGiftLine(db(), ReadCart(db()).last().id);

    EXPECT_EQ(ApplyPromotion(db(), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("零售价")), 6);
    const QVector<CartLine> after = ReadCart(db());
    for (int i = 0; i < int(std::size(lines)); ++i) {
        const Line& l = lines[i];
        EXPECT_NEAR(after[i].amount, l.amount, 1e-9) << l.name;
        EXPECT_DOUBLE_EQ(after[i].price, l.newPrice) << l.name;
        EXPECT_EQ(after[i].dpzk, l.dpzk) << l.name;
        EXPECT_EQ(after[i].bz, i == 1 ? QString() : QStringLiteral("惠:满100元折10元")) << l.name;
    }
    // The gift is never touched while X is above 0.
    EXPECT_EQ(after.last().bz, QStringLiteral("赠品"));
    EXPECT_DOUBLE_EQ(after.last().amount, 0);

    // Applied again, the reduced amounts are the new amounts; the remark is the boxes' text.
    ApplyPromotion(db(), QStringLiteral("100.5"), QStringLiteral(" 10 "), QStringLiteral("零售价"));
    const CartLine first = ReadCart(db()).first();
    EXPECT_DOUBLE_EQ(first.amount, 210);  // 230 holds two whole 100.5
    EXPECT_EQ(first.bz, QStringLiteral("惠:满100.5元折10元"));
}

TEST_F(PromotionTest, WholeThresholdsWithDecimalsAreCountedInCents)
{
    const int tile = goods(QStringLiteral("抛光砖"), -1);
    struct Case {
        const char* x;
        const char* y;
        double quantity, price;
        double amount;  // after the promotion
    };
    const Case cases[] = {
        {"99.9", "10", 1, 299.7, 269.7},   // three whole 99.90, though 299.7 / 99.9 < 3 in doubles
        {"3.45", "1", 3, 3.45, 7.35},      // 10.35 holds 3.45 three times
        {"99.9", "10", 1, 99.9, 89.9},     // exactly one
        {"99.9", "10", 1, 99.89, 99.89},   // a cent short: unchanged
        {"0.1", "0.01", 1, 0.3, 0.27},     // 0.3 / 0.1 < 3 in doubles
        {"100", "10", 1, 250, 230},        // whole thresholds as before
        {"0.07", "0.01", 100, 0.07, 6.0},  // 7.00 holds 0.07 a hundred times
    };
    for (const Case& c : cases) {
        VoidCart(db());
        add(tile, QStringLiteral("一号仓"), c.quantity, c.price);
        ApplyPromotion(db(), QString::fromUtf8(c.x), QString::fromUtf8(c.y), QStringLiteral("零售价"));
        EXPECT_NEAR(ReadCart(db())[0].amount, c.amount, 1e-9) << c.x << " " << c.y << " on " << c.quantity * c.price;
    }
    // A threshold below a cent counts no whole cents: refused, as 0 is.
    EXPECT_TRUE(CheckPromotion(QStringLiteral("0.004"), QStringLiteral("0")).has_value());
}

TEST_F(PromotionTest, RefusalsGuardsAndOneTransaction)
{
    struct Case {
        const char* x;
        const char* y;
        bool refused;
        PromotionRefusal::Field field;
    };
    const Case cases[] = {
        {"0", "0", true, PromotionRefusal::Threshold},   {"", "5", true, PromotionRefusal::Threshold},
        {"-100", "5", true, PromotionRefusal::Threshold}, {"abc", "5", true, PromotionRefusal::Threshold},
        {"100", "-1", true, PromotionRefusal::Reduction}, {"100", "101", true, PromotionRefusal::Reduction},
        {"100", "", true, PromotionRefusal::Reduction},   {"100", "100", false, PromotionRefusal::Threshold},
        {"100", "0", false, PromotionRefusal::Threshold},
    };
    for (const Case& c : cases) {
        const auto r = CheckPromotion(QString::fromUtf8(c.x), QString::fromUtf8(c.y));
        EXPECT_EQ(r.has_value(), c.refused) << c.x << " " << c.y;
        if (r && c.refused) {
            EXPECT_EQ(r->field, c.field) << c.x << " " << c.y;
        }
    }
    EXPECT_THROW(ApplyPromotion(db(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("零售价")), Error);
    EXPECT_EQ(PromotionBoxOnLeave(QStringLiteral("")), QStringLiteral("1"));
    EXPECT_EQ(PromotionBoxOnLeave(QStringLiteral("0")), QStringLiteral("1"));
    EXPECT_EQ(PromotionBoxOnLeave(QStringLiteral("0.0")), QStringLiteral("0.0"));
    EXPECT_EQ(ItemDiscount(92, 100.0), 92);
    EXPECT_EQ(ItemDiscount(120, 100.0), 100);
    EXPECT_EQ(ItemDiscount(5, 0.0), 100);
    EXPECT_EQ(ItemDiscount(5, std::nullopt), 100);

    // An empty cart changes nothing.
    EXPECT_EQ(ApplyPromotion(db(), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("零售价")), 0);

    // A line of quantity 0 keeps its price instead of dividing by zero.
    const int tile = goods(QStringLiteral("抛光砖"), 100);
    add(tile, QStringLiteral("一号仓"), 1, 150);
    add(tile, QStringLiteral("一号仓"), 1, 300);
    const QVector<CartLine> cart = ReadCart(db());
    db().exec(QStringLiteral("update t_sale set total=0 where ID=:id"), {{QStringLiteral(":id"), cart[0].id}});
    EXPECT_EQ(ApplyPromotion(db(), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("零售价")), 2);
    EXPECT_DOUBLE_EQ(ReadCart(db())[0].amount, 140);
    EXPECT_DOUBLE_EQ(ReadCart(db())[0].price, 150);

    // A failure on the second line leaves the first one as it was.
    FailWrites(db(), QStringLiteral("stop"), QStringLiteral("update"), QStringLiteral("t_sale"),
              QStringLiteral("old.ID=%1").arg(cart[1].id));
    EXPECT_THROW(ApplyPromotion(db(), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("零售价")), std::exception);
    EXPECT_DOUBLE_EQ(ReadCart(db())[0].amount, 140);
    EXPECT_DOUBLE_EQ(ReadCart(db())[1].amount, 270);
}
