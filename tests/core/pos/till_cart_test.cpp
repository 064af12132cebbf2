// The till's cart: a scan at the retail price rule, 加入零售单 with its box rules, the
// conversion switch, gift lines, the strategy check and the held-lines notice.
#include "till_fixture.h"

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

// TillCartTest adds nothing to TillTest; each test builds its goods, stock, levels and members
// through the fixture's helpers on db().
class TillCartTest : public TillTest {};

TEST_F(TillCartTest, AScanAddsOnePieceAtTheRetailPriceRule)
{
    // goods() takes the retail price, then the member price, then the barcode; -1 leaves a price
    // unset, so 无价砖 scans in at 0.
    const int a = goods(QStringLiteral("抛光砖"), 10.01, 9.2, QStringLiteral("690001"));
    // 批发价 is the strategy every scan below passes, so a sale with no card or an unknown card
    // prices at 8.888.
    price(a, QStringLiteral("批发价"), 8.888);
    const int half = goods(QStringLiteral("半箱砖"), 5, -1, QStringLiteral("690002"));
    const int banned = goods(QStringLiteral("禁销砖"), 5, -1, QStringLiteral("690003"));
    const int noPrice = goods(QStringLiteral("无价砖"), -1, -1, QStringLiteral("690004"));
    // spjx=1 is what makes 禁销砖 come back NotForSale, with the goods' name in the message.
    db().exec(QStringLiteral("update t_goods_info set spjx=1, bz='样品' where goodsid=:g"), {{QStringLiteral(":g"), banned}});
    // 二号仓 is stocked before 一号仓, so the "first stock row found" is 二号仓 even though 一号仓 would sort
    // first by name.
    stock(a, QStringLiteral("二号仓"), 3, 6);
    stock(a, QStringLiteral("一号仓"), 3, 6);
    // Only half a box is in stock, less than the one piece a scan takes, so the scan is NoStock.
    stock(half, QStringLiteral("一号仓"), 0.5, 2);
    stock(banned, QStringLiteral("一号仓"), 5, 2);
    stock(noPrice, QStringLiteral("一号仓"), 5, 2);
    // 金卡's discount flag is on, so it discounts the retail price: 10.01 × 95% = 9.5095 -> 9.51.
    // 会员卡's flag is off, so it falls back to the member price 9.2.
    level(QStringLiteral("金卡"), 95, true);
    level(QStringLiteral("会员卡"), 90, false);
    member(QStringLiteral("G01"), QStringLiteral("王芳"), QStringLiteral("金卡"));
    member(QStringLiteral("M01"), QStringLiteral("李强"), QStringLiteral("会员卡"));
    // X01 names a level that was never created; it is priced like a level without a discount.
    member(QStringLiteral("X01"), QStringLiteral("无级别"), QStringLiteral("已删等级"));

    struct Case {
        const char* name;
        const char* code;
        const char* card;
        ScanResult::Status status;
        double price;
        const char* store;
    };
    const Case cases[] = {
        // Stock in two warehouses: the first stock row found.
        {"strategy", " 690001 ", "", ScanResult::Added, 8.888, "二号仓"},
        // The level's discount on the retail price, to the cent: 9.5095 -> 9.51.
        {"level discount", "690001", "G01", ScanResult::Added, 9.51, "二号仓"},
        // A level without its discount, or no level at all: the member price.
        {"member price", "690001", "M01", ScanResult::Added, 9.2, "二号仓"},
        {"level gone", "690001", "X01", ScanResult::Added, 9.2, "二号仓"},
        // A card the file does not hold prices by the strategy.
        {"unknown card", "690001", "NOPE", ScanResult::Added, 8.888, "二号仓"},
        {"no price", "690004", "", ScanResult::Added, 0, "一号仓"},
        {"half a piece in stock", "690002", "", ScanResult::NoStock, 0, ""},
        {"unknown barcode", "999", "", ScanResult::NoStock, 0, ""},
        {"not for sale", "690003", "", ScanResult::NotForSale, 0, ""},
    };
    for (const Case& c : cases) {
        // The count taken before each scan proves that a refused scan adds no line.
        const int before = CartLineCount(db());
        // The code " 690001 " is trimmed before the lookup.
        const ScanResult r = ScanIntoCart(db(), QString::fromUtf8(c.code), QString::fromUtf8(c.card), QStringLiteral("批发价"));
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status != ScanResult::Added) {
            EXPECT_EQ(CartLineCount(db()), before) << c.name;
            continue;
        }
        // The added line is the last one in the cart, and its id is the one the result hands back.
        const CartLine l = ReadCart(db()).last();
        EXPECT_EQ(l.id, r.line.id) << c.name;
        EXPECT_DOUBLE_EQ(l.price, c.price) << c.name;
        EXPECT_DOUBLE_EQ(l.total, 1) << c.name;
        // A scan always adds one piece, so the amount is the price rounded by Round6.
        EXPECT_DOUBLE_EQ(l.amount, Round6(c.price)) << c.name;
        EXPECT_EQ(l.store, QString::fromUtf8(c.store)) << c.name;
        // A scanned line starts at 100 for dpzk and unconverted, whatever the price rule.
        EXPECT_EQ(l.dpzk, 100) << c.name;
        EXPECT_FALSE(l.hs) << c.name;
        EXPECT_EQ(r.displayPrice, FloatToStr(c.price)) << c.name;
    }
    // 禁销砖 is scanned again only to read the wording of its refusal.
    const ScanResult banned2 = ScanIntoCart(db(), QStringLiteral("690003"), QString(), QStringLiteral("批发价"));
    EXPECT_EQ(banned2.message, QStringLiteral("商品:禁销砖已禁销"));
    EXPECT_EQ(ScanIntoCart(db(), QStringLiteral("690002"), QString(), QStringLiteral("批发价")).message,
              QStringLiteral("该条码商品库存不存在,请检查\"条码输入\"或[商品信息]或库存数量是否充足!"));
    // The scanned line copies the goods' texts.
    const CartLine first = ReadCart(db()).first();
    EXPECT_EQ(first.goods, QStringLiteral("抛光砖"));
    EXPECT_EQ(first.cc, QStringLiteral("800x800"));
    EXPECT_EQ(first.jj, QStringLiteral("A01"));
    EXPECT_EQ(first.unit, QStringLiteral("箱"));
    // Six cases were Added at one piece each, so the cart holds 6.
    EXPECT_DOUBLE_EQ(ReadCartTotals(db()).quantity, 6);
}

