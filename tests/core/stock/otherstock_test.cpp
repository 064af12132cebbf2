// Other stock-in (异动入库) and stock-out (异动出库): stock at the line price, the
// other-movement statistics, the payable and the money taken or paid at once, the default
// price of a pick by the cost rule.
#include "core/stock/costrule.h"
#include "core/stock/otherstock.h"
#include "stock_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::stock;
using namespace syt::test;

// Adds two readers on top of StockTest. Each splices a column name into its query, because
// placeholders bind values and not identifiers, so only the fixed column names written in these
// tests reach it.
class OtherStockTest : public StockTest {
protected:
    // Reads one column of the fixture supplier's t_company_info row; the tests read the amountyf
    // and yfwjs columns through it.
    double partner(const char* column)
    {
        return value(QStringLiteral("select %1 from t_company_info where companyid=:c").arg(QLatin1String(column)),
                     {{QStringLiteral(":c"), supplier}});
    }
    // Reads one column of the t_yh_detail row named by the account name.
    double account(const QString& name, const char* column)
    {
        return value(QStringLiteral("select %1 from t_yh_detail where yhname=:n").arg(QLatin1String(column)),
                     {{QStringLiteral(":n"), name}});
    }
};

// With no earlier stock, 10 at 10 creates the goods row and the warehouse row, both 10 worth 100
// at 10.
TEST_F(OtherStockTest, FirstStockInCreatesEveryRecordAtTheLinePrice)
{
    line(WorkTable::YdRk, goodsA, 10, 10, kStoreOne);
    QStringList waits;
    // The callback collects each progress text; the first one names the goods being posted.
    const qint64 n = PostOtherStockIn(db(), entry(), [&](const QString& t) { waits << t; });
    EXPECT_EQ(waits.first(), QStringLiteral("正在处理入库商品：抛光砖，请稍候..."));
    for (const StockFigures& f : {StockRowOf(db(), goodsA), StoreRow(db(), kStoreOne, goodsA)}) {
        EXPECT_DOUBLE_EQ(f.total, 10);
        EXPECT_DOUBLE_EQ(f.amount, 100);
        EXPECT_DOUBLE_EQ(f.price, 10);
    }
    const QVariantMap x = jxc(goodsA);
    // The stock-in counts under the yd statistics columns, while the purchase quantity totalcg
    // stays 0.
    EXPECT_DOUBLE_EQ(x["totalyd"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(x["amountyd"].toDouble(), 100);
    EXPECT_DOUBLE_EQ(x["totalcg"].toDouble(), 0);
    const QVariantMap pk = packno(goodsA);
    // The first stock-in creates packno record 1. A single line at a single price sets all four
    // price columns to 10.
    EXPECT_EQ(pk["packno"].toInt(), 1);
    for (const char* c : {"zjjj", "zdjj", "zgjj", "pjcb"})
        EXPECT_DOUBLE_EQ(pk[QLatin1String(c)].toDouble(), 10) << c;
    // A stock-in writes no packthno record.
    EXPECT_TRUE(packthno(goodsA).isEmpty());

    // Nothing paid: the whole amount stays open; no ledger nor cash-book row, but the cash
    // account exists afterwards with its balance unchanged.
    const QVariantMap h = header(n);
    EXPECT_EQ(h["ywlx"].toString(), QStringLiteral("异动入库"));
    EXPECT_DOUBLE_EQ(h["amount"].toDouble(), 100);
    // Nothing settled: yjs 0, so wjs holds the whole 100 on the header and on the payable detail
    // row.
    EXPECT_DOUBLE_EQ(h["yjs"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(h["wjs"].toDouble(), 100);
    EXPECT_DOUBLE_EQ(row(QStringLiteral("select wjs from t_yfjs_detail where bseqid=:b"), {{QStringLiteral(":b"), n}})["wjs"].toDouble(), 100);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail")), 0);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("现金"), "amount"), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yh_detail where yhname='现金'")), 1);
    // The supplier's payable and its open part both grow by the 100.
    EXPECT_DOUBLE_EQ(partner("amountyf"), 100);
    EXPECT_DOUBLE_EQ(partner("yfwjs"), 100);
    EXPECT_TRUE(BooksBalance(db()));
}

// The lines are 5 at 13 (65) and 5 at 8 (40), so 105 settled pays the whole 105 and leaves nothing
// open.
TEST_F(OtherStockTest, StockInPaidInFullFromAnAccount)
{
    receive(goodsA, kStoreOne, 10, 10);
    line(WorkTable::YdRk, goodsA, 5, 13, kStoreOne);
    // The second line names a warehouse that is not used. The header warehouse takes it, as the
    // store checks below confirm.
    line(WorkTable::YdRk, goodsA, 5, 8, QStringLiteral("已拆除的仓"));  // posts to the header warehouse
    const qint64 n = PostOtherStockIn(db(), entry(QStringLiteral("105"), QStringLiteral("0"), QStringLiteral("工商银行")));
    // Document 1 is the receipt, so document 2 is this stock-in. Being fully paid, it has no
    // open-payable row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail where bseqid=2")), 0);
    const QVariantMap js = row(QStringLiteral("select * from t_js_detail where bseqid=:b"), {{QStringLiteral(":b"), n}});
    EXPECT_DOUBLE_EQ(js["wjs"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(js["jsamount"].toDouble(), 105);
    const QVariantMap sz = row(QStringLiteral("select * from t_sz_detail where bseqid=:b"), {{QStringLiteral(":b"), n}});
    // The money goes out as a 支出 row, 异动支付, of 105 from the paying account.
    EXPECT_EQ(sz["szlb"].toString(), QStringLiteral("支出"));
    EXPECT_EQ(sz["szxm"].toString(), QStringLiteral("异动支付"));
    EXPECT_DOUBLE_EQ(sz["zc"].toDouble(), 105);
    EXPECT_EQ(sz["zczh"].toString(), QStringLiteral("工商银行"));
    // The balance drops by the 105 paid, ending at 4895.
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行"), "amount"), 4895);
    // 10 at 10, then 5 at 13 and 5 at 8: average 10.25; the purchase record spans 8..13.
    const StockFigures all = StockRowOf(db(), goodsA);
    EXPECT_DOUBLE_EQ(all.total, 20);
    EXPECT_DOUBLE_EQ(all.price, 10.25);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsA).total, 20);
    EXPECT_EQ(lines(n)[1]["store"].toString(), kStoreOne);
    const QVariantMap pk = packno(goodsA);
    // The receipt plus one update per stock-in line gives packno 3. zjjj and zdjj follow the last
    // and lowest price 8, zgjj the highest 13.
    EXPECT_EQ(pk["packno"].toInt(), 3);
    EXPECT_DOUBLE_EQ(pk["zjjj"].toDouble(), 8);
    EXPECT_DOUBLE_EQ(pk["zdjj"].toDouble(), 8);
    EXPECT_DOUBLE_EQ(pk["zgjj"].toDouble(), 13);
    EXPECT_DOUBLE_EQ(pk["pjcb"].toDouble(), 10.25);
    EXPECT_TRUE(BooksBalance(db()));
}

// A stock-out is valued at its line price and not at cost: 10 at 12 takes 120 from a row worth
// 100.
TEST_F(OtherStockTest, StockOutAtTheLineAmountWithPartPayment)
{
    receive(goodsA, kStoreOne, 10, 10);
    // This is a snapshot, used to show that the stock-out leaves the purchase record unchanged.
    const QVariantMap packBefore = packno(goodsA);
    // The whole stock out at 12: nothing left but a value of -20, the cost staying the 10 it
    // left at.
    line(WorkTable::YdCk, goodsA, 10, 12, kStoreOne);
    // A goods that never had stock goes negative at the line price.
    line(WorkTable::YdCk, goodsB, 2, 5, kStoreTwo);
    const double accountBefore = account(QStringLiteral("工商银行"), "amount");
    const qint64 n = PostOtherStockOut(db(), entry(QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("工商银行")));

    const StockFigures a = StockRowOf(db(), goodsA);
    // Quantity 0 with value 100 - 120 = -20. The cost stays at the 10 the goods left at.
    EXPECT_DOUBLE_EQ(a.total, 0);
    EXPECT_DOUBLE_EQ(a.amount, -20);
    EXPECT_DOUBLE_EQ(a.price, 10);
    const StockFigures b = StoreRow(db(), kStoreTwo, goodsB);  // the picked row's warehouse
    EXPECT_DOUBLE_EQ(b.total, -2);
    EXPECT_DOUBLE_EQ(b.amount, -10);
    EXPECT_DOUBLE_EQ(b.price, 5);
    // Statistics record the outflow as negatives: -10 in quantity and -120 in value.
    EXPECT_DOUBLE_EQ(jxc(goodsA)["totalyd"].toDouble(), -10);
    EXPECT_DOUBLE_EQ(jxc(goodsA)["amountyd"].toDouble(), -120);
    EXPECT_EQ(packno(goodsA), packBefore);  // a stock-out is no purchase
    // Each stock-out goods gets a packthno record carrying its cost: A 10, B 5.
    EXPECT_EQ(packthno(goodsA)["packthno"].toInt(), 1);
    EXPECT_DOUBLE_EQ(packthno(goodsA)["pjcb"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(packthno(goodsB)["pjcb"].toDouble(), 5);

    const QVector<QVariantMap> l = lines(n);
    EXPECT_EQ(l[0]["ywlx"].toString(), QStringLiteral("异动出库"));
    // Stock-out lines are stored with negative total and amount and a positive price.
    EXPECT_DOUBLE_EQ(l[0]["total"].toDouble(), -10);
    EXPECT_DOUBLE_EQ(l[0]["amount"].toDouble(), -120);
    EXPECT_DOUBLE_EQ(l[0]["price"].toDouble(), 12);
    // 130.00 out, 30.00 received: the example of the stock-out.
    const QVariantMap h = header(n);
    // The header is -(120 + 10) = -130. The 30 settled is stored as -30, so -100 stays open.
    EXPECT_DOUBLE_EQ(h["amount"].toDouble(), -130);
    EXPECT_DOUBLE_EQ(h["yjs"].toDouble(), -30);
    EXPECT_DOUBLE_EQ(h["wjs"].toDouble(), -100);
    EXPECT_DOUBLE_EQ(h["yhje"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(row(QStringLiteral("select wjs from t_yfjs_detail where bseqid=:b"), {{QStringLiteral(":b"), n}})["wjs"].toDouble(), -100);
    EXPECT_DOUBLE_EQ(row(QStringLiteral("select jsamount from t_js_detail where bseqid=:b"), {{QStringLiteral(":b"), n}})["jsamount"].toDouble(), -30);
    const QVariantMap sz = row(QStringLiteral("select * from t_sz_detail where bseqid=:b"), {{QStringLiteral(":b"), n}});
    // Money comes in: an income row 异动收入 of 30 into the account. The row's amount is the document
    // total, -130.
    EXPECT_EQ(sz["szlb"].toString(), QStringLiteral("收入"));
    EXPECT_EQ(sz["szxm"].toString(), QStringLiteral("异动收入"));
    EXPECT_DOUBLE_EQ(sz["sr"].toDouble(), 30);
    EXPECT_EQ(sz["srzh"].toString(), QStringLiteral("工商银行"));
    EXPECT_DOUBLE_EQ(sz["amount"].toDouble(), -130);
    // Money received raises the account balance by 30.
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行"), "amount"), accountBefore + 30);
    // The receipt's 100 less this 130 leaves -30 payable. The open part is 100 - 100 = 0.
    EXPECT_DOUBLE_EQ(partner("amountyf"), 100 - 130);
    EXPECT_DOUBLE_EQ(partner("yfwjs"), 100 - 100);
    EXPECT_TRUE(BooksBalance(db()));
}

// Each case fails at the first check in turn: partner, handler, warehouse, settled. A case with
// several bad fields reports only the first. Stock-in and stock-out name the same field
// differently.
TEST_F(OtherStockTest, ChecksRefuseInOrderWithEachKindsTexts)
{
    // Both work tables hold 2 at 50, so each total is 100. That is why 100.01 settled is refused.
    line(WorkTable::YdRk, goodsA, 2, 50, kStoreOne);
    line(WorkTable::YdCk, goodsA, 2, 50, kStoreOne);
    const QString before = books();
    const struct {
        bool out;
        QString partner, handler, warehouse, settled;
        EntryField field;
        QString message;
    } cases[] = {
        {false, QString(), QStringLiteral("张三"), kStoreOne, QStringLiteral("0"), EntryField::Partner, QStringLiteral("请选择有效【供货单位】")},
        {true, QStringLiteral("无名厂"), QString(), QString(), QStringLiteral("0"), EntryField::Partner, QStringLiteral("请选择有效【购货单位】")},
        {false, QStringLiteral("华南陶瓷厂"), QStringLiteral("王五"), kStoreOne, QStringLiteral("0"), EntryField::Handler, QStringLiteral("请选择有效【经办人】")},
        {false, QStringLiteral("华南陶瓷厂"), QStringLiteral("张三"), QString(), QStringLiteral("0"), EntryField::Warehouse, QStringLiteral("请选择有效【存放仓库】")},
        {true, QStringLiteral("华南陶瓷厂"), QStringLiteral("张三"), QStringLiteral("三号仓"), QStringLiteral("0"), EntryField::Warehouse, QStringLiteral("请选择有效【出库仓库】")},
        {false, QStringLiteral("华南陶瓷厂"), QStringLiteral("张三"), kStoreOne, QStringLiteral("100.01"), EntryField::Settled, QStringLiteral("结算金额大于入库金额,请重新收入")},
        {true, QStringLiteral("华南陶瓷厂"), QStringLiteral("张三"), kStoreOne, QStringLiteral("100.01"), EntryField::Settled, QStringLiteral("结算金额大于退货金额,请重新收入")},
    };
    // Each case expects a Refusal naming the field and its message. A posting that returns instead
    // fails the test.
    for (const auto& c : cases) {
        DocumentEntry e = entry(c.settled, QStringLiteral("0"), QString(), c.warehouse);
        e.partner = c.partner;
        e.handler = c.handler;
        try {
            c.out ? PostOtherStockOut(db(), e) : PostOtherStockIn(db(), e);
            ADD_FAILURE() << "posted " << c.message.toStdString();
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), c.field) << c.message.toStdString();
            EXPECT_EQ(r.message(), c.message);
        }
    }
    // Refused postings leave the books exactly as before.
    EXPECT_EQ(books(), before);
    // Settled plus discount exactly the total passes.
    EXPECT_GT(PostOtherStockIn(db(), entry(QStringLiteral("90"), QStringLiteral("10"))), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// Goods A in 一号仓 is 14 worth 150, so its average is 10.714286.
TEST_F(OtherStockTest, DefaultPriceOfAPickByTheCostRule)
{
    receive(goodsA, kStoreOne, 10, 10);
    // The price comes back as text rounded to two places with no trailing zeros: 10.71, 12.5, 0.
    receive(goodsA, kStoreOne, 4, 12.5);  // one 一号仓 row: 14 at 10.714286; latest 12.5
    const struct {
        CostRule rule;
        QString store;
        int goodsid;
        QString price;
    } cases[] = {
        {CostRule::AverageCost, QStringLiteral(" 一号仓 "), goodsA, QStringLiteral("10.71")},
        {CostRule::AverageCost, kStoreTwo, goodsA, QStringLiteral("0")},
        {CostRule::AverageCost, QString(), goodsA, QStringLiteral("0")},
        {CostRule::LatestPurchase, QString(), goodsA, QStringLiteral("12.5")},
        {CostRule::LatestPurchase, kStoreOne, goodsB, QStringLiteral("0")},
        {CostRule::None, kStoreOne, goodsA, QStringLiteral("0")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultPriceText(db(), c.rule, c.store, c.goodsid), c.price) << int(c.rule) << c.store.toStdString();
    // Rule names map to rules, and any other name, such as 零售价, maps to None, which always prices
    // at 0.
    EXPECT_EQ(CostRuleOf(QStringLiteral("平均成本价")), CostRule::AverageCost);
    EXPECT_EQ(CostRuleOf(QStringLiteral("最近进价")), CostRule::LatestPurchase);
    EXPECT_EQ(CostRuleOf(QStringLiteral("零售价")), CostRule::None);
}
