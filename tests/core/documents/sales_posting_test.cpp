// Posting sales deliveries and returns: the worked examples, the edge cases of cost and
// margin, the money rows on the receivable side, the checks, and a line whose goods record
// is gone.
#include "core/documents/purchase_receipt.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/posting/stock.h"
#include "core/reports/goods_reports.h"
#include "core/reports/sales_reports.h"
#include "core/reports/trade_statements.h"
#include "core/util/numbers.h"
#include "posting_fixture.h"
#include "support/injected_fault.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

class SalesPostingTest : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        customer = AddPartner(db(), QStringLiteral("建材超市"), QStringLiteral("客户"));
    }

    DocumentEntry sale(const QString& settled = QStringLiteral("0"), const QString& discount = QStringLiteral("0"),
                       const QString& account = QString(), const QString& warehouse = QStringLiteral("一号仓"))
    {
        DocumentEntry e = entry(settled, discount, account, warehouse);
        e.partner = QStringLiteral("建材超市");
        return e;
    }

    // Stock brought in by a purchase receipt paid in full from the bank.
    void receive(int goodsid, double qty, double price, const QString& store)
    {
        line(WorkTable::BuyRk, goodsid, qty, price, store);
        PostPurchaseReceipt(db(), entry(Fmt2(Round6(qty * price)), QStringLiteral("0"), QStringLiteral("工商银行")));
    }

    void expectStock(const StockFigures& f, double total, double amount, double price)
    {
        ASSERT_TRUE(f.found);
        EXPECT_DOUBLE_EQ(f.total, total);
        EXPECT_NEAR(f.amount, amount, 1e-9);
        EXPECT_DOUBLE_EQ(f.price, price);
    }

    qint64 customer = 0;
};

