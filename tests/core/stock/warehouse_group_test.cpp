// A group of the warehouse tree (a node with warehouses under it, "全部" above all) is no
// warehouse: every posting that names one as the warehouse stock goes into or out of refuses
// it with its own message and writes nothing, while a "全部" with nothing under it (a shop
// with one warehouse) is a warehouse. Stock booked into "全部" before a warehouse was added
// under it leaves it by a transfer, and by nothing else: a line picked from its row is
// refused by every other document, and 仓库维护 no longer leaves stock there (it moves it
// into the warehouse added under it, or refuses the add).
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_return.h"
#include "core/masterdata/stockview.h"
#include "core/pos/heldbills.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/pos/cart.h"
#include "core/pos/retail_return.h"
#include "core/pos/retail_sale.h"
#include "core/stock/otherstock.h"
#include "core/stock/stocktaking.h"
#include "core/stock/transfer.h"
#include "stock_fixture.h"
#include "support/failing_writes.h"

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
    // The refusal names the group and what is under it before the box's own words.
    const std::pair<QString, QString> groups[] = {
        {kGroupAll, QStringLiteral("【全部】已成为仓库分类（下有【一号仓】、【二号仓】、【总仓】），不能记入库存：")},
        {QStringLiteral("总仓"), QStringLiteral("【总仓】已成为仓库分类（下有【三号仓】），不能记入库存：")},
    };
    for (const auto& [group, said] : groups) {
        for (const Kind& k : Kinds()) {
            SCOPED_TRACE(std::string(k.name) + " into " + group.toStdString());
            lineOf(k);
            const QString before = EveryRow(db());
            try {
                k.post(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), group), kStoreOne);
                ADD_FAILURE() << "posted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.message(), said + k.refusal);
                EXPECT_EQ(r.field(), k.table == WorkTable::StoreYd ? EntryField::TargetWarehouse : EntryField::Warehouse);
            }
            EXPECT_EQ(EveryRow(db()), before);
            VoidWorkTable(db(), k.table);
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_store where store in ('全部','总仓')")), 0);
}

// A 采购入库 open on 一号仓 while another computer adds 三号仓 under it (taking its stock by a
// transfer, and the open line along): the refusal names what 一号仓 became, where its stock
// went and what to do, not the bare words of an empty box. A group that held nothing says
// so by saying nothing of stock; one left holding stock by an earlier release says that.
TEST_F(WarehouseGroupTest, AWarehouseThatBecameAGroupIsNamedWithWhereItsStockWent)
{
    line(WorkTable::BuyRk, goodsA, 2, 12, kStoreOne);
    const CodeEditResult added = AddWarehouseTakingStock(db(), QStringLiteral("三号仓"), kStoreOne, QString());
    ASSERT_EQ(added.status, CodeEdit::Added);
    const qint64 moveOut = db().scalar(QStringLiteral("select bseqid from t_bill_header where ywlx='异动移出'")).toLongLong();
    ASSERT_GT(moveOut, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select store from t_buy_rk")).toString(), QStringLiteral("三号仓"));
    const auto refusalOf = [this](const QString& warehouse) {
        try {
            PostPurchaseReceipt(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), warehouse));
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), EntryField::Warehouse);
            return r.message();
        }
        return QStringLiteral("posted");
    };
    const QString before = EveryRow(db());
    EXPECT_EQ(refusalOf(kStoreOne), QStringLiteral("【一号仓】已成为仓库分类（下有【三号仓】），不能记入库存；"
                                                   "它的库存已由移库调拨（单号%1）移到【三号仓】：请选择有效【存放仓库】")
                                        .arg(moveOut));
    EXPECT_EQ(EveryRow(db()), before);

    // 二号仓 held nothing when 四号仓 went under it; then an earlier release's row of stock in it.
    ASSERT_EQ(AddCodeNode(db(), CodeTable::Warehouses, QStringLiteral("四号仓"), kStoreTwo, QString()).status, CodeEdit::Added);
    EXPECT_EQ(refusalOf(kStoreTwo), QStringLiteral("【二号仓】已成为仓库分类（下有【四号仓】），不能记入库存：请选择有效【存放仓库】"));
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('二号仓',:g,3,36,12)"),
              {{QStringLiteral(":g"), goodsB}});
    EXPECT_EQ(refusalOf(kStoreTwo), QStringLiteral("【二号仓】已成为仓库分类（下有【四号仓】），不能记入库存；它还有库存"
                                                   "（1种商品，数量3.00，金额36.00），请先用移库调拨移到具体仓库：请选择有效【存放仓库】"));
    // A name no warehouse has keeps the box's own words.
    EXPECT_EQ(refusalOf(QStringLiteral("五号仓")), QStringLiteral("请选择有效【存放仓库】"));

    // Chosen anew, the receipt goes where the stock went.
    db().exec(QStringLiteral("delete from t_store where store='二号仓'"));
    EXPECT_GT(PostPurchaseReceipt(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("三号仓"))), 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("三号仓"), goodsA).total, 12);
    EXPECT_TRUE(BooksBalance(db()));
}

