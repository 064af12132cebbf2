// 进销存汇总 against the books: after real postings, each goods' statistics equal the sums of
// its posted lines by kind and its current stock equals the stock table.
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/reports/goods_reports.h"
#include "core/util/numbers.h"
#include "core/documents/posting_fixture.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::reports;
using namespace syt::test;

namespace {

// Which kinds of lines each pair of statistics adds up.
struct JxcPairKinds {
    // Column name of the quantity statistic.
    const char* total;
    // Column name of the amount statistic.
    const char* amount;
    // ywlx values whose lines make up the pair. Returns are stored with negative quantities, so
    // summing them nets the pair. 购进调价 belongs to no pair.
    QStringList kinds;
};

const JxcPairKinds kPairs[] = {
    {"totalqc", "amountqc", {"期初入库"}},
    {"totalcg", "amountcg", {"购进入库", "购进退货"}},
    {"totalxs", "amountxs", {"销售出库", "销售退回"}},
    {"totalls", "amountls", {"零售出库", "零售退回"}},
    {"totalyk", "amountyk", {"盘点盈亏"}},
    {"totalby", "amountby", {"库存报溢"}},
    {"totalyd", "amountyd", {"异动入库", "异动出库"}},
};

// Every disagreement between the summary's rows and the lines and stock tables, in words.
QStringList JxcFaults(Db& db)
{
    QStringList faults;
    // A default request gives the statement that lists every goods.
    const ReportStatement st = JxcDef().statement(ReportRequest{});
    // The summary's rows read whole first: a server's connection reads one statement at a time.
    QVector<QVariantMap> summary;
    {
        Query q(db, st.sql);
        q.bind(st.params).exec();
        while (q.next()) {
            QVariantMap row;
            for (const QString& f : q.fieldNames())
                row.insert(f, q.value(f));
            summary << row;
        }
    }
    const int rows = int(summary.size());
    // Runs a one-row aggregate and returns columns t and a. coalesce turns a goods with no
    // matching rows into 0, 0 instead of nulls.
    auto sums = [&](const QString& sql, const Params& params) {
        Query s(db, sql);
        s.bind(params).exec();
        s.next();
        return std::pair<double, double>{s.value("t").toDouble(), s.value("a").toDouble()};
    };
    for (const QVariantMap& q : summary) {
        const int goodsid = q.value("goodsid").toInt();
        auto check = [&](const QString& what, double shown, double expected) {
            // Both figures are compared as two-decimal text, so they agree when they round alike.
            // For example, 3 x 7.333333 = 21.999999 shows as 22.00.
            if (Fmt2(shown) != Fmt2(expected))
                faults << QStringLiteral("goods %1 %2: %3, expected %4").arg(goodsid).arg(what, Fmt2(shown), Fmt2(expected));
        };
        for (const JxcPairKinds& p : kPairs) {
            QString in;
            Params params{{":g", goodsid}};
            // Builds ":k0,:k1,…" for the in list and binds each kind to its placeholder, so kind
            // names never enter the SQL text.
            for (int i = 0; i < p.kinds.size(); ++i) {
                in += (i ? QStringLiteral(",:k") : QStringLiteral(":k")) + QString::number(i);
                params.append({QStringLiteral(":k") + QString::number(i), p.kinds[i]});
            }
            const auto [t, a] = sums(QStringLiteral("select coalesce(sum(total),0) as t, coalesce(sum(amount),0) as a "
                                                     "from t_bill_detail where goodsid=:g and ywlx in (") + in + QStringLiteral(")"),
                                     params);
            check(QString::fromLatin1(p.total), q.value(p.total).toDouble(), t);
            check(QString::fromLatin1(p.amount), q.value(p.amount).toDouble(), a);
        }
        // Current stock is the goods' t_stock rows summed across warehouses.
        const auto [t, a] = sums(QStringLiteral("select coalesce(sum(total),0) as t, coalesce(sum(amount),0) as a from t_stock "
                                                "where goodsid=:g"),
                                 {{":g", goodsid}});
        check(QStringLiteral("total"), q.value("total").toDouble(), t);
        check(QStringLiteral("amount"), q.value("amount").toDouble(), a);
    }
    // The summary must have exactly one row per goods in t_goods_info.
    if (rows != db.scalar(QStringLiteral("select count(*) from t_goods_info")).toInt())
        faults << QStringLiteral("not every goods listed");
    return faults;
}

class JxcBooksTest : public PostingTest {};

}  // namespace

TEST_F(JxcBooksTest, SummaryAgreesWithLinesAndStock)
{
    line(WorkTable::BuyRk, goodsA, 10, 12.5, QStringLiteral("一号仓"));
    line(WorkTable::BuyRk, goodsB, 3, 7.333333, QStringLiteral("二号仓"));
    line(WorkTable::BuyRk, goodsA, 4, 13, QStringLiteral("二号仓"));
    ASSERT_GT(PostPurchaseReceipt(db(), entry(QStringLiteral("100"))), 0);
    line(WorkTable::BuyTh, goodsA, 2, 12.5, QStringLiteral("一号仓"));
    ASSERT_GT(PostPurchaseReturn(db(), entry()), 0);
    // A falsy return means the adjustment line was accepted: goods A in 一号仓, 8 units raised by 0.5
    // each.
    ASSERT_FALSE(AddAdjustmentLine(db(), {QString::number(goodsA), QStringLiteral("一号仓"), QStringLiteral("8"),
                                          QStringLiteral("0.5")}));
    DocumentEntry up = entry();
    up.warehouse.clear();
    ASSERT_GT(PostPriceAdjustment(db(), up), 0);
    // The general books must balance before the summary is held against them.
    EXPECT_TRUE(BooksBalance(db()));
    EXPECT_EQ(JxcFaults(db()), QStringList{});

    // The figures by hand: goods A bought 14 for 125 + 52, returned 2 for 25, raised by 4.
    const ReportStatement st = JxcDef().statement(ReportRequest{});
    Query q(db(), st.sql);
    q.bind(st.params).exec();
    // The summary's first row is goods A.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("goodsid").toInt(), goodsA);
    // 14 bought less 2 returned leaves 12.
    EXPECT_EQ(Fmt2(q.value("totalcg").toDouble()), "12.00");
    // 125 + 52 - 25 = 152. The price adjustment is not among the purchase kinds.
    EXPECT_EQ(Fmt2(q.value("amountcg").toDouble()), "152.00");
    EXPECT_EQ(Fmt2(q.value("total").toDouble()), "12.00");
    // 152 plus the adjustment of 8 x 0.5 = 4 gives 156 in stock.
    EXPECT_EQ(Fmt2(q.value("amount").toDouble()), "156.00");
}
