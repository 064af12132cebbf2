// Transfers between warehouses (移库调拨): same cost in and out, the two documents numbered
// N and N + 1 against the pseudo partner, an empty 调出仓库, the checks in their order and the
// refusal of a transfer with nothing left to move, or a line that moves nothing.
#include "core/stock/transfer.h"
#include "stock_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::stock;
using namespace syt::test;

// Each test starts from goods A with 10 at 10 (value 100) in 一号仓 and 5 at 13 (value 65) in 二号仓, so
// the goods hold 15 at a value of 165 and the next two documents posted are numbered 3 and 4.
class TransferTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        receive(goodsA, kStoreOne, 10, 10);  // bseqid 1
        receive(goodsA, kStoreTwo, 5, 13);   // bseqid 2
    }
    // Writes one transfer work-table line at price 0; the tests below show that the cost moved
    // comes from the source row, not from the line.
    void move(int goodsid, const QString& from, double qty) { line(WorkTable::StoreYd, goodsid, qty, 0, from); }
    // Builds the entry with 一号仓 as 调出仓库 and 二号仓 as 调入仓库 by default; tests that need another pair
    // or an empty source pass their own.
    TransferEntry transfer(const QString& from = kStoreOne, const QString& to = kStoreTwo) { return TransferBetween(from, to); }
};

