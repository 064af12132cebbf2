// Every posting posts what its screen showed: the lines are read again inside the posting's
// transaction and compared with the count and sums the screen showed. A second program that
// adds, changes or posts lines between the two makes the posting refuse, writing nothing and
// saying why; posted again with the lines as they now are, it goes through.
#include "core/documents/orders.h"
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/pos/cart.h"
#include "core/pos/retail_return.h"
#include "core/pos/retail_sale.h"
#include "core/stock/otherstock.h"
#include "core/stock/stocktaking.h"
#include "core/stock/transfer.h"
#include "core/util/numbers.h"
#include "posting_fixture.h"

#include <functional>

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

namespace {

// One posting: how a line gets into its table, and the posting given what was shown.
struct Kind {
    const char* name;
    WorkTable table;
    std::function<qint64(Db&, const std::optional<ShownLines>&)> post;
};

DocumentEntry trade(const std::optional<ShownLines>& shown)
{
    DocumentEntry e;
    e.partner = QStringLiteral("华南陶瓷厂");
    e.handler = QStringLiteral("张三");
    e.warehouse = QStringLiteral("一号仓");
    e.shown = shown;
    return e;
}

stock::CountEntry count(const std::optional<ShownLines>& shown)
{
    stock::CountEntry e;
    e.warehouse = QStringLiteral("一号仓");
    e.handler = QStringLiteral("张三");
    e.rule = stock::CostRule::AverageCost;
    e.shown = shown;
    return e;
}

const Kind kKinds[] = {
    {"购进入库", WorkTable::BuyRk, [](Db& db, const auto& s) { return PostPurchaseReceipt(db, trade(s)); }},
    {"购进退货", WorkTable::BuyTh, [](Db& db, const auto& s) { return PostPurchaseReturn(db, trade(s)); }},
    {"销售出库", WorkTable::SaleCk, [](Db& db, const auto& s) { return PostSalesDelivery(db, trade(s)); }},
    {"销售退回", WorkTable::SaleTh, [](Db& db, const auto& s) { return PostSalesReturn(db, trade(s)); }},
    {"购进调价", WorkTable::BuyTj, [](Db& db, const auto& s) { return PostPriceAdjustment(db, trade(s)); }},
    {"采购订单", WorkTable::BuyDd, [](Db& db, const auto& s) { return PostOrder(db, OrderKind::Purchase, trade(s)); }},
    {"销售订单", WorkTable::SaleDd, [](Db& db, const auto& s) { return PostOrder(db, OrderKind::Sales, trade(s)); }},
    {"异动入库", WorkTable::YdRk, [](Db& db, const auto& s) { return stock::PostOtherStockIn(db, trade(s)); }},
    {"异动出库", WorkTable::YdCk, [](Db& db, const auto& s) { return stock::PostOtherStockOut(db, trade(s)); }},
    {"盘点盈亏", WorkTable::CheckCk, [](Db& db, const auto& s) { return stock::PostStockCount(db, count(s)); }},
    {"库存报溢", WorkTable::CheckRk, [](Db& db, const auto& s) { return stock::PostStockSurplus(db, count(s)); }},
    {"移库调拨", WorkTable::StoreYd,
     [](Db& db, const auto& s) {
         stock::TransferEntry e;
         e.source = QStringLiteral("一号仓");
         e.target = QStringLiteral("二号仓");
         e.handler = QStringLiteral("张三");
         e.shown = s;
         return stock::PostTransfer(db, e).moveOut;
     }},
    {"零售出库", WorkTable::Sale,
     [](Db& db, const auto& s) {
         pos::RetailSaleEntry e;
         e.tender.total = Cents(s ? s->amount : pos::ReadCartTotals(db).amount) / 100.0;
         e.tender.due = e.tender.total;
         e.tender.cash = e.tender.total;
         e.shown = s;
         return pos::PostRetailSale(db, e).bseqid;
     }},
    {"零售退回", WorkTable::SaleLsTh,
     [](Db& db, const auto& s) {
         pos::RetailReturnEntry e;
         e.warehouse = QStringLiteral("一号仓");
         e.shown = s;
         return pos::PostRetailReturn(db, e).bseqid;
     }},
};

}  // namespace

