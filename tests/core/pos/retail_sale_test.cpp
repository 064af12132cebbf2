// The retail posting: a worked sale read back from every table it writes, the cost of a
// line sold in pieces of a box, members with points and stored value, the walk-in partner,
// the odd carts (a deleted goods, a warehouse without stock) and failures that leave
// nothing behind.
#include "core/pos/member_sale.h"
#include "till_fixture.h"

#include <cmath>
#include "support/failing_writes.h"

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

class RetailSaleTest : public TillTest {
protected:
    // What PostRetailSale refuses of the cart with these figures (empty: it posted).
    QString refusalOf(const Tender& t, const QString& card = QString())
    {
        RetailSaleEntry e;
        e.card = card;
        e.tender = t;
        try {
            PostRetailSale(db(), e);
        } catch (const InputRefusal& r) {
            return r.message();
        }
        return QString();
    }
};

TEST_F(RetailSaleTest, WorkedSaleBooksEveryRecord)
{
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    const int b = goods(QStringLiteral("釉面砖"), 35);
    db().exec(QStringLiteral("update t_goods_info set jjtc=0.5 where goodsid=:g"), {{QStringLiteral(":g"), a}});
    stock(a, QStringLiteral("一号仓"), 10, 8);
    stock(b, QStringLiteral("二号仓"), 20, 20);
    add(a, QStringLiteral("一号仓"), 2, 12.5);
    add(b, QStringLiteral("二号仓"), 1, 35);
    // 60.00 at 90%: due 54, paid 100 in cash, change 46; the salesperson 李丽.
    const PostedRetailSale p = settle(QString(), 90, 0, 0, 100.0, 0, QStringLiteral("李丽"));
    ASSERT_EQ(p.bseqid, 3);  // after the two purchase receipts
    EXPECT_DOUBLE_EQ(p.billSum, 54);
    EXPECT_FALSE(p.member);

    const TillRow walkIn = Rows(db(), QStringLiteral("select * from t_company_info where companyinfo='散客'")).value(0);
    EXPECT_EQ(walkIn.s("khmc"), QStringLiteral("销售商"));
    EXPECT_EQ(walkIn.s("pym"), QStringLiteral("sk"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='销售商' and parentname='全部'")), 1);

    const TillRow h = Rows(db(), QStringLiteral("select * from t_bill_header where bseqid=3")).value(0);
    EXPECT_EQ(h.s("ywlx"), QStringLiteral("零售出库"));
    EXPECT_EQ(h.i("companyid"), walkIn.i("companyid"));
    const struct {
        const char* column;
        double value;
    } header[] = {{"amount", 54}, {"yjs", 54}, {"wjs", 0}, {"yhje", 0}, {"zdzk", 90},  {"zkje", 6}, {"mlje", 0},
                  {"xjje", 54},   {"ylje", 0}, {"czje", 0}, {"ssje", 100}, {"zlje", 46}, {"kdsl", 1}};
    for (const auto& c : header)
        EXPECT_DOUBLE_EQ(h.d(c.column), c.value) << c.column;
    EXPECT_TRUE(h.isNull("jfamount"));
    EXPECT_EQ(h.s("card"), QString());
    EXPECT_EQ(h.i("jbrid"), cashier);
    EXPECT_EQ(h.i("userid"), 1);
    EXPECT_EQ(h.s("bz"), QStringLiteral("门店零售"));
    EXPECT_EQ(h.s("fsrq"), QStringLiteral("2025-03-02 00:00:00"));
    EXPECT_EQ(h.s("czrq"), QStringLiteral("2025-03-02 10:15:30"));

    const QVector<TillRow> lines = Rows(db(), QStringLiteral("select * from t_bill_detail where bseqid=3 order by ID"));
    ASSERT_EQ(lines.size(), 2);
    const TillRow& la = lines[0];
    EXPECT_DOUBLE_EQ(la.d("price"), 11.25);
    EXPECT_DOUBLE_EQ(la.d("total"), 2);
    EXPECT_DOUBLE_EQ(la.d("amount"), 22.5);
    EXPECT_DOUBLE_EQ(la.d("cb"), 16);
    EXPECT_DOUBLE_EQ(la.d("ml"), 6.5);
    EXPECT_DOUBLE_EQ(la.d("mll"), 28.888889);
    EXPECT_DOUBLE_EQ(la.d("jjtc"), 1);
    EXPECT_EQ(la.i("cxyid"), cashier);
    EXPECT_EQ(la.i("jbrid"), 0);
    EXPECT_EQ(la.s("store"), QStringLiteral("一号仓"));
    EXPECT_EQ(la.s("tjyf"), QStringLiteral("2025-03"));
    EXPECT_TRUE(la.isNull("memberid"));
    EXPECT_DOUBLE_EQ(lines[1].d("cb"), 20);
    EXPECT_DOUBLE_EQ(lines[1].d("ml"), 11.5);

    const StockFigures s = StoreRow(db(), QStringLiteral("一号仓"), a);
    EXPECT_DOUBLE_EQ(s.total, 8);
    EXPECT_DOUBLE_EQ(s.amount, 64);
    EXPECT_DOUBLE_EQ(s.price, 8);
    EXPECT_DOUBLE_EQ(StockRowOf(db(), a).total, 8);
    const TillRow x = Rows(db(), QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), a}}).value(0);
    EXPECT_DOUBLE_EQ(x.d("totalls"), 2);
    EXPECT_DOUBLE_EQ(x.d("amountls"), 22.5);
    EXPECT_DOUBLE_EQ(x.d("total"), 8);
    EXPECT_DOUBLE_EQ(x.d("amount"), 64);
    EXPECT_DOUBLE_EQ(x.d("lsml"), 6.5);
    EXPECT_DOUBLE_EQ(x.d("lsmll"), 28.888889);
    EXPECT_EQ(count(QStringLiteral("select packthno from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), a}}), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select pjcb from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), a}}), 8);
    // No money rows: the walk-in customer pays at the till and owes nothing.
    for (const char* t : {"t_js_detail", "t_sz_detail", "t_ysjs_detail"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where bseqid=3").arg(QLatin1String(t))), 0) << t;
    EXPECT_EQ(CartLineCount(db()), 0);
    EXPECT_TRUE(BooksBalance(db()));

    // The second sale finds the walk-in partner and numbers the next document.
    add(a, QStringLiteral("一号仓"), 1, 12.5);
    EXPECT_EQ(settle().bseqid, 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_company_info where companyinfo='散客'")), 1);
    EXPECT_EQ(count(QStringLiteral("select packthno from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), a}}), 2);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailSaleTest, PiecesOfABoxMoveTheBoxStockAtThePieceCost)
{
    // A box of 4 pieces at 60.00 a box; 6 pieces sold at 25.00 a piece.
    const int box = goods(QStringLiteral("仿古砖"), 100, -1, QString(), 4, QStringLiteral("片"));
    db().exec(QStringLiteral("update t_goods_info set dpjfqy=1, dpjf=3, jjtc=2 where goodsid=:g"), {{QStringLiteral(":g"), box}});
    settings(QStringLiteral("DANPIN=1, DANPINBEISHU=2"));
    stock(box, QStringLiteral("一号仓"), 10, 60);
    add(box, QStringLiteral("一号仓"), 6, 25, true);
    const CartLine cart = ReadCart(db()).value(0);
    EXPECT_TRUE(cart.hs);
    EXPECT_EQ(cart.unit, QStringLiteral("片"));
    settle();

    const TillRow l = Rows(db(), QStringLiteral("select * from t_bill_detail where ywlx='零售出库'")).value(0);
    EXPECT_DOUBLE_EQ(l.d("total"), 1.5);   // boxes
    EXPECT_DOUBLE_EQ(l.d("price"), 100);   // a box
    EXPECT_DOUBLE_EQ(l.d("amount"), 150);
    EXPECT_DOUBLE_EQ(l.d("cb"), 90);       // 6 pieces at 15.00
    EXPECT_DOUBLE_EQ(l.d("ml"), 60);
    EXPECT_DOUBLE_EQ(l.d("jjtc"), 3);      // 2 a box for 1.5 boxes
    EXPECT_TRUE(l.isNull("jf"));           // pieces earn no per-item points
    EXPECT_EQ(l.i("jfbs"), 0);
    const StockFigures s = StoreRow(db(), QStringLiteral("一号仓"), box);
    EXPECT_DOUBLE_EQ(s.total, 8.5);
    EXPECT_DOUBLE_EQ(s.amount, 510);
    EXPECT_DOUBLE_EQ(s.price, 60);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select totalls from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), box}}), 1.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select jfamount from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailSaleTest, PiecesOfAGoodsThatLostItsConversionAreRefusedByLine)
{
    // 6 pieces of a 4-piece box rung up; the goods loses its conversion before settling.
    const int plain = goods(QStringLiteral("水泥"), 30);
    const int box = goods(QStringLiteral("仿古砖"), 100, -1, QString(), 4, QStringLiteral("片"));
    stock(plain, QStringLiteral("一号仓"), 10, 20);
    stock(box, QStringLiteral("一号仓"), 10, 80);
    add(plain, QStringLiteral("一号仓"), 1, 30);
    add(box, QStringLiteral("一号仓"), 6, 25, true);
    db().exec(QStringLiteral("update t_goods_info set hssl=0 where goodsid=:g"), {{QStringLiteral(":g"), box}});
    try {
        settle();
        ADD_FAILURE() << "6 pieces were posted as 6 boxes";
    } catch (const posting::Refusal& r) {
        EXPECT_EQ(r.field(), posting::EntryField::Lines);
        EXPECT_EQ(r.message(), QStringLiteral("第2行的商品[%1]仿古砖按“片”录入，该商品已没有换算单位，不能结算；请删除这一行后重新录入").arg(box));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where ywlx='零售出库'")), 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), box).total, 10);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), plain).total, 10);
    EXPECT_EQ(CartLineCount(db()), 2);
    // Its conversion back, the pieces sell as pieces: 1.5 boxes.
    db().exec(QStringLiteral("update t_goods_info set hssl=4 where goodsid=:g"), {{QStringLiteral(":g"), box}});
    EXPECT_NE(settle().bseqid, 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), box).total, 8.5);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailSaleTest, AWholeOrderDiscountOutside1To100IsRefused)
{
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    stock(a, QStringLiteral("一号仓"), 10, 8);
    add(a, QStringLiteral("一号仓"), 2, 12.5);
    // Whatever a screen sends: a free sale, an overcharge, or no number.
    for (const double d : {0.0, 0.5, 100.01, 150.0, -10.0, std::nan("")}) {
        RetailSaleEntry e;
        e.tender.total = 25;
        e.tender.discount = d;
        e.tender.due = AmountDue(25, std::isnan(d) ? 100 : d);
        e.tender.cash = e.tender.due;
        try {
            PostRetailSale(db(), e);
            ADD_FAILURE() << "posted at a discount of " << d;
        } catch (const posting::Refusal& r) {
            EXPECT_EQ(r.field(), posting::EntryField::Discount) << d;
            EXPECT_EQ(r.message(), QStringLiteral("整单折扣必须在1到100之间，请重新输入")) << d;
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_EQ(CartLineCount(db()), 1);
    // The ends of the range post: 1 percent of 25.00 is 0.25.
    EXPECT_DOUBLE_EQ(settle(QString(), 1).billSum, 0.25);
    add(a, QStringLiteral("一号仓"), 2, 12.5);
    EXPECT_DOUBLE_EQ(settle(QString(), 100).billSum, 25);
    EXPECT_TRUE(BooksBalance(db()));
}

// The money taken is the money of the cart the settlement totalled: a total of 12.50 for a
// cart that holds 25.00 by now is refused, whoever called. A cart of 10246.5 x 973.15 =
// 9971381.475 is totalled 9971381.48, as its footer shows it, and posts.
TEST_F(RetailSaleTest, TheTenderIsForTheCartTheSettlementTotalled)
{
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    stock(a, QStringLiteral("一号仓"), 20000, 8);
    add(a, QStringLiteral("一号仓"), 1, 12.5);
    add(a, QStringLiteral("一号仓"), 1, 12.5);
    RetailSaleEntry e;
    e.tender.total = 12.5;
    e.tender.due = 12.5;
    e.tender.cash = 12.5;
    try {
        PostRetailSale(db(), e);
        ADD_FAILURE() << "25.00 of goods posted for 12.50";
    } catch (const posting::Refusal& r) {
        EXPECT_EQ(r.field(), posting::EntryField::Lines);
        EXPECT_EQ(r.message(), QStringLiteral("单据内容已变动，请核对后重新过账：\n结算合计12.50，购物车现在是25.00。"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_EQ(CartLineCount(db()), 2);

    VoidCart(db());
    add(a, QStringLiteral("一号仓"), 10246.5, 973.15);
    e.tender.total = 9971381.48;
    e.tender.due = 9971381.48;
    e.tender.cash = 9971381.48;
    const PostedRetailSale sale = PostRetailSale(db(), e);
    ASSERT_NE(sale.bseqid, 0);
    EXPECT_DOUBLE_EQ(sale.billSum, 9971381.48);
    EXPECT_TRUE(BooksBalance(db()));
}

// The document holds the money taken. 1 x 12.50 at 93 %: the dialog shows 应收 11.63
// (1162.5 rounds up) and the cash is 11.63; the header says 11.63 with the discount 0.87,
// and its line 11.63. Four such sales take 46.52, and their documents say 46.52.
TEST_F(RetailSaleTest, TheDocumentHoldsTheDueToTheCent)
{
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    stock(a, QStringLiteral("一号仓"), 100, 8);
    for (int i = 0; i < 4; ++i) {
        add(a, QStringLiteral("一号仓"), 1, 12.5);
        EXPECT_DOUBLE_EQ(settle(QString(), 93).billSum, 11.63);
    }
    const TillRow h = Rows(db(), QStringLiteral("select * from t_bill_header where ywlx='零售出库' order by bseqid")).value(0);
    EXPECT_DOUBLE_EQ(h.d("amount"), 11.63);
    EXPECT_DOUBLE_EQ(h.d("zkje"), 0.87);
    EXPECT_DOUBLE_EQ(h.d("xjje"), 11.63);
    EXPECT_NEAR(value(QStringLiteral("select sum(amount) from t_bill_header where ywlx='零售出库'")), 46.52, 1e-9);
    EXPECT_NEAR(value(QStringLiteral("select sum(amount) from t_bill_detail where ywlx='零售出库'")), 46.52, 1e-9);
    EXPECT_NEAR(value(QStringLiteral("select sum(xjje) from t_bill_header where ywlx='零售出库'")), 46.52, 1e-9);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select lsml from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), a}}), 46.52 - 32);
    EXPECT_TRUE(BooksBalance(db()));
}

// Without a discount the due is the footer's total: 1.25 x 3.33 = 4.1625 is 4.16, and of
// several lines the largest takes the rounding (3 x 3.335 = 10.005 and 1.25 x 3.33 = 4.1625
// are 14.1675, due 14.17: the first line takes the 0.0025 and says 10.0075).
TEST_F(RetailSaleTest, TheLargestLineTakesTheRounding)
{
    const int a = goods(QStringLiteral("抛光砖"), 3.33);
    const int b = goods(QStringLiteral("釉面砖"), 3.335);
    stock(a, QStringLiteral("一号仓"), 100, 2);
    stock(b, QStringLiteral("一号仓"), 100, 2);
    add(a, QStringLiteral("一号仓"), 1.25, 3.33);
    EXPECT_DOUBLE_EQ(settle().billSum, 4.16);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select amount from t_bill_detail where ywlx='零售出库'")), 4.16);

    add(b, QStringLiteral("一号仓"), 3, 3.335);
    add(a, QStringLiteral("一号仓"), 1.25, 3.33);
    const PostedRetailSale p = settle();
    EXPECT_DOUBLE_EQ(p.billSum, 14.17);
    const QVector<TillRow> lines = Rows(db(), QStringLiteral("select * from t_bill_detail where bseqid=:b order by ID"),
                                        {{QStringLiteral(":b"), p.bseqid}});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].d("amount"), 10.0075);
    EXPECT_DOUBLE_EQ(lines[1].d("amount"), 4.1625);
    EXPECT_TRUE(BooksBalance(db()));
}

// A dialog whose 应收 is not what its discount gives (F2 before the discount box's rule was
// applied) posts nothing.
TEST_F(RetailSaleTest, ADueTheDiscountDoesNotGiveIsRefused)
{
    const int a = goods(QStringLiteral("抛光砖"), 644);
    stock(a, QStringLiteral("一号仓"), 10, 300);
    add(a, QStringLiteral("一号仓"), 1, 644);
    RetailSaleEntry e;
    e.tender.total = 644;
    e.tender.discount = 100;
    e.tender.due = 0;  // shown while "0" stood in 整单折扣
    e.tender.cash = 0;
    try {
        PostRetailSale(db(), e);
        ADD_FAILURE() << "posted a due the screen did not show";
    } catch (const posting::Refusal& r) {
        EXPECT_EQ(r.field(), posting::EntryField::Discount);
        EXPECT_EQ(r.message(), SettledFiguresChangedText());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_EQ(CartLineCount(db()), 1);
}

// Money changes hands in cents, and change in cash, whatever screen sent the tender: one
// 12.50 line paid with a third decimal on any tender, or by card beyond the due, is refused
// before anything is written, and the wallet keeps its 100.00; paid to the cent it posts and
// the books balance.
TEST_F(RetailSaleTest, ATenderWithAFractionOfACentIsRefused)
{
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    stock(a, QStringLiteral("一号仓"), 10, 8);
    level(QStringLiteral("金卡"), 95, false);
    member(QStringLiteral("VIP001"), QStringLiteral("王芳"), QStringLiteral("金卡"), 0, 100);
    add(a, QStringLiteral("一号仓"), 1, 12.5);
    const struct {
        double writeOff, stored, bank, cash, change;
        const char* message;
    } cases[] = {
        {0, 0, 5.005, 7.5, 0.01, "银联卡金额只能精确到分（最多两位小数），请重新输入"},
        {0, 3.333, 0, 9.17, 0, "充值卡金额只能精确到分（最多两位小数），请重新输入"},
        {0.001, 0, 0, 12.5, 0, "手动抹零金额只能精确到分（最多两位小数），请重新输入"},
        {0, 0, 0, 12.505, 0.01, "实收金额只能精确到分（最多两位小数），请重新输入"},
        // Nor is change paid from a card: a card part above the due is refused too.
        {0, 13, 0, 0, 0.5, "充值卡金额13.00超过还应收的12.50，找零只能找现金，请重新输入"},
        {0, 0, 13, 0, 0.5, "银联卡金额13.00超过还应收的12.50，找零只能找现金，请重新输入"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf(Tender{12.5, 100, 12.5, c.writeOff, c.stored, c.bank, c.cash, c.change}, QStringLiteral("VIP001")),
                  QString::fromUtf8(c.message));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_EQ(CartLineCount(db()), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select dzqb from t_member where card='VIP001'")), 100);

    settle(QStringLiteral("VIP001"), 100, 3.33, 5.01);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select xjje from t_bill_header where ywlx='零售出库'")), 4.16);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select dzqb from t_member where card='VIP001'")), 96.67);
    EXPECT_TRUE(BooksBalance(db()));
}

// Goods brought back at the till: a cart below zero is paid back in cash. Two tiles of 12.50
// returned (cost 8) come back into 一号仓 at its cost; then an exchange sells one of 20.00
// (cost 15) and takes two tiles back: 5.00 paid back.
TEST_F(RetailSaleTest, AReturnAndAnExchangeArePaidBackInCash)
{
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    const int b = goods(QStringLiteral("釉面砖"), 20);
    stock(a, QStringLiteral("一号仓"), 10, 8);
    stock(b, QStringLiteral("二号仓"), 20, 15);
    struct Header {
        double amount, xjje, ssje, zlje, mlje, ylje, czje;
    };
    const auto header = [this](qint64 bseqid) {
        const TillRow h =
            Rows(db(), QStringLiteral("select * from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), bseqid}}).value(0);
        return Header{h.d("amount"), h.d("xjje"), h.d("ssje"), h.d("zlje"), h.d("mlje"), h.d("ylje"), h.d("czje")};
    };

    add(a, QStringLiteral("一号仓"), -2, 12.5);
    const PostedRetailSale back = settle();
    ASSERT_GT(back.bseqid, 0);
    EXPECT_DOUBLE_EQ(back.billSum, -25);
    const Header h = header(back.bseqid);
    for (const auto& [name, got, want] : {std::tuple{"amount", h.amount, -25.0}, {"xjje", h.xjje, -25.0}, {"ssje", h.ssje, -25.0},
                                          {"zlje", h.zlje, 0.0}, {"mlje", h.mlje, 0.0}, {"ylje", h.ylje, 0.0}, {"czje", h.czje, 0.0}})
        EXPECT_DOUBLE_EQ(got, want) << name;
    const TillRow line = Rows(db(), QStringLiteral("select * from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), back.bseqid}}).value(0);
    EXPECT_DOUBLE_EQ(line.d("total"), -2);
    EXPECT_DOUBLE_EQ(line.d("amount"), -25);
    EXPECT_DOUBLE_EQ(line.d("cb"), -16);
    EXPECT_DOUBLE_EQ(line.d("ml"), -9);
    const StockFigures one = StoreRow(db(), QStringLiteral("一号仓"), a);
    EXPECT_DOUBLE_EQ(one.total, 12);
    EXPECT_DOUBLE_EQ(one.amount, 96);
    EXPECT_DOUBLE_EQ(one.price, 8);
    EXPECT_DOUBLE_EQ(StockRowOf(db(), a).total, 12);

    add(b, QStringLiteral("二号仓"), 1, 20);
    add(a, QStringLiteral("一号仓"), -2, 12.5);
    const PostedRetailSale exchange = settle();
    ASSERT_GT(exchange.bseqid, back.bseqid);
    const Header x = header(exchange.bseqid);
    for (const auto& [name, got, want] : {std::tuple{"amount", x.amount, -5.0}, {"xjje", x.xjje, -5.0}, {"ssje", x.ssje, -5.0},
                                          {"zlje", x.zlje, 0.0}})
        EXPECT_DOUBLE_EQ(got, want) << name;
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), a).total, 14);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), a).amount, 112);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), b).total, 19);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), b).amount, 285);
    // The day's cash at the till: 25.00 and 5.00 paid out.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(xjje) from t_bill_header where ywlx='零售出库'")), -30);
    EXPECT_EQ(CartLineCount(db()), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// A cart below zero refuses what it refuses in the write-off's, the cards' and the refund's
// own names, and writes nothing: 25.00 is paid back exactly, not 30.00 nor 20.00 (with
// "change" of 5.00 that the customer is still owed).
TEST_F(RetailSaleTest, AReturnRefusesACardAndAWriteOffOutsideItsDue)
{
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    stock(a, QStringLiteral("一号仓"), 10, 8);
    add(a, QStringLiteral("一号仓"), -2, 12.5);
    const struct {
        double writeOff, bank, cash, change;
        const char* message;
    } cases[] = {
        {0.5, 0, -25.5, 0, "手动抹零金额0.50不在0到应收金额-25.00之间，请重新输入"},
        {0, 10, -25, 0, "本单应收-25.00，是退给顾客的钱，只能退现金：请把银联卡金额改为0"},
        {0, 0, -30, -5, "本单是退款：应退顾客25.00，实收-30.00多退了5.00，请把实收改为-25.00"},
        {0, 0, -20, 5, "本单是退款：应退顾客25.00，实收-20.00只退了20.00，还差5.00：请把实收改为-25.00；只退20.00请在手动抹零金额填-5.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf(Tender{-25, 100, -25, c.writeOff, 0, c.bank, c.cash, c.change}), QString::fromUtf8(c.message));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), a).total, 10);
    // Kept in cash by a write-off of 0.05 of a due of -25.05: 25.00 paid back.
    posting::VoidWorkTable(db(), posting::WorkTable::Sale);
    add(a, QStringLiteral("一号仓"), -2, 12.525);
    const PostedRetailSale p = settle(QString(), 100, 0, 0, -25.0, -0.05);
    const TillRow h = Rows(db(), QStringLiteral("select * from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}}).value(0);
    EXPECT_DOUBLE_EQ(h.d("amount"), -25.05);
    EXPECT_DOUBLE_EQ(h.d("mlje"), -0.05);
    EXPECT_DOUBLE_EQ(h.d("xjje"), -25);
    EXPECT_DOUBLE_EQ(h.d("zlje"), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailSaleTest, MembersTakePointsVisitsAndStoredValue)
{
    const int pts = goods(QStringLiteral("抛光砖"), 10);
    const int other = goods(QStringLiteral("水泥"), 35);
    db().exec(QStringLiteral("update t_goods_info set dpjfqy=1, dpjf=3 where goodsid=:g"), {{QStringLiteral(":g"), pts}});
    stock(pts, QStringLiteral("一号仓"), 100, 5);
    stock(other, QStringLiteral("一号仓"), 100, 20);
    level(QStringLiteral("金卡"), 95, true);
    const int m = member(QStringLiteral("VIP001"), QStringLiteral("王芳"), QStringLiteral("金卡"), 100, 80);

    struct Case {
        const char* name;
        const char* settings;
        double ptsQty, otherQty;
        double storedValue;
        std::optional<double> points;
    };
    const Case cases[] = {
        // 60 of points goods and 35 of other goods, one unit per 10, twice: Trunc(60/10) x 2.
        {"whole order", "ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=2, DANPIN=0", 6, 1, 0, 12.0},
        // 3 points a piece, twice, 6 pieces; wins over the whole-order points. 50 of the 60
        // from the wallet.
        {"per item", "ZHENGDAN=1, ZHENGDANJIFEN=10, DANPIN=1, DANPINBEISHU=2", 6, 0, 50, 36.0},
        // A base of 0 in an old file earns no whole-order points and fails no sale.
        {"base of 0", "ZHENGDAN=1, ZHENGDANJIFEN=0, DANPIN=0", 1, 0, 0, std::nullopt},
        {"no points", "ZHENGDAN=0, DANPIN=0", 1, 1, 0, std::nullopt},
    };
    double jf = 100, wallet = 80;
    int visits = 0;
    for (const Case& c : cases) {
        settings(QString::fromLatin1(c.settings));
        add(pts, QStringLiteral("一号仓"), c.ptsQty, 10);
        if (c.otherQty > 0)
            add(other, QStringLiteral("一号仓"), c.otherQty, 35);
        const PostedRetailSale p = settle(QStringLiteral(" vip001 "), 100, c.storedValue);
        EXPECT_TRUE(p.member) << c.name;
        EXPECT_EQ(p.points, c.points) << c.name;
        jf += c.points.value_or(0);
        wallet -= c.storedValue;
        ++visits;
        const TillRow card = Rows(db(), QStringLiteral("select * from t_member where memberid=:m"), {{QStringLiteral(":m"), m}}).value(0);
        EXPECT_DOUBLE_EQ(card.d("jf"), jf) << c.name;
        EXPECT_DOUBLE_EQ(card.d("dzqb"), wallet) << c.name;
        EXPECT_EQ(card.i("xfcs"), visits) << c.name;
        const TillRow log = Rows(db(), QStringLiteral("select * from t_member_gz where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}}).value(0);
        EXPECT_EQ(log.s("cznr"), QStringLiteral("零售出库")) << c.name;
        EXPECT_DOUBLE_EQ(log.d("amount"), p.billSum) << c.name;
        EXPECT_DOUBLE_EQ(log.d("xfqb"), -c.storedValue) << c.name;
        EXPECT_EQ(log.s("bz"), QStringLiteral("门店零售")) << c.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where bseqid=:b and memberid=:m"),
                        {{QStringLiteral(":b"), p.bseqid}, {QStringLiteral(":m"), m}}),
                  c.otherQty > 0 ? 2 : 1)
            << c.name;
    }
    // The per-item line carries its points and mark.
    const TillRow perItem = Rows(db(), QStringLiteral("select * from t_bill_detail where goodsid=:g and jf is not null"),
                                 {{QStringLiteral(":g"), pts}})
                                .value(0);
    EXPECT_DOUBLE_EQ(perItem.d("jf"), 36);
    EXPECT_EQ(perItem.i("jfbs"), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select czje from t_bill_header where jfamount=36")), 50);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailSaleTest, OddCartsPostWhatTheyCan)
{
    const int a = goods(QStringLiteral("抛光砖"), 12);
    const int gone = goods(QStringLiteral("停产砖"), 30);
    stock(a, QStringLiteral("一号仓"), 5, 10);
    stock(gone, QStringLiteral("一号仓"), 5, 10);
    // Sold from a warehouse that has none of it, and a goods deleted after it was rung up.
    add(a, QStringLiteral("二号仓"), 1, 12);
    add(gone, QStringLiteral("一号仓"), 1, 30);
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), gone}});
    const PostedRetailSale p = settle();
    // The deleted goods is paid for: its amount stays in the bill, nothing else of it is written.
    EXPECT_DOUBLE_EQ(p.billSum, 42);
    const QVector<TillRow> lines = Rows(db(), QStringLiteral("select * from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines[0].d("cb"), 0);
    EXPECT_DOUBLE_EQ(lines[0].d("ml"), 12);
    EXPECT_DOUBLE_EQ(lines[0].d("mll"), 100);
    const StockFigures s = StoreRow(db(), QStringLiteral("二号仓"), a);
    EXPECT_TRUE(s.found);
    EXPECT_DOUBLE_EQ(s.total, -1);
    EXPECT_DOUBLE_EQ(s.amount, 0);
    EXPECT_DOUBLE_EQ(s.price, 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), gone).total, 5);
    // The goods' own row moves by the quantity at no cost: 4 left, value 50, price 12.5.
    const StockFigures g = StockRowOf(db(), a);
    EXPECT_DOUBLE_EQ(g.total, 4);
    EXPECT_DOUBLE_EQ(g.amount, 50);
    EXPECT_DOUBLE_EQ(g.price, 12.5);
    EXPECT_EQ(CartLineCount(db()), 0);
    // An empty cart posts nothing.
    EXPECT_EQ(settle().bseqid, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 1);
}

// Two lines of one goods: the second moves the rows as the first left them. A's goods row
// holds two warehouses (2 at 20 in 一号仓, 8 at 7.5 in 二号仓: 10 worth 100), so each piece
// out of 一号仓 at its cost 20 lowers the goods' cost. B has no row in 二号仓: the first line
// creates it at -1 with no value, the second moves that row.
TEST_F(RetailSaleTest, TwoLinesOfOneGoodsMoveTheRowsTheFirstLeft)
{
    const int a = goods(QStringLiteral("抛光砖"), 30);
    const int b = goods(QStringLiteral("釉面砖"), 15);
    stock(a, QStringLiteral("一号仓"), 2, 20);
    stock(a, QStringLiteral("二号仓"), 8, 7.5);
    stock(b, QStringLiteral("一号仓"), 5, 10);
    add(a, QStringLiteral("一号仓"), 1, 30);
    add(a, QStringLiteral("一号仓"), 1, 30);
    add(b, QStringLiteral("二号仓"), 1, 15);
    add(b, QStringLiteral("二号仓"), 2, 15);
    const PostedRetailSale p = settle();
    EXPECT_DOUBLE_EQ(p.billSum, 105);

    const QVector<TillRow> lines =
        Rows(db(), QStringLiteral("select * from t_bill_detail where bseqid=:b order by ID"), {{QStringLiteral(":b"), p.bseqid}});
    ASSERT_EQ(lines.size(), 4);
    const struct {
        double cb, ml;
    } want[] = {{20, 10}, {20, 10}, {0, 15}, {0, 30}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(lines[i].d("cb"), want[i].cb) << i;
        EXPECT_DOUBLE_EQ(lines[i].d("ml"), want[i].ml) << i;
    }
    const auto expectRow = [](const StockFigures& r, double total, double amount, double price, const char* what) {
        EXPECT_TRUE(r.found) << what;
        EXPECT_DOUBLE_EQ(r.total, total) << what;
        EXPECT_DOUBLE_EQ(r.amount, amount) << what;
        EXPECT_DOUBLE_EQ(r.price, price) << what;
    };
    // 一号仓 of A emptied, keeping its cost; A's goods row 100 - 20 - 20 over 8.
    expectRow(StoreRow(db(), QStringLiteral("一号仓"), a), 0, 0, 20, "A 一号仓");
    expectRow(StockRowOf(db(), a), 8, 60, 7.5, "A");
    // B's goods row loses 1 and then 2 at no value: 50 over 4, then over 2.
    expectRow(StoreRow(db(), QStringLiteral("二号仓"), b), -3, 0, 0, "B 二号仓");
    expectRow(StockRowOf(db(), b), 2, 50, 25, "B");

    const struct {
        int goodsid;
        double totalls, amountls, total, amount, lsml, lsmll, pjcb;
    } jxc[] = {{a, 2, 60, 8, 60, 20, 33.333333, 7.5}, {b, 3, 45, 2, 50, 45, 100, 25}};
    for (const auto& j : jxc) {
        const TillRow x = Rows(db(), QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), j.goodsid}}).value(0);
        EXPECT_DOUBLE_EQ(x.d("totalls"), j.totalls) << j.goodsid;
        EXPECT_DOUBLE_EQ(x.d("amountls"), j.amountls) << j.goodsid;
        EXPECT_DOUBLE_EQ(x.d("total"), j.total) << j.goodsid;
        EXPECT_DOUBLE_EQ(x.d("amount"), j.amount) << j.goodsid;
        EXPECT_DOUBLE_EQ(x.d("lsml"), j.lsml) << j.goodsid;
        EXPECT_DOUBLE_EQ(x.d("lsmll"), j.lsmll) << j.goodsid;
        // The return counter's cost is the goods' cost after the last line.
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select pjcb from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), j.goodsid}}),
                         j.pjcb)
            << j.goodsid;
    }
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailSaleTest, AFailureLeavesCartStockAndMemberAsTheyWere)
{
    const int a = goods(QStringLiteral("抛光砖"), 20);
    stock(a, QStringLiteral("一号仓"), 10, 8);
    level(QStringLiteral("银卡"), 100, false);
    member(QStringLiteral("C01"), QStringLiteral("赵强"), QStringLiteral("银卡"), 5, 100);
    settings(QStringLiteral("ZHENGDAN=1, ZHENGDANJIFEN=1, ZHENGDANBEISHU=1"));
    add(a, QStringLiteral("一号仓"), 3, 20);
    const auto snapshot = [this] {
        return QStringList{db().scalar(QStringLiteral("select group_concat(total||'/'||amount) from t_store")).toString(),
                           db().scalar(QStringLiteral("select group_concat(jf||'/'||dzqb||'/'||xfcs) from t_member")).toString(),
                           db().scalar(QStringLiteral("select count(*) from t_bill_detail")).toString(),
                           db().scalar(QStringLiteral("select count(*) from t_sale")).toString()};
    };
    const QStringList before = snapshot();

    // The member's log is the last write of a sale: refusing it must undo the rest.
    FailWrites(db(), QStringLiteral("refuse_log"), QStringLiteral("insert"), QStringLiteral("t_member_gz"));
    EXPECT_THROW(settle(QStringLiteral("C01")), std::exception);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    StopFailingWrites(db(), QStringLiteral("refuse_log"), QStringLiteral("t_member_gz"));

    // The wallet spent at another till between the check and the posting.
    RetailSaleEntry e;
    e.card = QStringLiteral("C01");
    e.tender.total = 60;
    e.tender.discount = 100;
    e.tender.due = 60;
    e.tender.storedValue = 60;
    ASSERT_FALSE(CheckTender(db(), e.tender, e.card).has_value());
    db().exec(QStringLiteral("update t_member set dzqb=10"));
    try {
        PostRetailSale(db(), e);
        ADD_FAILURE() << "posted with a wallet of 10";
    } catch (const Error& err) {
        EXPECT_EQ(err.message(), QStringLiteral("您输入的会员充值卡金额超出卡本身余额，请重新输入"));
    }
    EXPECT_EQ(CartLineCount(db()), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select dzqb from t_member")), 10);

    // Another program holds the file: the sale waits its turn or fails whole.
    Db other(QStringLiteral("other-till"));
    other.ConnectDatabase(shop->dbPath());
    // No wait for the lock (a server's lock_timeout of 0 would wait for ever).
    const QString noWait = db().engine() == Engine::Postgres ? QStringLiteral("set lock_timeout = 1")
                                                               : QStringLiteral("PRAGMA busy_timeout=0");
    other.execScript(noWait);
    db().execScript(noWait);
    {
        Transaction lock(other);
        EXPECT_THROW(settle(), std::exception);
    }
    EXPECT_EQ(CartLineCount(db()), 1);
    EXPECT_NE(settle().bseqid, 0);
    EXPECT_TRUE(BooksBalance(db()));
}
