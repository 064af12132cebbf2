// What goods cost as they pass through empty and negative stock, worked by hand: the cost a
// warehouse gives every line that leaves it, the margin on the sale, and the value left on
// each stock row. Over a whole run the lines are costed at what was paid for the goods, no
// value is left on stock that is gone, and the goods' row always holds the sum of its
// warehouse rows.
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/stock/otherstock.h"
#include "core/stock/transfer.h"
#include "stock_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::stock;
using namespace syt::test;

namespace {


// A stock row as expected: quantity, value, cost.
struct Figures {
    double total, amount, price;
};

// cb, ml and mll of a sales line.
struct Margin {
    double cb, ml, mll;
};

}  // namespace

class CostScenarioTest : public StockTest {
protected:
    Margin lastSalesLine()
    {
        const QVariantMap l = row(QStringLiteral("select cb, ml, mll from t_bill_detail where ywlx in ('销售出库','销售退回') "
                                                 "order by ID desc limit 1"));
        return {l["cb"].toDouble(), l["ml"].toDouble(), l["mll"].toDouble()};
    }
    Margin deliver(const QString& store, double qty, double price)
    {
        line(WorkTable::SaleCk, goodsA, qty, price, store);
        EXPECT_GT(PostSalesDelivery(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), store)), 0);
        return lastSalesLine();
    }
    Margin takeBack(const QString& store, double qty, double price)
    {
        line(WorkTable::SaleTh, goodsA, qty, price, store);
        EXPECT_GT(PostSalesReturn(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), store)), 0);
        return lastSalesLine();
    }
    void returnToSupplier(const QString& store, double qty, double price)
    {
        line(WorkTable::BuyTh, goodsA, qty, price, store);
        EXPECT_GT(PostPurchaseReturn(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), store)), 0);
    }
    void writeOff(const QString& store, double qty, double price)
    {
        line(WorkTable::YdCk, goodsA, qty, price, store);
        EXPECT_GT(PostOtherStockOut(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), store)), 0);
    }
    void move(const QString& from, const QString& to, double qty)
    {
        line(WorkTable::StoreYd, goodsA, qty, 0, from);
        TransferEntry t;
        t.source = from;
        t.target = to;
        t.handler = QStringLiteral("张三");
        EXPECT_GT(PostTransfer(db(), t).moveOut, 0);
    }
    void adjust(const QString& store, const char* qty, const char* difference)
    {
        ASSERT_FALSE(AddAdjustmentLine(db(), {QString::number(goodsA), store, QString::fromUtf8(qty), QString::fromUtf8(difference)}));
        EXPECT_GT(PostPriceAdjustment(db(), entry()), 0);
    }

    void expectRow(const StockFigures& f, const Figures& want, const char* what)
    {
        EXPECT_TRUE(f.found) << what;
        EXPECT_NEAR(f.total, want.total, 1e-9) << what;
        EXPECT_NEAR(f.amount, want.amount, 1e-6) << what;
        EXPECT_NEAR(f.price, want.price, 1e-9) << what;
    }
    // The warehouse rows of A, then its goods' row.
    void expectStock(const Figures& one, const Figures& goods, const char* what)
    {
        expectRow(StoreRow(db(), kStoreOne, goodsA), one, what);
        expectRow(StockRowOf(db(), goodsA), goods, what);
        EXPECT_TRUE(BooksBalance(db())) << what;
    }
    void expectMargin(const Margin& m, const Margin& want, const char* what)
    {
        EXPECT_NEAR(m.cb, want.cb, 1e-9) << what;
        EXPECT_NEAR(m.ml, want.ml, 1e-9) << what;
        EXPECT_NEAR(m.mll, want.mll, 1e-9) << what;
    }
};

// 4 delivered with nothing in stock leave at no known cost; the 10 received at 30 carry their
// cost: the 6 left are worth the 300 paid, 50 each. The 20 bought for 600 are costed 600.
TEST_F(CostScenarioTest, DeliveredBeforeReceivedCostsWhatWasPaid)
{
    expectMargin(deliver(kStoreOne, 4, 50), {0, 200, 100}, "4 out of nothing");
    expectStock({-4, 0, 0}, {-4, 0, 0}, "4 out of nothing");
    receive(goodsA, kStoreOne, 10, 30);
    expectStock({6, 300, 50}, {6, 300, 50}, "10 in at 30");
    expectMargin(deliver(kStoreOne, 6, 50), {300, 0, 0}, "the 6 left");
    expectStock({0, 0, 50}, {0, 0, 50}, "sold out");
    receive(goodsA, kStoreOne, 10, 30);
    expectStock({10, 300, 30}, {10, 300, 30}, "10 more at 30");
    expectMargin(deliver(kStoreOne, 10, 50), {300, 200, 40}, "sold out again");
    expectStock({0, 0, 30}, {0, 0, 30}, "sold out again");
    EXPECT_DOUBLE_EQ(jxc(goodsA)["ml"].toDouble(), 1000 - 600);
}

// Returned below cost: the 4 left carry what the return did not take out, 70, and a
// delivery of them costs 70.
TEST_F(CostScenarioTest, APurchaseReturnBelowCostStaysWithTheStockLeft)
{
    receive(goodsA, kStoreOne, 10, 10);
    returnToSupplier(kStoreOne, 6, 5);
    expectStock({4, 70, 17.5}, {4, 70, 17.5}, "6 returned at 5");
    EXPECT_DOUBLE_EQ(packno(goodsA)["pjcb"].toDouble(), 17.5);
    expectMargin(deliver(kStoreOne, 4, 20), {70, 10, 12.5}, "the 4 left");
    expectStock({0, 0, 17.5}, {0, 0, 17.5}, "sold out");
}

