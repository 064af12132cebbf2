// Stock-taking (盘点盈亏) and stock surplus (库存报溢): the cost rules, the rows each line
// sets or moves, the checks in their order, and what a refused or failed posting leaves.
#include "core/stock/stocklines.h"
#include "core/stock/stocktaking.h"
#include "core/stock/transfer.h"
#include "stock_fixture.h"
#include "support/failing_writes.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::stock;
using namespace syt::test;

// Fixture for stock-taking and surplus postings: a test queues work lines with the helpers below,
// then posts them with a CountEntry built by countEntry().
class StockCountTest : public StockTest {
protected:
    // Goods A: 10 at 10.00 in 一号仓, then 5 at 13.00 in 二号仓 (average 11, latest 13).
    void stockA()
    {
        // The order of the two receipts matters: the 13 into 二号仓 comes last, so it is the latest
        // purchase price that the LatestPurchase tests expect.
        receive(goodsA, kStoreOne, 10, 10);
        receive(goodsA, kStoreTwo, 5, 13);
    }
    // Queues a count line on the CheckCk work table. qty is the counted quantity, not the
    // difference, and the price is 0 because the posting takes its cost from the entry's rule.
    void counted(int goodsid, const QString& store, double qty) { line(WorkTable::CheckCk, goodsid, qty, 0, store); }
    // Defaults to the average-cost rule in 一号仓. The padded remark lets the header check show that
    // it is stored trimmed.
    CountEntry countEntry(CostRule rule = CostRule::AverageCost, const QString& warehouse = kStoreOne)
    {
        CountEntry e;
        e.warehouse = warehouse;
        e.handler = QStringLiteral("张三");
        e.date = QDate(2025, 3, 1);
        e.remark = QStringLiteral(" 月末盘点 ");
        e.rule = rule;
        return e;
    }
};