// The rule sits where a warehouse's row is written, so that no door can miss it: every way of
// moving a stock row, into 全部 and into 总仓 below it, is refused there, naming the group, and
// leaves nothing behind; only the way out of a group (a transfer's source) writes its row.
TEST_F(WarehouseGroupTest, TheOneWriterOfAWarehouseRowRefusesAGroupWhateverTheDoor)
{
    AddWarehouse(db(), QStringLiteral("总仓"));
    db().exec(QStringLiteral("insert into t_store_info(store,parentname,IsBase) values('三号仓','总仓',0)"));
    const auto moving = [](double qty, double value) {
        StockMove m;
        m.qty = m.createTotal = qty;
        m.value = m.createAmount = value;
        return m;
    };
    struct Door {
        const char* name;
        bool out;  // takes stock out: refused as a line out of the group's stock
        std::function<void(Db&, const QString&, int)> write;
    };
    const Door doors[] = {
        {"stock in", false, [&](Db& d, const QString& g, int id) { MoveStock(d, StockKey::Store(g, id), moving(2, 24)); }},
        {"value alone (a price adjusted)", false,
         [&](Db& d, const QString& g, int id) { MoveStock(d, StockKey::Store(g, id), moving(0, 3)); }},
        {"a value taken off", false, [&](Db& d, const QString& g, int id) { MoveStock(d, StockKey::Store(g, id), moving(0, -3)); }},
        {"stock out", true,
         [&](Db& d, const QString& g, int id) { StockOutUpdate(d, StockKey::Store(g, id), posting::StockRow{}, 2, 20, 10); }},
        {"a warehouse row and its goods' row", false,
         [&](Db& d, const QString& g, int id) { MoveStoreAndGoods(d, g, id, posting::StockRow{}, ReadStock(d, StockKey::Goods(id)), moving(2, 24)); }},
        {"a count", false,
         [&](Db& d, const QString& g, int id) { SetStoreAndGoods(d, g, id, posting::StockRow{}, ReadStock(d, StockKey::Goods(id)), 5, 50, 10); }},
        // The way out takes stock out; flagged on a move that adds, it is no way in.
        {"stock in flagged as the way out", false,
         [&](Db& d, const QString& g, int id) {
             StockMove in = moving(2, 24);
             in.leavesGroup = true;
             MoveStock(d, StockKey::Store(g, id), in);
         }},
    };
    for (const QString& group : {kGroupAll, QStringLiteral("总仓")}) {
        for (const Door& door : doors) {
            SCOPED_TRACE(std::string(door.name) + " into " + group.toStdString());
            const QString before = EveryRow(db());
            try {
                Transaction t(db());
                door.write(db(), group, goodsA);
                ADD_FAILURE() << "written";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.message(), door.out ? GroupStockRefusal(group) : GroupBookingRefusal(group));
                EXPECT_EQ(r.field(), EntryField::Lines);
            }
            EXPECT_EQ(EveryRow(db()), before);
        }
    }
    // The way out: a transfer's source writes the group's row.
    {
        Transaction t(db());
        StockMove out = moving(-2, -20);
        out.leavesGroup = true;
        MoveStock(db(), StockKey::Store(kGroupAll, goodsA), out);
        t.commit();
    }
    EXPECT_DOUBLE_EQ(StoreRow(db(), kGroupAll, goodsA).total, -2);
    // A warehouse's row is written as ever.
    {
        Transaction t(db());
        MoveStock(db(), StockKey::Store(QStringLiteral("三号仓"), goodsA), moving(2, 20));
        t.commit();
    }
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("三号仓"), goodsA).total, 2);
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
        EXPECT_EQ(r.message(), QStringLiteral("【全部】已成为仓库分类（下有【三号仓】），不能记入库存；它还有库存（1种商品，"
                                              "数量6.00，金额60.00），请先用移库调拨移到具体仓库：请选择有效【调入仓库】"));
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

