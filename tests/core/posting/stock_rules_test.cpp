// The shared updates of every posting: moving average cost, statistics, cost records, and
// their refusal to run outside a posting's transaction.
#include "core/posting/stock.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"
#include "../documents/posting_fixture.h"

using namespace syt;
using namespace syt::posting;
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

// The worked example: 10 at 100.00, 5 received at 13.00, then 5 returned at 12.00. A
// movement that brings the total to exactly 0 keeps the amount, and the price its next
// stock-out takes stays the cost the stock left at.
TEST_F(StockRulesTest, MovingAverageThroughInAndOut)
{
    Transaction t(db());
    const StockKey key = StockKey::Store(QStringLiteral("一号仓"), goodsA);
    const auto in = [&](const StockKey& k, double q, double v, double p) { return StockInUpdate(db(), k, ReadStock(db(), k), q, v, p); };
    const auto out = [&](const StockKey& k, double q, double v, double p) { return StockOutUpdate(db(), k, ReadStock(db(), k), q, v, p); };
    StockRow r = in(key, 10, 100, 10);
    EXPECT_DOUBLE_EQ(r.price, 10);
    r = in(key, 5, 65, 13);
    EXPECT_DOUBLE_EQ(r.total, 15);
    EXPECT_DOUBLE_EQ(r.amount, 165);
    EXPECT_DOUBLE_EQ(r.price, 11);
    r = out(key, 5, 60, 12);
    EXPECT_DOUBLE_EQ(r.total, 10);
    EXPECT_DOUBLE_EQ(r.amount, 105);
    EXPECT_DOUBLE_EQ(r.price, 10.5);
    r = out(key, 10, 104.99, 12);
    EXPECT_DOUBLE_EQ(r.total, 0);
    EXPECT_NEAR(r.amount, 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(r.price, 10.5);
    const StockFigures stored = StoreRow(db(), QStringLiteral("一号仓"), goodsA);
    EXPECT_DOUBLE_EQ(stored.total, r.total);
    EXPECT_DOUBLE_EQ(stored.amount, r.amount);
    EXPECT_DOUBLE_EQ(stored.price, r.price);

    // A stock-out of a goods without rows creates them negative at the line price.
    r = out(StockKey::Goods(goodsB), 3, 45, 15);
    EXPECT_DOUBLE_EQ(r.total, -3);
    EXPECT_DOUBLE_EQ(r.amount, -45);
    EXPECT_DOUBLE_EQ(r.price, 15);

    // Issues at cost (sales) round the amount and, deeper into negative stock, keep the cost;
    // a count sets the row and costs it by the same rule.
    StockMove issue;
    issue.qty = -4;
    issue.value = -4 * 10.333333;
    issue.roundAmount = true;
    r = MoveStock(db(), StockKey::Goods(goodsB), issue);
    EXPECT_DOUBLE_EQ(r.amount, -86.333332);
    EXPECT_DOUBLE_EQ(r.price, 15);
    r = SetStock(db(), StockKey::Goods(goodsB), 6, 60, 99);
    EXPECT_DOUBLE_EQ(r.price, 10);
    r = SetStock(db(), StockKey::Goods(goodsB), 0, 5, 99);
    EXPECT_DOUBLE_EQ(r.price, 10);
    t.commit();
}

// The cost rule: the plain average wherever stock is left at a value that is not negative;
// elsewhere the unit cost of stock coming in, the previous cost for stock going out or a value
// change, never below 0; the value is never touched. A warehouse row's average is bounded where
// a move raises it beyond both its previous cost and the move's unit cost: to those costs for a
// move at a row's own cost, to ten times the unit cost of a move at a typed price. The goods'
// row takes the average as it is.
TEST_F(StockRulesTest, OneCostRuleForEveryStockRow)
{
    const struct {
        const char* what;
        bool exists;
        double total, amount, price;  // the row before (or the created row's price)
        double qty, value;            // the move (qty < 0 goes out)
        double goods, typed, atCost;  // the cost after: goods row, warehouse row typed / at its cost
    } cases[] = {
        {"in, positive stock", true, 10, 100, 10, 5, 65, 11, 11, 11},
        {"out below the cost, positive stock left", true, 10, 100, 10, -6, -30, 17.5, 17.5, 10},
        {"in after issues at no cost: the remainder takes their cost", true, -4, 0, 0, 10, 300, 50, 50, 30},
        {"in from negative to nearly empty", true, -9.99, -99.9, 10, 10, 120, 2010, 120, 12},
        {"out typed far below the cost, little left", true, 10, 100, 10, -9.9, -9.9, 901, 10, 10},
        {"in, a negative average on positive stock", true, -4, -200, 50, 4.01, 120.3, 30, 30, 30},
        {"in, stock stays negative", true, -10, -120, 12, 5, 50, 10, 10, 10},
        {"in at a negative unit cost into negative stock", true, -5, -50, 10, 2, -4, 0, 0, 0},
        {"out to exactly empty, value left over", true, 10, 100, 10, -10, -90, 10, 10, 10},
        {"out into negative stock", true, 2, 20, 10, -5, -50, 10, 10, 10},
        {"out dearer than the value, positive stock left", true, 10, 50, 5, -9, -90, 5, 5, 5},
        {"out from a row whose cost was negative", true, -3, 8, -2.666667, -1, 0, 0, 0, 0},
        {"value change on empty stock", true, 0, 0, 20, 0, 15, 20, 20, 20},
        {"value change on positive stock", true, 10, 200, 20, 0, 15, 21.5, 21.5, 21.5},
        {"value change below nothing", true, 10, 20, 2, 0, -30, 2, 2, 2},
        {"created in", false, 0, 0, 10.333333, 3, 30.999999, 10.333333, 10.333333, 10.333333},
        {"created out", false, 0, 0, 15, -3, -45, 15, 15, 15},
        {"created in at no value", false, 0, 0, 7, 2, 0, 0, 0, 0},
        {"created at a negative price", false, 0, 0, -4, -2, 8, 0, 0, 0},
    };
    const QString typed = QStringLiteral("一号仓"), atCost = QStringLiteral("二号仓");
    Transaction t(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"t_stock", "t_store"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        if (c.exists) {
            const Params row{{QStringLiteral(":g"), goodsA},
                             {QStringLiteral(":t"), c.total},
                             {QStringLiteral(":a"), c.amount},
                             {QStringLiteral(":p"), c.price}};
            db().exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:g,:t,:a,:p)"), row);
            for (const QString& store : {typed, atCost})
                db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values(:s,:g,:t,:a,:p)"),
                          Params(row) << std::pair{QStringLiteral(":s"), QVariant(store)});
        }
        StockMove m;
        m.qty = m.createTotal = c.qty;
        m.value = m.createAmount = c.value;
        m.createPrice = c.price;
        const struct {
            StockKey key;
            bool atRowCost;
            double cost;
        } rows[] = {{StockKey::Goods(goodsA), false, c.goods},
                    {StockKey::Store(typed, goodsA), false, c.typed},
                    {StockKey::Store(atCost, goodsA), true, c.atCost}};
        for (const auto& r : rows) {
            m.atRowCost = r.atRowCost;
            const StockRow w = MoveStock(db(), r.key, m);
            EXPECT_NEAR(w.total, c.total + c.qty, 1e-9);
            EXPECT_NEAR(w.amount, c.amount + c.value, 1e-9);
            EXPECT_NEAR(w.price, r.cost, 1e-9) << (r.key.perStore ? r.key.store.toStdString() : "goods");
        }
    }
}

