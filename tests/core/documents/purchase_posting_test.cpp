// Posting purchase receipts and returns: the worked examples, the money cases, the checks
// in their order, and a hand-computed sequence over two warehouses that ends in negative
// stock, read back from every table it touches.
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/util/numbers.h"
#include "posting_fixture.h"
#include "support/failing_writes.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

class PurchaseReceiptTest : public PostingTest {};

TEST_F(PurchaseReceiptTest, WorkedExampleBooksEveryRecord)
{
    // 10 x 50 + 20 x 25 = 1000.
    line(WorkTable::BuyRk, goodsA, 10, 50);
    line(WorkTable::BuyRk, goodsB, 20, 25);
    std::vector<QString> waits;
    // Settled 600 from 工商银行 plus 50 discount makes yjs 650, leaving wjs 1000 - 650 = 350.
    const qint64 b = PostPurchaseReceipt(db(), entry(QStringLiteral("600"), QStringLiteral("50"), QStringLiteral("工商银行")),
                                         [&](const QString& t) { waits.push_back(t); });
    // The first document is numbered 1.
    EXPECT_EQ(b, 1);
    EXPECT_EQ(waits, (std::vector<QString>{QStringLiteral("正在处理入库商品：抛光砖，请稍候..."), QString(),
                                           QStringLiteral("正在处理入库商品：釉面砖，请稍候..."), QString()}));

    // one() also fails the test unless exactly one header exists.
    const Row h = one(db(), QStringLiteral("select * from t_bill_header"));
    EXPECT_EQ(h.i("bseqid"), 1);
    EXPECT_EQ(h.s("ywlx"), QStringLiteral("购进入库"));
    EXPECT_EQ(h.i("companyid"), supplier);
    EXPECT_DOUBLE_EQ(h.d("amount"), 1000);
    EXPECT_DOUBLE_EQ(h.d("yjs"), 650);
    EXPECT_DOUBLE_EQ(h.d("wjs"), 350);
    EXPECT_DOUBLE_EQ(h.d("yhje"), 50);
    EXPECT_EQ(h.i("userid"), 1);
    EXPECT_EQ(h.i("jbrid"), handler);
    EXPECT_EQ(h.s("store"), QString());
    EXPECT_EQ(h.s("fsrq"), QStringLiteral("2025-03-01 00:00:00"));
    EXPECT_EQ(h.s("czrq"), QStringLiteral("2025-03-02 09:30:15"));
    EXPECT_EQ(h.s("bz"), QStringLiteral("首批到货"));

    const QVector<Row> lines = rows(db(), QStringLiteral("select * from t_bill_detail order by ID"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].i("goodsid"), goodsA);
    EXPECT_DOUBLE_EQ(lines[0].d("price"), 50);
    EXPECT_DOUBLE_EQ(lines[0].d("total"), 10);
    EXPECT_DOUBLE_EQ(lines[0].d("amount"), 500);
    // A line with no warehouse of its own takes the entry's, 一号仓.
    EXPECT_EQ(lines[0].s("store"), QStringLiteral("一号仓"));
    // tjyf is the year and month of the entry date.
    EXPECT_EQ(lines[0].s("tjyf"), QStringLiteral("2025-03"));
    EXPECT_EQ(lines[0].s("bz"), QStringLiteral("易碎"));  // the goods' remark, not the line's
    for (const Row& l : lines) {
        EXPECT_EQ(l.i("bseqid"), 1);
        EXPECT_EQ(l.i("companyid"), supplier);
        EXPECT_EQ(l.i("jbrid"), handler);
        EXPECT_EQ(l.s("czrq"), h.s("czrq"));
    }

    // The supplier's running totals gain the bill's amount, yjs and wjs.
    const Row p = one(db(), QStringLiteral("select * from t_company_info where companyid=:c"), {{QStringLiteral(":c"), supplier}});
    EXPECT_DOUBLE_EQ(p.d("amountyf"), 1000);
    EXPECT_DOUBLE_EQ(p.d("yfyjs"), 650);
    EXPECT_DOUBLE_EQ(p.d("yfwjs"), 350);

    const Row o = one(db(), QStringLiteral("select * from t_yfjs_detail"));
    EXPECT_EQ(o.s("ywlx"), QStringLiteral("购进入库"));
    EXPECT_EQ(o.i("bseqid"), 1);
    EXPECT_EQ(o.s("companyinfo"), QStringLiteral("华南陶瓷厂"));
    EXPECT_DOUBLE_EQ(o.d("amount"), 1000);
    EXPECT_DOUBLE_EQ(o.d("yhje"), 50);
    EXPECT_DOUBLE_EQ(o.d("yjs"), 650);
    EXPECT_DOUBLE_EQ(o.d("wjs"), 350);

    const Row js = one(db(), QStringLiteral("select * from t_js_detail"));
    EXPECT_EQ(js.s("jslx"), QStringLiteral("应付"));
    EXPECT_DOUBLE_EQ(js.d("amount"), 1000);
    // jsamount is the money actually paid, 600, not the 650 that also counts the discount.
    EXPECT_DOUBLE_EQ(js.d("jsamount"), 600);
    EXPECT_DOUBLE_EQ(js.d("yhje"), 50);
    EXPECT_DOUBLE_EQ(js.d("yjs"), 650);
    EXPECT_DOUBLE_EQ(js.d("wjs"), 350);
    EXPECT_EQ(js.i("jsbseqid"), 1);

    // The payment goes out from the named account, so sr stays null and zczh is the account.
    const Row sz = one(db(), QStringLiteral("select * from t_sz_detail"));
    EXPECT_EQ(sz.s("szlb"), QStringLiteral("支出"));
    EXPECT_EQ(sz.s("szxm"), QStringLiteral("支付货款"));
    EXPECT_DOUBLE_EQ(sz.d("zc"), 600);
    EXPECT_EQ(sz.s("zczh"), QStringLiteral("工商银行"));
    EXPECT_TRUE(sz.isNull("sr"));
    EXPECT_EQ(sz.s("jsfs"), QString());
    EXPECT_DOUBLE_EQ(sz.d("amount"), 1000);
    EXPECT_DOUBLE_EQ(sz.d("yhje"), 50);
    EXPECT_EQ(sz.i("bseqid"), 1);
    EXPECT_EQ(sz.i("jsbseqid"), js.i("jsbseqid"));
    // kprq carries the posting time, the same as the header's czrq.
    EXPECT_EQ(sz.s("kprq"), h.s("czrq"));

    const Row bank = one(db(), QStringLiteral("select * from t_yh_detail where yhname='工商银行'"));
    EXPECT_DOUBLE_EQ(bank.d("zc"), 600);
    // 5000 - 600 = 4400.
    EXPECT_DOUBLE_EQ(bank.d("amount"), 4400);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// P and D decide which money rows a receipt of 1000.00 writes.
TEST_F(PurchaseReceiptTest, MoneyRowsFollowSettledAndDiscount)
{
    // For each settled/discount pair: which of the three money rows must exist, and the zc of the
    // cash row.
    const struct {
        const char* settled;
        const char* discount;
        bool openBill, settlement, cashBook;
        double cashZc;
    } cases[] = {
        {"950", "50", false, true, true, 950},   // settled in full: no open bill
        {"", "", true, false, false, 0},         // nothing paid: open bill of 1000, no rows
        {"0", "30", true, true, true, 0},        // a discount alone books a cash-book row of 0
    };
    // Each pass posts a new receipt of 1000 on the same database. The cash row is deleted first so
    // that its zc reflects only this pass and its creation is tested again.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settled) + "/" + c.discount);
        db().exec(QStringLiteral("delete from t_yh_detail where yhname='现金'"));
        line(WorkTable::BuyRk, goodsA, 10, 50);
        line(WorkTable::BuyRk, goodsB, 20, 25);
        // No account is given, so any payment goes to 现金.
        const qint64 b = PostPurchaseReceipt(db(), entry(QString::fromUtf8(c.settled), QString::fromUtf8(c.discount)));
        const Params byB{{QStringLiteral(":b"), b}};
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail where bseqid=%1").arg(b)), c.openBill ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail where bseqid=%1").arg(b)), c.settlement ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail where bseqid=%1").arg(b)), c.cashBook ? 1 : 0);
        if (c.openBill) {
            // For the empty case yjs is 0 and wjs 1000. For "0"/"30" yjs is 30 and wjs 970.
            EXPECT_DOUBLE_EQ(value(QStringLiteral("select wjs from t_yfjs_detail where bseqid=:b"), byB),
                             1000 - value(QStringLiteral("select yjs from t_bill_header where bseqid=:b"), byB));
        }
        // The cash account is created when missing, whatever was paid, and carries P.
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select zc from t_yh_detail where yhname='现金'")), c.cashZc);
        if (c.cashBook) {
            EXPECT_EQ(db().scalar(QStringLiteral("select zczh from t_sz_detail where bseqid=:b"), byB).toString(),
                      QStringLiteral("现金"));
        }
    }
    EXPECT_TRUE(BooksBalance(db()));
}