// The shop that saw it: one warehouse, 全部 alone, holds 10 of goods A at 20 and 4 of goods B
// at 2.50; then an earlier release let 一号仓 be added under it, and 全部 became a group that
// still holds the stock.
class StockLeftInAGroupTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        db().exec(QStringLiteral("delete from t_store_info where store<>'全部'"));
        receive(goodsA, kGroupAll, 10, 20);
        receive(goodsB, kGroupAll, 4, 2.5);
    }
    void addOneUnderAll()
    {
        db().exec(QStringLiteral("insert into t_store_info(store,parentname,IsBase) values('一号仓','全部',0)"));
    }
    // The till's cart as the settlement dialog totals it, paid in cash.
    qint64 settleCart()
    {
        pos::RetailSaleEntry e;
        e.businessDate = QDate(2025, 3, 1);
        e.tender.total = Cents(pos::ReadCartTotals(db()).amount) / 100.0;
        e.tender.due = e.tender.total;
        e.tender.cash = e.tender.total;
        return pos::PostRetailSale(db(), e).bseqid;
    }
    void tillLine(const QString& store, double quantity)
    {
        ASSERT_EQ(pos::AddPickedLine(db(), goodsA, store, QStringLiteral("30"), FloatToStr(quantity), false).status,
                  pos::AddLineResult::Added);
    }
};