TEST_F(StockRulesTest, StatisticsAndCostRecords)
{
    Transaction t(db());
    const auto read = [&](JxcPair pair, std::optional<MarginKind> margin = std::nullopt) {
        return ReadLineRows(db(), QStringLiteral("一号仓"), goodsA, pair, margin).jxc;
    };
    JxcUpdate(db(), goodsA, JxcPair::Purchase, read(JxcPair::Purchase), 10, 500, 10, 500);
    const JxcRow sold = JxcUpdate(db(), goodsA, JxcPair::Wholesale, read(JxcPair::Wholesale, MarginKind::Wholesale), 4, 38, -4,
                                  -24.0000004, JxcRoundStockValue);
    JxcMarginUpdate(db(), goodsA, MarginKind::Wholesale, sold, 14);
    JxcUpdate(db(), goodsA, JxcPair::Count, read(JxcPair::Count), 1.0000004, 3, 1.0000004, 3);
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
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("total")), 7);  // quantities to the grain

    // A return created the cost record first: it has no purchase price, and the first
    // purchase sets the lowest as well as the highest; a later purchase at 0 is a price, which
    // the next sale's record and purchase keep.
    PackNoUpdate(db(), goodsB, 1, 7);
    EXPECT_TRUE(db().scalar(QStringLiteral("select zdjj from t_packno where goodsid=:g"), {{QStringLiteral(":g"), goodsB}}).isNull());
    PurchasePriceUpdate(db(), goodsB, 2, 9, 8);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select zdjj from t_packno where goodsid=:g"), {{QStringLiteral(":g"), goodsB}}).toDouble(), 9);
    PurchasePriceUpdate(db(), goodsB, 3, 0, 6);
    PackNoUpdate(db(), goodsB, 4, 6);
    PurchasePriceUpdate(db(), goodsB, 5, 4, 5);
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
    EXPECT_EQ(p.toInt(QStringLiteral("packno")), 5);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("zjjj")), 4);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("zdjj")), 0);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("zgjj")), 9);
    EXPECT_EQ(NextPackReturnNo(db(), goodsA), 5);
    t.commit();
}

