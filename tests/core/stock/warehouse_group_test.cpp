// A group of the warehouse tree (a node with warehouses under it, "全部" above all) is no
// warehouse: every posting that names one as the warehouse stock goes into or out of refuses
// it with its own message and writes nothing, while a "全部" with nothing under it (a shop
// with one warehouse) is a warehouse. Stock booked into "全部" before a warehouse was added
// under it leaves it by a transfer.
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/pos/retail_return.h"
#include "core/stock/otherstock.h"
#include "core/stock/stocktaking.h"
#include "core/stock/transfer.h"
#include "stock_fixture.h"

#include <functional>

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::stock;
using namespace syt::test;

namespace {

const QString kGroupAll = QStringLiteral("全部");

// One kind of posting: its work table, and its posting with the named warehouse as the one
// the stock goes into or comes out of (a transfer's 调入仓库, from 调出仓库 source).
struct Kind {
    const char* name;
    WorkTable table;
    QString refusal;
    std::function<qint64(Db&, const DocumentEntry&, const QString& source)> post;
};

CountEntry countEntry(const DocumentEntry& e)
{
    CountEntry c;
    c.warehouse = e.warehouse;
    c.handler = e.handler;
    c.date = e.date;
    c.rule = CostRule::AverageCost;
    return c;
}

const QVector<Kind>& Kinds()
{
    static const QVector<Kind> kinds{
        {"采购入库", WorkTable::BuyRk, QStringLiteral("请选择有效【存放仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) { return PostPurchaseReceipt(db, e); }},
        {"采购退货", WorkTable::BuyTh, QStringLiteral("请选择有效【存放仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) { return PostPurchaseReturn(db, e); }},
        {"销售出库", WorkTable::SaleCk, QStringLiteral("请选择有效【出货仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) { return PostSalesDelivery(db, e); }},
        {"销售退回", WorkTable::SaleTh, QStringLiteral("请选择有效【退回仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) { return PostSalesReturn(db, e); }},
        {"异动入库", WorkTable::YdRk, QStringLiteral("请选择有效【存放仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) { return PostOtherStockIn(db, e); }},
        {"异动出库", WorkTable::YdCk, QStringLiteral("请选择有效【出库仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) { return PostOtherStockOut(db, e); }},
        {"库存盈亏", WorkTable::CheckCk, QStringLiteral("请选择有效【盈亏仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) { return PostStockCount(db, countEntry(e)); }},
        {"库存报溢", WorkTable::CheckRk, QStringLiteral("请选择有效【报溢仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) { return PostStockSurplus(db, countEntry(e)); }},
        {"零售退回", WorkTable::SaleLsTh, QStringLiteral("请选择有效【退回仓库】"),
         [](Db& db, const DocumentEntry& e, const QString&) {
             pos::RetailReturnEntry r;
             r.warehouse = e.warehouse;
             r.businessDate = e.date;
             return pos::PostRetailReturn(db, r).bseqid;
         }},
        {"移库调入", WorkTable::StoreYd, QStringLiteral("请选择有效【调入仓库】"),
         [](Db& db, const DocumentEntry& e, const QString& source) { return PostTransfer(db, TransferBetween(source, e.warehouse)).moveOut; }},
    };
    return kinds;
}

}  // namespace

class WarehouseGroupTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        receive(goodsA, kStoreOne, 10, 10);
    }
    // One line of 2 of goods A at 12 into the kind's work table: from 一号仓 for a transfer,
    // else with no warehouse of its own, so that the document's counts.
    void lineOf(const Kind& k) { line(k.table, goodsA, 2, 12, k.table == WorkTable::StoreYd ? kStoreOne : QString()); }
};

TEST_F(WarehouseGroupTest, AGroupIsRefusedByEveryPostingAndNothingIsWritten)
{
    // 全部 over both warehouses, and 总仓 over 三号仓 below it.
    AddWarehouse(db(), QStringLiteral("总仓"));
    db().exec(QStringLiteral("insert into t_store_info(store,parentname,IsBase) values('三号仓','总仓',0)"));
    for (const QString& group : {kGroupAll, QStringLiteral("总仓")}) {
        for (const Kind& k : Kinds()) {
            SCOPED_TRACE(std::string(k.name) + " into " + group.toStdString());
            lineOf(k);
            const QString before = EveryRow(db());
            try {
                k.post(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), group), kStoreOne);
                ADD_FAILURE() << "posted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.message(), k.refusal);
                EXPECT_EQ(r.field(), k.table == WorkTable::StoreYd ? EntryField::TargetWarehouse : EntryField::Warehouse);
            }
            EXPECT_EQ(EveryRow(db()), before);
            VoidWorkTable(db(), k.table);
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_store where store in ('全部','总仓')")), 0);
}

TEST_F(WarehouseGroupTest, ALoneAllIsAWarehouse)
{
    // Both warehouses made roots of their own: nothing is left under 全部.
    db().exec(QStringLiteral("update t_store_info set parentname='', IsBase=1 where store<>'全部'"));
    // 全部's quantity of goods A after each kind's 2 pieces: the count sets it to 2, the
    // transfer brings 2 from 一号仓.
    const double after[] = {2, 0, -2, 0, 2, 0, 2, 4, 6, 8};
    ASSERT_EQ(Kinds().size(), int(std::size(after)));
    for (int i = 0; i < Kinds().size(); ++i) {
        const Kind& k = Kinds()[i];
        SCOPED_TRACE(k.name);
        lineOf(k);
        const qint64 bseqid = k.post(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), kGroupAll), kStoreOne);
        ASSERT_GT(bseqid, 0);
        EXPECT_DOUBLE_EQ(StoreRow(db(), kGroupAll, goodsA).total, after[i]);
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where store='全部'")), i + 1);
    }
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(WarehouseGroupTest, StockBookedIntoAllBeforeItBecameAGroupLeavesItByATransfer)
{
    // A shop with one warehouse, 全部, buys 10 at 10 into it; then adds 三号仓 under it.
    db().exec(QStringLiteral("update t_store_info set parentname='', IsBase=1 where store<>'全部'"));
    receive(goodsA, kGroupAll, 10, 10);
    db().exec(QStringLiteral("insert into t_store_info(store,parentname,IsBase) values('三号仓','全部',0)"));

    // Out of 全部: a line picked from its stock row, and one taking 调出仓库.
    line(WorkTable::StoreYd, goodsA, 3, 0, kGroupAll);
    line(WorkTable::StoreYd, goodsA, 1, 0);
    const TransferPosted t = PostTransfer(db(), TransferBetween(kGroupAll, QStringLiteral("三号仓")));
    EXPECT_GT(t.moveOut, 0);
    const StockFigures left = StoreRow(db(), kGroupAll, goodsA);
    EXPECT_DOUBLE_EQ(left.total, 6);
    EXPECT_DOUBLE_EQ(left.amount, 60);
    const StockFigures moved = StoreRow(db(), QStringLiteral("三号仓"), goodsA);
    EXPECT_DOUBLE_EQ(moved.total, 4);
    EXPECT_DOUBLE_EQ(moved.amount, 40);
    EXPECT_DOUBLE_EQ(moved.price, 10);
    EXPECT_EQ(rows(db(), QStringLiteral("select store, total from t_bill_detail where bseqid=:b order by ID"),
                   {{QStringLiteral(":b"), t.moveOut}})
                  .value(1)
                  .s("store"),
              kGroupAll);

    // Back into it: refused.
    line(WorkTable::StoreYd, goodsA, 1, 0, QStringLiteral("三号仓"));
    try {
        PostTransfer(db(), TransferBetween(QStringLiteral("三号仓"), kGroupAll));
        ADD_FAILURE() << "moved into 全部";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("请选择有效【调入仓库】"));
    }
    VoidWorkTable(db(), WorkTable::StoreYd);

    // A receipt line that still names 全部 (added while the box showed it) goes into the
    // document's warehouse, as a line whose warehouse is gone does.
    line(WorkTable::BuyRk, goodsA, 5, 8, kGroupAll);
    const qint64 receipt = PostPurchaseReceipt(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("三号仓")));
    EXPECT_EQ(one(db(), QStringLiteral("select store from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), receipt}}).s("store"),
              QStringLiteral("三号仓"));
    EXPECT_DOUBLE_EQ(StoreRow(db(), kGroupAll, goodsA).total, 6);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("三号仓"), goodsA).total, 9);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("三号仓"), goodsA).amount, 80);
    EXPECT_TRUE(BooksBalance(db()));
}