TEST_F(StockLeftInAGroupTest, ALineFromItsRowIsRefusedByEveryDocumentButATransfer)
{
    addOneUnderAll();
    struct Case {
        const char* name;
        WorkTable table;
        std::function<void()> lines;
        std::function<qint64()> post;
        QString message = QStringLiteral("【全部】是仓库分类，其库存请先用移库调拨移到具体仓库");
    };
    const DocumentEntry intoOne = entry(QStringLiteral("0"), QStringLiteral("0"), QString(), kStoreOne);
    const Case cases[] = {
        // 实盘数量 8 of the row "全部 | 10.00 | 20.00", counted in 一号仓's document.
        {"盘点", WorkTable::CheckCk, [&] { line(WorkTable::CheckCk, goodsA, 8, 0, kGroupAll); },
         [&] { return PostStockCount(db(), countEntry(intoOne)); }},
        {"销售出库", WorkTable::SaleCk, [&] { line(WorkTable::SaleCk, goodsA, 2, 30, kGroupAll); },
         [&] { return PostSalesDelivery(db(), intoOne); }},
        {"异动出库", WorkTable::YdCk, [&] { line(WorkTable::YdCk, goodsA, 2, 20, kGroupAll); },
         [&] { return PostOtherStockOut(db(), intoOne); }},
        {"采购退货", WorkTable::BuyTh, [&] { line(WorkTable::BuyTh, goodsA, 2, 20, kGroupAll); },
         [&] { return PostPurchaseReturn(db(), intoOne); }},
        // The till: a sale from the row, and a return into it (a line of -2) beside a sale
        // from 一号仓; the cashier is told which line to delete and pick again.
        {"零售出库", WorkTable::Sale, [&] { tillLine(kGroupAll, 2); }, [&] { return settleCart(); },
         QStringLiteral("第1行的商品[%1]抛光砖是从【全部】选的，【全部】现在是仓库分类，不能从它销售：请删除这一行，"
                        "重新扫码或从具体仓库选择")
             .arg(goodsA)},
        {"零售退货", WorkTable::Sale,
         [&] {
             tillLine(kStoreOne, 3);
             tillLine(kGroupAll, -2);
         },
         [&] { return settleCart(); },
         QStringLiteral("第2行的商品[%1]抛光砖是从【全部】选的，【全部】现在是仓库分类，不能从它销售：请删除这一行，"
                        "重新扫码或从具体仓库选择")
             .arg(goodsA)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.lines();
        const QString before = EveryRow(db());
        try {
            c.post();
            ADD_FAILURE() << "posted";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.message(), c.message);
            EXPECT_EQ(r.field(), EntryField::Lines);
        }
        EXPECT_EQ(EveryRow(db()), before);
        VoidWorkTable(db(), c.table);
    }

    // The way out: a transfer of 10 out of 全部 into 一号仓 at its cost, 20; then the
    // delivery of 2 from 一号仓 costs 40.
    line(WorkTable::StoreYd, goodsA, 10, 0, kGroupAll);
    ASSERT_GT(PostTransfer(db(), TransferBetween(QString(), kStoreOne)).moveOut, 0);
    const StockFigures inOne = StoreRow(db(), kStoreOne, goodsA);
    EXPECT_DOUBLE_EQ(inOne.total, 10);
    EXPECT_DOUBLE_EQ(inOne.amount, 200);
    EXPECT_DOUBLE_EQ(inOne.price, 20);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kGroupAll, goodsA).total, 0);
    line(WorkTable::SaleCk, goodsA, 2, 30, kStoreOne);
    const qint64 sale = PostSalesDelivery(db(), intoOne);
    const Row sold = one(db(), QStringLiteral("select store, cb, ml from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), sale}});
    EXPECT_EQ(sold.s("store"), kStoreOne);
    EXPECT_DOUBLE_EQ(sold.d("cb"), 40);
    EXPECT_DOUBLE_EQ(sold.d("ml"), 20);
    const StockFigures goods = StockRowOf(db(), goodsA);
    EXPECT_DOUBLE_EQ(goods.total, 8);
    EXPECT_DOUBLE_EQ(goods.amount, 160);
    EXPECT_DOUBLE_EQ(goods.price, 20);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(StockLeftInAGroupTest, AWarehouseAddedUnderAllMovesItsStockByATransferOrIsRefused)
{
    const CodeTable w = CodeTable::Warehouses;
    // Asked plainly, the add is refused: nothing written, and the way out said.
    const QString before = EveryRow(db());
    const CodeEditResult refused = AddCodeNode(db(), w, kStoreOne, kGroupAll, QString());
    EXPECT_EQ(refused.status, CodeEdit::ParentHoldsStock);
    EXPECT_EQ(refused.message, QStringLiteral("未新增【一号仓】：【全部】还有库存（2种商品，数量14.00，金额210.00），"
                                              "在它下面新增仓库会使它成为仓库分类；请把这些库存移到新仓库，或先用移库调拨移到别的仓库"));
    EXPECT_EQ(refused.question, QStringLiteral("【全部】的库存（2种商品，数量14.00，金额210.00）将用移库调拨全部移到新仓库【一号仓】，是否继续？"));
    EXPECT_EQ(EveryRow(db()), before);

    // A failure in the middle of the transfer takes the add back with it.
    FailWrites(db(), QStringLiteral("stop_move_in"), QStringLiteral("insert"), QStringLiteral("t_bill_header"));
    EXPECT_THROW(AddWarehouseTakingStock(db(), kStoreOne, kGroupAll, QString()), DbError);
    StopFailingWrites(db(), QStringLiteral("stop_move_in"), QStringLiteral("t_bill_header"));
    EXPECT_EQ(EveryRow(db()), before);

    // Taken: the stock moves whole into 一号仓 at its cost; the goods' rows do not move.
    const CodeEditResult added = AddWarehouseTakingStock(db(), QStringLiteral(" 一号仓 "), kGroupAll, QStringLiteral("新仓"));
    EXPECT_EQ(added.status, CodeEdit::Added);
    EXPECT_TRUE(IsWarehouseGroup(db(), kGroupAll));
    struct Expected {
        int goodsid;
        double total, amount, price;
    };
    for (const Expected& e : {Expected{goodsA, 10, 200, 20}, Expected{goodsB, 4, 10, 2.5}}) {
        SCOPED_TRACE(e.goodsid);
        const StockFigures moved = StoreRow(db(), kStoreOne, e.goodsid);
        EXPECT_DOUBLE_EQ(moved.total, e.total);
        EXPECT_DOUBLE_EQ(moved.amount, e.amount);
        EXPECT_DOUBLE_EQ(moved.price, e.price);
        EXPECT_FALSE(StoreRow(db(), kGroupAll, e.goodsid).found);
        const StockFigures goods = StockRowOf(db(), e.goodsid);
        EXPECT_DOUBLE_EQ(goods.total, e.total);
        EXPECT_DOUBLE_EQ(goods.amount, e.amount);
        EXPECT_DOUBLE_EQ(goods.price, e.price);
    }
    // Written as a transfer: 异动移出 out of 全部, 异动移入 into 一号仓, by the operator.
    const QVector<Row> headers = rows(db(), QStringLiteral("select ywlx, amount, store, bz, jbrid, userid from t_bill_header "
                                                           "where ywlx in ('异动移出','异动移入') order by bseqid"));
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0].s("ywlx"), QStringLiteral("异动移出"));
    EXPECT_DOUBLE_EQ(headers[0].d("amount"), -210);
    EXPECT_EQ(headers[0].s("bz"), kStoreOne);
    EXPECT_EQ(headers[1].s("ywlx"), QStringLiteral("异动移入"));
    EXPECT_DOUBLE_EQ(headers[1].d("amount"), 210);
    EXPECT_EQ(headers[1].s("store"), kStoreOne);
    EXPECT_EQ(headers[1].s("bz"), kGroupAll);
    EXPECT_EQ(headers[1].i("jbrid"), 1);
    const QVector<Row> lines = rows(db(), QStringLiteral("select ywlx, store, total, amount, price from t_bill_detail "
                                                         "where ywlx in ('异动移出','异动移入') order by bseqid, goodsid"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].s("store"), kGroupAll);
    EXPECT_DOUBLE_EQ(lines[0].d("total"), -10);
    EXPECT_DOUBLE_EQ(lines[0].d("amount"), -200);
    EXPECT_EQ(lines[3].s("store"), kStoreOne);
    EXPECT_DOUBLE_EQ(lines[3].d("total"), 4);
    EXPECT_DOUBLE_EQ(lines[3].d("amount"), 10);
    EXPECT_DOUBLE_EQ(lines[3].d("price"), 2.5);
    EXPECT_TRUE(GroupStockNotices(db()).isEmpty());

    // 全部 is a group now: a second warehouse goes under it plainly. Under 一号仓, which holds
    // stock, neither an add nor a move of 二号仓 is taken.
    EXPECT_EQ(AddCodeNode(db(), w, kStoreTwo, kGroupAll, QString()).status, CodeEdit::Added);
    EXPECT_EQ(AddCodeNode(db(), w, QStringLiteral("三号仓"), kStoreOne, QString()).status, CodeEdit::ParentHoldsStock);
    const CodeEditResult moved = ModifyCodeNode(db(), w, kStoreTwo, kStoreTwo, kStoreOne, QString());
    EXPECT_EQ(moved.status, CodeEdit::ParentHoldsStock);
    EXPECT_EQ(moved.message, QStringLiteral("【一号仓】还有库存（2种商品，数量14.00，金额210.00），不能把仓库放到它下面；"
                                            "请先用移库调拨把它的库存移到别的仓库"));
    EXPECT_EQ(one(db(), QStringLiteral("select parentname from t_store_info where store='二号仓'")).s("parentname"), kGroupAll);
    EXPECT_TRUE(BooksBalance(db()));
}