// The counters a posting draws in its upsert count on from the record as NextPackNo and
// NextPackReturnNo read it: a missing record and an empty number start at 1.
TEST_F(StockRulesTest, CountersDrawnByTheirUpsert)
{
    Transaction t(db());
    db().exec(QStringLiteral("insert into t_packno(goodsid,packno,zjjj,zgjj,zdjj,pjcb) values(:g,null,10,10,10,10)"),
              {{QStringLiteral(":g"), goodsB}});
    PurchasePriceUpdate(db(), goodsA, 20, 20);  // no record: 1
    PurchasePriceUpdate(db(), goodsA, 18, 19);  // 2
    PurchasePriceUpdate(db(), goodsB, 12, 11);  // an empty number: 1
    Query p(db(), QStringLiteral("select packno, zjjj, zdjj, zgjj, pjcb from t_packno order by goodsid"));
    p.exec();
    const double expected[][5] = {{2, 18, 18, 20, 19}, {1, 12, 10, 12, 11}};
    for (const auto& row : expected) {
        ASSERT_TRUE(p.next());
        for (int c = 0; c < 5; ++c)
            EXPECT_DOUBLE_EQ(p.value(c).toDouble(), row[c]) << c;
    }
    EXPECT_EQ(NextPackNo(db(), goodsA), 3);

    db().exec(QStringLiteral("insert into t_packthno(goodsid,packthno,pjcb) values(:g,null,3)"), {{QStringLiteral(":g"), goodsB}});
    PackReturnNoUpdate(db(), goodsA, 7.5);
    PackReturnNoUpdate(db(), goodsA, 8);
    PackReturnNoUpdate(db(), goodsB, 4);
    Query r(db(), QStringLiteral("select goodsid, packthno, pjcb from t_packthno order by goodsid"));
    r.exec();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(1).toInt(), 2);
    EXPECT_DOUBLE_EQ(r.value(2).toDouble(), 8);
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(r.value(2).toDouble(), 4);
    t.commit();
}

