// A day at the till, computed by hand: ten sales with walk-in customers and members of two
// levels, scans and picks, whole-order discount and write-off, a gift, pieces of a box, a
// held and recalled bill, a promotion, bank card and stored value. At the end the books
// balance, the members hold what the day gave them, and the ten receipts match the
// hand-laid GBK file byte for byte.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/masterdata/stockview.h"
#include "core/pos/heldbills.h"
#include "core/pos/possettings.h"
#include "core/pos/promotion.h"
#include "core/pos/receipt.h"
#include "till_fixture.h"

#include <QFile>

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

namespace {

// One sale as the settlement dialog shows it when 结算 is pressed.
struct Sale {
    QString card, member, salesperson;
    QString total, due, discount, writeOff, stored, bank, cash, change;
};

}  // namespace

class TillDayTest : public TillTest {
protected:
    void SetUp() override
    {
        TillTest::SetUp();
        settings(QStringLiteral("TAITOUONE='石韵建材', ZHERANG=1, BSEQID=1, ZOUZHI='1', YEWEIONE='谢谢惠顾', BINGKOU=1, "
                                "ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1, TIAOMAQIANG=1"));
        IniFile config = Config();
        WriteFirmName(config, QStringLiteral("石韵建材城"));
        tile = goods(QStringLiteral("抛光砖"), 12.5, 11, QStringLiteral("6901"));
        glaze = goods(QStringLiteral("釉面砖"), 35, 32, QStringLiteral("6902"));
        box = goods(QStringLiteral("仿古砖"), 100, 90, QStringLiteral("6903"), 4, QStringLiteral("片"));
        grout = goods(QStringLiteral("美缝剂"), 18.8, -1, QStringLiteral("6904"));
        db().exec(QStringLiteral("update t_goods_info set dpjfqy=1 where goodsid in (%1, %2, %3)").arg(tile).arg(box).arg(grout));
        stock(tile, QStringLiteral("一号仓"), 100, 8);
        stock(glaze, QStringLiteral("一号仓"), 50, 20);
        stock(box, QStringLiteral("二号仓"), 40, 60);
        stock(grout, QStringLiteral("二号仓"), 30, 9.4);
        level(QStringLiteral("金卡"), 95, true);
        level(QStringLiteral("普通卡"), 90, false);
        member(QStringLiteral("VIP001"), QStringLiteral("王芳"), QStringLiteral("金卡"), 0, 200);
        member(QStringLiteral("VIP002"), QStringLiteral("李强"), QStringLiteral("普通卡"), 10, 0);
    }

    void scan(const QString& code, const QString& card = QString())
    {
        const ScanResult r = ScanIntoCart(db(), code, card, QStringLiteral("零售价"));
        ASSERT_EQ(r.status, ScanResult::Added) << code.toStdString();
    }
    // A pick from the stock picker and 加入零售单: the picker's price text, or the conversion
    // switch's.
    void pick(int goodsid, const QString& store, const QString& quantity, const QString& card = QString(), bool pieces = false)
    {
        const QString price = pieces ? ConversionOf(db(), goodsid, QStringLiteral("零售价"), true)->price
                                     : RetailPriceRule(db(), goodsid, card, QStringLiteral("零售价")).priceText();
        ASSERT_EQ(AddPickedLine(db(), goodsid, store, price, quantity, pieces).status, AddLineResult::Added);
    }

    void settleDay(int minute, const Sale& s)
    {
        now = QDateTime(QDate(2025, 3, 3), QTime(9, minute, 0));
        const auto number = [](const QString& t) { return StrToFloatDef(t.trimmed(), 0); };
        RetailSaleEntry e;
        e.card = s.card;
        e.salesperson = s.salesperson;
        e.remark = QString();
        Tender& t = e.tender;
        t.total = number(s.total);
        t.discount = number(s.discount);
        t.due = number(s.due);
        t.writeOff = number(s.writeOff);
        t.storedValue = number(s.stored);
        t.bankCard = number(s.bank);
        t.cash = number(s.cash);
        t.change = number(s.change);
        // The dialog's figures follow its rules.
        EXPECT_EQ(Fmt2(ReadCartTotals(db()).amount), s.total) << minute;
        EXPECT_EQ(s.discount == QLatin1String("100") ? s.total : AmountDueText(t.total, t.discount), s.due) << minute;
        EXPECT_EQ(StrToFloat(ChangeText(t.cash, t.bankCard, t.storedValue, t.writeOff, t.due)), t.change) << minute;
        ASSERT_FALSE(CheckTender(db(), t, s.card)) << minute;
        const PostedRetailSale p = PostRetailSale(db(), e);
        ASSERT_GT(p.bseqid, 0);
        SaleReceiptFigures f{s.total, s.due, s.discount, s.cash, s.change, s.member, s.card,
                             QStringLiteral("操作员:系统管理员"), p.czrq, p.bseqid};
        const std::optional<ReceiptSettings> rs = LoadReceiptSettings(db());
        for (const QByteArray& l : LayoutReceipt(*rs, ReceiptOutput::Port, SaleReceipt(db(), *rs, ReceiptOutput::Port, f)))
            receipts += l + "\r\n";
    }

    int tile = 0, glaze = 0, box = 0, grout = 0;
    QByteArray receipts;
};