// A purchase received into 全部 before 一号仓 was added under it (the add moved the stock) has
// its price adjusted: the adjustment lands where the goods now lie, 一号仓, whose cost and the
// goods' average agree, and no row of 全部 comes back. Where the goods lie in two warehouses
// under it, the adjustment is refused with the way out.
TEST_F(StockLeftInAGroupTest, APriceAdjustmentOfAnEarlierPurchaseAdjustsWhereTheGoodsNowLie)
{
    ASSERT_EQ(AddWarehouseTakingStock(db(), kStoreOne, kGroupAll, QString()).status, CodeEdit::Added);
    // 0.30 more on each of the 10 received: 3.00. The picker hands over the purchase line's
    // warehouse, 全部; the line is added for 一号仓.
    ASSERT_FALSE(AddAdjustmentLine(db(), {QString::number(goodsA), kGroupAll, QStringLiteral("10"), QStringLiteral("0.3")}));
    EXPECT_EQ(db().scalar(QStringLiteral("select store from t_buy_tj")).toString(), kStoreOne);
    // One of an earlier session still names 全部.
    line(WorkTable::BuyTj, goodsB, 4, -0.5, kGroupAll);
    const qint64 adjusted = PostPriceAdjustment(db(), entry(QStringLiteral("1"), QStringLiteral("0")));
    ASSERT_GT(adjusted, 0);
    const QVector<QVariantMap> posted = lines(adjusted);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[0].value(QStringLiteral("store")).toString(), kStoreOne);
    EXPECT_DOUBLE_EQ(posted[0].value(QStringLiteral("amount")).toDouble(), 3);
    EXPECT_EQ(posted[1].value(QStringLiteral("store")).toString(), kStoreOne);
    struct Expected {
        int goodsid;
        double amount, price;
    };
    for (const Expected& e : {Expected{goodsA, 203, 20.3}, Expected{goodsB, 8, 2}}) {
        SCOPED_TRACE(e.goodsid);
        const StockFigures one = StoreRow(db(), kStoreOne, e.goodsid);
        const StockFigures goods = StockRowOf(db(), e.goodsid);
        EXPECT_DOUBLE_EQ(one.amount, e.amount);
        EXPECT_DOUBLE_EQ(one.price, e.price);
        EXPECT_DOUBLE_EQ(goods.amount, e.amount);
        EXPECT_DOUBLE_EQ(goods.price, e.price);
        EXPECT_FALSE(StoreRow(db(), kGroupAll, e.goodsid).found);
    }
    EXPECT_TRUE(GroupStockNotices(db()).isEmpty());
    EXPECT_TRUE(BooksBalance(db()));

    // 二号仓 under 全部 takes 4 of goods A from 一号仓: which warehouse's cost is meant is no
    // longer one answer.
    ASSERT_EQ(AddCodeNode(db(), CodeTable::Warehouses, kStoreTwo, kGroupAll, QString()).status, CodeEdit::Added);
    line(WorkTable::StoreYd, goodsA, 4, 0, kStoreOne);
    ASSERT_GT(PostTransfer(db(), TransferBetween(kStoreOne, kStoreTwo)).moveOut, 0);
    const QString lead = QStringLiteral("商品[%1]抛光砖入库的【全部】现在是仓库分类，").arg(goodsA);
    const QString spread = lead + QStringLiteral("这种商品分放在【一号仓】、【二号仓】：请先用移库调拨把它移到其中一个仓库，再调价");
    const std::optional<AdjustmentRefusal> refused =
        AddAdjustmentLine(db(), {QString::number(goodsA), kGroupAll, QStringLiteral("6"), QStringLiteral("0.3")});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, spread);
    line(WorkTable::BuyTj, goodsA, 6, 0.3, kGroupAll);
    const QString before = EveryRow(db());
    try {
        PostPriceAdjustment(db(), entry());
        ADD_FAILURE() << "adjusted";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("第1行：") + spread);
    }
    EXPECT_EQ(EveryRow(db()), before);
    // The way out: all of it moved back into 一号仓, the adjustment lands there.
    line(WorkTable::StoreYd, goodsA, 4, 0, kStoreTwo);
    ASSERT_GT(PostTransfer(db(), TransferBetween(kStoreTwo, kStoreOne)).moveOut, 0);
    ASSERT_GT(PostPriceAdjustment(db(), entry()), 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsA).amount, 204.8);
    EXPECT_DOUBLE_EQ(StockRowOf(db(), goodsA).amount, 204.8);
    EXPECT_TRUE(BooksBalance(db()));
}