// A sale's statistics and margin in one write: a goods without a row starts from zeros (and
// a margin of 0), a row there adds on; the rate is over the pair's value after the sale.
TEST_F(StockRulesTest, SaleStatisticsWithTheirMargin)
{
    Transaction t(db());
    const struct {
        MarginKind kind;
        const char* qty;
        const char* value;
        const char* margin;
        const char* rate;
    } kinds[] = {{MarginKind::Retail, "totalls", "amountls", "lsml", "lsmll"},
                 {MarginKind::Wholesale, "totalxs", "amountxs", "ml", "mll"}};
    for (const auto& k : kinds) {
        const int goodsid = k.kind == MarginKind::Retail ? goodsA : goodsB;
        const JxcPair pair = k.kind == MarginKind::Retail ? JxcPair::Retail : JxcPair::Wholesale;
        const auto read = [&] { return ReadLineRows(db(), QStringLiteral("一号仓"), goodsid, pair, k.kind).jxc; };
        JxcSaleUpdate(db(), goodsid, k.kind, read(), 2, 30, -2, -20.0000004, JxcRoundStockValue, 10);
        JxcSaleUpdate(db(), goodsid, k.kind, read(), 1, 20, -1, -12, JxcRoundStockValue, 8);
        Query r(db(), QStringLiteral("select %1, %2, total, amount, %3, %4 from t_jxc where goodsid=:g")
                          .arg(QLatin1String(k.qty), QLatin1String(k.value), QLatin1String(k.margin), QLatin1String(k.rate)));
        r.bind(QStringLiteral(":g"), goodsid).exec();
        ASSERT_TRUE(r.next());
        const double expected[] = {3, 50, -3, -32, 18, 36};
        for (int c = 0; c < 6; ++c)
            EXPECT_DOUBLE_EQ(r.value(c).toDouble(), expected[c]) << k.margin << " column " << c;
    }
    t.commit();
}

// Outside a posting every shared update refuses before it writes.
TEST_F(StockRulesTest, SharedUpdatesNeedThePostingsTransaction)
{
    const StockKey key = StockKey::Goods(goodsA);
    const std::function<void()> steps[] = {
        [&] { StockInUpdate(db(), key, StockRow{}, 1, 1, 1); },
        [&] { StockOutUpdate(db(), key, StockRow{}, 1, 1, 1); },
        [&] { SetStock(db(), key, 1, 1, 1); },
        [&] { MoveStoreAndGoods(db(), QStringLiteral("一号仓"), goodsA, StockRow{}, StockRow{}, StockMove{}); },
        [&] { SetStoreAndGoods(db(), QStringLiteral("一号仓"), goodsA, StockRow{}, StockRow{}, 1, 1, 1); },
        [&] { JxcUpdate(db(), goodsA, JxcPair::Purchase, JxcRow{}, 1, 1, 1, 1); },
        [&] { JxcMarginUpdate(db(), goodsA, MarginKind::Retail, JxcRow{}, 1); },
        [&] { JxcSaleUpdate(db(), goodsA, MarginKind::Retail, JxcRow{}, 1, 1, -1, -1, JxcRoundNone, 1); },
        [&] { PurchasePriceUpdate(db(), goodsA, 1, 1, 1); },
        [&] { PackNoUpdate(db(), goodsA, 1, 1); },
        [&] { PackReturnNoUpdate(db(), goodsA, 1, 1); },
        [&] { PurchasePriceUpdate(db(), goodsA, 1, 1); },
        [&] { PackReturnNoUpdate(db(), goodsA, 1.0); },
        [&] { BillLineWrite(db(), BillLine{}); },
        [&] { BillHeaderWrite(db(), BillHeader{}); },
        [&] { ClearWorkTable(db(), WorkTable::BuyRk); },
        [&] { BeginFrame(db(), ywlx::PurchaseReceipt(), 1, QDate()); },
        [&] { posting::EnsureCashAccount(db()); },
        [&] { posting::ApplyAccountMovement(db(), QStringLiteral("工商银行"), Money::Shown(1), posting::Direction::In); },
        [&] { posting::MovePartnerTotals(db(), supplier, posting::Side::Payable, Money::Shown(1), Money::Shown(1), Money()); },
        [&] { posting::AppendSettlementRow(db(), {}); },
        [&] { posting::AppendCashBookRow(db(), {}); },
        [&] { posting::AppendOpenBill(db(), posting::Side::Payable, {}); },
        [&] { posting::SettleOpenBill(db(), posting::Side::Payable, 1, Money::Shown(1)); },
    };
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_THROW(steps[i](), DbError) << "step " << i;
    for (const char* t : {"t_stock", "t_jxc", "t_packno", "t_packthno", "t_bill_detail", "t_bill_header", "t_js_detail",
                          "t_sz_detail", "t_yfjs_detail"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select amount from t_yh_detail where yhname='工商银行'")), 5000);
}
