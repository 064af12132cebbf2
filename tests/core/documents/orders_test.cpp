// Purchase and sales orders: a posted order is a header and its lines and nothing else; the
// refusals come before anything is written and leave the lines for another try.
#include "core/documents/orders.h"
#include "posting_fixture.h"
#include "rows.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

namespace {

// Each case pairs the kind handed to PostOrder with the work table its lines are read from and the
// ywlx text that the header and detail rows must carry.
struct OrderCase {
    OrderKind kind;
    WorkTable table;
    const char* ywlx;
};

// Both cases run through the same assertions, so the purchase order and the sales order are held
// to one shape.
const OrderCase kOrders[] = {
    {OrderKind::Purchase, WorkTable::BuyDd, "采购订单"},
    {OrderKind::Sales, WorkTable::SaleDd, "销售订单"},
};

}  // namespace

class OrderTest : public PostingTest {
protected:
    // Every table an order must leave alone.
    int moneyAndStockRows()
    {
        // Sums the row counts of every stock, cost, statistics, open-bill, settlement and
        // cash-book table into one figure, so a single zero proves none was written. Bank rows
        // count only when zc or sr is nonzero, because the fixture's 工商银行 account row exists
        // before any posting.
        return count(QStringLiteral("select (select count(*) from t_stock) + (select count(*) from t_store) + "
                                    "(select count(*) from t_jxc) + (select count(*) from t_packno) + "
                                    "(select count(*) from t_yfjs_detail) + (select count(*) from t_ysjs_detail) + "
                                    "(select count(*) from t_js_detail) + (select count(*) from t_sz_detail) + "
                                    "(select count(*) from t_yh_detail where coalesce(zc,0)<>0 or coalesce(sr,0)<>0)"));
    }
};