// A row of value without pieces that an earlier release left in a group leaves it by a
// transfer: the picker proposes all of the row (0 pieces), and the line moves the value.
TEST_F(StockLeftInAGroupTest, ARowOfValueAloneLeavesTheGroupByATransfer)
{
    ASSERT_EQ(AddWarehouseTakingStock(db(), kStoreOne, kGroupAll, QString()).status, CodeEdit::Added);
    // As the adjustment of an earlier release wrote it into 全部: 3.00 on 0 pieces.
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('全部',:g,0,3,0.3)"),
              {{QStringLiteral(":g"), goodsA}});
    db().exec(QStringLiteral("update t_stock set amount=amount+3 where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    EXPECT_EQ(GroupStockNotices(db()), QStringList{QStringLiteral("【全部】是仓库分类，其库存请先用移库调拨移到具体仓库"
                                                                  "（现有1种商品，数量0.00，金额3.00）")});

    const StockPick pick = PickStock(db(), int(StoreStockMode::Transfer), syt::StockRow{goodsA, kGroupAll, QString(), QString(), 0}, {});
    ASSERT_EQ(pick.status, StockPick::Picked);
    EXPECT_EQ(pick.choice.quantity, QStringLiteral("0.00"));
    const StockPick whole = PickStock(db(), int(StoreStockMode::Transfer), syt::StockRow{goodsA, kStoreOne, QString(), QString(), 10}, {});
    EXPECT_EQ(whole.choice.quantity, QStringLiteral("1"));

    // The line of 0 pieces picked from 全部's row moves its 3.00 into 一号仓.
    line(WorkTable::StoreYd, goodsA, 0, 0, kGroupAll);
    const TransferPosted t = PostTransfer(db(), TransferBetween(QString(), kStoreOne));
    ASSERT_GT(t.moveOut, 0);
    const QVector<QVariantMap> out = lines(t.moveOut);
    ASSERT_EQ(out.size(), 1);
    EXPECT_DOUBLE_EQ(out[0].value(QStringLiteral("amount")).toDouble(), -3);
    EXPECT_DOUBLE_EQ(lines(t.moveIn).value(0).value(QStringLiteral("amount")).toDouble(), 3);
    EXPECT_FALSE(StoreRow(db(), kGroupAll, goodsA).found);  // emptied, it goes
    const StockFigures one = StoreRow(db(), kStoreOne, goodsA);
    EXPECT_DOUBLE_EQ(one.total, 10);
    EXPECT_DOUBLE_EQ(one.amount, 203);
    EXPECT_DOUBLE_EQ(one.price, 20.3);
    EXPECT_TRUE(GroupStockNotices(db()).isEmpty());
}