// A scan takes its piece from a warehouse: stock left in 全部, a group over the till's
// warehouses, is passed over even where its row comes first, and a goods only 全部 holds
// is refused with the line that says how that stock leaves it.
TEST_F(TillCartTest, AScanPassesOverStockLeftInAGroup)
{
    const int a = goods(QStringLiteral("抛光砖"), 10, -1, QStringLiteral("690001"));
    const int b = goods(QStringLiteral("釉面砖"), 8, -1, QStringLiteral("690002"));
    // Both 全部 rows go in before the 二号仓 row, so they come first when stock is read.
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('全部',:a,5,50,10),('全部',:b,5,40,8)"),
              {{QStringLiteral(":a"), a}, {QStringLiteral(":b"), b}});
    stock(a, QStringLiteral("二号仓"), 3, 6);

    const ScanResult r = ScanIntoCart(db(), QStringLiteral("690001"), QString(), QStringLiteral("零售价"));
    EXPECT_EQ(r.status, ScanResult::Added);
    EXPECT_EQ(r.line.store, QStringLiteral("二号仓"));
    const ScanResult onlyAll = ScanIntoCart(db(), QStringLiteral("690002"), QString(), QStringLiteral("零售价"));
    EXPECT_EQ(onlyAll.status, ScanResult::NoStock);
    EXPECT_EQ(onlyAll.message, QStringLiteral("【全部】是仓库分类，其库存请先用移库调拨移到具体仓库"));
    // Only the 二号仓 scan added a line; the 全部-only goods added nothing.
    EXPECT_EQ(CartLineCount(db()), 1);
}