TEST_F(TransferTest, MovesAtTheSourceCostInTwoDocuments)
{
    const QVariantMap jxcBefore = jxc(goodsA);
    const QVariantMap packBefore = packno(goodsA);
    move(goodsA, kStoreOne, 4);
    QStringList waits;
    // The callback collects the progress texts: here the goods' waiting message, then an empty
    // string that clears it.
    const TransferPosted t = PostTransfer(db(), transfer(), [&](const QString& s) { waits << s; });
    EXPECT_EQ(t.moveOut, 3);
    EXPECT_EQ(t.moveIn, 4);
    EXPECT_EQ(waits, (QStringList{QStringLiteral("正在处理移库商品：抛光砖，请稍候..."), QString()}));

    const StockFigures from = StoreRow(db(), kStoreOne, goodsA);
    EXPECT_DOUBLE_EQ(from.total, 6);
    EXPECT_DOUBLE_EQ(from.amount, 60);
    EXPECT_DOUBLE_EQ(from.price, 10);
    const StockFigures to = StoreRow(db(), kStoreTwo, goodsA);
    EXPECT_DOUBLE_EQ(to.total, 9);
    EXPECT_DOUBLE_EQ(to.amount, 105);
    // 二号仓 now holds 5 at 13 plus 4 at 10, which is 9 pieces worth 105, so its average is 105 / 9 =
    // 11.666667.
    EXPECT_DOUBLE_EQ(to.price, 11.666667);
    // The goods' stock, statistics and counters do not move.
    const StockFigures all = StockRowOf(db(), goodsA);
    // Only warehouse rows change; the goods row stays at 15 and 165 because the stock only changes
    // warehouse.
    EXPECT_DOUBLE_EQ(all.total, 15);
    EXPECT_DOUBLE_EQ(all.amount, 165);
    EXPECT_EQ(jxc(goodsA), jxcBefore);
    EXPECT_EQ(packno(goodsA), packBefore);
    EXPECT_TRUE(packthno(goodsA).isEmpty());

    // count() is used here to read a single value, the pseudo partner's companyid, not a number of
    // rows.
    const qint64 pseudo = count(QStringLiteral("select companyid from t_company_info where companyinfo='临时往来单位'"));
    const QVariantMap out = lines(3).value(0);
    EXPECT_EQ(out["ywlx"].toString(), QStringLiteral("异动移出"));
    EXPECT_EQ(out["store"].toString(), kStoreOne);
    EXPECT_DOUBLE_EQ(out["total"].toDouble(), -4);
    EXPECT_DOUBLE_EQ(out["amount"].toDouble(), -40);
    EXPECT_DOUBLE_EQ(out["price"].toDouble(), 10);
    EXPECT_EQ(out["companyid"].toLongLong(), pseudo);
    const QVariantMap in = lines(4).value(0);
    EXPECT_EQ(in["ywlx"].toString(), QStringLiteral("异动移入"));
    EXPECT_EQ(in["store"].toString(), kStoreTwo);
    EXPECT_DOUBLE_EQ(in["total"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(in["amount"].toDouble(), 40);
    EXPECT_EQ(in["bz"].toString(), QStringLiteral("易碎"));

    const QVariantMap ho = header(3);
    EXPECT_EQ(ho["ywlx"].toString(), QStringLiteral("异动移出"));
    EXPECT_DOUBLE_EQ(ho["amount"].toDouble(), -40);
    EXPECT_DOUBLE_EQ(ho["yjs"].toDouble(), -40);
    EXPECT_DOUBLE_EQ(ho["wjs"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(ho["yhje"].toDouble(), 0);
    EXPECT_EQ(ho["store"].toString(), QString());
    // The move-out header leaves store empty and names the target in bz, while the move-in header
    // below puts its own warehouse in store and the source in bz.
    EXPECT_EQ(ho["bz"].toString(), kStoreTwo);
    const QVariantMap hi = header(4);
    EXPECT_DOUBLE_EQ(hi["amount"].toDouble(), 40);
    EXPECT_DOUBLE_EQ(hi["yjs"].toDouble(), 40);
    EXPECT_EQ(hi["store"].toString(), kStoreTwo);
    EXPECT_EQ(hi["bz"].toString(), kStoreOne);
    EXPECT_EQ(hi["companyid"].toLongLong(), pseudo);
    // A posted transfer empties its work table, so the same lines cannot be posted twice.
    EXPECT_EQ(WorkLineCount(db(), WorkTable::StoreYd), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(TransferTest, ThePseudoPartnerIsMadeOnceWithItsClass)
{
    // With the partner classes gone, the posting has to create both the 期初新增 class and the base 全部
    // above it; after two transfers each exists only once.
    db().exec(QStringLiteral("delete from t_kh_class"));
    for (int i = 0; i < 2; ++i) {
        move(goodsA, kStoreOne, 1);
        PostTransfer(db(), transfer());
    }
    const QVariantMap p = row(QStringLiteral("select * from t_company_info where companyinfo='临时往来单位'"));
    EXPECT_EQ(p["khmc"].toString(), QStringLiteral("期初新增"));
    EXPECT_EQ(p["pym"].toString(), QStringLiteral("lswldw"));
    EXPECT_EQ(p["bz"].toString(), QStringLiteral("临时往来单位"));
    // The pseudo partner takes the id right after the fixture's supplier.
    EXPECT_EQ(p["companyid"].toLongLong(), supplier + 1);
    const QVariantMap cls = row(QStringLiteral("select * from t_kh_class where khmc='期初新增'"));
    EXPECT_EQ(cls["parentname"].toString(), QStringLiteral("全部"));
    EXPECT_EQ(cls["IsBase"].toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='全部' and IsBase=1")), 1);
    // Two transfers of two documents each give four headers, all pointing to the one pseudo
    // partner.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where companyid=:c").replace(
                  QStringLiteral(":c"), p["companyid"].toString())),
              4);
    // The transfers never touch its balance.
    EXPECT_DOUBLE_EQ(p["amountyf"].toDouble(), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(TransferTest, EdgeRowsOfTheSourceAndTheTarget)
{
    // B has no row in 一号仓: the source goes negative at no value, the target gets cost 0.
    move(goodsB, kStoreOne, 3);
    // A leaves 一号仓 whole: nothing left there, at the cost it left at.
    move(goodsA, kStoreOne, 10);
    // A picked from 二号仓, the target itself: out and back into the same row.
    move(goodsA, kStoreTwo, 2);
    // A line whose warehouse is gone moves from 调出仓库: one more out of 一号仓, at the
    // cost it keeps once empty.
    move(goodsA, QStringLiteral("已拆除的仓"), 1);
    // Each of the four lines gives one move-out line and one move-in line, kept in the order
    // written.
    const TransferPosted t = PostTransfer(db(), transfer());

    const StockFigures bFrom = StoreRow(db(), kStoreOne, goodsB);
    EXPECT_DOUBLE_EQ(bFrom.total, -3);
    EXPECT_DOUBLE_EQ(bFrom.amount, 0);
    EXPECT_DOUBLE_EQ(bFrom.price, 0);
    const StockFigures bTo = StoreRow(db(), kStoreTwo, goodsB);
    EXPECT_DOUBLE_EQ(bTo.total, 3);
    EXPECT_DOUBLE_EQ(bTo.amount, 0);
    EXPECT_DOUBLE_EQ(bTo.price, 0);
    // 一号仓 loses 10, then 1 more from the gone warehouse's line, which leaves -1 at the price it
    // held, 10, for a value of -10.
    const StockFigures aFrom = StoreRow(db(), kStoreOne, goodsA);
    EXPECT_DOUBLE_EQ(aFrom.total, -1);
    EXPECT_DOUBLE_EQ(aFrom.amount, -10);
    EXPECT_DOUBLE_EQ(aFrom.price, 10);
    const StockFigures aTo = StoreRow(db(), kStoreTwo, goodsA);
    EXPECT_DOUBLE_EQ(aTo.total, 16);
    // 二号仓 takes 10 at 10 and 1 at 10, and its own 2 go out at 11 and come back at 11: 5 + 10 + 1 =
    // 16 pieces and 65 + 100 + 10 = 175.
    EXPECT_DOUBLE_EQ(aTo.amount, 175);
    EXPECT_EQ(lines(t.moveOut).size(), 4);
    EXPECT_EQ(lines(t.moveIn).size(), 4);
    EXPECT_EQ(lines(t.moveOut)[3]["store"].toString(), kStoreOne);
    EXPECT_DOUBLE_EQ(header(t.moveIn)["amount"].toDouble(), 100 + 2 * 11 + 10);  // 二号仓 at 165 / 15 after the first
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(TransferTest, ChecksRefuseInOrderAndWriteNothing)
{
    move(goodsA, kStoreOne, 1);
    const QString before = books();
    // Each case gives the entry's source, target and handler, and the field and message the
    // refusal must carry; in the third case the names are compared trimmed, so they count as one
    // warehouse.
    const struct {
        QString from, to, handler;
        EntryField field;
        QString message;
    } cases[] = {
        // 调入仓库 is looked at first, whatever 调出仓库 and the handler hold.
        {QString(), QStringLiteral(" "), QString(), EntryField::TargetWarehouse, QStringLiteral("请选择有效【调入仓库】")},
        {QStringLiteral("三号仓"), QStringLiteral("三号仓"), QString(), EntryField::TargetWarehouse,
         QStringLiteral("请选择有效【调入仓库】")},
        {QStringLiteral(" 一号仓"), QStringLiteral("一号仓 "), QString(), EntryField::TargetWarehouse,
         QStringLiteral("【调出仓库】与【调入仓库】相同仓库,无需做移库调拨")},
        {QString(), kStoreTwo, QStringLiteral("王五"), EntryField::Handler, QStringLiteral("请选择有效【经办人】")},
    };
    // The cases run in turn over the same work line, so a refusal must leave that line in place
    // for the next case.
    for (const auto& c : cases) {
        TransferEntry e = transfer(c.from, c.to);
        // The handler is overwritten with the case's, so the first three cases, which have no
        // handler, fail on the target, which shows the target is checked before the handler.
        e.handler = c.handler;
        try {
            PostTransfer(db(), e);
            ADD_FAILURE() << "posted " << c.message.toStdString();
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), c.field) << c.message.toStdString();
            EXPECT_EQ(r.message(), c.message);
        }
    }
    // No case writes any document, partner or stock row, so the books read the same as before the
    // first case.
    EXPECT_EQ(books(), before);
    EXPECT_EQ(WorkLineCount(db(), WorkTable::StoreYd), 1);
}

TEST_F(TransferTest, AnEmptySourceMovesEachLineFromItsPickedWarehouse)
{
    AddWarehouse(db(), QStringLiteral("三号仓"));
    move(goodsA, kStoreOne, 2);  // 一号仓 at 10
    move(goodsA, kStoreTwo, 1);  // 二号仓 at 13
    // With an empty source, each line leaves the warehouse it was picked from, at that warehouse's
    // cost: 2 at 10 and 1 at 13.
    const TransferPosted t = PostTransfer(db(), transfer(QString(), QStringLiteral("三号仓")));
    const QVector<QVariantMap> out = lines(t.moveOut);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0]["store"].toString(), kStoreOne);
    EXPECT_DOUBLE_EQ(out[0]["amount"].toDouble(), -20);
    EXPECT_EQ(out[1]["store"].toString(), kStoreTwo);
    EXPECT_DOUBLE_EQ(out[1]["amount"].toDouble(), -13);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsA).total, 8);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreTwo, goodsA).total, 4);
    const StockFigures to = StoreRow(db(), QStringLiteral("三号仓"), goodsA);
    EXPECT_DOUBLE_EQ(to.total, 3);
    // 三号仓 receives 3 pieces worth 20 + 13 = 33.
    EXPECT_DOUBLE_EQ(to.amount, 33);
    EXPECT_DOUBLE_EQ(header(t.moveIn)["amount"].toDouble(), 33);
    EXPECT_EQ(header(t.moveIn)["bz"].toString(), QString());  // the move-in names the empty source
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(TransferTest, ALineWhoseWarehouseIsGoneNeedsAKnownSource)
{
    move(goodsA, kStoreOne, 1);
    move(goodsA, QStringLiteral("已拆除的仓"), 1);
    const QString before = books();
    // Neither an empty source nor a source that no warehouse has gives the gone warehouse's line a
    // place to come from.
    for (const QString& from : {QString(), QStringLiteral("四号仓")}) {
        try {
            PostTransfer(db(), transfer(from, kStoreTwo));
            ADD_FAILURE() << "moved out of " << from.toStdString();
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), EntryField::Warehouse);
            EXPECT_EQ(r.message(), QStringLiteral("请选择有效【调出仓库】"));
        }
    }
    EXPECT_EQ(books(), before);
    // Both lines stay in the work table after the refusals.
    EXPECT_EQ(WorkLineCount(db(), WorkTable::StoreYd), 2);
}