TEST_F(TillDayTest, TenSalesByHand)
{
    // 1. Scans for a walk-in customer: two pieces of tile one by one, a grout; 50 handed over.
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6904"));
    settleDay(1, {{}, {}, {}, "43.80", "43.80", "100", "0", "0", "0", "50", "6.20"});

    // 2. A gold card: the level's 95% of the retail price, to the cent (11.875 -> 11.88).
    scan(QStringLiteral("6901"), QStringLiteral("VIP001"));
    scan(QStringLiteral("6902"), QStringLiteral("VIP001"));
    settleDay(2, {"VIP001", "王芳", {}, "45.13", "45.13", "100", "0", "0", "0", "50", "4.87"});

    // 3. A plain card: the member price from the picker, three pieces, 95% on the whole order.
    pick(glaze, QStringLiteral("一号仓"), QStringLiteral("3"), QStringLiteral("VIP002"));
    settleDay(3, {"VIP002", "李强", {}, "96.00", "91.2", "95", "0", "0", "0", "100", "8.80"});

    // 4. Six pieces of a box of four, and a grout scanned.
    pick(box, QStringLiteral("二号仓"), QStringLiteral("6"), QString(), true);
    scan(QStringLiteral("6904"));
    settleDay(4, {{}, {}, {}, "168.80", "168.80", "100", "0", "0", "0", "200", "31.20"});

    // 5. A tile given away with two grouts; 20 by bank card, the rest in cash.
    scan(QStringLiteral("6901"));
    pick(grout, QStringLiteral("二号仓"), QStringLiteral("2"));
    MakeGiftLine(db(), ReadCart(db()).first().id);
    settleDay(5, {{}, {}, {}, "37.60", "37.60", "100", "0", "0", "20", "17.6", "0.00"});

    // 6. The gold card's glaze is held while a walk-in customer pays the exact sum.
    scan(QStringLiteral("6902"), QStringLiteral("VIP001"));
    ASSERT_EQ(HoldCart(db(), {QStringLiteral("VIP001"), QStringLiteral("零售价"), QStringLiteral("张三"), now}), 1);
    scan(QStringLiteral("6901"));
    settleDay(6, {{}, {}, {}, "12.50", "12.50", "100", "0", "0", "0", "12.50", "0"});

    // 7. The held bill back, one more tile, all paid from the wallet.
    const QVector<TillRow> held = Rows(db(), HeldBillListSql());
    ASSERT_EQ(held.size(), 1);
    const RecalledBill r = RecallHeldBill(db(), held[0].i("gdid"));
    ASSERT_TRUE(r.member);
    scan(QStringLiteral("6901"), r.card);
    settleDay(7, {r.card, r.member->member, r.salesperson, "45.13", "45.13", "100", "0", "45.13", "0", "0", "0.00"});

    // 8. Three boxes and a glaze: 10 off every full 100 of a line.
    pick(box, QStringLiteral("二号仓"), QStringLiteral("3"));
    scan(QStringLiteral("6902"));
    EXPECT_EQ(ApplyPromotion(db(), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("零售价")), 1);
    settleDay(8, {{}, {}, {}, "305.00", "305.00", "100", "0", "0", "0", "400", "95.00"});

    // 9. 98% on the whole order, the 37 fen written off.
    pick(grout, QStringLiteral("二号仓"), QStringLiteral("5"));
    scan(QStringLiteral("6901"));
    settleDay(9, {{}, {}, {}, "106.50", "104.37", "98", "0.37", "0", "0", "104.00", "0"});

    // 10. The plain card scans at the member price, a box among them; bank card and cash.
    scan(QStringLiteral("6901"), QStringLiteral("VIP002"));
    scan(QStringLiteral("6903"), QStringLiteral("VIP002"));
    settleDay(10, {"VIP002", "李强", {}, "101.00", "101.00", "100", "0", "0", "50", "60", "9.00"});

    QFile expected(QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/pos/till_day_receipts.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(receipts, expected.readAll());

    EXPECT_TRUE(BooksBalance(db()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 10);
    EXPECT_EQ(CartLineCount(db()), 0);
    EXPECT_EQ(HeldLineCount(db()), 0);
    const TillRow gold = Rows(db(), QStringLiteral("select * from t_member where card='VIP001'")).value(0);
    EXPECT_DOUBLE_EQ(gold.d("jf"), 2);
    EXPECT_DOUBLE_EQ(gold.d("dzqb"), 154.87);
    EXPECT_EQ(gold.i("xfcs"), 2);
    const TillRow plain = Rows(db(), QStringLiteral("select * from t_member where card='VIP002'")).value(0);
    EXPECT_DOUBLE_EQ(plain.d("jf"), 20);
    EXPECT_EQ(plain.i("xfcs"), 2);
    // The day's cash: what was kept of each sale in cash.
    EXPECT_NEAR(value(QStringLiteral("select sum(xjje) from t_bill_header where ywlx='零售出库'")),
                43.8 + 45.13 + 91.2 + 168.8 + 17.6 + 12.5 + 0 + 305 + 104 + 51, 1e-6);
    EXPECT_NEAR(value(QStringLiteral("select sum(amount) from t_bill_header where ywlx='零售出库'")),
                43.8 + 45.13 + 91.2 + 168.8 + 37.6 + 12.5 + 45.13 + 305 + 104.37 + 101, 1e-6);
    // Stock left: 100 - 2 - 1 - 1 - 1 - 1 - 1 - 1 tiles, 40 - 1.5 - 3 - 1 boxes.
    EXPECT_DOUBLE_EQ(StockRowOf(db(), tile).total, 92);
    EXPECT_DOUBLE_EQ(StockRowOf(db(), box).total, 34.5);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), box).amount, 2070);
    EXPECT_EQ(value(QStringLiteral("select jbrid from t_bill_header where bseqid=11")), value(QStringLiteral("select userid from t_user_info where name='张三'")));
}
