// The login's repair of stock rows written under the earlier cost rule: goods rows rebuilt
// from their warehouse rows where they disagree, goods costs re-derived, warehouse costs taken
// by the rule the first time, negative costs lifted; in one transaction, with the count logged.
#include "core/stock/stockrebuild.h"
#include "core/documents/rows.h"
#include "support/failing_writes.h"
#include "support/fixtures.h"
#include "support/trading.h"

using namespace syt;
using namespace syt::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 2), QTime(9, 30, 15));

class StockRebuildTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        for (const char* s : {"一号仓", "二号仓"})
            AddWarehouse(db(), QString::fromUtf8(s));
    }
    void store(const char* store, int goodsid, double total, double amount, double price)
    {
        db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values(:s,:g,:t,:a,:p)"),
                  {{QStringLiteral(":s"), QString::fromUtf8(store)},
                   {QStringLiteral(":g"), goodsid},
                   {QStringLiteral(":t"), total},
                   {QStringLiteral(":a"), amount},
                   {QStringLiteral(":p"), price}});
    }
    void stock(int goodsid, double total, double amount, double price)
    {
        db().exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:g,:t,:a,:p)"),
                  {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":t"), total}, {QStringLiteral(":a"), amount}, {QStringLiteral(":p"), price}});
    }
    QStringList stockRows() { return Rows(db(), QStringLiteral("select goodsid, total, amount, price from t_stock order by goodsid")); }
    QStringList storeRows()
    {
        return Rows(db(), QStringLiteral("select store, goodsid, total, amount, price from t_store order by goodsid, store"));
    }
};

}  // namespace

TEST_F(StockRebuildTest, GoodsRowsBecomeTheSumsOfTheirWarehousesOnce)
{
    // 1: a sales return brought the goods' row back at the goods' average, 70 for 42 + 26.
    store("一号仓", 1, 7, 42, 6);
    store("二号仓", 1, 3, 26, 8.666667);
    stock(1, 10, 70, 7);
    // 2: agrees, but a warehouse cost went below 0: it takes its average, 8.
    store("一号仓", 2, 5, 40, -2);
    stock(2, 5, 40, 8);
    // 3: warehouse rows without a goods row.
    store("一号仓", 3, 2, 20, 10);
    // 4: a goods row without warehouse rows: emptied, its cost kept.
    stock(4, 4, 50, 12.5);
    // 5: agrees, at a negative goods cost on negative stock.
    store("一号仓", 5, -2, -20, 10);
    stock(5, -2, -20, -5);
    // 6: apart by less than half a cent, at its own average: left alone.
    store("一号仓", 6, 4, 40, 10);
    stock(6, 4, 40.001, 10.00025);
    // 7: a goods row at its plain average of -8.57 on positive stock: the previous cost,
    // lifted to 0.
    store("一号仓", 7, 3.5, -30, 0);
    stock(7, 3.5, -30, -8.571429);
    // 8: the earlier rule costed the warehouse at the 30 that came in, the goods at 50: one cost.
    store("一号仓", 8, 6, 300, 30);
    stock(8, 6, 300, 50);
    // 9: 45 left on 0.01 costed 10: the warehouse cost rises no further than 100.
    store("一号仓", 9, 0.01, 45, 10);
    stock(9, 0.01, 45, 4500);

    EXPECT_EQ(stock::RebuildGoodsStock(db(), 1, kNow), 8);
    EXPECT_EQ(stockRows(), (QStringList{QStringLiteral("1|10|68|6.8"), QStringLiteral("2|5|40|8"), QStringLiteral("3|2|20|10"),
                                        QStringLiteral("4|0|0|12.5"), QStringLiteral("5|-2|-20|0"),
                                        QStringLiteral("6|4|40.001|10.00025"), QStringLiteral("7|3.5|-30|0"),
                                        QStringLiteral("8|6|300|50"), QStringLiteral("9|0.01|45|4500")}));
    EXPECT_EQ(storeRows(), (QStringList{QStringLiteral("一号仓|1|7|42|6"), QStringLiteral("二号仓|1|3|26|8.666667"),
                                        QStringLiteral("一号仓|2|5|40|8"), QStringLiteral("一号仓|3|2|20|10"),
                                        QStringLiteral("一号仓|5|-2|-20|10"), QStringLiteral("一号仓|6|4|40|10"),
                                        QStringLiteral("一号仓|7|3.5|-30|0"), QStringLiteral("一号仓|8|6|300|50"),
                                        QStringLiteral("一号仓|9|0.01|45|100")}));
    EXPECT_EQ(Rows(db(), QStringLiteral("select czrq, userid, czzy from t_log")),
              QStringList{QStringLiteral("2025-03-02 09:30:15|1|") + stock::StockRebuildLogText(8)});

    // A second run finds nothing, writes nothing; a warehouse cost below its average is now
    // one the rule bounded, and stays.
    db().exec(QStringLiteral("update t_store set price=30 where goodsid=8"));
    EXPECT_EQ(stock::RebuildGoodsStock(db(), 1, kNow.addSecs(60)), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select price from t_store where goodsid=8")).toDouble(), 30.0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log")).toInt(), 1);
    // Later, goods rows that disagree and negative costs are still mended.
    db().exec(QStringLiteral("update t_stock set amount=301 where goodsid=8"));
    db().exec(QStringLiteral("update t_store set price=-1 where goodsid=6"));
    EXPECT_EQ(stock::RebuildGoodsStock(db(), 1, kNow.addSecs(120)), 2);
    EXPECT_EQ(Rows(db(), QStringLiteral("select amount, price from t_stock where goodsid=8")), QStringList{QStringLiteral("300|50")});
    EXPECT_EQ(db().scalar(QStringLiteral("select price from t_store where goodsid=6")).toDouble(), 0.0);
}

TEST_F(StockRebuildTest, AFailureLeavesEveryRowAsItWas)
{
    store("一号仓", 1, 7, 42, 6);
    stock(1, 10, 70, 7);
    store("一号仓", 2, 1, 5, -1);
    const QStringList before = stockRows() + storeRows();
    FailWrites(db(), QStringLiteral("no_stock_update"), QStringLiteral("update"), QStringLiteral("t_stock"));
    EXPECT_THROW(stock::RebuildGoodsStock(db(), 1, kNow), DbError);
    EXPECT_EQ(stockRows() + storeRows(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log")).toInt(), 0);
    EXPECT_FALSE(db().hasTable(QStringLiteral("t_stock_rule")));  // the next login tries again
}