TEST_F(TillCartTest, PickedGoodsGoInAsTyped)
{
    // 仿古砖 converts 4 片 to a box, so its per-piece retail price is 100 / 4 = 25; 水泥 has no
    // conversion unit.
    const int a = goods(QStringLiteral("仿古砖"), 100, -1, QString(), 4, QStringLiteral("片"));
    const int plain = goods(QStringLiteral("水泥"), 30);
    struct Case {
        const char* name;
        const char* price;
        const char* quantity;
        bool converted;
        double p, q;
        const char* unit;
    };
    // A quantity typed as "0" is read as 1, while "0.0" stays 0. Empty boxes give a price of 0 and
    // a quantity of 1.
    const Case cases[] = {
        {"typed", "12.345678", "3", false, 12.345678, 3, "箱"},
        {"empty boxes", "", "", false, 0, 1, "箱"},
        {"quantity 0 reads 1", "5", "0", false, 5, 1, "箱"},
        {"quantity 0.0 stays", "5", "0.0", false, 5, 0, "箱"},
        {"pieces", "25.00", "6", true, 25, 6, "片"},
    };
    // The five lines are added in case order: 12.345678×3, 0×1, 5×1, 5×0 and 25×6 = 150. The gift
    // and delete checks below rely on this order.
    for (const Case& c : cases) {
        const AddLineResult r = AddPickedLine(db(), a, QStringLiteral("一号仓"), QString::fromUtf8(c.price),
                                              QString::fromUtf8(c.quantity), c.converted);
        ASSERT_EQ(r.status, AddLineResult::Added) << c.name;
        const CartLine l = ReadCart(db()).last();
        EXPECT_DOUBLE_EQ(l.price, c.p) << c.name;
        EXPECT_DOUBLE_EQ(l.total, c.q) << c.name;
        EXPECT_DOUBLE_EQ(l.amount, Round6(c.p * c.q)) << c.name;
        EXPECT_EQ(l.unit, QString::fromUtf8(c.unit)) << c.name;
        EXPECT_EQ(l.hs, c.converted) << c.name;
        EXPECT_EQ(l.store, QStringLiteral("一号仓")) << c.name;
    }
    // Goods id 0 asks for a new pick, an id not on file asks for a check, and a quantity of "-" is
    // BadNumber.
    EXPECT_EQ(AddPickedLine(db(), 0, QString(), QStringLiteral("1"), QStringLiteral("1"), false).message,
              QStringLiteral("请重新选择商品信息！"));
    EXPECT_EQ(AddPickedLine(db(), 999, QString(), QStringLiteral("1"), QStringLiteral("1"), false).message,
              QStringLiteral("请检查商品信息后重新录入！"));
    EXPECT_EQ(AddPickedLine(db(), a, QString(), QStringLiteral("1"), QStringLiteral("-"), false).status, AddLineResult::BadNumber);

    // The conversion switch: the strategy price per piece, or back per box.
    const std::optional<ConversionView> on = ConversionOf(db(), a, QStringLiteral("零售价"), true);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->unit, QStringLiteral("片"));
    EXPECT_EQ(on->price, QStringLiteral("25.00"));
    const std::optional<ConversionView> off = ConversionOf(db(), a, QStringLiteral("零售价"), false);
    EXPECT_EQ(off->unit, QStringLiteral("箱"));
    EXPECT_EQ(off->price, QStringLiteral("100.00"));
    EXPECT_EQ(ConversionOf(db(), a, QStringLiteral("批发价"), true)->price, QStringLiteral("0"));
    EXPECT_FALSE(ConversionOf(db(), plain, QStringLiteral("零售价"), true));
    EXPECT_TRUE(HasConversionUnit(db(), a));
    EXPECT_FALSE(HasConversionUnit(db(), plain));

    // A gift keeps its quantity; deleting and voiding.
    const QVector<CartLine> lines = ReadCart(db());
    // The gift line is lines[0]: it keeps its quantity of 3, while price, amount and dpzk drop to
    // 0 and bz is set to 赠品.
    MakeGiftLine(db(), lines[0].id);
    const CartLine gift = ReadCart(db()).first();
    EXPECT_DOUBLE_EQ(gift.total, 3);
    EXPECT_DOUBLE_EQ(gift.price, 0);
    EXPECT_DOUBLE_EQ(gift.amount, 0);
    EXPECT_EQ(gift.dpzk, 0);
    EXPECT_EQ(gift.bz, QStringLiteral("赠品"));
    // After lines[1] (0×1) is deleted, the total is 5 (5×1) + 0 (5×0) + 150 (25×6); the gift adds
    // 0.
    DeleteCartLine(db(), lines[1].id);
    EXPECT_EQ(CartLineCount(db()), int(lines.size()) - 1);
    const CartTotals t = ReadCartTotals(db());
    EXPECT_EQ(t.lines, int(lines.size()) - 1);
    EXPECT_DOUBLE_EQ(t.amount, 5 + 0 + 150);
    VoidCart(db());
    EXPECT_EQ(CartLineCount(db()), 0);
    EXPECT_DOUBLE_EQ(ReadCartTotals(db()).amount, 0);
}

TEST_F(TillCartTest, StrategyScannerModeAndNotice)
{
    // A blank strategy keeps the box as typed, an unknown one asks for the box to be cleared, and
    // " 零售价 " is trimmed and accepted.
    const auto blank = CheckSaleStrategy(db(), QStringLiteral("  "));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->message, QStringLiteral("请选择准确的销售[价格策略]"));
    EXPECT_FALSE(blank->clearBox);
    const auto unknown = CheckSaleStrategy(db(), QStringLiteral("团购价"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->message, QStringLiteral("不存在[团购价],请选择准确的销售[价格策略]"));
    EXPECT_TRUE(unknown->clearBox);
    EXPECT_FALSE(CheckSaleStrategy(db(), QStringLiteral(" 零售价 ")));

    // Scanner mode stays off until the settings hold TIAOMAQIANG=1. A scan adds directly only when
    // scanner mode is on and the search is the exact barcode query.
    EXPECT_FALSE(ScannerMode(db()));
    settings(QStringLiteral("TIAOMAQIANG=1"));
    EXPECT_TRUE(ScannerMode(db()));
    EXPECT_TRUE(ScanAddsDirectly(true, QStringLiteral("按[条码]精确查询")));
    EXPECT_FALSE(ScanAddsDirectly(true, QStringLiteral("按[拼音码]模糊查询")));
    EXPECT_FALSE(ScanAddsDirectly(false, QStringLiteral("按[条码]精确查询")));

    // With no held lines there is no notice at all, not even an empty sentence.
    EXPECT_EQ(HeldLinesNotice(0), QString());
    EXPECT_EQ(HeldLinesNotice(3), QStringLiteral("您有3条挂单商品,请即时销单！"));
}