TEST(SalesLineMarginTest, RateFollowsTheSignedAmount)
{
    const struct {
        double q, a, c;
        int sign;
        double cb, ml, mll;
    } cases[] = {
        {4, 38, 6, 1, 24, 14, 36.842105},  // the delivery's worked example
        {2, 20, 6, -1, 12, 8, -40},         // the return's: the rate takes the amount's sign
        {3, 30, 0, 1, 0, 30, 100},          // no cost: the whole amount is margin
        {3, 30, 0, -1, 0, 30, -100},
        {2, 0, 5, 1, 10, -10, 100},         // given away: a loss on no amount
        {2, 0, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const LineMargin m = SalesLineMargin(c.q, c.a, c.c, c.sign);
        EXPECT_DOUBLE_EQ(m.cb, c.cb);
        EXPECT_DOUBLE_EQ(m.ml, c.ml);
        EXPECT_DOUBLE_EQ(m.mll, c.mll) << c.q << " " << c.a << " " << c.c;
    }
}

// The delivery's worked example: the warehouse holds 10 worth 60, the goods 30 worth 210;
// 4 leave at 9.50, received in full in cash.
TEST_F(SalesPostingTest, DeliveryWorkedExample)
{
    receive(goodsA, 10, 6, QStringLiteral("一号仓"));
    receive(goodsA, 20, 7.5, QStringLiteral("二号仓"));
    line(WorkTable::SaleCk, goodsA, 4, 9.5, QStringLiteral("一号仓"));
    std::vector<QString> waits;
    const qint64 b = PostSalesDelivery(db(), sale(QStringLiteral("38")), [&](const QString& t) { waits.push_back(t); });
    EXPECT_EQ(b, 3);
    EXPECT_EQ(waits, (std::vector<QString>{QStringLiteral("正在处理销售商品：抛光砖，请稍候..."), QString()}));

    expectStock(StoreRow(db(), QStringLiteral("一号仓"), goodsA), 6, 36, 6);
    expectStock(StockRowOf(db(), goodsA), 26, 186, 7.153846);
    const Row l = one(db(), QStringLiteral("select * from t_bill_detail where bseqid=3"));
    EXPECT_EQ(l.s("ywlx"), QStringLiteral("销售出库"));
    EXPECT_EQ(l.i("companyid"), customer);
    EXPECT_DOUBLE_EQ(l.d("price"), 9.5);
    EXPECT_DOUBLE_EQ(l.d("total"), 4);
    EXPECT_DOUBLE_EQ(l.d("amount"), 38);
    EXPECT_EQ(l.s("store"), QStringLiteral("一号仓"));
    EXPECT_EQ(l.s("bz"), QStringLiteral("易碎"));
    EXPECT_DOUBLE_EQ(l.d("cb"), 24);
    EXPECT_DOUBLE_EQ(l.d("ml"), 14);
    EXPECT_DOUBLE_EQ(l.d("mll"), 36.842105);
    const Row j = one(db(), QStringLiteral("select * from t_jxc"));
    EXPECT_DOUBLE_EQ(j.d("totalxs"), 4);
    EXPECT_DOUBLE_EQ(j.d("amountxs"), 38);
    EXPECT_DOUBLE_EQ(j.d("total"), 26);
    EXPECT_DOUBLE_EQ(j.d("amount"), 186);
    EXPECT_DOUBLE_EQ(j.d("ml"), 14);
    EXPECT_DOUBLE_EQ(j.d("mll"), 36.842105);
    const Row pack = one(db(), QStringLiteral("select * from t_packno"));
    EXPECT_EQ(pack.i("packno"), 3);  // two receipts and the delivery
    EXPECT_DOUBLE_EQ(pack.d("pjcb"), 7.153846);
    EXPECT_DOUBLE_EQ(pack.d("zjjj"), 7.5);  // the price record is left to purchases
    const Row back = one(db(), QStringLiteral("select * from t_packthno"));
    EXPECT_EQ(back.i("packthno"), 1);
    EXPECT_DOUBLE_EQ(back.d("pjcb"), 7.153846);

    const Row h = one(db(), QStringLiteral("select * from t_bill_header where bseqid=3"));
    EXPECT_DOUBLE_EQ(h.d("amount"), 38);
    EXPECT_DOUBLE_EQ(h.d("yjs"), 38);
    EXPECT_DOUBLE_EQ(h.d("wjs"), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_ysjs_detail")), 0);
    const Row js = one(db(), QStringLiteral("select * from t_js_detail where bseqid=3"));
    EXPECT_EQ(js.s("jslx"), QStringLiteral("应收"));
    EXPECT_EQ(js.s("companyinfo"), QStringLiteral("建材超市"));
    EXPECT_DOUBLE_EQ(js.d("jsamount"), 38);
    const Row sz = one(db(), QStringLiteral("select * from t_sz_detail where bseqid=3"));
    EXPECT_EQ(sz.s("szlb"), QStringLiteral("收入"));
    EXPECT_EQ(sz.s("szxm"), QStringLiteral("收销售款"));
    EXPECT_DOUBLE_EQ(sz.d("sr"), 38);
    EXPECT_EQ(sz.s("srzh"), QStringLiteral("现金"));
    EXPECT_TRUE(sz.isNull("zc"));
    const Row cash = one(db(), QStringLiteral("select * from t_yh_detail where yhname='现金'"));
    EXPECT_DOUBLE_EQ(cash.d("sr"), 38);
    EXPECT_DOUBLE_EQ(cash.d("amount"), 38);
    const Row c = one(db(), QStringLiteral("select * from t_company_info where companyid=:c"), {{QStringLiteral(":c"), customer}});
    EXPECT_DOUBLE_EQ(c.d("amountys"), 38);
    EXPECT_DOUBLE_EQ(c.d("ysyjs"), 38);
    EXPECT_DOUBLE_EQ(c.d("yswjs"), 0);
    EXPECT_DOUBLE_EQ(c.d("amountyf"), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_ck")), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// Issues from rows that are missing, emptied or issued twice, lines that carry no amount, and
// a line without a warehouse of its own (taken over from an order).
TEST_F(SalesPostingTest, DeliveryCostEdgeCases)
{
    receive(goodsA, 3, 10, QStringLiteral("二号仓"));  // 二号仓: 3 worth 30
    line(WorkTable::BuyRk, goodsA, 1, 1);               // 一号仓: 3 worth 1, price 0.333333
    line(WorkTable::BuyRk, goodsA, 2, 0);
    PostPurchaseReceipt(db(), entry(QStringLiteral("1")));
    line(WorkTable::SaleCk, goodsB, 5, 12, QStringLiteral("一号仓"));  // B has no stock anywhere
    line(WorkTable::SaleCk, goodsA, 1, 0, QStringLiteral("二号仓"));   // given away at cost 10
    line(WorkTable::SaleCk, goodsA, 1, 15, QStringLiteral("二号仓"));  // costed at what the first left
    line(WorkTable::SaleCk, goodsA, 3, 2);                             // no warehouse: the header's; empties it
    line(WorkTable::SaleCk, goodsB, 1, 0, QStringLiteral("一号仓"));   // no cost, no amount
    PostSalesDelivery(db(), sale(QString(), QString(), QString(), QStringLiteral("一号仓")));

    // B: both rows created by the issue at -q, no value, price 0.
    expectStock(StoreRow(db(), QStringLiteral("一号仓"), goodsB), -6, 0, 0);
    expectStock(StockRowOf(db(), goodsB), -6, 0, 0);
    // 一号仓 of A reaches exactly 0: the value keeps what the rounding left, the cost the
    // 0.333333 the stock left at.
    expectStock(StoreRow(db(), QStringLiteral("一号仓"), goodsA), 0, 0.000001, 0.333333);
    expectStock(StoreRow(db(), QStringLiteral("二号仓"), goodsA), 1, 10, 10);
    // The goods' row is issued at each warehouse's cost: 31 less 10, 10 and 0.999999.
    expectStock(StockRowOf(db(), goodsA), 1, 10.000001, 10.000001);

    const QVector<Row> l = rows(db(), QStringLiteral("select * from t_bill_detail where ywlx='销售出库' order by ID"));
    ASSERT_EQ(l.size(), 5);
    const struct {
        const char* store;
        double cb, ml, mll;
    } want[] = {
        {"一号仓", 0, 60, 100},
        {"二号仓", 10, -10, 100},
        {"二号仓", 10, 5, 33.333333},
        {"一号仓", 0.999999, 5.000001, 83.33335},
        {"一号仓", 0, 0, 0},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l[i].s("store"), QString::fromUtf8(want[i].store));
        EXPECT_DOUBLE_EQ(l[i].d("cb"), want[i].cb);
        EXPECT_DOUBLE_EQ(l[i].d("ml"), want[i].ml);
        EXPECT_DOUBLE_EQ(l[i].d("mll"), want[i].mll);
    }
    // B's statistics row was created by the delivery.
    const Row jb = one(db(), QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), goodsB}});
    EXPECT_DOUBLE_EQ(jb.d("totalxs"), 6);
    EXPECT_DOUBLE_EQ(jb.d("amountxs"), 60);
    EXPECT_DOUBLE_EQ(jb.d("total"), -6);
    EXPECT_DOUBLE_EQ(jb.d("amount"), 0);
    EXPECT_DOUBLE_EQ(jb.d("ml"), 60);
    EXPECT_DOUBLE_EQ(jb.d("mll"), 100);
    // Nothing paid: the whole total stays open on the receivable side; the cash account is
    // there and unmoved.
    const Row h = one(db(), QStringLiteral("select * from t_bill_header where ywlx='销售出库'"));
    EXPECT_DOUBLE_EQ(h.d("amount"), 81);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select wjs from t_ysjs_detail")), 81);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail where ywlx='销售出库'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail where szxm='收销售款'")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sr from t_yh_detail where yhname='现金'")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select yswjs from t_company_info where companyid=%1").arg(customer)), 81);
    EXPECT_TRUE(BooksBalance(db()));
}