// The tills' carts and held bills of a one-warehouse shop name 全部; the add of its second
// warehouse takes them along with the stock, and both sell from 一号仓.
TEST_F(StockLeftInAGroupTest, ACartAndAHeldBillOfAllSellFromTheWarehouseAddedUnderIt)
{
    tillLine(kGroupAll, 2);
    ASSERT_EQ(pos::HoldCart(db(), {QString(), QStringLiteral("零售价"), QString(), now}), 1);
    tillLine(kGroupAll, 1);
    line(WorkTable::SaleCk, goodsB, 1, 5, kGroupAll);

    ASSERT_EQ(AddWarehouseTakingStock(db(), kStoreOne, kGroupAll, QString()).status, CodeEdit::Added);
    for (const char* table : {"t_sale", "t_sale_gdqd", "t_sale_ck"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where store='一号仓'").arg(QLatin1String(table))), 1) << table;

    ASSERT_GT(settleCart(), 0);
    const qint64 held = db().scalar(QStringLiteral("select gdid from t_sale_gdqd")).toLongLong();
    ASSERT_EQ(pos::RecallHeldBill(db(), held).lines, 1);
    ASSERT_GT(settleCart(), 0);
    const StockFigures one = StoreRow(db(), kStoreOne, goodsA);
    EXPECT_DOUBLE_EQ(one.total, 7);
    EXPECT_DOUBLE_EQ(one.amount, 140);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where ywlx='零售出库' and store='一号仓'")), 2);
    EXPECT_TRUE(BooksBalance(db()));
}

// Where the add could not take a line along (it was added to a group left by an earlier
// release), the till says which line and what to do before any money is counted.
TEST_F(StockLeftInAGroupTest, ACartLineOfAGroupIsNamedWithWhatToDo)
{
    addOneUnderAll();
    tillLine(kStoreOne, 1);
    tillLine(kGroupAll, 2);
    const std::optional<pos::CartLineInGroup> g = pos::FindCartLineInGroup(db(), pos::ReadCart(db()));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->row, 2);
    EXPECT_EQ(g->message, QStringLiteral("第2行的商品[%1]抛光砖是从【全部】选的，【全部】现在是仓库分类，不能从它销售："
                                         "请删除这一行，重新扫码或从具体仓库选择")
                              .arg(goodsA));
    VoidWorkTable(db(), WorkTable::Sale);
    tillLine(kStoreOne, 1);
    EXPECT_FALSE(pos::FindCartLineInGroup(db(), pos::ReadCart(db())));
}
