// A hand-computed sequence through every stock document: count a warehouse (a gain and a
// loss), book a surplus, move goods to a second warehouse and part of them back, take some
// out for breakage. Every stock, statistics and cost figure is checked after each step, and
// the books balance throughout.
#include "core/stock/otherstock.h"
#include "core/stock/stocktaking.h"
#include "core/stock/transfer.h"
#include "stock_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::stock;
using namespace syt::test;

class StockSequenceTest : public StockTest {
protected:
    void expectRow(const StockFigures& f, double total, double amount, double price, const char* what)
    {
        EXPECT_TRUE(f.found) << what;
        EXPECT_NEAR(f.total, total, 1e-9) << what;
        EXPECT_NEAR(f.amount, amount, 1e-6) << what;
        EXPECT_NEAR(f.price, price, 1e-9) << what;
    }
    void expectJxc(int goodsid, const char* pair, double qty, double value, double total, double amount)
    {
        const QVariantMap x = jxc(goodsid);
        EXPECT_NEAR(x[QStringLiteral("total") + QLatin1String(pair)].toDouble(), qty, 1e-9) << pair;
        EXPECT_NEAR(x[QStringLiteral("amount") + QLatin1String(pair)].toDouble(), value, 1e-6) << pair;
        EXPECT_NEAR(x["total"].toDouble(), total, 1e-9) << pair;
        EXPECT_NEAR(x["amount"].toDouble(), amount, 1e-6) << pair;
    }
    CountEntry countEntry(CostRule rule)
    {
        CountEntry e;
        e.warehouse = kStoreOne;
        e.handler = QStringLiteral("张三");
        e.rule = rule;
        return e;
    }
    TransferEntry transfer(const QString& from, const QString& to)
    {
        TransferEntry e;
        e.source = from;
        e.target = to;
        e.handler = QStringLiteral("张三");
        return e;
    }
};

