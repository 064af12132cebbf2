// The shared updates of every posting: moving average cost, statistics, cost records, and
// their refusal to run outside a posting's transaction.
#include "core/documents/stock.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"
#include "posting_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::test;

TEST(StockRules, AverageCostAndMarginRate)
{
    const struct {
        double amount, total, price;
    } costs[] = {{165, 15, 11}, {105, 10, 10.5}, {100, 3, 33.333333}, {-395, -7, 56.428571}, {12.5, 0, 0}, {0, 0, 0}};
    for (const auto& c : costs)
        EXPECT_DOUBLE_EQ(AverageCost(c.amount, c.total), c.price) << c.amount << "/" << c.total;

    const struct {
        double m, b, rate;
    } margins[] = {{14, 38, 36.842105}, {8, -20, -40}, {0, 38, 0}, {0, 0, 0}, {-24, 0, 100}, {5, 0, 100},
                   // Amounts that cancelled to a trace under half a cent are none; a cent is one.
                   {2.2e-16, 4.4e-16, 0}, {-0.004, -7.1e-15, 0}, {-12, 4.4e-16, 100}, {0.5, 0.01, 5000}};
    for (const auto& c : margins)
        EXPECT_DOUBLE_EQ(MarginRate(c.m, c.b), c.rate) << c.m << "/" << c.b;
}

class StockRulesTest : public PostingTest {};

// The worked example: 10 at 100.00, 5 received at 13.00, then 5 returned at 12.00; a
// movement that brings the total to exactly 0 sets the price to 0 and keeps the amount.
TEST_F(StockRulesTest, MovingAverageThroughInAndOut)
{
    Transaction t(db());
    const StockKey key = StockKey::Store(QStringLiteral("一号仓"), goodsA);
    StockRow r = StockInUpdate(db(), key, 10, 100, 10);
    EXPECT_DOUBLE_EQ(r.price, 10);
    r = StockInUpdate(db(), key, 5, 65, 13);
    EXPECT_DOUBLE_EQ(r.total, 15);
    EXPECT_DOUBLE_EQ(r.amount, 165);
    EXPECT_DOUBLE_EQ(r.price, 11);
    r = StockOutUpdate(db(), key, 5, 60, 12);
    EXPECT_DOUBLE_EQ(r.total, 10);
    EXPECT_DOUBLE_EQ(r.amount, 105);
    EXPECT_DOUBLE_EQ(r.price, 10.5);
    r = StockOutUpdate(db(), key, 10, 104.99, 12);
    EXPECT_DOUBLE_EQ(r.total, 0);
    EXPECT_NEAR(r.amount, 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(r.price, 0);
    const StockFigures stored = StoreRow(db(), QStringLiteral("一号仓"), goodsA);
    EXPECT_DOUBLE_EQ(stored.total, r.total);
    EXPECT_DOUBLE_EQ(stored.amount, r.amount);

    // A stock-out of a goods without rows creates them negative at the line price.
    r = StockOutUpdate(db(), StockKey::Goods(goodsB), 3, 45, 15);
    EXPECT_DOUBLE_EQ(r.total, -3);
    EXPECT_DOUBLE_EQ(r.amount, -45);
    EXPECT_DOUBLE_EQ(r.price, 15);

    // Issues at cost (sales) round the amount; counts set the row and keep its price;
    // surplus moves without averaging.
    StockMove issue;
    issue.qty = -4;
    issue.value = -4 * 10.333333;
    issue.roundAmount = true;
    r = MoveStock(db(), StockKey::Goods(goodsB), issue);
    EXPECT_DOUBLE_EQ(r.amount, Round6(-45 - 41.333332));
    r = SetStock(db(), StockKey::Goods(goodsB), 6, 60, 99);
    EXPECT_DOUBLE_EQ(r.price, AverageCost(-86.333332, -7));
    StockMove surplus;
    surplus.qty = 2;
    surplus.value = 30;
    surplus.reaverage = false;
    r = MoveStock(db(), StockKey::Goods(goodsB), surplus);
    EXPECT_DOUBLE_EQ(r.total, 8);
    EXPECT_DOUBLE_EQ(r.amount, 90);
    EXPECT_DOUBLE_EQ(r.price, AverageCost(-86.333332, -7));
    t.commit();
}

// A warehouse's cost is what its next stock-out takes. Where the plain average is
// ill-conditioned (around empty or negative stock) it must not run away; positive stock
// keeps the plain average, and the goods' row over all warehouses always does.
TEST_F(StockRulesTest, AWarehouseCostStaysWithinTheCostsThatMoved)
{
    const struct {
        const char* what;
        double total, amount, price;  // the row before
        double qty, value;            // the move (qty < 0 goes out)
        double cost;                  // the warehouse's cost after
        double plain;                 // the plain average, kept by the goods' row
    } cases[] = {
        {"in, positive stock", 10, 100, 10, 5, 65, 11, 11},
        {"in, from negative to nearly empty", -9.99, -99.9, 10, 10, 120, 12, 2010},
        {"in, negative stock stays negative", -10, -120, 12, 9.99, 99.9, 10, 2010},
        {"out dearer than the cost, nearly empty", 10, 100, 10, -9.99, -119.88, 0, -1988},
        {"out cheaper than the cost, nearly empty", 10, 100, 10, -9.99, -89.91, 10, 1009},
        {"out at cost with value left over, plenty left", 25, 256, 10, -10, -100, 10.4, 10.4},
        {"out to exactly empty", 10, 100, 10, -10, -90, 0, 0},
        {"out into negative stock", 2, 20, 10, -5, -50, 10, 10},
    };
    Transaction t(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString store = QString::fromUtf8(c.what);
        SetStock(db(), StockKey::Store(store, goodsA), c.total, c.amount, c.price);
        StockMove m;
        m.qty = c.qty;
        m.value = c.value;
        const StockRow w = MoveStock(db(), StockKey::Store(store, goodsA), m);
        EXPECT_NEAR(w.total, c.total + c.qty, 1e-9);
        EXPECT_NEAR(w.amount, c.amount + c.value, 1e-9);  // the value is never touched
        EXPECT_NEAR(w.price, c.cost, 1e-6);

        db().exec(QStringLiteral("delete from t_stock"));
        SetStock(db(), StockKey::Goods(goodsA), c.total, c.amount, c.price);
        EXPECT_NEAR(MoveStock(db(), StockKey::Goods(goodsA), m).price, c.plain, 1e-6);
    }
}

TEST_F(StockRulesTest, StatisticsAndCostRecords)
{
    Transaction t(db());
    JxcUpdate(db(), goodsA, JxcPair::Purchase, 10, 500, 10, 500);
    JxcUpdate(db(), goodsA, JxcPair::Wholesale, 4, 38, -4, -24.0000004, JxcRoundStockValue);
    JxcMarginUpdate(db(), goodsA, MarginKind::Wholesale, 14);
    JxcUpdate(db(), goodsA, JxcPair::Count, 1.0000004, 3, 1.0000004, 3, JxcRoundPairQty);
    Query q(db(), QStringLiteral("select * from t_jxc where goodsid=:g"));
    q.bind(QStringLiteral(":g"), goodsA).exec();
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("totalcg")), 10);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("totalxs")), 4);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amountxs")), 38);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amount")), 479);  // 500 - 24.0000004 rounded, + 3
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("ml")), 14);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("mll")), 36.842105);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("totalyk")), 1);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("total")), 7.0000004);

    // A return created the cost record first: its prices start at 0 and a purchase keeps
    // the lowest at 0.
    PackNoUpdate(db(), goodsB, 1, 7);
    PurchasePriceUpdate(db(), goodsB, 2, 9, 8);
    PurchasePriceUpdate(db(), goodsA, 1, 20, 20);
    PurchasePriceUpdate(db(), goodsA, 2, 18, 19);
    PackReturnNoUpdate(db(), goodsA, 4, 18.5);
    Query p(db(), QStringLiteral("select goodsid, packno, zjjj, zdjj, zgjj, pjcb from t_packno order by goodsid"));
    p.exec();
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.toInt(QStringLiteral("packno")), 2);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("zjjj")), 18);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("zdjj")), 18);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("zgjj")), 20);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("pjcb")), 19);
    ASSERT_TRUE(p.next());
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("zdjj")), 0);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("zgjj")), 9);
    EXPECT_EQ(NextPackReturnNo(db(), goodsA), 5);
    t.commit();
}