TEST_F(OrderTest, PostedOrderIsAHeaderAndItsLinesOnly)
{
    // Both orders are posted in turn on the same database, so each check selects by its own bseqid
    // b. The checks that look at all headers or all tables cover both orders once the loop ends.
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.ywlx);
        const QString ywlx = QString::fromUtf8(c.ywlx);
        // The first line is 2.5 x 1.25 = 3.125 and the second is 4 x 10 = 40, so the header amount
        // is 43.125, kept to three places rather than rounded to cents.
        line(c.table, goodsA, 2.5, 1.25);
        line(c.table, goodsB, 4, 10);
        // Collects every text the wait callback is given, in order.
        std::vector<QString> waits;
        // The entry carries settled 99, discount 9 and the bank account. An order must ignore all
        // three: it writes no yjs, wjs or yhje, and the money tables checked at the end stay
        // empty.
        const qint64 b = PostOrder(db(), c.kind, entry(QStringLiteral("99"), QStringLiteral("9"), QStringLiteral("工商银行")),
                                   [&](const QString& t) { waits.push_back(t); });
        ASSERT_GT(b, 0);
        // One message per line, in line order, each followed by an empty string.
        EXPECT_EQ(waits, (std::vector<QString>{QStringLiteral("正在处理订单商品：抛光砖，请稍候..."), QString(),
                                               QStringLiteral("正在处理订单商品：釉面砖，请稍候..."), QString()}));
        const Params k{{QStringLiteral(":b"), b}};
        EXPECT_EQ(db().scalar(QStringLiteral("select ywlx from t_bill_header where bseqid=:b"), k).toString(), ywlx);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select amount from t_bill_header where bseqid=:b"), k), 43.125);
        EXPECT_EQ(value(QStringLiteral("select companyid from t_bill_header where bseqid=:b"), k), supplier);
        EXPECT_EQ(value(QStringLiteral("select jbrid from t_bill_header where bseqid=:b"), k), handler);
        // The operator id comes from the Session the fixture sets.
        EXPECT_EQ(value(QStringLiteral("select userid from t_bill_header where bseqid=:b"), k), 1);
        // The entry's remark "  首批到货 " is stored trimmed.
        EXPECT_EQ(db().scalar(QStringLiteral("select bz from t_bill_header where bseqid=:b"), k).toString(), QStringLiteral("首批到货"));
        // fsrq is the entry date at midnight and czrq the fixture's fixed clock. The trailing
        // empty field shows the header gets no store, although the entry names 一号仓.
        EXPECT_EQ(db().scalar(QStringLiteral("select fsrq || '|' || czrq || '|' || store from t_bill_header where bseqid=:b"), k)
                      .toString(),
                  QStringLiteral("2025-03-01 00:00:00|2025-03-02 09:30:15|"));
        // No settled, open or discount figures on an order.
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where yjs is not null or wjs is not null "
                                       "or yhje is not null")),
                  0);
        // Formats b straight into the SQL because it is a number the posting returned.
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where bseqid=%1").arg(b)), 2);
        // Each detail row is compared as its columns joined by '|'. bz is the goods' remark (易碎
        // for goodsA, empty for goodsB), and tjyf is the year and month of the entry date.
        EXPECT_EQ(Rows(db(), QStringLiteral("select goodsid, price, total, amount, store, bz, tjyf, ywlx, jbrid, companyid "
                                            "from t_bill_detail where bseqid=:b order by ID"),
                       k),
                  (QStringList{QStringLiteral("%1|1.25|2.5|3.125||易碎|2025-03|%2|%3|%4").arg(goodsA).arg(ywlx).arg(handler).arg(supplier),
                               QStringLiteral("%1|10|4|40|||2025-03|%2|%3|%4").arg(goodsB).arg(ywlx).arg(handler).arg(supplier)}));
        // Posting empties the order's work table.
        EXPECT_EQ(WorkLineCount(db(), c.table), 0);
    }
    EXPECT_EQ(moneyAndStockRows(), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// An empty work table returns 0 and writes no header.
TEST_F(OrderTest, EmptyWorkTablePostsNothing)
{
    EXPECT_EQ(PostOrder(db(), OrderKind::Purchase, entry()), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header")), 0);
    // Not even a document number is drawn.
    line(WorkTable::BuyDd, goodsA, 1, 1);
    // The next order gets bseqid 1, which shows the empty call above drew no number.
    EXPECT_EQ(PostOrder(db(), OrderKind::Purchase, entry()), 1);
}

TEST_F(OrderTest, RefusalsWriteNothingAndKeepTheLines)
{
    db().exec(QStringLiteral("insert into t_company_info(companyid, companyinfo) values(90, '旧客户')"));
    // One refusal case: the partner and handler text to post with, the field the Refusal must
    // name, and its message.
    struct Case {
        const char* what;
        QString partner, handler;
        EntryField field;
        QString message;
    } cases[] = {
        {"empty partner", QStringLiteral("  "), QStringLiteral("张三"), EntryField::Partner, QStringLiteral("请选择有效【供货单位】")},
        {"empty handler", QStringLiteral("华南陶瓷厂"), QString(), EntryField::Handler, QStringLiteral("请选择有效【经办人】")},
        {"partner renamed since it was picked", QStringLiteral("华南陶瓷"), QStringLiteral("张三"), EntryField::Partner,
         QStringLiteral("请选择有效【供货单位】")},
        {"handler that left", QStringLiteral("华南陶瓷厂"), QStringLiteral("李四"), EntryField::Handler,
         QStringLiteral("请选择有效【经办人】")},
    };
    // One line per kind. Every refusal must leave it in place, so the count at the end of each
    // case stays 1.
    for (const OrderCase& o : kOrders) {
        line(o.table, goodsA, 1, 5);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(o.ywlx) + ": " + c.what);
            // Starts from the fixture's valid entry and changes only the partner and handler.
            DocumentEntry e = entry();
            e.partner = c.partner;
            e.handler = c.handler;
            // A refused posting must throw Refusal. Returning at all counts as a failure, and any
            // other exception type escapes and fails the test.
            try {
                PostOrder(db(), o.kind, e);
                ADD_FAILURE() << "posted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.field(), c.field);
                // The sales order names the partner box as the purchase order does.
                EXPECT_EQ(r.message(), c.message);
            }
            // Each refusal keeps the work line for another try.
            EXPECT_EQ(WorkLineCount(db(), o.table), 1);
        }
    }
    // No refusal wrote a header or a detail row for either kind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header")) + count(QStringLiteral("select count(*) from t_bill_detail")), 0);
}

TEST_F(OrderTest, LineOfADeletedGoodsIsRefusedNotDropped)
{
    // The deleted goods is the second line, so the refusal must name 第2行.
    line(WorkTable::SaleDd, goodsA, 1, 5);
    line(WorkTable::SaleDd, goodsB, 2, 5);
    // The goods is deleted after its work line was added, so the line still points at it.
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), goodsB}});
    try {
        PostOrder(db(), OrderKind::Sales, entry());
        ADD_FAILURE() << "posted";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.field(), EntryField::Lines);
        // Streams the message so a mismatch shows the actual text.
        EXPECT_TRUE(r.message().startsWith(QStringLiteral("第2行"))) << r.message().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header")), 0);
    // Both lines stay, including the one whose goods is gone.
    EXPECT_EQ(WorkLineCount(db(), WorkTable::SaleDd), 2);
}
