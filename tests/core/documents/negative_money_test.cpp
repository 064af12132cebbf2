// 结算金额 and 优惠金额 are never negative: a negative amount would move the account with no
// cash-book row and leave the partner owing more than the document. Every document kind
// with money refuses it and writes nothing; the price adjustment keeps its own sign rule
// for a negative total.
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/stock/otherstock.h"
#include "posting_fixture.h"

#include <functional>

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

namespace {

const QString kBank = QStringLiteral("工商银行");

using Post = std::function<qint64(Db&, const DocumentEntry&)>;

struct Kind {
    const char* name;
    WorkTable table;
    Post post;
};

const Kind kKinds[] = {
    {"采购入库", WorkTable::BuyRk, [](Db& db, const DocumentEntry& e) { return PostPurchaseReceipt(db, e); }},
    {"采购退货", WorkTable::BuyTh, [](Db& db, const DocumentEntry& e) { return PostPurchaseReturn(db, e); }},
    {"销售出库", WorkTable::SaleCk, [](Db& db, const DocumentEntry& e) { return PostSalesDelivery(db, e); }},
    {"销售退货", WorkTable::SaleTh, [](Db& db, const DocumentEntry& e) { return PostSalesReturn(db, e); }},
    {"异动入库", WorkTable::YdRk, [](Db& db, const DocumentEntry& e) { return stock::PostOtherStockIn(db, e); }},
    {"异动出库", WorkTable::YdCk, [](Db& db, const DocumentEntry& e) { return stock::PostOtherStockOut(db, e); }},
    {"采购调价", WorkTable::BuyTj, [](Db& db, const DocumentEntry& e) { return PostPriceAdjustment(db, e); }},
};

}  // namespace

class NegativeMoneyTest : public PostingTest {
protected:
    double bank(const char* column)
    {
        return value(QStringLiteral("select %1 from t_yh_detail where yhname=:n").arg(QLatin1String(column)),
                     {{QStringLiteral(":n"), kBank}});
    }
    double partner(const char* column)
    {
        return value(QStringLiteral("select coalesce(%1,0) from t_company_info where companyid=:c").arg(QLatin1String(column)),
                     {{QStringLiteral(":c"), supplier}});
    }
};

TEST_F(NegativeMoneyTest, EveryKindRefusesANegativeSettledOrDiscountAndWritesNothing)
{
    const struct {
        const char* settled;
        const char* discount;
        EntryField field;
        const char* refusal;
    } boxes[] = {
        {"-10", "0", EntryField::Settled, "结算金额不能小于0，请重新输入"},
        {"-0.01", "0", EntryField::Settled, "结算金额不能小于0，请重新输入"},
        {"0", "-10", EntryField::Discount, "优惠金额不能小于0，请重新输入"},
        {"20", "-10", EntryField::Discount, "优惠金额不能小于0，请重新输入"},
    };
    for (const Kind& k : kKinds) {
        line(k.table, goodsA, 10, 10, QStringLiteral("一号仓"));
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(k.name) + " " + b.settled + " / " + b.discount);
            const QString before = EveryRow(db());
            try {
                k.post(db(), entry(QString::fromUtf8(b.settled), QString::fromUtf8(b.discount), kBank));
                ADD_FAILURE() << "posted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.field(), b.field);
                EXPECT_EQ(r.message(), QString::fromUtf8(b.refusal));
            }
            EXPECT_EQ(EveryRow(db()), before);
        }
        // The same lines post once the amounts are not negative.
        EXPECT_GT(k.post(db(), entry(QStringLiteral("10"), QStringLiteral("0"), kBank)), 0) << k.name;
    }
    EXPECT_TRUE(BooksBalance(db()));
}

// Other stock-in of 100 paid −10 from the bank: refused, the bank keeps 5000 and the
// supplier owes nothing; paid 10 it posts with its cash-book row and leaves 90 open.
TEST_F(NegativeMoneyTest, OtherStockInPaidNegativeMovesNoAccount)
{
    line(WorkTable::YdRk, goodsA, 10, 10, QStringLiteral("一号仓"));
    EXPECT_THROW(stock::PostOtherStockIn(db(), entry(QStringLiteral("-10"), QStringLiteral("0"), kBank)), Refusal);
    EXPECT_DOUBLE_EQ(bank("amount"), 5000);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail")), 0);
    EXPECT_DOUBLE_EQ(partner("amountyf"), 0);

    const qint64 n = stock::PostOtherStockIn(db(), entry(QStringLiteral("10"), QStringLiteral("0"), kBank));
    ASSERT_GT(n, 0);
    EXPECT_DOUBLE_EQ(bank("amount"), 4990);
    const Row sz = one(db(), QStringLiteral("select * from t_sz_detail where bseqid=:b"), {{QStringLiteral(":b"), n}});
    EXPECT_DOUBLE_EQ(sz.d("zc"), 10);
    EXPECT_EQ(sz.s("zczh"), kBank);
    EXPECT_DOUBLE_EQ(partner("amountyf"), 100);
    EXPECT_DOUBLE_EQ(partner("yfwjs"), 90);
    EXPECT_TRUE(BooksBalance(db()));
}

// A price reduction has a negative total; what is paid back is still typed as a positive
// amount and books with the document's sign.
TEST_F(NegativeMoneyTest, APriceReductionTakesItsRefundAsAPositiveAmount)
{
    line(WorkTable::BuyRk, goodsA, 10, 10, QStringLiteral("一号仓"));
    ASSERT_GT(PostPurchaseReceipt(db(), entry()), 0);
    line(WorkTable::BuyTj, goodsA, 10, -2, QStringLiteral("一号仓"));
    EXPECT_THROW(PostPriceAdjustment(db(), entry(QStringLiteral("-5"), QStringLiteral("0"), kBank)), Refusal);
    const qint64 n = PostPriceAdjustment(db(), entry(QStringLiteral("5"), QStringLiteral("0"), kBank));
    ASSERT_GT(n, 0);
    EXPECT_DOUBLE_EQ(bank("amount"), 5005);
    EXPECT_DOUBLE_EQ(one(db(), QStringLiteral("select zc from t_sz_detail where bseqid=:b"), {{QStringLiteral(":b"), n}}).d("zc"), -5);
    EXPECT_TRUE(BooksBalance(db()));
}