// Outside a posting every shared update refuses before it writes.
TEST_F(StockRulesTest, SharedUpdatesNeedThePostingsTransaction)
{
    const StockKey key = StockKey::Goods(goodsA);
    const std::function<void()> steps[] = {
        [&] { StockInUpdate(db(), key, 1, 1, 1); },
        [&] { StockOutUpdate(db(), key, 1, 1, 1); },
        [&] { SetStock(db(), key, 1, 1, 1); },
        [&] { JxcUpdate(db(), goodsA, JxcPair::Purchase, 1, 1, 1, 1); },
        [&] { JxcMarginUpdate(db(), goodsA, MarginKind::Retail, 1); },
        [&] { PurchasePriceUpdate(db(), goodsA, 1, 1, 1); },
        [&] { PackNoUpdate(db(), goodsA, 1, 1); },
        [&] { PackReturnNoUpdate(db(), goodsA, 1, 1); },
        [&] { BillLineWrite(db(), BillLine{}); },
        [&] { BillHeaderWrite(db(), BillHeader{}); },
        [&] { ClearWorkTable(db(), WorkTable::BuyRk); },
        [&] { BeginFrame(db(), ywlx::PurchaseReceipt(), 1, QDate()); },
        [&] { finance::EnsureCashAccount(db()); },
        [&] { finance::ApplyAccountMovement(db(), QStringLiteral("工商银行"), 1, finance::Direction::In); },
        [&] { finance::MovePartnerTotals(db(), supplier, finance::Side::Payable, 1, 1, 0); },
        [&] { finance::AppendSettlementRow(db(), {}); },
        [&] { finance::AppendCashBookRow(db(), {}); },
        [&] { finance::AppendOpenBill(db(), finance::Side::Payable, {}); },
        [&] { finance::SettleOpenBill(db(), finance::Side::Payable, 1, 1); },
    };
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_THROW(steps[i](), DbError) << "step " << i;
    for (const char* t : {"t_stock", "t_jxc", "t_packno", "t_packthno", "t_bill_detail", "t_bill_header", "t_js_detail",
                          "t_sz_detail", "t_yfjs_detail"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select amount from t_yh_detail where yhname='工商银行'")), 5000);
}