class ChangedLinesTest : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // Stock to deliver, count and move, brought in before the cases.
        line(WorkTable::BuyRk, goodsA, 100, 10, QStringLiteral("一号仓"));
        line(WorkTable::BuyRk, goodsB, 100, 4, QStringLiteral("一号仓"));
        ASSERT_NE(PostPurchaseReceipt(db(), trade(std::nullopt)), 0);
        other.ConnectDatabase(shop->dbPath());
        // A second program of the same till: the till's own lines are the ones it can change.
        other.setWorkstation(db().workstation());
    }
    void TearDown() override
    {
        other.close();
        PostingTest::TearDown();
    }
    // A line as the clerk (or the other program) adds it.
    void addLine(Db& to, WorkTable table, int goodsid, double qty, double price)
    {
        NewWorkLine l;
        l.goodsid = goodsid;
        l.quantity = qty;
        l.price = price;
        l.store = QStringLiteral("一号仓");
        ASSERT_NE(AddWorkLine(to, table, l), 0);
    }
    ShownLines shownNow(WorkTable table) { return FiguresOf(ReadWorkLines(db(), table)); }
    int documents() { return db().scalar(QStringLiteral("select count(*) from t_bill_header")).toInt(); }

    Db other{QStringLiteral("second-program")};
};

TEST_F(ChangedLinesTest, ALineAddedByAnotherProgramAfterTheScreensTotalIsRefused)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        addLine(db(), k.table, goodsA, 2, 12.5);
        const ShownLines shown = shownNow(k.table);
        ASSERT_EQ(shown.count, 1);
        const int before = documents();

        addLine(other, k.table, goodsB, 1, 12.5);
        try {
            k.post(db(), shown);
            ADD_FAILURE() << "posted lines the screen never showed";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), EntryField::Lines);
            EXPECT_TRUE(r.message().startsWith(ChangedLinesText())) << r.message().toStdString();
            EXPECT_TRUE(r.message().contains(QStringLiteral("屏幕上是1行"))) << r.message().toStdString();
            EXPECT_TRUE(r.message().contains(QStringLiteral("现在是2行"))) << r.message().toStdString();
        }
        EXPECT_EQ(documents(), before);
        EXPECT_EQ(WorkLineCount(db(), k.table), 2);

        // Shown again as they are, the two lines post.
        EXPECT_NE(k.post(db(), shownNow(k.table)), 0);
        EXPECT_EQ(WorkLineCount(db(), k.table), 0);
    }
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(ChangedLinesTest, ALineChangedOrPostedMeanwhileIsRefusedAndNoFiguresMeansNoScreen)
{
    const WorkTable t = WorkTable::BuyRk;
    addLine(db(), t, goodsA, 2, 12.5);
    addLine(db(), t, goodsB, 4, 5);
    const ShownLines shown = shownNow(t);
    EXPECT_DOUBLE_EQ(shown.amount, 45);
    EXPECT_DOUBLE_EQ(shown.quantity, 6);

    // The same number of lines, another amount or quantity.
    other.exec(QStringLiteral("update t_buy_rk set price=13, amount=26 where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    EXPECT_THROW(PostPurchaseReceipt(db(), trade(shown)), Refusal);
    other.exec(QStringLiteral("update t_buy_rk set price=12.5, amount=25, total=3 where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    EXPECT_THROW(PostPurchaseReceipt(db(), trade(shown)), Refusal);
    other.exec(QStringLiteral("update t_buy_rk set total=2 where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});

    // Posted by the other program: this one says so rather than quietly doing nothing.
    const int before = documents();
    EXPECT_NE(PostPurchaseReceipt(other, trade(shown)), 0);
    EXPECT_THROW(PostPurchaseReceipt(db(), trade(shown)), Refusal);
    EXPECT_EQ(documents(), before + 1);

    // Without figures nothing showed the lines (an import, a test): nothing to compare.
    addLine(db(), t, goodsA, 1, 10);
    addLine(other, t, goodsA, 1, 10);
    EXPECT_NE(PostPurchaseReceipt(db(), trade(std::nullopt)), 0);
    EXPECT_TRUE(BooksBalance(db()));
}
