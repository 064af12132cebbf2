// Order take-over: the order's lines copied into the receipt's or delivery's work table as
// stored, with the goods texts; the order untouched and its take-overs remembered.
#include "core/documents/orders.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/takeover.h"
#include "posting_fixture.h"
#include "rows.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

class TakeOverTest : public PostingTest {
protected:
    qint64 order(OrderKind kind)
    {
        const WorkTable t = OrderWorkTable(kind);
        line(t, goodsA, 2.5, 1.25);
        line(t, goodsB, 4, 10);
        return PostOrder(db(), kind, entry());
    }
    QStringList lines(WorkTable t)
    {
        return Rows(db(), QStringLiteral("select goodsid, goods, company, spec, unit, color, cc, jj, price, total, amount, "
                                         "store, bz from %1 order by ID").arg(WorkTableName(t)));
    }
};

TEST_F(TakeOverTest, TargetsFollowTheModeAndTheKind)
{
    EXPECT_EQ(TakeOverTargetOf(11, QStringLiteral("采购订单")), TakeOverTarget::PurchaseReceipt);
    EXPECT_EQ(TakeOverTargetOf(12, QStringLiteral("销售订单")), TakeOverTarget::SalesDelivery);
    EXPECT_FALSE(TakeOverTargetOf(11, QStringLiteral("销售订单")));
    EXPECT_FALSE(TakeOverTargetOf(12, QStringLiteral("采购订单")));
    EXPECT_FALSE(TakeOverTargetOf(1, QStringLiteral("采购订单")));
    EXPECT_EQ(TakeOverQuestion(TakeOverTarget::PurchaseReceipt, 12), QStringLiteral("确定把[采购订单]:[12]加入入库单吗？"));
    EXPECT_EQ(TakeOverQuestion(TakeOverTarget::SalesDelivery, 7), QStringLiteral("确定把[销售订单]:[7]加入出库单吗？"));
    EXPECT_EQ(TakeOverAgainQuestion(TakeOverTarget::SalesDelivery), QStringLiteral("该订单已经加入过出库单，是否再次加入？"));
}

TEST_F(TakeOverTest, LinesCopiedAsStoredBothWays)
{
    const qint64 buy = order(OrderKind::Purchase);
    const qint64 sale = order(OrderKind::Sales);
    // A text of the goods changed since the order: the take-over shows the goods as it is now.
    db().exec(QStringLiteral("update t_goods_info set spec='潮州' where goodsid=:g"), {{QStringLiteral(":g"), goodsB}});
    const QStringList expected{QStringLiteral("%1|抛光砖|抛光砖|佛山|箱|优等品|800x800|A01|1.25|2.5|3.125||").arg(goodsA),
                               QStringLiteral("%1|釉面砖|釉面砖|潮州|片|优等品|800x800|A01|10|4|40||").arg(goodsB)};
    for (const auto& [target, bseqid, table] : {std::tuple{TakeOverTarget::PurchaseReceipt, buy, WorkTable::BuyRk},
                                                std::tuple{TakeOverTarget::SalesDelivery, sale, WorkTable::SaleCk}}) {
        EXPECT_FALSE(OrderTakenOver(db(), target, bseqid));
        EXPECT_EQ(TakeOverOrder(db(), target, bseqid), 2);
        // 规格/型号 and 色号 come along on the delivery as on the receipt.
        EXPECT_EQ(lines(table), expected);
        EXPECT_TRUE(OrderTakenOver(db(), target, bseqid));
    }
    // Remembered per target: the purchase order was not taken over into a delivery.
    EXPECT_FALSE(OrderTakenOver(db(), TakeOverTarget::SalesDelivery, buy));
    // Again: the lines a second time; the orders themselves stay as they were.
    EXPECT_EQ(TakeOverOrder(db(), TakeOverTarget::PurchaseReceipt, buy), 2);
    EXPECT_EQ(lines(WorkTable::BuyRk), expected + expected);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_ddzr")), 3);

    // The receipt posts the taken-over lines into the screen's warehouse.
    ASSERT_GT(PostPurchaseReceipt(db(), entry()), 0);
    EXPECT_EQ(value(QStringLiteral("select total from t_store where store='一号仓' and goodsid=:g"), {{QStringLiteral(":g"), goodsA}}), 5);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(TakeOverTest, GoodsDeletedSinceAreLeftOutAndOtherDocumentsRefused)
{
    const qint64 buy = order(OrderKind::Purchase);
    db().exec(QStringLiteral("delete from t_goods_info"));
    EXPECT_EQ(TakeOverOrder(db(), TakeOverTarget::PurchaseReceipt, buy), 0);
    EXPECT_EQ(WorkLineCount(db(), WorkTable::BuyRk), 0);

    // Not a sales order: nothing is copied and nothing remembered.
    EXPECT_THROW(TakeOverOrder(db(), TakeOverTarget::SalesDelivery, buy), Error);
    EXPECT_THROW(TakeOverOrder(db(), TakeOverTarget::PurchaseReceipt, 999), Error);
    EXPECT_FALSE(OrderTakenOver(db(), TakeOverTarget::SalesDelivery, buy));
}
