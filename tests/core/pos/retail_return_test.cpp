// The retail return: its lines, its posting (stock back at the warehouse's cost, statistics,
// negative lines and header, points and the member), its refusals, and its receipt against
// hand-laid GBK files.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/pos/possettings.h"
#include "core/pos/receipt.h"
#include "core/pos/retail_return.h"
#include "till_fixture.h"

#include "core/util/gbk.h"

#include <QFile>
#include <cmath>

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

// Adds three helpers over the till fixture, so each test can stage return lines, post them and
// read a single row without repeating the entry and query steps.
class RetailReturnTest : public TillTest {
protected:
    // Stages one line through AddReturnLine, passing price and quantity as text, as the till's
    // boxes would hold them. A line that is not Added records a failure without stopping the test,
    // and its message is printed.
    qint64 addReturn(int goodsid, double quantity, double price, const QString& store = QStringLiteral("一号仓"))
    {
        const ReturnLineResult r = AddReturnLine(db(), goodsid, store, FloatToStr(price), FloatToStr(quantity));
        EXPECT_EQ(r.status, ReturnLineResult::Added) << r.message.toStdString();
        return r.id;
    }
    // Posts whatever sits in the return work table as one document, with the business date taken
    // from the fixture's now. Card and salesperson default to empty, which is how the tests post a
    // return with no member and no salesperson.
    PostedRetailReturn post(const QString& store = QStringLiteral("一号仓"), const QString& card = QString(),
                            const QString& salesperson = QString())
    {
        RetailReturnEntry e;
        e.warehouse = store;
        e.card = card;
        e.salesperson = salesperson;
        e.businessDate = now.date();
        return PostRetailReturn(db(), e);
    }
    // Expects exactly one row and returns it. On zero rows, value(0) yields a default TillRow, so
    // the test goes on and fails on the field checks that follow rather than crashing.
    TillRow row(const QString& sql, const Params& p = {})
    {
        const QVector<TillRow> r = Rows(db(), sql, p);
        EXPECT_EQ(r.size(), 1) << sql.toStdString();
        return r.value(0);
    }
};

TEST_F(RetailReturnTest, LinesTakeTheBoxesAsTheTillDoes)
{
    const int g = goods(QStringLiteral("抛光砖"), 12);
    db().exec(QStringLiteral("update t_goods_info set bz='易碎' where goodsid=:g"), {{QStringLiteral(":g"), g}});
    struct Case {
        const char* price;
        const char* quantity;
        ReturnLineResult::Status status;
        double wantPrice, wantTotal;
    };
    // The quantity rule goes by the typed text. An empty box and the literal "0" both become 1,
    // while "0.0", though numerically equal, is stored as 0. A price that will not parse stores
    // nothing and reports BadNumber.
    const Case cases[] = {
        {"10", "", ReturnLineResult::Added, 10, 1},      // empty quantity: 1
        {"10", "0", ReturnLineResult::Added, 10, 1},     // "0": 1
        {"10", "0.0", ReturnLineResult::Added, 10, 0},   // "0.0" is taken as typed
        {"", "2", ReturnLineResult::Added, 0, 2},        // empty price: 0
        {"-5", "-2", ReturnLineResult::Added, -5, -2},   // negatives as typed
        {"abc", "1", ReturnLineResult::BadNumber, 0, 0}, // nothing stored
    };
    // Each case starts from an empty work table, so the single-row read below sees only its own
    // line.
    for (const Case& c : cases) {
        db().exec(QStringLiteral("delete from t_sale_ls_th"));
        // The warehouse is passed with blanks around it; the stored store is expected without
        // them.
        const ReturnLineResult r = AddReturnLine(db(), g, QStringLiteral(" 一号仓 "), QString::fromUtf8(c.price),
                                                 QString::fromUtf8(c.quantity));
        EXPECT_EQ(r.status, c.status) << c.price << "/" << c.quantity;
        if (c.status != ReturnLineResult::Added) {
            EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_ls_th")), 0);
            continue;
        }
        const TillRow l = row(QStringLiteral("select * from t_sale_ls_th"));
        EXPECT_EQ(l.d("price"), c.wantPrice);
        EXPECT_EQ(l.d("total"), c.wantTotal);
        // The amount is the rounded product of the stored figures: -5 x -2 stores 10, and the
        // "0.0" case stores 10 x 0 = 0.
        EXPECT_EQ(l.d("amount"), Round6(c.wantPrice * c.wantTotal));
        // The line takes its name from the goods and its remark from the goods' bz, set to 易碎
        // above.
        EXPECT_EQ(l.s("company"), QStringLiteral("抛光砖"));
        EXPECT_EQ(l.s("store"), QStringLiteral("一号仓"));
        EXPECT_EQ(l.s("bz"), QStringLiteral("易碎"));
    }
    // A goods id of 0 and an id with no goods row give different messages, so the till can tell an
    // empty choice from a vanished goods.
    EXPECT_EQ(AddReturnLine(db(), 0, QString(), QStringLiteral("1"), QStringLiteral("1")).message,
              QStringLiteral("请重新选择商品信息！"));
    EXPECT_EQ(AddReturnLine(db(), 9999, QString(), QStringLiteral("1"), QStringLiteral("1")).message,
              QStringLiteral("请检查商品信息后重新录入！"));
}