TEST_F(TransferTest, NothingLeftToMoveIsRefused)
{
    move(goodsB, kStoreOne, 2);
    // Deleting goods B after its line was written leaves the transfer with no line whose goods
    // still exist.
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), goodsB}});
    const QString before = books();
    try {
        PostTransfer(db(), transfer());
        ADD_FAILURE() << "two empty documents posted";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.field(), EntryField::Lines);
        EXPECT_EQ(r.message(), QStringLiteral("移库单中的商品都已被删除，没有可以移库的商品，请作废本单"));
    }
    EXPECT_EQ(books(), before);  // neither headers nor the pseudo partner
    EXPECT_EQ(WorkLineCount(db(), WorkTable::StoreYd), 1);
    // An empty transfer does nothing at all.
    VoidWorkTable(db(), WorkTable::StoreYd);
    // An empty 调入仓库 is refused when a line is present, but with no lines at all the empty entry
    // passes and writes nothing, so an empty line list is looked at before the target.
    const TransferPosted t = PostTransfer(db(), TransferEntry{});
    EXPECT_EQ(t.moveOut, 0);
    EXPECT_EQ(books(), before);
    // Nor does a line of 0 pieces out of a warehouse: refused, naming it, beside one that moves.
    move(goodsA, kStoreOne, 2);
    // The 0-piece line is written second, beside a 2-piece line from the same warehouse, so the
    // refusal names row 2 and the goods' id and name.
    move(goodsA, kStoreOne, 0);
    try {
        PostTransfer(db(), transfer());
        ADD_FAILURE() << "a line of nothing posted";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.field(), EntryField::Lines);
        EXPECT_EQ(r.message(), QStringLiteral("第2行的商品[%1]抛光砖移动数量为0，没有可移的库存：请修改数量或删除这一行").arg(goodsA));
    }
    EXPECT_EQ(books(), before);
    // The refusal leaves both lines in the work table for editing.
    EXPECT_EQ(WorkLineCount(db(), WorkTable::StoreYd), 2);
}