TEST_F(StockSequenceTest, CountSurplusTransfersAndBreakage)
{
    // Opening: A 20 at 10 and B 10 at 6 in 一号仓 (document 1), A 5 at 12 in 二号仓 (2).
    line(WorkTable::BuyRk, goodsA, 20, 10, kStoreOne);
    line(WorkTable::BuyRk, goodsB, 10, 6, kStoreOne);
    ASSERT_EQ(PostPurchaseReceipt(db(), entry()), 1);
    receive(goodsA, kStoreTwo, 5, 12);
    expectRow(StockRowOf(db(), goodsA), 25, 260, 10.4, "A opening");

    // 1. Count 一号仓 at the average cost: A 22 (gain 2 at 10), B 7 (loss 3 at 6).
    line(WorkTable::CheckCk, goodsA, 22, 0, kStoreOne);
    line(WorkTable::CheckCk, goodsB, 7, 0, kStoreOne);
    ASSERT_EQ(PostStockCount(db(), countEntry(CostRule::AverageCost)), 3);
    expectRow(StoreRow(db(), kStoreOne, goodsA), 22, 220, 10, "count A 一号仓");
    expectRow(StockRowOf(db(), goodsA), 27, 280, 10.37037, "count A");
    expectRow(StoreRow(db(), kStoreOne, goodsB), 7, 42, 6, "count B 一号仓");
    expectRow(StockRowOf(db(), goodsB), 7, 42, 6, "count B");
    expectJxc(goodsA, "yk", 2, 20, 27, 280);
    expectJxc(goodsB, "yk", -3, -18, 7, 42);
    EXPECT_DOUBLE_EQ(header(3)["amount"].toDouble(), 2);
    EXPECT_EQ(packno(goodsA)["packno"].toInt(), 3);
    EXPECT_DOUBLE_EQ(packno(goodsA)["pjcb"].toDouble(), 10.37037);
    EXPECT_DOUBLE_EQ(packno(goodsA)["zjjj"].toDouble(), 12);
    EXPECT_EQ(packthno(goodsB)["packthno"].toInt(), 1);
    EXPECT_DOUBLE_EQ(packthno(goodsB)["pjcb"].toDouble(), 6);
    EXPECT_TRUE(BooksBalance(db()));

    // 2. Surplus of A 3 in 一号仓 at the latest purchase price 12; both rows re-averaged.
    line(WorkTable::CheckRk, goodsA, 3, 0, kStoreOne);
    ASSERT_EQ(PostStockSurplus(db(), countEntry(CostRule::LatestPurchase)), 4);
    expectRow(StoreRow(db(), kStoreOne, goodsA), 25, 256, 10.24, "surplus A 一号仓");
    expectRow(StockRowOf(db(), goodsA), 30, 316, 10.533333, "surplus A");
    expectJxc(goodsA, "by", 3, 36, 30, 316);
    EXPECT_EQ(packthno(goodsA)["packthno"].toInt(), 2);
    EXPECT_TRUE(BooksBalance(db()));

    // 3. Move 10 of A to 二号仓 at 一号仓's cost 10.24: 102.40 moves, 二号仓 holds 15 worth
    // 60 + 102.40.
    line(WorkTable::StoreYd, goodsA, 10, 0, kStoreOne);
    const TransferPosted there = PostTransfer(db(), transfer(kStoreOne, kStoreTwo));
    EXPECT_EQ(there.moveOut, 5);
    EXPECT_EQ(there.moveIn, 6);
    expectRow(StoreRow(db(), kStoreOne, goodsA), 15, 153.6, 10.24, "out A 一号仓");
    expectRow(StoreRow(db(), kStoreTwo, goodsA), 15, 162.4, 10.826667, "in A 二号仓");
    expectRow(StockRowOf(db(), goodsA), 30, 316, 10.533333, "transfer leaves A");
    EXPECT_TRUE(BooksBalance(db()));

    // 4. Move 6 back at 二号仓's 10.826667: 64.960002 moves.
    line(WorkTable::StoreYd, goodsA, 6, 0, kStoreTwo);
    const TransferPosted back = PostTransfer(db(), transfer(kStoreTwo, kStoreOne));
    EXPECT_EQ(back.moveOut, 7);
    expectRow(StoreRow(db(), kStoreTwo, goodsA), 9, 97.439998, 10.826666, "back A 二号仓");
    expectRow(StoreRow(db(), kStoreOne, goodsA), 21, 218.560002, 10.407619, "back A 一号仓");
    EXPECT_NEAR(header(8)["amount"].toDouble(), 64.960002, 1e-9);
    EXPECT_NEAR(lines(7)[0]["amount"].toDouble(), -64.960002, 1e-9);
    expectJxc(goodsA, "yd", 0, 0, 30, 316);
    EXPECT_TRUE(BooksBalance(db()));

    // 5. Breakage: 2 of A out of 一号仓 at its cost shown to the cent, 10.41, nothing paid.
    const QString price = DefaultPriceText(db(), CostRule::AverageCost, kStoreOne, goodsA);
    EXPECT_EQ(price, QStringLiteral("10.41"));
    line(WorkTable::YdCk, goodsA, 2, price.toDouble(), kStoreOne);
    DocumentEntry breakage = entry(QStringLiteral("0"), QStringLiteral("0"), QString(), kStoreOne);
    breakage.remark = QStringLiteral("破损");
    ASSERT_EQ(PostOtherStockOut(db(), breakage), 9);
    expectRow(StoreRow(db(), kStoreOne, goodsA), 19, 197.740002, 10.407369, "breakage A 一号仓");
    expectRow(StockRowOf(db(), goodsA), 28, 295.18, 10.542143, "breakage A");
    expectJxc(goodsA, "yd", -2, -20.82, 28, 295.18);
    EXPECT_EQ(packthno(goodsA)["packthno"].toInt(), 3);
    EXPECT_DOUBLE_EQ(packthno(goodsA)["pjcb"].toDouble(), 10.542143);
    EXPECT_EQ(packno(goodsA)["packno"].toInt(), 4);  // untouched by the stock-out
    // The supplier's payable: 320 of receipts less the 20.82 taken back out.
    EXPECT_NEAR(value(QStringLiteral("select amountyf from t_company_info where companyid=:c"), {{QStringLiteral(":c"), supplier}}),
                299.18, 1e-9);
    EXPECT_NEAR(value(QStringLiteral("select yfwjs from t_company_info where companyid=:c"), {{QStringLiteral(":c"), supplier}}),
                299.18, 1e-9);
    // The warehouse rows still add up to the goods' stock.
    EXPECT_NEAR(value(QStringLiteral("select sum(total) from t_store where goodsid=:g"), {{QStringLiteral(":g"), goodsA}}), 28, 1e-9);
    EXPECT_TRUE(BooksBalance(db()));
}
