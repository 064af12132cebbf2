// Opening stock booked with a new goods: the first entry on a fresh database, the day's one
// document growing, a quantity of 0, bad boxes, and the cash account's opening balance.
#include "core/documents/opening_stock.h"
#include "core/documents/purchase_receipt.h"
#include "core/finance/wholecents.h"
#include "core/reports/finance_reports.h"
#include "core/util/numbers.h"
#include "core/util/pinyin.h"
#include "posting_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

// Each helper call saves a goods record together with its opening stock, the way the goods editor
// does. The tests then read the rows this leaves in the document, settlement, cash-book, stock and
// partner tables.
class OpeningStockTest : public PostingTest {
protected:
    // What the goods editor's save does: the goods and its booking in one transaction.
    int enter(const QString& company, const QString& cost, const QString& quantity,
              const QString& warehouse = QStringLiteral("一号仓"), const QString& remark = QString())
    {
        // If AddGoods or BookOpeningStock throws, the transaction is left without commit.
        // BadBoxesRollTheSaveBack shows that the goods then disappears along with the booking and
        // no transaction stays open.
        Transaction t(db());
        GoodsSpec g;
        g.company = company;
        g.bz = remark;
        const int goodsid = AddGoods(db(), g);
        OpeningStockEntry e;
        e.cost = cost;
        e.quantity = quantity;
        e.warehouse = warehouse;
        // The remark reaches both the goods' bz and the entry. It appears on the bill line and the
        // settlement row. The maker 佛山 ends up in the cash-book row's bz.
        e.goodsRemark = remark;
        e.maker = QStringLiteral("佛山");
        BookOpeningStock(db(), goodsid, e);
        t.commit();
        return goodsid;
    }
    qint64 openingPartner()
    {
        // Returns 0 when the pseudo supplier does not exist, because a missing row converts to 0.
        return db().scalar(QStringLiteral("select companyid from t_company_info where companyinfo='期初新增'")).toLongLong();
    }
};