// The sales return's worked example: 2 back at 10.00 into a warehouse holding 5 worth 30,
// for a goods holding 8 worth 56 (the other 3 worth 26 in 二号仓); the money refunded in
// cash. Both stock rows take the 2 back at the warehouse's cost 6, so the goods' row stays
// the sum of its warehouses: 42 + 26 = 68, cost 6.8.
TEST_F(SalesPostingTest, ReturnWorkedExample)
{
    receive(goodsA, 5, 6, QStringLiteral("一号仓"));
    line(WorkTable::BuyRk, goodsA, 2, 13, QStringLiteral("二号仓"));
    line(WorkTable::BuyRk, goodsA, 1, 0, QStringLiteral("二号仓"));
    PostPurchaseReceipt(db(), entry(QStringLiteral("26")));
    expectStock(StockRowOf(db(), goodsA), 8, 56, 7);
    line(WorkTable::SaleTh, goodsA, 2, 10);
    std::vector<QString> waits;
    const qint64 b = PostSalesReturn(db(), sale(QStringLiteral("20")), [&](const QString& t) { waits.push_back(t); });
    EXPECT_EQ(b, 3);
    EXPECT_EQ(waits.front(), QStringLiteral("正在处理退回商品：抛光砖，请稍候..."));

    expectStock(StockRowOf(db(), goodsA), 10, 68, 6.8);
    expectStock(StoreRow(db(), QStringLiteral("一号仓"), goodsA), 7, 42, 6);
    const Row l = one(db(), QStringLiteral("select * from t_bill_detail where bseqid=3"));
    EXPECT_EQ(l.s("ywlx"), QStringLiteral("销售退回"));
    EXPECT_DOUBLE_EQ(l.d("price"), 10);
    EXPECT_DOUBLE_EQ(l.d("total"), -2);
    EXPECT_DOUBLE_EQ(l.d("amount"), -20);
    EXPECT_DOUBLE_EQ(l.d("cb"), 12);
    EXPECT_DOUBLE_EQ(l.d("ml"), 8);
    EXPECT_DOUBLE_EQ(l.d("mll"), -40);
    EXPECT_EQ(l.s("store"), QStringLiteral("一号仓"));
    const Row j = one(db(), QStringLiteral("select * from t_jxc"));
    EXPECT_DOUBLE_EQ(j.d("totalxs"), -2);
    EXPECT_DOUBLE_EQ(j.d("amountxs"), -20);
    EXPECT_DOUBLE_EQ(j.d("total"), 10);
    EXPECT_DOUBLE_EQ(j.d("amount"), 56 + 12);
    EXPECT_DOUBLE_EQ(j.d("ml"), -8);
    EXPECT_DOUBLE_EQ(j.d("mll"), 40);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select pjcb from t_packno")), 6.8);
    EXPECT_EQ(count(QStringLiteral("select packthno from t_packthno")), 1);

    const Row h = one(db(), QStringLiteral("select * from t_bill_header where bseqid=3"));
    EXPECT_DOUBLE_EQ(h.d("amount"), -20);
    EXPECT_DOUBLE_EQ(h.d("yjs"), -20);
    EXPECT_DOUBLE_EQ(h.d("wjs"), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_ysjs_detail")), 0);
    const Row js = one(db(), QStringLiteral("select * from t_js_detail where bseqid=3"));
    EXPECT_EQ(js.s("jslx"), QStringLiteral("应收"));
    EXPECT_DOUBLE_EQ(js.d("amount"), -20);
    EXPECT_DOUBLE_EQ(js.d("jsamount"), -20);
    const Row sz = one(db(), QStringLiteral("select * from t_sz_detail where bseqid=3"));
    EXPECT_EQ(sz.s("szlb"), QStringLiteral("支出"));
    EXPECT_EQ(sz.s("szxm"), QStringLiteral("付退回款"));
    EXPECT_DOUBLE_EQ(sz.d("zc"), 20);
    EXPECT_EQ(sz.s("zczh"), QStringLiteral("现金"));
    EXPECT_DOUBLE_EQ(sz.d("amount"), -20);
    const Row cash = one(db(), QStringLiteral("select * from t_yh_detail where yhname='现金'"));
    EXPECT_DOUBLE_EQ(cash.d("zc"), 46);  // 26 paid for the second receipt, 20 refunded
    EXPECT_DOUBLE_EQ(cash.d("amount"), -46);
    const Row c = one(db(), QStringLiteral("select * from t_company_info where companyid=:c"), {{QStringLiteral(":c"), customer}});
    EXPECT_DOUBLE_EQ(c.d("amountys"), -20);
    EXPECT_DOUBLE_EQ(c.d("ysyjs"), -20);
    EXPECT_DOUBLE_EQ(c.d("yswjs"), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// Returns into rows that do not exist, into negative stock and to exactly 0, a line without
// a warehouse, and nothing refunded.
TEST_F(SalesPostingTest, ReturnEdgeCases)
{
    line(WorkTable::SaleCk, goodsA, 4, 5, QStringLiteral("二号仓"));  // 二号仓: -4, nothing known
    PostSalesDelivery(db(), sale(QStringLiteral("20")));
    // 二号仓: -3 worth 8. Stock coming into negative stock takes its own cost, 8.
    receive(goodsA, 1, 8, QStringLiteral("二号仓"));
    expectStock(StoreRow(db(), QStringLiteral("二号仓"), goodsA), -3, 8, 8);

    line(WorkTable::SaleTh, goodsB, 3, 11, QStringLiteral("一号仓"));  // no rows, no statistics
    line(WorkTable::SaleTh, goodsA, 2, 9, QStringLiteral("二号仓"));   // into negative stock
    line(WorkTable::SaleTh, goodsA, 1, 9);                             // no warehouse: the header's
    PostSalesReturn(db(), sale(QString(), QString(), QString(), QStringLiteral("二号仓")));

    // B: created at the return's price and amount, which is then the line's cost: no margin.
    expectStock(StoreRow(db(), QStringLiteral("一号仓"), goodsB), 3, 33, 11);
    expectStock(StockRowOf(db(), goodsB), 3, 33, 11);
    const Row jb = one(db(), QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), goodsB}});
    EXPECT_DOUBLE_EQ(jb.d("totalxs"), -3);
    EXPECT_DOUBLE_EQ(jb.d("amountxs"), -33);
    EXPECT_DOUBLE_EQ(jb.d("total"), 3);
    EXPECT_DOUBLE_EQ(jb.d("amount"), 33);
    EXPECT_DOUBLE_EQ(jb.d("ml"), 0);
    EXPECT_DOUBLE_EQ(jb.d("mll"), 0);
    // A in 二号仓: 2 back at its own cost 8 (-1 worth 24), then 1 more at 8 to exactly 0,
    // where the cost stays 8. The value keeps the 32 that the first 4, issued at no known
    // cost, will cost: the next receipt averages it in.
    expectStock(StoreRow(db(), QStringLiteral("二号仓"), goodsA), 0, 32, 8);
    expectStock(StockRowOf(db(), goodsA), 0, 32, 8);

    const QVector<Row> l = rows(db(), QStringLiteral("select * from t_bill_detail where ywlx='销售退回' order by ID"));
    ASSERT_EQ(l.size(), 3);
    EXPECT_DOUBLE_EQ(l[0].d("cb"), 33);
    EXPECT_DOUBLE_EQ(l[0].d("ml"), 0);
    EXPECT_DOUBLE_EQ(l[0].d("mll"), 0);
    EXPECT_DOUBLE_EQ(l[1].d("cb"), 16);
    EXPECT_DOUBLE_EQ(l[1].d("ml"), 2);
    EXPECT_EQ(l[2].s("store"), QStringLiteral("二号仓"));
    EXPECT_DOUBLE_EQ(l[2].d("total"), -1);
    EXPECT_DOUBLE_EQ(l[2].d("cb"), 8);

    // 10 received at 8 take the 32 in: 112 for 10, and a delivery of all 10 costs 112.
    receive(goodsA, 10, 8, QStringLiteral("二号仓"));
    expectStock(StoreRow(db(), QStringLiteral("二号仓"), goodsA), 10, 112, 11.2);
    line(WorkTable::SaleCk, goodsA, 10, 12, QStringLiteral("二号仓"));
    PostSalesDelivery(db(), sale(QStringLiteral("120"), QString(), QString(), QStringLiteral("二号仓")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select cb from t_bill_detail where ywlx='销售出库' order by ID desc limit 1")), 112);
    expectStock(StoreRow(db(), QStringLiteral("二号仓"), goodsA), 0, 0, 11.2);

    // Nothing refunded: the receivable falls by the whole return, an open bill carries it,
    // no settlement or cash-book row.
    const Row h = one(db(), QStringLiteral("select * from t_bill_header where ywlx='销售退回'"));
    EXPECT_DOUBLE_EQ(h.d("amount"), -60);
    EXPECT_DOUBLE_EQ(h.d("wjs"), -60);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select wjs from t_ysjs_detail where bseqid=:b"), {{QStringLiteral(":b"), h.i("bseqid")}}),
                     -60);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail where ywlx='销售退回'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail where szxm='付退回款'")), 0);
    const Row c = one(db(), QStringLiteral("select * from t_company_info where companyid=:c"), {{QStringLiteral(":c"), customer}});
    EXPECT_DOUBLE_EQ(c.d("amountys"), 20 - 60 + 120);
    EXPECT_DOUBLE_EQ(c.d("ysyjs"), 20 + 120);
    EXPECT_DOUBLE_EQ(c.d("yswjs"), -60);
    EXPECT_TRUE(BooksBalance(db()));
}

// The checks of both sales kinds, in order, each refusing before anything is written; a
// line whose goods record is gone is named instead of being charged without leaving stock.
TEST_F(SalesPostingTest, ChecksRefuseInOrderAndWriteNothing)
{
    const struct {
        const char* kind;
        WorkTable table;
        std::function<qint64(Db&, const DocumentEntry&)> post;
        QString partner, warehouse, amount;
    } kinds[] = {
        {"delivery", WorkTable::SaleCk, [](Db& d, const DocumentEntry& e) { return PostSalesDelivery(d, e); },
         QStringLiteral("请选择有效【采购单位】"), QStringLiteral("请选择有效【出货仓库】"),
         QStringLiteral("结算金额大于出库金额,请重新收入")},
        {"return", WorkTable::SaleTh, [](Db& d, const DocumentEntry& e) { return PostSalesReturn(d, e); },
         QStringLiteral("请选择有效【退回单位】"), QStringLiteral("请选择有效【退回仓库】"),
         QStringLiteral("结算金额大于退回金额,请重新收入")},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        line(k.table, goodsA, 10, 5);
        line(k.table, goodsB, 2, 25);  // total 100.00
        const struct {
            std::function<void(DocumentEntry&)> edit;
            EntryField field;
            QString message;
        } cases[] = {
            {[](DocumentEntry& e) { e.partner.clear(); }, EntryField::Partner, k.partner},
            {[](DocumentEntry& e) { e.partner = QStringLiteral("建材"); e.handler.clear(); }, EntryField::Partner, k.partner},
            {[](DocumentEntry& e) { e.handler = QStringLiteral("李四"); }, EntryField::Handler, QStringLiteral("请选择有效【经办人】")},
            {[](DocumentEntry& e) { e.warehouse = QStringLiteral(" "); }, EntryField::Warehouse, k.warehouse},
            {[](DocumentEntry& e) { e.warehouse = QStringLiteral("三号仓"); }, EntryField::Warehouse, k.warehouse},
            {[](DocumentEntry& e) { e.settled = QStringLiteral("90.01"); e.discount = QStringLiteral("10"); }, EntryField::Settled,
             k.amount},
        };
        for (const auto& c : cases) {
            DocumentEntry e = sale();
            c.edit(e);
            try {
                k.post(db(), e);
                ADD_FAILURE() << "posted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.field(), c.field);
                EXPECT_EQ(r.message(), c.message);
            }
        }
        // Paying exactly the total passes the amount check, but not a line whose goods is gone.
        const int gone = AddGoods(db(), QStringLiteral("停产砖"));
        line(k.table, gone, 1, 0);
        db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), gone}});
        try {
            k.post(db(), sale(QStringLiteral("90"), QStringLiteral("10")));
            ADD_FAILURE() << "posted";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), EntryField::Lines);
            EXPECT_EQ(r.message(), QStringLiteral("第3行的商品[%1]停产砖已被删除，请删除这一行后再审核").arg(gone));
        }
        EXPECT_EQ(WorkLineCount(db(), k.table), 3);
        for (const char* t : {"t_bill_header", "t_bill_detail", "t_stock", "t_store", "t_jxc", "t_packno", "t_packthno",
                              "t_js_detail", "t_sz_detail", "t_ysjs_detail"})
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;
        EXPECT_FALSE(db().inTransaction());
        db().exec(QStringLiteral("delete from %1 where goodsid=:g").arg(WorkTableName(k.table)), {{QStringLiteral(":g"), gone}});
        VoidWorkTable(db(), k.table);
    }
}