TEST_F(StockCountTest, GainAndLossAtTheWarehouseAverageCost)
{
    // Trace: 一号仓 books 10 and counts 12, a gain of 2 at 10 worth 20. 二号仓 books 5 and counts 4, a
    // loss of 1 at 13 worth -13. The goods go from 15 worth 165 to 16 worth 172, which is 10.75
    // each, and the header takes 20 - 13 = 7.
    stockA();
    counted(goodsA, kStoreOne, 12);  // book 10: gain 2 at 10
    counted(goodsA, kStoreTwo, 4);   // book 5: loss 1 at 13
    QStringList waits;
    // The callback gets a wait text before each line and an empty string after it. The two
    // receipts took document numbers 1 and 2, so the count is 3.
    const qint64 n = PostStockCount(db(), countEntry(), [&](const QString& t) { waits << t; });
    EXPECT_EQ(n, 3);
    EXPECT_EQ(waits, (QStringList{QStringLiteral("正在处理盘点商品：抛光砖，请稍候..."), QString(),
                                  QStringLiteral("正在处理盘点商品：抛光砖，请稍候..."), QString()}));

    // The warehouse rows take the count at count x cost and keep their price.
    const StockFigures one = StoreRow(db(), kStoreOne, goodsA);
    EXPECT_DOUBLE_EQ(one.total, 12);
    EXPECT_DOUBLE_EQ(one.amount, 120);
    EXPECT_DOUBLE_EQ(one.price, 10);
    const StockFigures two = StoreRow(db(), kStoreTwo, goodsA);
    EXPECT_DOUBLE_EQ(two.total, 4);
    EXPECT_DOUBLE_EQ(two.amount, 52);
    EXPECT_DOUBLE_EQ(two.price, 13);
    // The goods' stock moves by the differences and is re-averaged after each line.
    const StockFigures all = StockRowOf(db(), goodsA);
    EXPECT_DOUBLE_EQ(all.total, 16);
    EXPECT_DOUBLE_EQ(all.amount, 172);
    EXPECT_DOUBLE_EQ(all.price, 10.75);

    const QVariantMap x = jxc(goodsA);
    EXPECT_DOUBLE_EQ(x["totalyk"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(x["amountyk"].toDouble(), 7);
    EXPECT_DOUBLE_EQ(x["total"].toDouble(), 16);
    EXPECT_DOUBLE_EQ(x["amount"].toDouble(), 172);
    // Both running counters advance per line and keep the average after the line.
    EXPECT_EQ(packno(goodsA)["packno"].toInt(), 4);
    EXPECT_DOUBLE_EQ(packno(goodsA)["pjcb"].toDouble(), 10.75);
    EXPECT_DOUBLE_EQ(packno(goodsA)["zjjj"].toDouble(), 13);  // the purchase price stays
    // packthno counts only the two count lines, while packno's 4 is the two receipts plus the same
    // two lines.
    EXPECT_EQ(packthno(goodsA)["packthno"].toInt(), 2);
    EXPECT_DOUBLE_EQ(packthno(goodsA)["pjcb"].toDouble(), 10.75);

    const QVector<QVariantMap> l = lines(n);
    ASSERT_EQ(l.size(), 2);
    // Per line: total is count minus book, amount is that difference times the warehouse cost, and
    // book is the quantity stored in pdqtotal.
    const struct {
        QString store;
        double price, total, amount, book;
    } want[] = {{kStoreOne, 10, 2, 20, 10}, {kStoreTwo, 13, -1, -13, 5}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(l[i]["ywlx"].toString(), QStringLiteral("盘点盈亏"));
        EXPECT_EQ(l[i]["companyid"].toInt(), 1);
        EXPECT_EQ(l[i]["store"].toString(), want[i].store);
        EXPECT_DOUBLE_EQ(l[i]["price"].toDouble(), want[i].price);
        EXPECT_DOUBLE_EQ(l[i]["total"].toDouble(), want[i].total);
        EXPECT_DOUBLE_EQ(l[i]["amount"].toDouble(), want[i].amount);
        EXPECT_DOUBLE_EQ(l[i]["pdqtotal"].toDouble(), want[i].book);
        EXPECT_EQ(l[i]["jbrid"].toInt(), handler);
        EXPECT_EQ(l[i]["bz"].toString(), QStringLiteral("易碎"));
        EXPECT_EQ(l[i]["tjyf"].toString(), QStringLiteral("2025-03"));
    }
    const QVariantMap h = header(n);
    EXPECT_EQ(h["ywlx"].toString(), QStringLiteral("盘点盈亏"));
    EXPECT_EQ(h["companyid"].toInt(), 1);
    EXPECT_DOUBLE_EQ(h["amount"].toDouble(), 7);
    // A count has no money side, so the header leaves its settlement columns null rather than 0.
    EXPECT_TRUE(h["yjs"].isNull());
    EXPECT_TRUE(h["wjs"].isNull());
    EXPECT_TRUE(h["yhje"].isNull());
    // A count names its warehouses on its lines only. A surplus header names its warehouse.
    EXPECT_EQ(h["store"].toString(), QString());
    EXPECT_EQ(h["bz"].toString(), QStringLiteral("月末盘点"));
    EXPECT_EQ(h["fsrq"].toString(), QStringLiteral("2025-03-01 00:00:00"));
    // No money side at all.
    for (const char* t : {"t_yfjs_detail", "t_ysjs_detail", "t_js_detail", "t_sz_detail"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where bseqid=%2").arg(QLatin1String(t)).arg(n)), 0) << t;
    // Posting empties the work table it read.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_check_ck")), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// The warehouse row is set to the count at the latest price 13, the 10 on hand included: the
// line books what that changed, the gain of 10 at 13 and the 10 on hand revalued from 10 to
// 13, and the goods' row moves by the same 160.
TEST_F(StockCountTest, LatestPurchasePriceRevaluesTheCountedRow)
{
    stockA();
    counted(goodsA, kStoreOne, 20);  // book 10 worth 100
    const qint64 n = PostStockCount(db(), countEntry(CostRule::LatestPurchase));
    const StockFigures one = StoreRow(db(), kStoreOne, goodsA);
    EXPECT_DOUBLE_EQ(one.total, 20);
    // 20 at 13 is 260. The 160 change over the old 100 is 10 gained at 13 (130) plus 10 on hand
    // revalued by 3 (30).
    EXPECT_DOUBLE_EQ(one.amount, 260);
    EXPECT_DOUBLE_EQ(one.price, 13);
    const StockFigures all = StockRowOf(db(), goodsA);
    EXPECT_DOUBLE_EQ(all.total, 25);
    EXPECT_DOUBLE_EQ(all.amount, 325);
    EXPECT_DOUBLE_EQ(all.price, 13);
    EXPECT_DOUBLE_EQ(lines(n)[0]["price"].toDouble(), 13);
    EXPECT_DOUBLE_EQ(lines(n)[0]["total"].toDouble(), 10);
    // The line amount of 160 is not total times price (130). It carries the revaluation too, so
    // the header, the jxc gain and the goods row all move by the same 160.
    EXPECT_DOUBLE_EQ(lines(n)[0]["amount"].toDouble(), 160);
    EXPECT_DOUBLE_EQ(header(n)["amount"].toDouble(), 160);
    EXPECT_DOUBLE_EQ(jxc(goodsA)["amountyk"].toDouble(), 160);
    EXPECT_DOUBLE_EQ(jxc(goodsA)["amount"].toDouble(), 325);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(StockCountTest, GoodsWithoutRowsAreCountedAtCostZero)
{
    // Goods B was never in stock nor bought: both rules give cost 0.
    for (const CostRule rule : {CostRule::AverageCost, CostRule::LatestPurchase}) {
        // Each pass counts 3 in 一号仓. The first finds no row and gains 3; the second finds 3 and
        // gains 0.
        counted(goodsB, kStoreOne, 3);
        PostStockCount(db(), countEntry(rule));
    }
    const StockFigures one = StoreRow(db(), kStoreOne, goodsB);
    EXPECT_DOUBLE_EQ(one.total, 3);  // the second count found the first as its book
    EXPECT_DOUBLE_EQ(one.amount, 0);
    EXPECT_DOUBLE_EQ(one.price, 0);
    EXPECT_DOUBLE_EQ(StockRowOf(db(), goodsB).total, 3);
    EXPECT_DOUBLE_EQ(jxc(goodsB)["totalyk"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(jxc(goodsB)["amountyk"].toDouble(), 0);
    // A count equal to the book still writes its line and advances the counters.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where ywlx='盘点盈亏'")), 2);
    // No receipts came first, so the second posting is document 2. Its difference is 0, yet its
    // line is still written.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select total from t_bill_detail where bseqid=2")), 0);
    EXPECT_EQ(packno(goodsB)["packno"].toInt(), 2);
    EXPECT_EQ(packthno(goodsB)["packthno"].toInt(), 2);
    EXPECT_TRUE(BooksBalance(db()));
}

// A transfer out of a warehouse that never held goods B leaves warehouse rows (-4 and +4)
// but no goods row; the count that follows books the difference to the goods, not the count.
TEST_F(StockCountTest, AGoodsRowMissingBesideWarehouseRowsStartsFromTheDifference)
{
    // Moves 4 of goods B out of 一号仓, which never held it. 一号仓 ends at -4 and 二号仓 at +4.
    line(WorkTable::StoreYd, goodsB, 4, 0, kStoreOne);
    PostTransfer(db(), TransferBetween(kStoreOne, kStoreTwo));
    ASSERT_FALSE(StockRowOf(db(), goodsB).found);

    // The goods row is created from the gain of 5. That equals 1 + 4 over the two warehouses, not
    // the counted 1.
    counted(goodsB, kStoreOne, 1);  // book -4: a gain of 5
    PostStockCount(db(), countEntry());
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsB).total, 1);
    EXPECT_DOUBLE_EQ(StockRowOf(db(), goodsB).total, 5);  // 1 here and 4 in 二号仓
    EXPECT_DOUBLE_EQ(jxc(goodsB)["totalyk"].toDouble(), 5);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(StockCountTest, LinesCountInTurnAndFallBackToTheDocumentWarehouse)
{
    stockA();
    counted(goodsA, kStoreOne, 12);
    // Lines post in turn, so this line's book is the 12 the line above set. 8 - 12 gives -4.
    counted(goodsA, kStoreOne, 8);                        // sees 12 as its book
    // Its warehouse does not exist, so the line counts in the entry's 二号仓. That warehouse books 5,
    // and the count of 6 gives +1.
    counted(goodsA, QStringLiteral("已拆除的仓"), 6);  // its warehouse is gone: counted in 二号仓
    const qint64 n = PostStockCount(db(), countEntry(CostRule::AverageCost, kStoreTwo));
    const QVector<QVariantMap> l = lines(n);
    ASSERT_EQ(l.size(), 3);
    EXPECT_DOUBLE_EQ(l[0]["pdqtotal"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(l[1]["pdqtotal"].toDouble(), 12);
    EXPECT_DOUBLE_EQ(l[1]["total"].toDouble(), -4);
    EXPECT_EQ(l[2]["store"].toString(), kStoreTwo);
    EXPECT_DOUBLE_EQ(l[2]["total"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsA).total, 8);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreTwo, goodsA).total, 6);
    // 8 in 一号仓 plus 6 in 二号仓.
    EXPECT_DOUBLE_EQ(StockRowOf(db(), goodsA).total, 14);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(StockCountTest, ATypedZeroIsACountOfZero)
{
    stockA();
    for (const QString& store : {kStoreOne, kStoreTwo}) {
        StockLineInput in;
        in.goodsid = QString::number(goodsA);
        in.store = store;
        in.quantity = QStringLiteral("0");
        // With zeroIsQuantity on, the typed "0" is stored as a quantity of 0.
        in.zeroIsQuantity = true;
        EXPECT_EQ(AddStockLine(db(), WorkTable::CheckCk, in), QString());
    }
    PostStockCount(db(), countEntry());
    // Everything gone: the goods' stock is 0 worth 0, costed at the 13 the last stock left at.
    const StockFigures all = StockRowOf(db(), goodsA);
    EXPECT_DOUBLE_EQ(all.total, 0);
    EXPECT_DOUBLE_EQ(all.amount, 0);
    EXPECT_DOUBLE_EQ(all.price, 13);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsA).total, 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreTwo, goodsA).total, 0);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(StockCountTest, AddingLinesFollowsTheQuantityRuleOfEachScreen)
{
    // Each case gives the screen, the typed goods id, quantity and price, and the zero switch. It
    // then gives the expected refusal (empty when accepted) and the stored total and amount. For
    // example, YdRk 3 at 2.5 stores 7.5, a blank quantity stores 1, and CheckRk with "0" and the
    // switch off stores 1.
    const struct {
        WorkTable table;
        QString goodsid, quantity, price;
        bool zero;
        QString refusal;
        double total, amount;
    } cases[] = {
        {WorkTable::CheckCk, QString::number(goodsA), QStringLiteral("0"), {}, true, {}, 0, 0},
        {WorkTable::CheckCk, QString::number(goodsA), QStringLiteral(" "), {}, true, {}, 1, 0},
        {WorkTable::CheckCk, QString::number(goodsA), QStringLiteral("0.0"), {}, false, {}, 0, 0},
        {WorkTable::CheckRk, QString::number(goodsA), QStringLiteral("0"), {}, false, {}, 1, 0},
        {WorkTable::StoreYd, QString::number(goodsA), QString(), {}, false, {}, 1, 0},
        {WorkTable::YdRk, QString::number(goodsA), QStringLiteral("3"), QStringLiteral("2.5"), false, {}, 3, 7.5},
        {WorkTable::YdCk, QString::number(goodsA), QStringLiteral("2"), QString(), false, {}, 2, 0},
        {WorkTable::YdRk, QString(), QStringLiteral("3"), QStringLiteral("1"), false, QStringLiteral("请重新选择商品信息！"), 0, 0},
        {WorkTable::CheckCk, QStringLiteral("999"), QStringLiteral("3"), {}, true, QStringLiteral("请检查商品信息后重新录入！"), 0, 0},
        {WorkTable::YdRk, QString::number(goodsA), QStringLiteral("3x"), QStringLiteral("1"), false,
         QStringLiteral("数量“3x”不是有效的数字，请重新输入"), 0, 0},
    };
    for (const auto& c : cases) {
        // Emptied before each case so that row() finds exactly the one line this case adds.
        VoidWorkTable(db(), c.table);
        StockLineInput in;
        in.goodsid = c.goodsid;
        // Padded on purpose: the stored store must be the trimmed 一号仓.
        in.store = QStringLiteral(" 一号仓 ");
        in.quantity = c.quantity;
        in.price = c.price;
        in.zeroIsQuantity = c.zero;
        const QString table = WorkTableName(c.table);
        EXPECT_EQ(AddStockLine(db(), c.table, in), c.refusal) << table.toStdString();
        if (!c.refusal.isEmpty()) {
            // A refused input adds no work line.
            EXPECT_EQ(WorkLineCount(db(), c.table), 0);
            continue;
        }
        const QVariantMap r = row(QStringLiteral("select * from %1").arg(table));
        EXPECT_DOUBLE_EQ(r["total"].toDouble(), c.total) << table.toStdString();
        EXPECT_EQ(r["store"].toString(), kStoreOne);
        EXPECT_EQ(r["company"].toString(), QStringLiteral("抛光砖"));
        EXPECT_EQ(r["bz"].toString(), QString());
        // Only screens whose work table carries a price have an amount to check.
        if (WorkTableHasPrice(c.table)) {
            EXPECT_DOUBLE_EQ(r["amount"].toDouble(), c.amount);
        }
    }
}

TEST_F(StockCountTest, ChecksRefuseInOrderAndWriteNothing)
{
    stockA();
    counted(goodsA, kStoreOne, 12);
    const QString before = books();
    // The cases show the order of the checks. In case 2 a warehouse missing from this shop is
    // reported even though handler and rule are also empty. In case 3 the handler is reported
    // before the missing rule. Case 4 refuses an unknown handler.
    const struct {
        QString warehouse, handler;
        CostRule rule;
        EntryField field;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("张三"), CostRule::AverageCost, EntryField::Warehouse, QStringLiteral("请选择有效【盈亏仓库】")},
        {QStringLiteral("三号仓"), QString(), CostRule::None, EntryField::Warehouse, QStringLiteral("请选择有效【盈亏仓库】")},
        {kStoreOne, QString(), CostRule::None, EntryField::Handler, QStringLiteral("请选择有效【经办人】")},
        {kStoreOne, QStringLiteral("王五"), CostRule::AverageCost, EntryField::Handler, QStringLiteral("请选择有效【经办人】")},
        {kStoreOne, QStringLiteral("张三"), CostRule::None, EntryField::CostRule, QStringLiteral("请选择一种盘点成本价格策略")},
    };
    for (const auto& c : cases) {
        CountEntry e = countEntry(c.rule, c.warehouse);
        // countEntry sets 张三, so the case's handler, empty included, replaces it.
        e.handler = c.handler;
        try {
            PostStockCount(db(), e);
            ADD_FAILURE() << "posted " << c.message.toStdString();
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), c.field);
            EXPECT_EQ(r.message(), c.message);
        }
    }
    // After every refusal the books are unchanged and the queued line is still there.
    EXPECT_EQ(books(), before);
    EXPECT_EQ(WorkLineCount(db(), WorkTable::CheckCk), 1);
    // An empty work table posts nothing and refuses nothing.
    VoidWorkTable(db(), WorkTable::CheckCk);
    // An all-default entry is not refused when the work table is empty, so the empty table is
    // handled before any field check.
    EXPECT_EQ(PostStockCount(db(), CountEntry{}), 0);
    EXPECT_EQ(books(), before);
}

TEST_F(StockCountTest, AFailureRollsTheWholePostingBack)
{
    stockA();
    counted(goodsA, kStoreOne, 12);
    counted(goodsA, kStoreTwo, 1);
    const QString before = books();
    // Every header insert now fails, so the posting throws partway through.
    FailWrites(db(), QStringLiteral("no_headers"), QStringLiteral("insert"), QStringLiteral("t_bill_header"));
    EXPECT_THROW(PostStockCount(db(), countEntry()), DbError);
    // The whole posting rolls back: the rows are as before and both work lines remain to be posted
    // again.
    EXPECT_EQ(books(), before);
    EXPECT_EQ(WorkLineCount(db(), WorkTable::CheckCk), 2);
}

TEST_F(StockCountTest, LinesOfDeletedGoodsAreSkipped)
{
    stockA();
    counted(goodsB, kStoreOne, 5);
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), goodsB}});
    // The only line names a deleted goods. It is skipped, but the header is still written and its
    // number is returned.
    const qint64 n = PostStockCount(db(), countEntry());
    // Nothing countable was left: the document is its header alone.
    EXPECT_DOUBLE_EQ(header(n)["amount"].toDouble(), 0);
    EXPECT_TRUE(lines(n).isEmpty());
    EXPECT_FALSE(StoreRow(db(), kStoreOne, goodsB).found);
    // The skipped line is still cleared from the work table.
    EXPECT_EQ(WorkLineCount(db(), WorkTable::CheckCk), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

class StockSurplusTest : public StockCountTest {
protected:
    // Queues a surplus line on CheckRk. qty is the quantity added, not a counted total.
    void surplus(int goodsid, double qty, const QString& store = kStoreOne)
    {
        line(WorkTable::CheckRk, goodsid, qty, 0, store);
    }
};

TEST_F(StockSurplusTest, RaisesBothRowsAtTheRuleCost)
{
    stockA();
    surplus(goodsA, 3);
    QStringList waits;
    // Trace: 一号仓 costs 10, so 3 arrive worth 30 and it goes to 13 worth 130. The goods go from 15
    // worth 165 to 18 worth 195, which is 10.833333 each.
    const qint64 n = PostStockSurplus(db(), countEntry(), [&](const QString& t) { waits << t; });
    EXPECT_EQ(waits.first(), QStringLiteral("正在处理报溢商品：抛光砖，请稍候..."));
    const StockFigures one = StoreRow(db(), kStoreOne, goodsA);
    EXPECT_DOUBLE_EQ(one.total, 13);
    EXPECT_DOUBLE_EQ(one.amount, 130);
    EXPECT_DOUBLE_EQ(one.price, 10);
    const StockFigures all = StockRowOf(db(), goodsA);
    EXPECT_DOUBLE_EQ(all.total, 18);
    EXPECT_DOUBLE_EQ(all.amount, 195);
    EXPECT_DOUBLE_EQ(all.price, 10.833333);
    const QVariantMap x = jxc(goodsA);
    EXPECT_DOUBLE_EQ(x["totalby"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(x["amountby"].toDouble(), 30);
    // A surplus books to the totalby and amountby columns and leaves the count's totalyk alone.
    EXPECT_DOUBLE_EQ(x["totalyk"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(x["total"].toDouble(), 18);
    EXPECT_DOUBLE_EQ(packno(goodsA)["pjcb"].toDouble(), 10.833333);
    EXPECT_EQ(packthno(goodsA)["packthno"].toInt(), 1);
    const QVariantMap l = lines(n).value(0);
    EXPECT_EQ(l["ywlx"].toString(), QStringLiteral("库存报溢"));
    // byqtotal keeps the 10 on hand before the surplus, and the count's pdqtotal stays null.
    EXPECT_DOUBLE_EQ(l["byqtotal"].toDouble(), 10);
    EXPECT_TRUE(l["pdqtotal"].isNull());
    EXPECT_DOUBLE_EQ(l["amount"].toDouble(), 30);
    const QVariantMap h = header(n);
    EXPECT_EQ(h["store"].toString(), kStoreOne);  // a surplus names its warehouse
    EXPECT_DOUBLE_EQ(h["amount"].toDouble(), 30);
    EXPECT_EQ(h["companyid"].toInt(), 1);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(StockSurplusTest, EveryLineGoesToTheWarehouseOfThePosting)
{
    stockA();
    receive(goodsB, kStoreOne, 4, 7);
    // Lines added for 一号仓, posted after the warehouse became 二号仓.
    surplus(goodsA, 2);
    surplus(goodsA, 1);
    surplus(goodsB, 5);
    // All three lines were queued for 一号仓, but each posts to the entry's 二号仓.
    const qint64 n = PostStockSurplus(db(), countEntry(CostRule::LatestPurchase, kStoreTwo));
    const QVector<QVariantMap> l = lines(n);
    ASSERT_EQ(l.size(), 3);
    for (const QVariantMap& r : l)
        EXPECT_EQ(r["store"].toString(), kStoreTwo);
    // Both lines of A at the latest price 13; B arrives where it had no row at its own.
    EXPECT_DOUBLE_EQ(l[0]["price"].toDouble(), 13);
    EXPECT_DOUBLE_EQ(l[1]["price"].toDouble(), 13);
    // The second line of A sees 5 on hand plus the 2 the first line added.
    EXPECT_DOUBLE_EQ(l[1]["byqtotal"].toDouble(), 7);
    const StockFigures a = StoreRow(db(), kStoreTwo, goodsA);
    EXPECT_DOUBLE_EQ(a.total, 8);
    // 5 worth 65 plus 3 at 13 worth 39 gives 8 worth 104.
    EXPECT_DOUBLE_EQ(a.amount, 104);
    const StockFigures b = StoreRow(db(), kStoreTwo, goodsB);
    EXPECT_DOUBLE_EQ(b.total, 5);
    EXPECT_DOUBLE_EQ(b.amount, 35);
    // B's latest purchase price is the 7 paid into 一号仓.
    EXPECT_DOUBLE_EQ(b.price, 7);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsA).total, 10);
    // 26 + 13 for A plus 35 for B.
    EXPECT_DOUBLE_EQ(header(n)["amount"].toDouble(), 74);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(StockSurplusTest, ANegativeQuantityLowersTheStock)
{
    stockA();
    surplus(goodsA, 1);
    // The stored total is set to -2 directly, bypassing AddStockLine.
    db().exec(QStringLiteral("update t_check_rk set total=-2"));  // as the line editor may leave it
    PostStockSurplus(db(), countEntry());
    // -2 at 10 takes 一号仓 to 8 worth 80 and the goods to 13.
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsA).total, 8);
    EXPECT_DOUBLE_EQ(StoreRow(db(), kStoreOne, goodsA).amount, 80);
    EXPECT_DOUBLE_EQ(StockRowOf(db(), goodsA).total, 13);
    EXPECT_DOUBLE_EQ(jxc(goodsA)["amountby"].toDouble(), -20);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(StockSurplusTest, ChecksRefuseWithTheSurplusTexts)
{
    surplus(goodsA, 1);
    const QString before = books();
    const struct {
        QString warehouse;
        CostRule rule;
        EntryField field;
        QString message;
    } cases[] = {
        {QStringLiteral("  "), CostRule::AverageCost, EntryField::Warehouse, QStringLiteral("请选择有效【报溢仓库】")},
        {kStoreOne, CostRule::None, EntryField::CostRule, QStringLiteral("请选择一种报溢成本价格策略")},
    };
    for (const auto& c : cases) {
        try {
            PostStockSurplus(db(), countEntry(c.rule, c.warehouse));
            ADD_FAILURE() << "posted " << c.message.toStdString();
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), c.field);
            EXPECT_EQ(r.message(), c.message);
        }
    }
    EXPECT_EQ(books(), before);
    // The refused postings leave the queued surplus line in place.
    EXPECT_EQ(WorkLineCount(db(), WorkTable::CheckRk), 1);
}