TEST_F(RetailReturnTest, GoodsComeBackAtTheWarehousesCost)
{
    const int g = goods(QStringLiteral("抛光砖"), 12);
    // Ten pieces at a cost of 6 give the warehouse a cost that differs from the return price of
    // 10, so the checks below can tell the two apart.
    stock(g, QStringLiteral("一号仓"), 10, 6);
    // jjtc 0.5 per piece makes the line's jjtc -1 for the two pieces returned.
    db().exec(QStringLiteral("update t_goods_info set jjtc=0.5 where goodsid=:g"), {{QStringLiteral(":g"), g}});
    const TillRow jxcBefore = row(QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), g}});
    addReturn(g, 2, 10);
    const PostedRetailReturn p = post(QStringLiteral("一号仓"), QString(), QStringLiteral("李丽"));
    ASSERT_GT(p.bseqid, 0);
    EXPECT_EQ(p.refund, 20);

    const TillRow store = row(QStringLiteral("select * from t_store where goodsid=:g and store='一号仓'"), {{QStringLiteral(":g"), g}});
    // 10 + 2 pieces at the warehouse cost of 6 give 72, not 60 + 2 x 10. The goods come back at
    // the warehouse's cost and its price stays 6.
    EXPECT_EQ(store.d("total"), 12);
    EXPECT_EQ(store.d("amount"), 72);
    EXPECT_EQ(store.d("price"), 6);
    const TillRow line = row(QStringLiteral("select * from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}});
    EXPECT_EQ(line.s("ywlx"), QStringLiteral("零售退回"));
    EXPECT_EQ(line.d("price"), 10);
    EXPECT_EQ(line.d("total"), -2);
    EXPECT_EQ(line.d("amount"), -20);
    // The cost is -2 x 6 = -12. The margin is -20 - (-12) = -8, and the margin rate is 8 / 20 = 40
    // percent, kept positive.
    EXPECT_EQ(line.d("cb"), -12);
    EXPECT_EQ(line.d("ml"), -8);
    EXPECT_EQ(line.d("mll"), 40);
    EXPECT_EQ(line.d("jjtc"), -1);
    EXPECT_EQ(line.i("cxyid"), cashier);
    EXPECT_TRUE(line.isNull("memberid"));
    EXPECT_EQ(line.s("store"), QStringLiteral("一号仓"));
    const TillRow jxc = row(QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), g}});
    // The retail statistics move back by the returned quantity, amount and margin, while the stock
    // counter in t_jxc rises by 2.
    EXPECT_EQ(jxc.d("totalls"), jxcBefore.d("totalls") - 2);
    EXPECT_EQ(jxc.d("amountls"), jxcBefore.d("amountls") - 20);
    EXPECT_EQ(jxc.d("lsml"), jxcBefore.d("lsml") - 8);
    EXPECT_EQ(jxc.d("total"), jxcBefore.d("total") + 2);
    const TillRow h = row(QStringLiteral("select * from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}});
    // The header carries the refund as negative paid, cash and settled figures; the other money
    // columns stay 0 and the discount is a full 100.
    for (const char* c : {"amount", "yjs", "xjje", "ssje"})
        EXPECT_EQ(h.d(c), -20) << c;
    for (const char* c : {"wjs", "yhje", "mlje", "ylje", "zlje"})
        EXPECT_EQ(h.d(c), 0) << c;
    EXPECT_EQ(h.d("zdzk"), 100);
    EXPECT_EQ(h.i("jbrid"), cashier);
    EXPECT_EQ(h.s("store"), QStringLiteral("一号仓"));
    EXPECT_EQ(h.s("card"), QString(QLatin1String("")));
    for (const char* c : {"zkje", "czje", "kdsl", "jfamount"})
        EXPECT_TRUE(h.isNull(c)) << c;
    EXPECT_EQ(h.i("qxjb"), 0);
    // Posting empties the work table, and with no card no member log row is written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_ls_th")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_member_gz")), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// The cash refunded is the lines' total as the screen shows it, to the cent: 1.25 x 3.33 =
// 4.1625 refunds 4.16, and the document says so.
TEST_F(RetailReturnTest, TheRefundIsTheTotalToTheCent)
{
    const int g = goods(QStringLiteral("抛光砖"), 3.33);
    // Stock costed at 2 keeps the cost side apart from the refund, so BooksBalance checks the
    // books with the rounded 4.16 rather than 4.1625.
    stock(g, QStringLiteral("一号仓"), 10, 2);
    addReturn(g, 1.25, 3.33);
    const PostedRetailReturn p = post();
    EXPECT_DOUBLE_EQ(p.refund, 4.16);
    const TillRow h = row(QStringLiteral("select * from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}});
    EXPECT_DOUBLE_EQ(h.d("amount"), -4.16);
    EXPECT_DOUBLE_EQ(h.d("xjje"), -4.16);
    EXPECT_DOUBLE_EQ(row(QStringLiteral("select amount from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}}).d("amount"),
                     -4.16);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailReturnTest, AWarehouseWithoutTheGoodsTakesItAtNoCost)
{
    const int g = goods(QStringLiteral("抛光砖"), 12);
    stock(g, QStringLiteral("一号仓"), 10, 6);
    // The line is staged for 一号仓, but posting sends it to the warehouse given at posting time.
    addReturn(g, 3, 10, QStringLiteral("一号仓"));  // the line's own store does not count
    const PostedRetailReturn p = post(QStringLiteral("二号仓"));
    const TillRow store = row(QStringLiteral("select * from t_store where goodsid=:g and store='二号仓'"), {{QStringLiteral(":g"), g}});
    // 二号仓 has no row for the goods, so one is created with 3 pieces worth 0 at a price of 0.
    EXPECT_EQ(store.d("total"), 3);
    EXPECT_EQ(store.d("amount"), 0);
    EXPECT_EQ(store.d("price"), 0);
    const TillRow stockRow = row(QStringLiteral("select * from t_stock where goodsid=:g"), {{QStringLiteral(":g"), g}});
    // The stock total is 10 + 3 = 13, while its amount stays at 10 x 6 = 60, since the returned
    // pieces add no value.
    EXPECT_EQ(stockRow.d("total"), 13);
    EXPECT_EQ(stockRow.d("amount"), 60);
    const TillRow line = row(QStringLiteral("select * from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}});
    EXPECT_EQ(line.d("cb"), 0);
    // With no cost, the margin is the whole -30 of the three pieces at 10.
    EXPECT_EQ(line.d("ml"), -30);
    EXPECT_EQ(line.s("store"), QStringLiteral("二号仓"));
    EXPECT_TRUE(BooksBalance(db()));

    // A warehouse at exactly -qty comes back to 0, worth 0, at the cost the stock came back at.
    db().exec(QStringLiteral("update t_store set total=-2, amount=-12, price=6 where goodsid=:g and store='一号仓'"),
              {{QStringLiteral(":g"), g}});
    // Two pieces back into a warehouse at -2 and -12 bring it to 0 pieces. The amount is -12 + 2 x
    // 6 = 0, and price 6 is kept rather than being recomputed as 0 / 0.
    addReturn(g, 2, 10);
    post(QStringLiteral("一号仓"));
    const TillRow zero = row(QStringLiteral("select * from t_store where goodsid=:g and store='一号仓'"), {{QStringLiteral(":g"), g}});
    EXPECT_EQ(zero.d("total"), 0);
    EXPECT_EQ(zero.d("amount"), 0);
    EXPECT_EQ(zero.d("price"), 6);
}

TEST_F(RetailReturnTest, PointsAndTheMember)
{
    const int pts = goods(QStringLiteral("抛光砖"), 12);
    const int plain = goods(QStringLiteral("釉面砖"), 30);
    // Only this goods earns per-item points, at 3 each; 釉面砖 earns none.
    db().exec(QStringLiteral("update t_goods_info set dpjfqy=1, dpjf=3 where goodsid=:g"), {{QStringLiteral(":g"), pts}});
    stock(pts, QStringLiteral("一号仓"), 10, 6);
    stock(plain, QStringLiteral("一号仓"), 10, 20);
    level(QStringLiteral("金卡"), 95, true);
    // The member's dzqb starts at 50, and the loop checks it is still 50 after every return.
    const int vip = member(QStringLiteral("VIP001"), QStringLiteral("王芳"), QStringLiteral("金卡"), 100, 50);
    struct Case {
        const char* name;
        const char* settings;
        double points;     // the header's jfamount; NAN: empty
        double linePoints; // the points goods' line jf; NAN: empty
    };
    const Case cases[] = {
        // 2 x 10 of the points goods and 1 x 5 of the other: per-item 3 x 2 x 2 = 12.
        {"per item", "DANPIN=1, DANPINBEISHU=2, ZHENGDAN=0", -12, -12},
        // Whole order on the points goods' 20 (the other's 5 earns none): trunc(20/10) = 2.
        {"whole order", "DANPIN=0, ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1", -2, NAN},
        // Per-item points win when both are on.
        {"both", "DANPIN=1, DANPINBEISHU=2, ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1", -12, -12},
        {"neither", "DANPIN=0, ZHENGDAN=0", NAN, NAN},
        // A base of 0 earns no whole-order points instead of failing the return.
        {"base 0", "DANPIN=0, ZHENGDAN=1, ZHENGDANJIFEN=0", NAN, NAN},
    };
    // Every case posts a fresh return of the same two lines against the same member, so member
    // figures are compared with a row read just before the post.
    for (const Case& c : cases) {
        settings(QString::fromUtf8(c.settings));
        const TillRow before = row(QStringLiteral("select * from t_member where memberid=:m"), {{QStringLiteral(":m"), vip}});
        addReturn(pts, 2, 10);
        addReturn(plain, 1, 5);
        // The card is typed with blanks around it; the header stores it trimmed and the member is
        // found.
        const PostedRetailReturn p = post(QStringLiteral("一号仓"), QStringLiteral(" VIP001 "));
        EXPECT_TRUE(p.member) << c.name;
        const TillRow h = row(QStringLiteral("select * from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}});
        EXPECT_EQ(h.s("card"), QStringLiteral("VIP001")) << c.name;
        if (std::isnan(c.points))
            EXPECT_TRUE(h.isNull("jfamount")) << c.name;
        else
            EXPECT_EQ(h.d("jfamount"), c.points) << c.name;
        const TillRow line = row(QStringLiteral("select * from t_bill_detail where bseqid=:b and goodsid=:g"),
                                 {{QStringLiteral(":b"), p.bseqid}, {QStringLiteral(":g"), pts}});
        EXPECT_EQ(line.i("memberid"), vip) << c.name;
        // jfbs is 1 on the line in every case, whichever points setting is on.
        EXPECT_EQ(line.i("jfbs"), 1) << c.name;
        if (std::isnan(c.linePoints))
            EXPECT_TRUE(line.isNull("jf")) << c.name;
        else
            EXPECT_EQ(line.d("jf"), c.linePoints) << c.name;
        const TillRow after = row(QStringLiteral("select * from t_member where memberid=:m"), {{QStringLiteral(":m"), vip}});
        // A return still counts as one more visit in xfcs, and the member's jf moves by the
        // header's negative points, or not at all when none are earned.
        EXPECT_EQ(after.i("xfcs"), before.i("xfcs") + 1) << c.name;
        EXPECT_EQ(after.d("jf"), before.d("jf") + (std::isnan(c.points) ? 0 : c.points)) << c.name;
        EXPECT_EQ(after.d("dzqb"), 50) << c.name;  // the wallet is not touched
        const TillRow log = row(QStringLiteral("select * from t_member_gz where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}});
        EXPECT_EQ(log.s("cznr"), QStringLiteral("零售退回")) << c.name;
        // The log amount is -(2 x 10 + 1 x 5) = -25.
        EXPECT_EQ(log.d("amount"), -25) << c.name;
        EXPECT_EQ(log.s("fsrq"), QStringLiteral("2025-03-02 10:15:30")) << c.name;
        if (std::isnan(c.points))
            EXPECT_TRUE(log.isNull("xfjf")) << c.name;
        else
            EXPECT_EQ(log.d("xfjf"), c.points) << c.name;
    }
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailReturnTest, RefusalsWriteNothing)
{
    const int g = goods(QStringLiteral("抛光砖"), 12);
    const int gone = goods(QStringLiteral("仿古砖"), 12);
    stock(g, QStringLiteral("一号仓"), 10, 6);
    // Takes the header count, every warehouse total and the work-table count as text, so a refused
    // post can be shown to have written nothing.
    const auto snapshot = [this] {
        return QStringList{db().scalar(QStringLiteral("select count(*) from t_bill_header")).toString(),
                           db().scalar(QStringLiteral("select group_concat(total) from t_store")).toString(),
                           db().scalar(QStringLiteral("select count(*) from t_sale_ls_th")).toString()};
    };
    // An empty work table does nothing at all.
    EXPECT_EQ(post().bseqid, 0);
    addReturn(g, 1, 10);
    addReturn(gone, 1, 10);
    // The second staged line now points at goods with no row, which makes that line refuse the
    // post.
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), gone}});
    const QStringList before = snapshot();
    // An empty, a blank and an unknown warehouse are each refused on the Warehouse field with the
    // same message.
    for (const char* store : {"", "  ", "三号仓"}) {
        try {
            post(QString::fromUtf8(store));
            ADD_FAILURE() << "warehouse '" << store << "' was taken";
        } catch (const posting::Refusal& r) {
            EXPECT_EQ(r.field(), posting::EntryField::Warehouse);
            EXPECT_EQ(ErrorText(r), QStringLiteral("请选择有效【退回仓库】"));
        }
    }
    // The line of a deleted goods is named; nothing is refunded for it.
    try {
        post();
        ADD_FAILURE() << "the line of a deleted goods was posted";
    } catch (const posting::Refusal& r) {
        EXPECT_EQ(r.field(), posting::EntryField::Lines);
        // The message names the line number, 2, and the goods id before its name.
        EXPECT_TRUE(ErrorText(r).startsWith(QStringLiteral("第2行的商品[%1]仿古砖已被删除").arg(gone))) << ErrorText(r).toStdString();
    }
    EXPECT_EQ(snapshot(), before);

    // Two lines of the same goods: two document lines, each counter once per line.
    db().exec(QStringLiteral("delete from t_sale_ls_th where goodsid=:g"), {{QStringLiteral(":g"), gone}});
    addReturn(g, 1, 10);
    // The goods' counters in t_packno and t_packthno, read before posting, so the rise per line
    // can be checked.
    const int packno = count(QStringLiteral("select packno from t_packno where goodsid=:g"), {{QStringLiteral(":g"), g}});
    const int packthno = count(QStringLiteral("select coalesce(max(packthno),0) from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), g}});
    // An unknown card gives no member, and an unknown salesperson leaves cxyid and jbrid at 0
    // rather than refusing the post.
    const PostedRetailReturn p = post(QStringLiteral("一号仓"), QStringLiteral("NOCARD"), QStringLiteral("无此人"));
    EXPECT_FALSE(p.member);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}}), 2);
    // Each counter rises by 2, once for each of the two lines of the same goods.
    EXPECT_EQ(count(QStringLiteral("select packno from t_packno where goodsid=:g"), {{QStringLiteral(":g"), g}}), packno + 2);
    EXPECT_EQ(count(QStringLiteral("select packthno from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), g}}), packthno + 2);
    EXPECT_EQ(count(QStringLiteral("select max(cxyid) from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}}), 0);
    EXPECT_EQ(count(QStringLiteral("select jbrid from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), p.bseqid}}), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(RetailReturnTest, TheReceiptMatchesTheHandLaidFiles)
{
    settings(QStringLiteral("TAITOUONE='欢迎光临', TAITOUTWO='', BSEQID=1, ZOUZHI='1', ZHERANG=1, "
                            "YEWEIONE='谢谢惠顾', YEWEITWO='', YEWEITHREE='', YEWEIFOUR='', BINGKOU=1, USBKOU=1, "
                            "DANPIN=1, DANPINBEISHU=1, ZHENGDAN=0"));
    IniFile config = Config();
    WriteFirmName(config, QStringLiteral("佛山石韵陶瓷"));
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    const int b = goods(QStringLiteral("釉面砖"), 35);
    // Per-item points of 2 on 抛光砖 only, with DANPINBEISHU 1 above.
    db().exec(QStringLiteral("update t_goods_info set dpjfqy=1, dpjf=2 where goodsid=:g"), {{QStringLiteral(":g"), a}});
    stock(a, QStringLiteral("一号仓"), 10, 8);
    stock(b, QStringLiteral("一号仓"), 10, 20);
    level(QStringLiteral("金卡"), 95, false);
    member(QStringLiteral("VIP001"), QStringLiteral("王芳"), QStringLiteral("金卡"), 58);
    addReturn(a, 2, 12.5);
    addReturn(b, 1, 33.2);
    const PostedRetailReturn p = post(QStringLiteral("一号仓"), QStringLiteral("VIP001"));
    ASSERT_EQ(p.bseqid, 3);
    // 2 pieces x 2 points x 1 = 4, taken off as -4; 釉面砖 adds none.
    EXPECT_EQ(p.points, -4.0);  // 58 - 4 = 54 on the receipt

    const std::optional<ReceiptSettings> s = LoadReceiptSettings(db());
    ASSERT_TRUE(s);
    ReturnReceiptFigures f;
    f.member = QStringLiteral("王芳");
    f.card = QStringLiteral("VIP001");
    // The points text is the balance the caller shows, 58 here; the figure on the receipt is
    // worked out from it as the comment above says.
    f.points = QStringLiteral("58");
    f.operatorCaption = QStringLiteral("操作员:系统管理员");
    f.printed = p.czrq;
    f.bseqid = p.bseqid;
    for (const auto& [output, fixture] : {std::pair{ReceiptOutput::Port, "receipt_return_port.txt"},
                                          std::pair{ReceiptOutput::Printer, "receipt_return_printer.txt"}}) {
        // Both outputs are laid out, written to the same output file and compared byte for byte
        // with the GBK file for that output.
        WriteReceiptFile(AppPaths::outputTxt(), LayoutReceipt(*s, output, ReturnReceipt(db(), output, f)));
        EXPECT_EQ(FileBytes(AppPaths::outputTxt()), FileBytes(QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/pos/") + fixture))
            << fixture;
    }

    // The member line: none without a member; with a card that is gone, the printer shows
    // the 积分 box and the port nothing.
    const auto memberLines = [&](ReceiptOutput o, const QString& name, const QString& card) {
        ReturnReceiptFigures g = f;
        g.member = name;
        g.card = card;
        int n = 0;
        for (const QByteArray& l : ReturnReceipt(db(), o, g).summary)
            n += l.startsWith(ToGbk(QStringLiteral("会员:"))) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(memberLines(ReceiptOutput::Port, QString(), QStringLiteral("VIP001")), 0);
    // A name of one blank counts as no member, even with a valid card.
    EXPECT_EQ(memberLines(ReceiptOutput::Printer, QStringLiteral(" "), QStringLiteral("VIP001")), 0);
    EXPECT_EQ(memberLines(ReceiptOutput::Port, QStringLiteral("王芳"), QStringLiteral("GONE")), 0);
    ReturnReceiptFigures gone = f;
    gone.card = QStringLiteral("GONE");
    // With a card that is gone, the printer's second summary line is the member line with the
    // points text passed in unchanged, 58.
    EXPECT_EQ(ReturnReceipt(db(), ReceiptOutput::Printer, gone).summary.value(1), MemberLine(QStringLiteral("王芳"), QStringLiteral("58")));
}
