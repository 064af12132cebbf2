// A day of trade computed by hand, over two warehouses: opening stock, a receipt, a delivery
// below cost with a discount and part payment, a sales return, and a purchase return that
// takes a warehouse into negative stock. Every stock, statistics, margin, cost record,
// document, balance and account figure is read back.
#include "core/documents/opening_stock.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "posting_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

namespace {

struct StockCase {
    const char* store;  // nullptr: the goods' t_stock row
    char goods;
    double total, amount, price;
};

}  // namespace

class TradeSequenceTest : public PostingTest {
protected:
    void book(int goodsid, const char* cost, const char* quantity, const char* store)
    {
        Transaction t(db());
        OpeningStockEntry e;
        e.cost = QString::fromUtf8(cost);
        e.quantity = QString::fromUtf8(quantity);
        e.warehouse = QString::fromUtf8(store);
        BookOpeningStock(db(), goodsid, e);
        t.commit();
    }
    DocumentEntry as(const char* partner, const char* settled, const char* discount, const char* account, const char* store)
    {
        DocumentEntry e = entry(QString::fromUtf8(settled), QString::fromUtf8(discount), QString::fromUtf8(account),
                                QString::fromUtf8(store));
        e.partner = QString::fromUtf8(partner);
        return e;
    }
};