TEST_F(OpeningStockTest, FirstEntryOnAFreshDatabase)
{
    // With the partner classes and the cash account removed, the booking has to create the root
    // class 全部, the class 期初新增 under it, and the 现金 row.
    db().exec(QStringLiteral("delete from t_kh_class"));
    db().exec(QStringLiteral("delete from t_yh_detail where yhname='现金'"));
    // The spaces around quantity and warehouse check that both are trimmed. Cost 10 × 5 = 50.
    const int g = enter(QStringLiteral("仿古砖"), QStringLiteral("10"), QStringLiteral(" 5 "), QStringLiteral(" 一号仓 "),
                        QStringLiteral("样品"));

    const Row partner = one(db(), QStringLiteral("select * from t_company_info where companyinfo='期初新增'"));
    // The pseudo supplier is created with the next companyid after the fixture's supplier.
    EXPECT_EQ(partner.i("companyid"), supplier + 1);
    EXPECT_EQ(partner.s("khmc"), QStringLiteral("期初新增"));
    EXPECT_EQ(partner.s("bz"), QStringLiteral("期初账号"));
    EXPECT_EQ(partner.s("pym"), PinyinInitials(QStringLiteral("期初新增")));
    // The 50 owed is all settled (yfyjs 50, yfwjs 0): opening stock is booked as paid in full.
    EXPECT_DOUBLE_EQ(partner.d("amountyf"), 50);
    EXPECT_DOUBLE_EQ(partner.d("yfyjs"), 50);
    EXPECT_DOUBLE_EQ(partner.d("yfwjs"), 0);
    const Row root = one(db(), QStringLiteral("select * from t_kh_class where khmc='全部'"));
    EXPECT_EQ(root.i("IsBase"), 1);
    EXPECT_EQ(root.s("parentname"), QString());
    const Row cls = one(db(), QStringLiteral("select * from t_kh_class where khmc='期初新增'"));
    EXPECT_EQ(cls.i("IsBase"), 0);
    EXPECT_EQ(cls.s("parentname"), QStringLiteral("全部"));

    // The goods' stock row and its 一号仓 row both get 5 at 10, worth 50.
    for (const StockFigures& f : {StockRowOf(db(), g), StoreRow(db(), QStringLiteral("一号仓"), g)}) {
        EXPECT_DOUBLE_EQ(f.total, 5);
        EXPECT_DOUBLE_EQ(f.amount, 50);
        EXPECT_DOUBLE_EQ(f.price, 10);
    }
    // The statistics row takes the entry both as opening figures (totalqc, amountqc) and as
    // current ones.
    const Row j = one(db(), QStringLiteral("select * from t_jxc"));
    EXPECT_DOUBLE_EQ(j.d("totalqc"), 5);
    EXPECT_DOUBLE_EQ(j.d("amountqc"), 50);
    EXPECT_DOUBLE_EQ(j.d("total"), 5);
    EXPECT_DOUBLE_EQ(j.d("amount"), 50);
    // The first pack is number 1, and with a single entry every cost figure equals 10.
    const Row pack = one(db(), QStringLiteral("select * from t_packno"));
    EXPECT_EQ(pack.i("packno"), 1);
    EXPECT_DOUBLE_EQ(pack.d("zjjj"), 10);
    EXPECT_DOUBLE_EQ(pack.d("zgjj"), 10);
    EXPECT_DOUBLE_EQ(pack.d("zdjj"), 10);
    EXPECT_DOUBLE_EQ(pack.d("pjcb"), 10);

    // The header dates come from the fixture's clock: fsrq is that day at midnight, czrq the full
    // time. The header store is the entry's warehouse.
    const Row h = one(db(), QStringLiteral("select * from t_bill_header"));
    EXPECT_EQ(h.i("bseqid"), 1);
    EXPECT_EQ(h.s("ywlx"), QStringLiteral("期初入库"));
    EXPECT_EQ(h.i("companyid"), partner.i("companyid"));
    EXPECT_DOUBLE_EQ(h.d("amount"), 50);
    EXPECT_DOUBLE_EQ(h.d("yjs"), 50);
    EXPECT_DOUBLE_EQ(h.d("wjs"), 0);
    EXPECT_DOUBLE_EQ(h.d("yhje"), 0);
    EXPECT_EQ(h.i("userid"), 1);
    EXPECT_EQ(h.i("jbrid"), 1);
    EXPECT_EQ(h.s("store"), QStringLiteral("一号仓"));
    EXPECT_EQ(h.s("fsrq"), QStringLiteral("2025-03-02 00:00:00"));
    EXPECT_EQ(h.s("czrq"), QStringLiteral("2025-03-02 09:30:15"));
    EXPECT_EQ(h.s("bz"), QStringLiteral("期初库存"));
    const Row l = one(db(), QStringLiteral("select * from t_bill_detail"));
    EXPECT_EQ(l.i("bseqid"), 1);
    EXPECT_EQ(l.i("goodsid"), g);
    EXPECT_EQ(l.s("ywlx"), QStringLiteral("期初入库"));
    EXPECT_DOUBLE_EQ(l.d("price"), 10);
    EXPECT_DOUBLE_EQ(l.d("total"), 5);
    EXPECT_DOUBLE_EQ(l.d("amount"), 50);
    EXPECT_EQ(l.s("store"), QStringLiteral("一号仓"));
    EXPECT_EQ(l.s("tjyf"), QStringLiteral("2025-03"));
    EXPECT_EQ(l.s("bz"), QStringLiteral("样品"));
    // The settlement row is typed 应付 / 购进入库, not 期初入库. Its jsbseqid points back to document 1
    // itself.
    const Row js = one(db(), QStringLiteral("select * from t_js_detail"));
    EXPECT_EQ(js.s("jslx"), QStringLiteral("应付"));
    EXPECT_EQ(js.s("ywlx"), QStringLiteral("购进入库"));
    EXPECT_EQ(js.i("bseqid"), 1);
    EXPECT_EQ(js.s("companyinfo"), QStringLiteral("期初新增"));
    EXPECT_DOUBLE_EQ(js.d("amount"), 50);
    EXPECT_DOUBLE_EQ(js.d("jsamount"), 50);
    EXPECT_DOUBLE_EQ(js.d("yhje"), 0);
    EXPECT_DOUBLE_EQ(js.d("yjs"), 50);
    EXPECT_DOUBLE_EQ(js.d("wjs"), 0);
    EXPECT_EQ(js.i("jsbseqid"), 1);
    EXPECT_EQ(js.s("bz"), QStringLiteral("样品"));
    // The payment is an expense row 期初货款 of 50 from 现金, dated at the day's midnight. It has no
    // payment method.
    const Row sz = one(db(), QStringLiteral("select * from t_sz_detail"));
    EXPECT_EQ(sz.s("szlb"), QStringLiteral("支出"));
    EXPECT_EQ(sz.s("szxm"), QStringLiteral("期初货款"));
    EXPECT_DOUBLE_EQ(sz.d("zc"), 50);
    EXPECT_EQ(sz.s("zczh"), QStringLiteral("现金"));
    EXPECT_EQ(sz.s("jsfs"), QString());
    EXPECT_DOUBLE_EQ(sz.d("amount"), 50);
    EXPECT_EQ(sz.i("jsbseqid"), 1);
    EXPECT_EQ(sz.s("kprq"), QStringLiteral("2025-03-02 00:00:00"));
    EXPECT_EQ(sz.s("bz"), QStringLiteral("佛山"));
    // The payment is absorbed by the opening balance: the balance itself does not move.
    const Row cash = one(db(), QStringLiteral("select * from t_yh_detail where yhname='现金'"));
    // These figures fit amount = qcje + sr − zc: 50 + 0 − 50 = 0. In OneDocumentPerDay the same
    // gives 70 + 0 − 73 = −3.
    EXPECT_DOUBLE_EQ(cash.d("qcje"), 50);
    EXPECT_DOUBLE_EQ(cash.d("zc"), 50);
    EXPECT_DOUBLE_EQ(cash.d("sr"), 0);
    EXPECT_DOUBLE_EQ(cash.d("amount"), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// One document per day grows by a line per goods; a purchase of the pseudo supplier with the
// same remark on the same day is not taken for it; the next day opens a new document.
TEST_F(OpeningStockTest, OneDocumentPerDay)
{
    enter(QStringLiteral("仿古砖"), QStringLiteral("10"), QStringLiteral("5"));
    // A real purchase from 期初新增 with the same remark and date posts as its own document 2. The
    // opening booking must not add to it.
    line(WorkTable::BuyRk, goodsA, 1, 3);
    DocumentEntry e = entry(QStringLiteral("3"));
    e.partner = QStringLiteral("期初新增");
    e.remark = QStringLiteral("期初库存");
    e.date = now.date();
    EXPECT_EQ(PostPurchaseReceipt(db(), e), 2);
    // The second entry, 4 × 5 = 20, joins document 1 for 50 + 20 = 70. The header store becomes
    // this entry's warehouse, 二号仓.
    enter(QStringLiteral("木纹砖"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("二号仓"));

    const Row h = one(db(), QStringLiteral("select * from t_bill_header where ywlx='期初入库'"));
    EXPECT_EQ(h.i("bseqid"), 1);
    EXPECT_DOUBLE_EQ(h.d("amount"), 70);
    EXPECT_DOUBLE_EQ(h.d("yjs"), 70);
    EXPECT_DOUBLE_EQ(h.d("wjs"), 0);
    EXPECT_EQ(h.s("store"), QStringLiteral("二号仓"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where bseqid=1")), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select amount from t_bill_header where bseqid=2")), 3);
    const Row js = one(db(), QStringLiteral("select * from t_js_detail where bseqid=1"));
    EXPECT_DOUBLE_EQ(js.d("amount"), 70);
    EXPECT_DOUBLE_EQ(js.d("jsamount"), 70);
    EXPECT_DOUBLE_EQ(js.d("yjs"), 70);
    const Row sz = one(db(), QStringLiteral("select * from t_sz_detail where bseqid=1"));
    EXPECT_DOUBLE_EQ(sz.d("zc"), 70);
    EXPECT_DOUBLE_EQ(sz.d("amount"), 70);
    const Row cash = one(db(), QStringLiteral("select * from t_yh_detail where yhname='现金'"));
    EXPECT_DOUBLE_EQ(cash.d("qcje"), 70);
    // 70 for the opening entries plus 3 for the receipt. Only the opening part raises qcje.
    EXPECT_DOUBLE_EQ(cash.d("zc"), 73);  // and the receipt's 3 paid in cash
    EXPECT_DOUBLE_EQ(cash.d("amount"), -3);

    // On the next day a new document 3 is opened, and it settles against itself.
    now = now.addDays(1);
    enter(QStringLiteral("大理石"), QStringLiteral("2"), QStringLiteral("3"));
    const Row next = one(db(), QStringLiteral("select * from t_bill_header where ywlx='期初入库' and fsrq like '2025-03-03%'"));
    EXPECT_EQ(next.i("bseqid"), 3);
    EXPECT_DOUBLE_EQ(next.d("amount"), 6);
    EXPECT_EQ(value(QStringLiteral("select jsbseqid from t_js_detail where bseqid=3")), 3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select amount from t_bill_header where bseqid=1")), 70);
    const Row partner = one(db(), QStringLiteral("select * from t_company_info where companyinfo='期初新增'"));
    // 70 + 3 + 6 = 79 owed, all settled, and still only one 期初新增 partner row.
    EXPECT_DOUBLE_EQ(partner.d("amountyf"), 79);
    EXPECT_DOUBLE_EQ(partner.d("yfyjs"), 79);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_company_info where companyinfo='期初新增'")), 1);
    EXPECT_TRUE(BooksBalance(db()));
}

// The payables summary shows the pseudo supplier's opening stock as paid in full.
TEST_F(OpeningStockTest, PayablesSummaryShowsItSettled)
{
    // 10 × 5 + 4 × 2.5 = 60, shown as fully settled with no discount.
    enter(QStringLiteral("仿古砖"), QStringLiteral("10"), QStringLiteral("5"));
    enter(QStringLiteral("木纹砖"), QStringLiteral("4"), QStringLiteral("2.5"));
    reports::ReportRequest r;
    // The summary opened in mode 1 over March has the pseudo supplier as its only row.
    r.trigger = reports::Trigger::Open;
    r.open.mode = 1;
    r.period = reports::WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const reports::ReportStatement st = reports::YfHzDef().statement(r);
    Query q(db(), st.sql);
    q.bind(st.params).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("companyinfo")), QStringLiteral("期初新增"));
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amounthj")), 60);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("yjshj")), 60);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("wjshj")), 0);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("yhhj")), 0);
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(BooksBalance(db()));
}

// A quantity of 0 (or empty boxes) saves stock rows of 0 and books no document.
TEST_F(OpeningStockTest, ZeroQuantityBooksNoDocument)
{
    db().exec(QStringLiteral("delete from t_yh_detail where yhname='现金'"));
    // A quantity of 0 and empty boxes are both accepted. An empty cost or quantity reads as 0, not
    // as an error.
    const int g = enter(QStringLiteral("仿古砖"), QStringLiteral("12.5"), QStringLiteral("0"));
    const int h = enter(QStringLiteral("木纹砖"), QString(), QString());
    for (const char* t : {"t_bill_header", "t_bill_detail", "t_js_detail", "t_sz_detail", "t_packno"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;
    // The stock row keeps the cost 12.5 as its price even with nothing in store.
    const StockFigures s = StoreRow(db(), QStringLiteral("一号仓"), g);
    EXPECT_DOUBLE_EQ(s.total, 0);
    EXPECT_DOUBLE_EQ(s.amount, 0);
    EXPECT_DOUBLE_EQ(s.price, 12.5);
    EXPECT_TRUE(StockRowOf(db(), h).found);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jxc where totalqc=0 and amountqc=0")), 2);
    // The pseudo supplier and the cash account are still created, with an opening balance of 0.
    EXPECT_NE(openingPartner(), 0);
    const Row cash = one(db(), QStringLiteral("select * from t_yh_detail where yhname='现金'"));
    EXPECT_DOUBLE_EQ(cash.d("qcje"), 0);
    EXPECT_DOUBLE_EQ(cash.d("amount"), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// A box that is no number, a warehouse that does not exist or a group of warehouses fails
// the save: goods and booking roll back together.
TEST_F(OpeningStockTest, BadBoxesRollTheSaveBack)
{
    // Each refusal quotes the box's text, and the same messages come from the failing save.
    const struct {
        const char* cost;
        const char* quantity;
        const char* warehouse;
        QString message;
    } cases[] = {
        {"10元", "5", "一号仓", QStringLiteral("初始进价“10元”不是有效的数字")},
        {"10", "五", "一号仓", QStringLiteral("库存数量“五”不是有效的数字")},
        {"10", "5", "一号", QStringLiteral("存放仓库【一号】不存在，请重新选择")},
        {"10", "5", "全部", QStringLiteral("存放仓库【全部】下还有仓库，请选择具体的仓库")},
    };
    for (const auto& c : cases) {
        try {
            enter(QStringLiteral("仿古砖"), QString::fromUtf8(c.cost), QString::fromUtf8(c.quantity),
                  QString::fromUtf8(c.warehouse));
            ADD_FAILURE() << "booked";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Every failed save leaves no open transaction, no goods, no stock or statistics rows, no
    // document and no pseudo supplier.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_goods_info where company='仿古砖'")), 0);
    for (const char* t : {"t_stock", "t_store", "t_jxc", "t_bill_header"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;
    EXPECT_EQ(openingPartner(), 0);
}

// Statistics and a price record left under the goods id are added to, not replaced.
TEST_F(OpeningStockTest, EarlierRecordsOfTheIdAreKept)
{
    // The new goods will take max(goodsid)+1. Statistics and pack rows are placed under that id
    // first.
    const int next = db().scalar(QStringLiteral("select max(goodsid)+1 from t_goods_info")).toInt();
    db().exec(QStringLiteral("insert into t_jxc(goodsid,totalqc,amountqc,totalcg,amountcg) values(:g,1,8,2,30)"),
              {{QStringLiteral(":g"), next}});
    db().exec(QStringLiteral("insert into t_packno(goodsid,packno,zjjj,zdjj,zgjj,pjcb) values(:g,4,9,6,15,9)"),
              {{QStringLiteral(":g"), next}});
    EXPECT_EQ(enter(QStringLiteral("仿古砖"), QStringLiteral("10"), QStringLiteral("5")), next);
    const Row j = one(db(), QStringLiteral("select * from t_jxc"));
    // Opening figures are added: 1 + 5 = 6 and 8 + 50 = 58. The purchase total of 2 is left alone.
    EXPECT_DOUBLE_EQ(j.d("totalqc"), 6);
    EXPECT_DOUBLE_EQ(j.d("amountqc"), 58);
    EXPECT_DOUBLE_EQ(j.d("totalcg"), 2);
    const Row p = one(db(), QStringLiteral("select * from t_packno"));
    // The pack number goes from 4 to 5 and zjjj takes the new cost 10. zdjj and zgjj keep 6 and
    // 15, and pjcb becomes 10.
    EXPECT_EQ(p.i("packno"), 5);
    EXPECT_DOUBLE_EQ(p.d("zjjj"), 10);
    EXPECT_DOUBLE_EQ(p.d("zdjj"), 6);
    EXPECT_DOUBLE_EQ(p.d("zgjj"), 15);
    EXPECT_DOUBLE_EQ(p.d("pjcb"), 10);
}

// A day of opening entries of an earlier release, which paid each entry's exact value (the day's
// document owed 40.8387, shown 40.84), comes to what this build posts for the same entries at
// the whole cents' step: each entry paid as shown, 3.65 + 10.01 + 2.50 + 24.69 = 40.85.
TEST_F(OpeningStockTest, AnEarlierReleasesDayOfEntriesComesToThisBuildsFigures)
{
    // Each entry is paid at its value rounded to the cent: 1.215 × 3 = 3.645 → 3.65, 10.005 →
    // 10.01, 0.333 × 7.5 = 2.4975 → 2.50, and 12.3456 × 2 = 24.6912 → 24.69. The exact sum is
    // 40.8387.
    enter(QStringLiteral("仿古砖"), QStringLiteral("1.215"), QStringLiteral("3"));
    enter(QStringLiteral("木纹砖"), QStringLiteral("10.005"), QStringLiteral("1"));
    enter(QStringLiteral("大理石"), QStringLiteral("0.333"), QStringLiteral("7.5"));
    enter(QStringLiteral("抛光砖"), QStringLiteral("12.3456"), QStringLiteral("2"));
    const QString header = QStringLiteral("select amount, yjs, wjs from t_bill_header where ywlx='期初入库'");
    const QString ledger = QStringLiteral("select amount, jsamount, yjs, wjs from t_js_detail where bseqid=1");
    const Row posted = one(db(), header);
    EXPECT_DOUBLE_EQ(posted.d("amount"), 40.85);
    EXPECT_DOUBLE_EQ(posted.d("yjs"), 40.85);
    ASSERT_TRUE(BooksBalance(db()));
    // A snapshot of every row, to compare with after the mend.
    const QString figures = EveryRow(db());

    // As the earlier release booked them: every figure of the money moved by each entry's exact
    // value, 40.8387 in all, 0.0113 less than this build's.
    {
        Transaction t(db());
        // Every money figure of document 1, and of the partner and cash account it moved, shifts
        // by the same −0.0113. The books stay consistent while the document is off the cent.
        const Params d{{QStringLiteral(":d"), 40.8387 - 40.85}};
        db().exec(QStringLiteral("update t_bill_header set amount=amount+:d, yjs=yjs+:d where ywlx='期初入库'"), d);
        db().exec(QStringLiteral("update t_js_detail set amount=amount+:d, jsamount=jsamount+:d, yjs=yjs+:d where bseqid=1"), d);
        db().exec(QStringLiteral("update t_sz_detail set amount=amount+:d, zc=zc+:d where bseqid=1"), d);
        db().exec(QStringLiteral("update t_company_info set amountyf=amountyf+:d, yfyjs=yfyjs+:d where companyinfo='期初新增'"), d);
        db().exec(QStringLiteral("update t_yh_detail set qcje=qcje+:d, zc=zc+:d where yhname='现金'"), d);
        t.commit();
    }
    ASSERT_DOUBLE_EQ(one(db(), header).d("amount"), 40.8387);
    EXPECT_EQ(finance::DocumentsOffTheCent(db(), 10), QVector<qint64>{1});

    // The login's mend (and the step of the first login, which runs the same on each document).
    {
        Transaction t(db());
        // The mend reports one document mended.
        EXPECT_EQ(finance::MendDocumentsOffTheCent(db(), {1}), 1);
        t.commit();
    }
    const Row mended = one(db(), header);
    EXPECT_DOUBLE_EQ(mended.d("amount"), 40.85);
    EXPECT_DOUBLE_EQ(mended.d("yjs"), 40.85);
    EXPECT_DOUBLE_EQ(mended.d("wjs"), 0);
    const Row js = one(db(), ledger);
    EXPECT_DOUBLE_EQ(js.d("amount"), 40.85);
    EXPECT_DOUBLE_EQ(js.d("yjs"), 40.85);
    EXPECT_DOUBLE_EQ(js.d("wjs"), 0);
    EXPECT_TRUE(finance::DocumentsOffTheCent(db(), 10).isEmpty());
    EXPECT_TRUE(BooksBalance(db()));
    // After the mend every row is exactly as this build posted it, not just the figures checked
    // above.
    EXPECT_EQ(EveryRow(db()).toStdString(), figures.toStdString());
}