// 14 delivered from 10 at 50: the 4 short leave at 50 too. 4.01 received at 30 leave 0.01 in
// stock worth -79.70, whose average means nothing: the last unit costs 30, the price it came
// in at, and the value waits for the next receipt, whose 10 at 50 take it in.
TEST_F(CostScenarioTest, StockThatComesBackFromNegativeIsCostedAtItsOwnPrice)
{
    receive(goodsA, kStoreOne, 10, 50);
    expectMargin(deliver(kStoreOne, 14, 60), {700, 140, 16.666667}, "14 out of 10");
    expectStock({-4, -200, 50}, {-4, -200, 50}, "4 short");
    receive(goodsA, kStoreOne, 4.01, 30);
    expectStock({0.01, -79.7, 30}, {0.01, -79.7, 30}, "0.01 left");
    expectMargin(deliver(kStoreOne, 0.01, 60), {0.3, 0.3, 50}, "the last 0.01");
    expectStock({0, -80, 30}, {0, -80, 30}, "empty, 80 not yet costed");
    receive(goodsA, kStoreOne, 10, 50);
    expectStock({10, 420, 42}, {10, 420, 42}, "10 in at 50 take the 80 in");
}

// A price rise on goods already sold waits on the empty row for the next goods: the 10 bought
// at 20 then cost 21.50 each, and the 1.50 x 10 reaches the cost of what is sold.
TEST_F(CostScenarioTest, APriceAdjustmentOnSoldGoodsReachesTheNextSales)
{
    receive(goodsA, kStoreOne, 10, 20);
    expectMargin(deliver(kStoreOne, 10, 30), {200, 100, 33.333333}, "the first 10");
    adjust(kStoreOne, "10", "1.5");
    expectStock({0, 15, 20}, {0, 15, 20}, "15 on no stock");
    receive(goodsA, kStoreOne, 10, 20);
    expectStock({10, 215, 21.5}, {10, 215, 21.5}, "10 more at 20");
    expectMargin(deliver(kStoreOne, 10, 30), {215, 85, 28.333333}, "the next 10");
    expectStock({0, 0, 21.5}, {0, 0, 21.5}, "sold out");
}

// 8 of 10 written off at 5 leave 2 worth 60, costed 30: moved to another warehouse they take
// the 60 along, and sold there at 40 they cost 60.
TEST_F(CostScenarioTest, BreakageLeavesItsValueOnTheRestWhereverItGoes)
{
    receive(goodsA, kStoreOne, 10, 10);
    writeOff(kStoreOne, 8, 5);
    expectStock({2, 60, 30}, {2, 60, 30}, "8 written off at 5");
    move(kStoreOne, kStoreTwo, 2);
    expectStock({0, 0, 30}, {2, 60, 30}, "moved on");
    expectRow(StoreRow(db(), kStoreTwo, goodsA), {2, 60, 30}, "moved on");
    expectMargin(deliver(kStoreTwo, 2, 40), {60, 20, 25}, "sold at 40");
    expectStock({0, 0, 30}, {0, 0, 30}, "sold out");
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreTwo, goodsA).amount, 0);
}

// Two warehouses through negative and empty stock, with sales returns into negative stock and
// into an emptied warehouse. The goods' row is the sum of both warehouses at every step; the
// stock left is worth what was paid less what left at cost plus what came back at cost:
// 440 - 240 - 175 + 60 + 26 = 111.
TEST_F(CostScenarioTest, TwoWarehousesThroughEmptyAndNegativeStock)
{
    receive(goodsA, kStoreOne, 10, 20);
    receive(goodsA, kStoreTwo, 5, 26);
    expectStock({10, 200, 20}, {15, 330, 22}, "bought");
    expectMargin(deliver(kStoreOne, 12, 30), {240, 120, 33.333333}, "12 out of 10");
    expectStock({-2, -40, 20}, {3, 90, 30}, "一号仓 2 short");
    expectMargin(takeBack(kStoreOne, 3, 30), {60, 30, -33.333333}, "3 back into negative stock");
    expectStock({1, 20, 20}, {6, 150, 25}, "3 back");
    move(kStoreTwo, kStoreOne, 5);
    expectRow(StoreRow(db(), kStoreTwo, goodsA), {0, 0, 26}, "二号仓 emptied");
    expectStock({6, 150, 25}, {6, 150, 25}, "二号仓 emptied");
    expectMargin(deliver(kStoreOne, 7, 30), {175, 35, 16.666667}, "7 out of 6");
    expectStock({-1, -25, 25}, {-1, -25, 25}, "一号仓 1 short");
    receive(goodsA, kStoreOne, 5, 22);
    expectStock({4, 85, 21.25}, {4, 85, 21.25}, "5 in at 22");
    expectMargin(takeBack(kStoreTwo, 1, 35), {26, 9, -25.714286}, "1 back into the emptied 二号仓");
    expectRow(StoreRow(db(), kStoreTwo, goodsA), {1, 26, 26}, "1 back");
    expectStock({4, 85, 21.25}, {5, 111, 22.2}, "1 back");
    EXPECT_DOUBLE_EQ(packno(goodsA)["pjcb"].toDouble(), 22.2);
}