TEST_F(TradeSequenceTest, OpeningReceiptDeliveryReturnsByHand)
{
    const qint64 customer = AddPartner(db(), QStringLiteral("建材超市"), QStringLiteral("客户"));
    const QString w1 = QStringLiteral("一号仓"), w2 = QStringLiteral("二号仓");

    // 1. Opening stock: A 10 at 20 into 一号仓, B 50 at 8 into 二号仓 (one document, 600).
    book(goodsA, "20", "10", "一号仓");
    book(goodsB, "8", "50", "二号仓");
    // 2. Receipt into 二号仓: A 10 at 26, 200 paid in cash.
    line(WorkTable::BuyRk, goodsA, 10, 26);
    EXPECT_EQ(PostPurchaseReceipt(db(), as("华南陶瓷厂", "200", "0", "", "二号仓")), 2);
    // 3. Delivery below cost: A 4 at 18 from 一号仓 (cost 20), A 5 at 25 from 二号仓 (cost
    //    26), B 10 at 7.50 from 二号仓 (cost 8); 272 less 12 discount, 200 into the bank.
    line(WorkTable::SaleCk, goodsA, 4, 18, w1);
    line(WorkTable::SaleCk, goodsA, 5, 25, w2);
    line(WorkTable::SaleCk, goodsB, 10, 7.5, w2);
    EXPECT_EQ(PostSalesDelivery(db(), as("建材超市", "200", "12", "工商银行", "一号仓")), 3);
    // 4. Sales return: A 2 at 25 into 一号仓, B 3 at 7.50 into the header's 二号仓; 50
    //    refunded in cash, 22.50 left owing to the customer.
    line(WorkTable::SaleTh, goodsA, 2, 25, w1);
    line(WorkTable::SaleTh, goodsB, 3, 7.5);
    EXPECT_EQ(PostSalesReturn(db(), as("建材超市", "50", "0", "", "二号仓")), 4);
    // 5. Purchase return: A 12 at 24 out of 二号仓 (holds 5), B 50 at 9 out of 一号仓 (holds
    //    none); 100 received into the bank.
    line(WorkTable::BuyTh, goodsA, 12, 24, w2);
    line(WorkTable::BuyTh, goodsB, 50, 9);
    EXPECT_EQ(PostPurchaseReturn(db(), as("华南陶瓷厂", "100", "0", "工商银行", "一号仓")), 5);

    // Stock. A: 一号仓 10 @ 20 - 4 @ 20 + 2 @ 20; 二号仓 10 @ 26 - 5 @ 26 - 12 at 288, the
    // cost staying 26 into negative stock. The goods' row moves with its warehouses: 460
    // less 80 and 130, 2 back at 40, 12 out at 288, leaving 1 worth 2. B: 二号仓 50 @ 8 - 10
    // + 3 at 8; 一号仓 created at -50 worth -450; the goods' row -7 worth -106 keeps the 8
    // it left at.
    const StockCase stock[] = {
        {"一号仓", 'A', 8, 160, 20},
        {"二号仓", 'A', -7, -158, 26},
        {nullptr, 'A', 1, 2, 2},
        {"二号仓", 'B', 43, 344, 8},
        {"一号仓", 'B', -50, -450, 9},
        {nullptr, 'B', -7, -106, 8},
    };
    for (const StockCase& s : stock) {
        SCOPED_TRACE(std::string(s.store ? s.store : "goods") + " " + s.goods);
        const int g = s.goods == 'A' ? goodsA : goodsB;
        const StockFigures f = s.store ? StoreRow(db(), QString::fromUtf8(s.store), g) : StockRowOf(db(), g);
        ASSERT_TRUE(f.found);
        EXPECT_DOUBLE_EQ(f.total, s.total);
        EXPECT_NEAR(f.amount, s.amount, 1e-9);
        EXPECT_DOUBLE_EQ(f.price, s.price);
    }

    // Statistics: opening, purchases, wholesale and the running margin.
    const struct {
        int goods;
        double qc, aqc, cg, acg, xs, axs, total, amount, ml, mll;
    } jxc[] = {
        {goodsA, 10, 200, -2, -28, 7, 147, 1, 2, -23, -15.646259},
        {goodsB, 50, 400, -50, -450, 7, 52.5, -7, -106, -3.5, -6.666667},
    };
    for (const auto& j : jxc) {
        SCOPED_TRACE(j.goods);
        const Row r = one(db(), QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), j.goods}});
        EXPECT_DOUBLE_EQ(r.d("totalqc"), j.qc);
        EXPECT_DOUBLE_EQ(r.d("amountqc"), j.aqc);
        EXPECT_DOUBLE_EQ(r.d("totalcg"), j.cg);
        EXPECT_DOUBLE_EQ(r.d("amountcg"), j.acg);
        EXPECT_DOUBLE_EQ(r.d("totalxs"), j.xs);
        EXPECT_DOUBLE_EQ(r.d("amountxs"), j.axs);
        EXPECT_DOUBLE_EQ(r.d("total"), j.total);
        EXPECT_NEAR(r.d("amount"), j.amount, 1e-9);
        EXPECT_DOUBLE_EQ(r.d("ml"), j.ml);
        EXPECT_DOUBLE_EQ(r.d("mll"), j.mll);
    }

    // Cost records: every posting of a goods draws its counters; the purchase prices are
    // only set by the opening stock and the receipt.
    const struct {
        int goods;
        int packno, packthno;
        double zjjj, zdjj, zgjj, pjcb, thpjcb;
    } packs[] = {
        {goodsA, 6, 4, 26, 20, 26, 2, 2},
        {goodsB, 4, 3, 8, 8, 8, 8, 8},
    };
    for (const auto& p : packs) {
        SCOPED_TRACE(p.goods);
        const Row r = one(db(), QStringLiteral("select * from t_packno where goodsid=:g"), {{QStringLiteral(":g"), p.goods}});
        EXPECT_EQ(r.i("packno"), p.packno);
        EXPECT_DOUBLE_EQ(r.d("zjjj"), p.zjjj);
        EXPECT_DOUBLE_EQ(r.d("zdjj"), p.zdjj);
        EXPECT_DOUBLE_EQ(r.d("zgjj"), p.zgjj);
        EXPECT_DOUBLE_EQ(r.d("pjcb"), p.pjcb);
        const Row t = one(db(), QStringLiteral("select * from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), p.goods}});
        EXPECT_EQ(t.i("packthno"), p.packthno);
        EXPECT_DOUBLE_EQ(t.d("pjcb"), p.thpjcb);
    }

    // Cost and margin of the sales lines.
    const struct {
        qint64 b;
        int goods;
        const char* store;
        double total, amount, cb, ml, mll;
    } lines[] = {
        {3, goodsA, "一号仓", 4, 72, 80, -8, -11.111111},
        {3, goodsA, "二号仓", 5, 125, 130, -5, -4},
        {3, goodsB, "二号仓", 10, 75, 80, -5, -6.666667},
        {4, goodsA, "一号仓", -2, -50, 40, 10, -20},
        {4, goodsB, "二号仓", -3, -22.5, 24, -1.5, 6.666667},
    };
    const QVector<Row> sold = rows(db(), QStringLiteral("select * from t_bill_detail where bseqid in (3,4) order by ID"));
    ASSERT_EQ(sold.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sold[i].i("bseqid"), lines[i].b);
        EXPECT_EQ(sold[i].i("goodsid"), lines[i].goods);
        EXPECT_EQ(sold[i].s("store"), QString::fromUtf8(lines[i].store));
        EXPECT_DOUBLE_EQ(sold[i].d("total"), lines[i].total);
        EXPECT_DOUBLE_EQ(sold[i].d("amount"), lines[i].amount);
        EXPECT_DOUBLE_EQ(sold[i].d("cb"), lines[i].cb);
        EXPECT_DOUBLE_EQ(sold[i].d("ml"), lines[i].ml);
        EXPECT_DOUBLE_EQ(sold[i].d("mll"), lines[i].mll);
    }

    // Documents, open bills, settlement and cash-book rows.
    const struct {
        qint64 b;
        const char* ywlx;
        double amount, yjs, wjs, yhje;
        const char* openTable;  // nullptr: settled in full
        int jsbseqid;
        const char* szxm;
        double money;
    } docs[] = {
        {1, "期初入库", 600, 0, 0, 0, nullptr, 1, "期初货款", 600},
        {2, "购进入库", 260, 200, 60, 0, "t_yfjs_detail", 2, "支付货款", 200},
        {3, "销售出库", 272, 212, 60, 12, "t_ysjs_detail", 3, "收销售款", 200},
        {4, "销售退回", -72.5, -50, -22.5, 0, "t_ysjs_detail", 4, "付退回款", 50},
        {5, "购进退货", -738, -100, -638, 0, "t_yfjs_detail", 5, "收退货款", 100},
    };
    for (const auto& d : docs) {
        SCOPED_TRACE(d.b);
        const Params b{{QStringLiteral(":b"), d.b}};
        const Row h = one(db(), QStringLiteral("select * from t_bill_header where bseqid=:b"), b);
        EXPECT_EQ(h.s("ywlx"), QString::fromUtf8(d.ywlx));
        EXPECT_DOUBLE_EQ(h.d("amount"), d.amount);
        if (d.b > 1) {
            EXPECT_DOUBLE_EQ(h.d("yjs"), d.yjs);
            EXPECT_DOUBLE_EQ(h.d("wjs"), d.wjs);
            EXPECT_DOUBLE_EQ(h.d("yhje"), d.yhje);
        }
        if (d.openTable) {
            EXPECT_DOUBLE_EQ(value(QStringLiteral("select wjs from %1 where bseqid=:b").arg(QLatin1String(d.openTable)), b), d.wjs);
        } else {
            EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail where bseqid=%1").arg(d.b)), 0);
        }
        EXPECT_EQ(value(QStringLiteral("select jsbseqid from t_js_detail where bseqid=:b"), b), d.jsbseqid);
        const Row sz = one(db(), QStringLiteral("select * from t_sz_detail where bseqid=:b"), b);
        EXPECT_EQ(sz.s("szxm"), QString::fromUtf8(d.szxm));
        EXPECT_DOUBLE_EQ(sz.d("sr") + sz.d("zc"), d.money);
    }

    // Partners and accounts.
    const struct {
        qint64 id;
        double yf, yfyjs, yfwjs, ys, ysyjs, yswjs;
    } partners[] = {
        {supplier, -478, 100, -578, 0, 0, 0},
        {customer, 0, 0, 0, 199.5, 162, 37.5},
        {db().scalar(QStringLiteral("select companyid from t_company_info where companyinfo='期初新增'")).toLongLong(), 600, 600, 0,
         0, 0, 0},
    };
    for (const auto& p : partners) {
        SCOPED_TRACE(p.id);
        const Row r = one(db(), QStringLiteral("select * from t_company_info where companyid=:c"), {{QStringLiteral(":c"), p.id}});
        EXPECT_DOUBLE_EQ(r.d("amountyf"), p.yf);
        EXPECT_DOUBLE_EQ(r.d("yfyjs"), p.yfyjs);
        EXPECT_DOUBLE_EQ(r.d("yfwjs"), p.yfwjs);
        EXPECT_DOUBLE_EQ(r.d("amountys"), p.ys);
        EXPECT_DOUBLE_EQ(r.d("ysyjs"), p.ysyjs);
        EXPECT_DOUBLE_EQ(r.d("yswjs"), p.yswjs);
    }
    const struct {
        const char* name;
        double qcje, sr, zc, amount;
    } accounts[] = {
        {"现金", 600, 0, 850, -250},
        {"工商银行", 5000, 300, 0, 5300},
    };
    for (const auto& a : accounts) {
        SCOPED_TRACE(a.name);
        const Row r = one(db(), QStringLiteral("select * from t_yh_detail where yhname=:n"), {{QStringLiteral(":n"), QString::fromUtf8(a.name)}});
        EXPECT_DOUBLE_EQ(r.d("qcje"), a.qcje);
        EXPECT_DOUBLE_EQ(r.d("sr"), a.sr);
        EXPECT_DOUBLE_EQ(r.d("zc"), a.zc);
        EXPECT_DOUBLE_EQ(r.d("amount"), a.amount);
    }
    EXPECT_TRUE(BooksBalance(db()));
}