// The checks run in order, each refusing before anything is written and naming its box.
TEST_F(PurchaseReceiptTest, ChecksRefuseInOrderAndWriteNothing)
{
    line(WorkTable::BuyRk, goodsA, 10, 50);
    line(WorkTable::BuyRk, goodsB, 20, 25);
    // Creates the goods now, but its line is added only after the entry checks.
    const int goodsGone = AddGoods(db(), QStringLiteral("已删商品"));
    const struct {
        const char* what;
        std::function<void(DocumentEntry&)> edit;
        EntryField field;
        QString message;
    } cases[] = {
        {"partner empty", [](DocumentEntry& e) { e.partner = QStringLiteral("  "); }, EntryField::Partner,
         QStringLiteral("请选择有效【供货单位】")},
        {"partner unknown, handler empty too", [](DocumentEntry& e) { e.partner = QStringLiteral("华南陶瓷"); e.handler.clear(); },
         EntryField::Partner, QStringLiteral("请选择有效【供货单位】")},
        {"handler unknown", [](DocumentEntry& e) { e.handler = QStringLiteral("李四"); }, EntryField::Handler,
         QStringLiteral("请选择有效【经办人】")},
        {"warehouse empty", [](DocumentEntry& e) { e.warehouse.clear(); }, EntryField::Warehouse,
         QStringLiteral("请选择有效【存放仓库】")},
        {"warehouse unknown", [](DocumentEntry& e) { e.warehouse = QStringLiteral("三号仓"); }, EntryField::Warehouse,
         QStringLiteral("请选择有效【存放仓库】")},
        {"one cent above the total", [](DocumentEntry& e) { e.settled = QStringLiteral("950.01"); e.discount = QStringLiteral("50"); },
         EntryField::Settled, QStringLiteral("结算金额大于入库金额,请重新收入")},
        {"settled not a number", [](DocumentEntry& e) { e.settled = QStringLiteral("12元"); }, EntryField::Settled,
         QStringLiteral("结算金额“12元”不是有效的金额，请重新输入")},
        {"account shortened by Backspace", [](DocumentEntry& e) { e.account = QStringLiteral("工商"); }, EntryField::Account,
         QStringLiteral("账户【工商】不存在，请重新选择账户")},
    };
    // The entry has a valid settled 100, and each edit breaks one check. The second case breaks
    // both partner and handler to show that the partner is checked first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // entry("100") keeps the settled amount valid unless the case edits it.
        DocumentEntry e = entry(QStringLiteral("100"));
        c.edit(e);
        try {
            PostPurchaseReceipt(db(), e);
            ADD_FAILURE() << "posted";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), c.field);
            EXPECT_EQ(r.message(), c.message);
        }
    }
    // A line whose goods was deleted after it was added is named, not silently dropped.
    line(WorkTable::BuyRk, goodsGone, 1, 9);
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), goodsGone}});
    try {
        PostPurchaseReceipt(db(), entry());
        ADD_FAILURE() << "posted";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.field(), EntryField::Lines);
        // The message names the line position, the goods id and the goods' name.
        EXPECT_EQ(r.message(), QStringLiteral("第3行的商品[%1]已删商品已被删除，请删除这一行后再审核").arg(goodsGone));
    }
    // All three work lines survive the refusals.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 3);
    for (const char* t : {"t_bill_header", "t_bill_detail", "t_stock", "t_store", "t_jxc", "t_packno", "t_js_detail",
                          "t_sz_detail", "t_yfjs_detail"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;
    // A refusal must not leave a transaction open.
    EXPECT_FALSE(db().inTransaction());

    // Paying exactly the total passes; an empty work table posts nothing and says nothing.
    db().exec(QStringLiteral("delete from t_buy_rk where goodsid=:g"), {{QStringLiteral(":g"), goodsGone}});
    // 950 + 50 = 1000 exactly passes. It is numbered 1, so no refused call drew a number.
    EXPECT_EQ(PostPurchaseReceipt(db(), entry(QStringLiteral("950"), QStringLiteral("50"))), 1);
    // The work table is now empty, so this returns 0 without refusing.
    EXPECT_EQ(PostPurchaseReceipt(db(), entry()), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header")), 1);
    EXPECT_TRUE(BooksBalance(db()));
}

// A failure in the middle of the transaction leaves nothing behind and keeps the lines.
// A line of 10246.5 x 973.15 = 9971381.475 shows as 9971381.48 in the footer (half up), which
// "%.2f" on the binary double would make .47: paying the footer's figure is paying in full,
// a cent more is too much. The same for a price adjustment down by that figure.
TEST_F(PurchaseReceiptTest, AHalfCentTotalIsPaidAsTheFooterShowsIt)
{
    line(WorkTable::BuyRk, goodsA, 10246.5, 973.15);
    // The footer figures are computed from the work lines. Handing them to the entry makes the
    // posting compare the settled amount with the total as shown.
    const ShownLines shown = FiguresOf(ReadWorkLines(db(), WorkTable::BuyRk));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), shown.amount), QStringLiteral("9971381.48"));
    // One cent above the shown 9971381.48.
    DocumentEntry tooMuch = entry(QStringLiteral("9971381.49"));
    tooMuch.shown = shown;
    try {
        PostPurchaseReceipt(db(), tooMuch);
        ADD_FAILURE() << "a cent above the total posted";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.field(), EntryField::Settled);
        EXPECT_EQ(r.message(), QStringLiteral("结算金额大于入库金额,请重新收入"));
    }
    DocumentEntry paid = entry(QStringLiteral("9971381.48"));
    paid.shown = shown;
    const qint64 b = PostPurchaseReceipt(db(), paid);
    ASSERT_GT(b, 0);
    const Row h = one(db(), QStringLiteral("select amount, yjs, wjs from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), b}});
    // It owes its total as the footer shows it: settled in full, nothing open, no open bill;
    // the money paid is what was typed.
    EXPECT_EQ(h.d("amount"), 9971381.48);
    EXPECT_EQ(h.d("yjs"), 9971381.48);
    EXPECT_EQ(h.d("wjs"), 0.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail")), 0);
    // zc is the typed amount read back as a double, so it is compared within a tolerance.
    EXPECT_NEAR(value(QStringLiteral("select zc from t_sz_detail where bseqid=:b"), {{QStringLiteral(":b"), b}}), 9971381.48, 1e-6);

    // -973.15 x 10246.5 = -9971381.475, a reduction the footer shows as 9971381.48.
    const auto refused = AddAdjustmentLine(db(), {QString::number(goodsA), QStringLiteral("一号仓"), QStringLiteral("10246.5"),
                                                  QStringLiteral("-973.15")});
    ASSERT_FALSE(refused) << refused->message.toStdString();
    // Refunding a cent more than the shown reduction is refused.
    EXPECT_THROW(PostPriceAdjustment(db(), entry(QStringLiteral("9971381.49"))), Refusal);
    // The exact shown figure posts, under a later number than the receipt.
    EXPECT_GT(PostPriceAdjustment(db(), entry(QStringLiteral("9971381.48"))), b);
    // Both documents were settled in full, so neither leaves an open bill.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail")), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(PurchaseReceiptTest, FailureRollsBackEverything)
{
    line(WorkTable::BuyRk, goodsA, 10, 50);
    line(WorkTable::BuyRk, goodsB, 20, 25);
    // Makes inserts into t_js_detail fail under the name fail_settlement until StopFailingWrites
    // removes it.
    FailWrites(db(), QStringLiteral("fail_settlement"), QStringLiteral("insert"), QStringLiteral("t_js_detail"));
    // Settled 100 from the bank needs a settlement row, so the posting hits the failing insert and
    // throws DbError.
    EXPECT_THROW(PostPurchaseReceipt(db(), entry(QStringLiteral("100"), QString(), QStringLiteral("工商银行"))), DbError);
    EXPECT_FALSE(db().inTransaction());
    // The failure keeps both work lines.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 2);
    for (const char* t : {"t_bill_header", "t_bill_detail", "t_stock", "t_store", "t_jxc", "t_packno", "t_yfjs_detail"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;
    // The supplier's totals and the bank balance are untouched: 5000, as the fixture left it.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select amountyf from t_company_info")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select amount from t_yh_detail where yhname='工商银行'")), 5000);

    StopFailingWrites(db(), QStringLiteral("fail_settlement"), QStringLiteral("t_js_detail"));
    // With the failure removed, the same entry posts as document 1, so the failed call left no
    // number in use.
    EXPECT_EQ(PostPurchaseReceipt(db(), entry(QStringLiteral("100"), QString(), QStringLiteral("工商银行"))), 1);
    EXPECT_TRUE(BooksBalance(db()));
}

// The first receipt of a goods creates its rows at the line price; the same goods twice
// averages the second line on top of the first and runs the price record twice.
TEST_F(PurchaseReceiptTest, FirstReceiptAndTwoLinesOfOneGoods)
{
    // 10 x 13 to the entry's 一号仓 and 5 x 10 to 二号仓.
    line(WorkTable::BuyRk, goodsA, 10, 13);
    line(WorkTable::BuyRk, goodsA, 5, 10, QStringLiteral("二号仓"));
    // An unknown warehouse: 2 x 16 goes to the entry's 一号仓.
    line(WorkTable::BuyRk, goodsA, 2, 16, QStringLiteral("已拆除的仓库"));
    PostPurchaseReceipt(db(), entry());

    const StockFigures s = StockRowOf(db(), goodsA);
    // 10 + 5 + 2 = 17 pieces, and 130 + 50 + 32 = 212.
    EXPECT_DOUBLE_EQ(s.total, 17);
    EXPECT_DOUBLE_EQ(s.amount, 212);
    // The average 212 / 17 is kept to six places by Round6.
    EXPECT_DOUBLE_EQ(s.price, Round6(212.0 / 17));
    // Unknown line warehouse posts to the header's and carries its name.
    const StockFigures first = StoreRow(db(), QStringLiteral("一号仓"), goodsA);
    // 10 + 2 = 12 pieces worth 130 + 32 = 162, which gives 13.5.
    EXPECT_DOUBLE_EQ(first.total, 12);
    EXPECT_DOUBLE_EQ(first.amount, 162);
    EXPECT_DOUBLE_EQ(first.price, 13.5);
    const StockFigures two = StoreRow(db(), QStringLiteral("二号仓"), goodsA);
    EXPECT_DOUBLE_EQ(two.total, 5);
    EXPECT_DOUBLE_EQ(two.price, 10);
    // The line that went to the unknown warehouse is stored with 一号仓.
    EXPECT_EQ(db().scalar(QStringLiteral("select store from t_bill_detail where price=16")).toString(), QStringLiteral("一号仓"));

    const Row pack = one(db(), QStringLiteral("select * from t_packno"));
    // The cost record is run once per line, so three lines give 3. zjjj holds the last price 16,
    // zdjj the lowest 10 and zgjj the highest 16.
    EXPECT_EQ(pack.i("packno"), 3);
    EXPECT_DOUBLE_EQ(pack.d("zjjj"), 16);
    EXPECT_DOUBLE_EQ(pack.d("zdjj"), 10);
    EXPECT_DOUBLE_EQ(pack.d("zgjj"), 16);
    EXPECT_DOUBLE_EQ(pack.d("pjcb"), Round6(212.0 / 17));
    const Row jxc = one(db(), QStringLiteral("select * from t_jxc"));
    // The receipt totals in t_jxc equal the stock figures because this is the goods' first
    // movement.
    EXPECT_DOUBLE_EQ(jxc.d("totalcg"), 17);
    EXPECT_DOUBLE_EQ(jxc.d("amountcg"), 212);
    EXPECT_DOUBLE_EQ(jxc.d("total"), 17);
    EXPECT_DOUBLE_EQ(jxc.d("amount"), 212);
    EXPECT_TRUE(BooksBalance(db()));
}

class PurchaseReturnTest : public PostingTest {};

// The return's worked example: stock of 30 worth 600.00, 10 returned at 23.00, paid back.
TEST_F(PurchaseReturnTest, WorkedExample)
{
    line(WorkTable::BuyRk, goodsA, 30, 20);
    // 30 x 20 = 600, paid in full in cash.
    PostPurchaseReceipt(db(), entry(QStringLiteral("600")));
    // The return takes 10 out at its line price of 23, not at the average cost of 20.
    line(WorkTable::BuyTh, goodsA, 10, 23);
    const qint64 b = PostPurchaseReturn(db(), entry(QStringLiteral("230")));
    // Document 2, after the receipt's 1.
    EXPECT_EQ(b, 2);

    const StockFigures s = StockRowOf(db(), goodsA);
    // 30 - 10 = 20 and 600 - 230 = 370, so the price is 370 / 20 = 18.5.
    EXPECT_DOUBLE_EQ(s.total, 20);
    EXPECT_DOUBLE_EQ(s.amount, 370);
    EXPECT_DOUBLE_EQ(s.price, 18.5);
    const Row jxc = one(db(), QStringLiteral("select * from t_jxc"));
    EXPECT_DOUBLE_EQ(jxc.d("totalcg"), 20);
    EXPECT_DOUBLE_EQ(jxc.d("amountcg"), 370);
    const Row l = one(db(), QStringLiteral("select * from t_bill_detail where bseqid=2"));
    EXPECT_EQ(l.s("ywlx"), QStringLiteral("购进退货"));
    // Return lines carry a negative quantity and amount but a positive price.
    EXPECT_DOUBLE_EQ(l.d("total"), -10);
    EXPECT_DOUBLE_EQ(l.d("amount"), -230);
    EXPECT_DOUBLE_EQ(l.d("price"), 23);
    const Row h = one(db(), QStringLiteral("select * from t_bill_header where bseqid=2"));
    EXPECT_DOUBLE_EQ(h.d("amount"), -230);
    EXPECT_DOUBLE_EQ(h.d("yjs"), -230);
    EXPECT_DOUBLE_EQ(h.d("wjs"), 0);
    // Both documents are settled in full, so neither leaves an open bill.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail")), 0);
    const Row js = one(db(), QStringLiteral("select * from t_js_detail where bseqid=2"));
    EXPECT_DOUBLE_EQ(js.d("amount"), -230);
    EXPECT_DOUBLE_EQ(js.d("jsamount"), -230);
    const Row sz = one(db(), QStringLiteral("select * from t_sz_detail where bseqid=2"));
    // Money coming back is booked as income: sr 230 into 现金, with the bill's signed amount.
    EXPECT_EQ(sz.s("szlb"), QStringLiteral("收入"));
    EXPECT_EQ(sz.s("szxm"), QStringLiteral("收退货款"));
    EXPECT_DOUBLE_EQ(sz.d("sr"), 230);
    EXPECT_EQ(sz.s("srzh"), QStringLiteral("现金"));
    EXPECT_DOUBLE_EQ(sz.d("amount"), -230);
    const Row cash = one(db(), QStringLiteral("select * from t_yh_detail where yhname='现金'"));
    EXPECT_DOUBLE_EQ(cash.d("sr"), 230);
    EXPECT_DOUBLE_EQ(cash.d("zc"), 600);
    // Income 230 less the 600 paid for the receipt gives -370.
    EXPECT_DOUBLE_EQ(cash.d("amount"), -370);
    const Row p = one(db(), QStringLiteral("select * from t_company_info"));
    // 600 - 230 = 370, all of it settled.
    EXPECT_DOUBLE_EQ(p.d("amountyf"), 370);
    EXPECT_DOUBLE_EQ(p.d("yfyjs"), 370);
    EXPECT_DOUBLE_EQ(p.d("yfwjs"), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// Computed by hand: two receipts into two warehouses, then a return that takes more out of
// the second warehouse than it holds and returns goods from a warehouse that never held them.
TEST_F(PurchaseReturnTest, TwoWarehousesAndAReturnIntoNegativeStock)
{
    // Receipt 1: A 10 x 50 to the header warehouse, B 20 x 25 to 二号仓; 600 paid from the
    // bank with 50 discount.
    line(WorkTable::BuyRk, goodsA, 10, 50);
    // B goes to 二号仓 by the line's own warehouse.
    line(WorkTable::BuyRk, goodsB, 20, 25, QStringLiteral("二号仓"));
    EXPECT_EQ(PostPurchaseReceipt(db(), entry(QStringLiteral("600"), QStringLiteral("50"), QStringLiteral("工商银行"))), 1);
    // Receipt 2: A 5 x 65 into 二号仓, paid in cash.
    line(WorkTable::BuyRk, goodsA, 5, 65);
    // Here the entry's warehouse is 二号仓, so A's line without one lands there. 5 x 65 = 325 is paid
    // in cash.
    EXPECT_EQ(PostPurchaseReceipt(db(), entry(QStringLiteral("325"), QString(), QString(), QStringLiteral("二号仓"))), 2);
    // Return: A 12 x 60 out of 二号仓 (holds 5), B 2 x 30 out of 一号仓 (holds none);
    // 100 received into the bank, 20 allowance.
    line(WorkTable::BuyTh, goodsA, 12, 60, QStringLiteral("二号仓"));
    // B has no line warehouse, so it leaves 一号仓, which never held it.
    line(WorkTable::BuyTh, goodsB, 2, 30);
    // -(720 + 60) = -780. Received 100 plus allowance 20 makes yjs -120, leaving wjs -660.
    EXPECT_EQ(PostPurchaseReturn(db(), entry(QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("工商银行"))), 3);

    // Stock per warehouse.
    const struct {
        const char* store;
        int goods;
        double total, amount, price;
    } stores[] = {
        {"一号仓", goodsA, 10, 500, 50},
        {"二号仓", goodsA, -7, -395, 65},  // 5 in at 325, 12 out at 720: the cost it left at
        {"二号仓", goodsB, 20, 500, 25},
        {"一号仓", goodsB, -2, -60, 30},          // created by the return at its line price
    };
    // The trace names each warehouse and goods, so a failure shows which one.
    for (const auto& s : stores) {
        SCOPED_TRACE(std::string(s.store) + " " + std::to_string(s.goods));
        const StockFigures f = StoreRow(db(), QString::fromUtf8(s.store), s.goods);
        ASSERT_TRUE(f.found);
        EXPECT_DOUBLE_EQ(f.total, s.total);
        EXPECT_DOUBLE_EQ(f.amount, s.amount);
        EXPECT_DOUBLE_EQ(f.price, s.price);
    }
    // Stock per goods: A 15 at 825 (price 55) less 12 at 720; B 20 at 500 less 2 at 60.
    const StockFigures a = StockRowOf(db(), goodsA);
    // 15 - 12 = 3 and 825 - 720 = 105, so 105 / 3 = 35.
    EXPECT_DOUBLE_EQ(a.total, 3);
    EXPECT_DOUBLE_EQ(a.amount, 105);
    EXPECT_DOUBLE_EQ(a.price, 35);
    const StockFigures bs = StockRowOf(db(), goodsB);
    EXPECT_DOUBLE_EQ(bs.total, 18);
    EXPECT_DOUBLE_EQ(bs.amount, 440);
    // 20 - 2 = 18 and 500 - 60 = 440, so 440 / 18 = 24.444444 to six places.
    EXPECT_DOUBLE_EQ(bs.price, 24.444444);

    // Statistics and cost records.
    const Row ja = one(db(), QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    // totalcg and amountcg hold the net of receipts and returns: 15 - 12 and 825 - 720.
    EXPECT_DOUBLE_EQ(ja.d("totalcg"), 3);
    EXPECT_DOUBLE_EQ(ja.d("amountcg"), 105);
    EXPECT_DOUBLE_EQ(ja.d("total"), 3);
    EXPECT_DOUBLE_EQ(ja.d("amount"), 105);
    const Row pa = one(db(), QStringLiteral("select * from t_packno where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    EXPECT_EQ(pa.i("packno"), 3);  // two receipts, one return
    EXPECT_DOUBLE_EQ(pa.d("zjjj"), 65);
    EXPECT_DOUBLE_EQ(pa.d("zdjj"), 50);
    EXPECT_DOUBLE_EQ(pa.d("zgjj"), 65);
    EXPECT_DOUBLE_EQ(pa.d("pjcb"), 35);  // the goods' price after the return
    // The return writes its own record in t_packthno, numbered 1, with the price after the return.
    const Row ta = one(db(), QStringLiteral("select * from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    EXPECT_EQ(ta.i("packthno"), 1);
    EXPECT_DOUBLE_EQ(ta.d("pjcb"), 35);
    const Row pb = one(db(), QStringLiteral("select * from t_packno where goodsid=:g"), {{QStringLiteral(":g"), goodsB}});
    // Two for B: one receipt line and one return line.
    EXPECT_EQ(pb.i("packno"), 2);
    EXPECT_DOUBLE_EQ(pb.d("pjcb"), 24.444444);

    // Lines of the return.
    const QVector<Row> rl = rows(db(), QStringLiteral("select * from t_bill_detail where bseqid=3 order by ID"));
    ASSERT_EQ(rl.size(), 2);
    EXPECT_EQ(rl[0].s("store"), QStringLiteral("二号仓"));
    EXPECT_DOUBLE_EQ(rl[0].d("total"), -12);
    EXPECT_DOUBLE_EQ(rl[0].d("amount"), -720);
    // B's return line is stored with the entry's warehouse.
    EXPECT_EQ(rl[1].s("store"), QStringLiteral("一号仓"));
    EXPECT_DOUBLE_EQ(rl[1].d("amount"), -60);

    // Headers, open bills, settlement rows, cash book.
    const struct {
        qint64 b;
        double amount, yjs, wjs, yhje;
    } headers[] = {{1, 1000, 650, 350, 50}, {2, 325, 325, 0, 0}, {3, -780, -120, -660, -20}};
    for (const auto& h : headers) {
        const Row r = one(db(), QStringLiteral("select * from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), h.b}});
        EXPECT_DOUBLE_EQ(r.d("amount"), h.amount) << h.b;
        EXPECT_DOUBLE_EQ(r.d("yjs"), h.yjs) << h.b;
        EXPECT_DOUBLE_EQ(r.d("wjs"), h.wjs) << h.b;
        EXPECT_DOUBLE_EQ(r.d("yhje"), h.yhje) << h.b;
    }
    // Only documents 1 and 3 leave something open.
    const QVector<Row> open = rows(db(), QStringLiteral("select * from t_yfjs_detail order by bseqid"));
    ASSERT_EQ(open.size(), 2);
    EXPECT_DOUBLE_EQ(open[0].d("wjs"), 350);
    EXPECT_EQ(open[1].s("ywlx"), QStringLiteral("购进退货"));
    EXPECT_DOUBLE_EQ(open[1].d("amount"), -780);
    EXPECT_DOUBLE_EQ(open[1].d("yhje"), -20);
    EXPECT_DOUBLE_EQ(open[1].d("yjs"), -120);
    EXPECT_DOUBLE_EQ(open[1].d("wjs"), -660);
    // Each of the three documents was partly or fully paid, so each has a settlement row.
    const QVector<Row> js = rows(db(), QStringLiteral("select * from t_js_detail order by jsbseqid"));
    ASSERT_EQ(js.size(), 3);
    EXPECT_EQ(js[2].i("jsbseqid"), 3);
    EXPECT_EQ(js[2].s("ywlx"), QStringLiteral("购进退货"));
    EXPECT_DOUBLE_EQ(js[2].d("amount"), -780);
    EXPECT_DOUBLE_EQ(js[2].d("jsamount"), -100);
    EXPECT_DOUBLE_EQ(js[2].d("wjs"), -660);
    const QVector<Row> sz = rows(db(), QStringLiteral("select * from t_sz_detail order by jsbseqid"));
    ASSERT_EQ(sz.size(), 3);
    // Receipt 2 went out from 现金 because it named no account.
    EXPECT_EQ(sz[1].s("zczh"), QStringLiteral("现金"));
    EXPECT_DOUBLE_EQ(sz[1].d("zc"), 325);
    EXPECT_EQ(sz[2].s("szlb"), QStringLiteral("收入"));
    EXPECT_DOUBLE_EQ(sz[2].d("sr"), 100);
    EXPECT_EQ(sz[2].s("srzh"), QStringLiteral("工商银行"));
    EXPECT_DOUBLE_EQ(sz[2].d("amount"), -780);

    // Partner and accounts.
    const Row p = one(db(), QStringLiteral("select * from t_company_info"));
    // 1000 + 325 - 780 = 545, 650 + 325 - 120 = 855, and 350 + 0 - 660 = -310.
    EXPECT_DOUBLE_EQ(p.d("amountyf"), 545);
    EXPECT_DOUBLE_EQ(p.d("yfyjs"), 855);
    EXPECT_DOUBLE_EQ(p.d("yfwjs"), -310);
    const Row bank = one(db(), QStringLiteral("select * from t_yh_detail where yhname='工商银行'"));
    EXPECT_DOUBLE_EQ(bank.d("sr"), 100);
    EXPECT_DOUBLE_EQ(bank.d("zc"), 600);
    // 5000 - 600 + 100 = 4500.
    EXPECT_DOUBLE_EQ(bank.d("amount"), 4500);
    const Row cash = one(db(), QStringLiteral("select * from t_yh_detail where yhname='现金'"));
    EXPECT_DOUBLE_EQ(cash.d("zc"), 325);
    // Only receipt 2's 325 went through cash.
    EXPECT_DOUBLE_EQ(cash.d("amount"), -325);
    EXPECT_TRUE(BooksBalance(db()));
}