// A failure inside either sales posting leaves nothing and keeps the lines.
TEST_F(SalesPostingTest, FailureRollsBackEverything)
{
    receive(goodsA, 10, 6, QStringLiteral("一号仓"));
    const int before = count(QStringLiteral("select count(*) from t_bill_detail"));
    const InjectedFault fault(db(), QStringLiteral("before insert"), QStringLiteral("t_sz_detail"), QStringLiteral("disk full"),
                              QStringLiteral("new.szxm<>'支付货款'"));
    line(WorkTable::SaleCk, goodsA, 4, 9.5);
    EXPECT_THROW(PostSalesDelivery(db(), sale(QStringLiteral("38"))), DbError);
    line(WorkTable::SaleTh, goodsA, 1, 9.5);
    EXPECT_THROW(PostSalesReturn(db(), sale(QStringLiteral("9.5"))), DbError);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(WorkLineCount(db(), WorkTable::SaleCk), 1);
    EXPECT_EQ(WorkLineCount(db(), WorkTable::SaleTh), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail")), before);
    expectStock(StockRowOf(db(), goodsA), 10, 60, 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_packthno")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select amountys from t_company_info where companyid=%1").arg(customer)), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// A goods sold 1 + 2 at 1.10 and all 3 taken back: amount and margin cancel to a binary
// trace (1.1 + 2.2 - 3.3 is 4.4e-16), which is no amount to take a rate over. The stored
// rate, the stock summary's rate column and the detail's overall rate all read 0.
TEST_F(SalesPostingTest, SalesAndReturnsThatCancelCarryNoRate)
{
    receive(goodsA, 10, 0.7, QStringLiteral("一号仓"));
    for (double q : {1.0, 2.0}) {
        line(WorkTable::SaleCk, goodsA, q, 1.1, QStringLiteral("一号仓"));
        ASSERT_GT(PostSalesDelivery(db(), sale()), 0);
    }
    line(WorkTable::SaleTh, goodsA, 3, 1.1, QStringLiteral("一号仓"));
    ASSERT_GT(PostSalesReturn(db(), sale()), 0);

    const Row j = one(db(), QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    ASSERT_NE(j.d("amountxs"), 0.0);  // the trace this is about
    EXPECT_EQ(Fmt2(j.d("amountxs")), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(j.d("mll"), 0);

    const reports::ReportStatement summary = reports::JxcDef().statement(reports::ReportRequest{});
    Query s(db(), summary.sql);
    s.bind(summary.params).exec();
    ASSERT_TRUE(s.next());
    EXPECT_DOUBLE_EQ(s.dbl(QStringLiteral("mll")), 0);

    // 销售出库明细 of the goods: the footer sums its lines as listed.
    reports::ReportRequest r;
    r.trigger = reports::Trigger::Open;
    r.open.mode = int(reports::SalesDetailMode::FromSaleHz);
    r.open.key = goodsA;
    r.period = reports::WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const reports::ReportStatement detail = reports::SaleDetailDef().statement(r);
    Query d(db(), detail.sql);
    d.bind(detail.params).exec();
    int rows = 0;
    double amount = 0, margin = 0;
    while (d.next()) {
        ++rows;
        amount += d.dbl(QStringLiteral("amount"));
        margin += d.dbl(QStringLiteral("ml"));
    }
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(reports::OverallMarginText(QStringLiteral("销售"), r.period.start.date(), r.period.end.date(), rows, amount,
                                         margin),
              QStringLiteral("当前毛利率统计：0.00%"));
    EXPECT_TRUE(BooksBalance(db()));
}
