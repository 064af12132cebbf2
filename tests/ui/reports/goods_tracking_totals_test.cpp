// 商品跟踪 from the menu on a shop whose documents went through the real postings: the kinds'
// counts and sums it shows are kept beside the lines (t_kind_sums), and must stay those of
// the lines after returns, deleted records and a file from before the table came.
#include "core/admin/initialise.h"
#include "core/documents/opening_stock.h"
#include "core/documents/posting_fixture.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/login/upgrade.h"
#include "core/reports/goods_reports.h"
#include "core/stock/transfer.h"
#include "ui/kit/grid.h"
#include "ui/reports/f_kcfb.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::reports;
using namespace syt::test;
using namespace syt::ui;

namespace {

class GoodsTrackingTotalsTest : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        AddPartner(db(), QStringLiteral("建材超市"), QStringLiteral("客户"));
    }
    DocumentEntry on(QDate date, const char* partner, const char* store)
    {
        DocumentEntry e = entry(QStringLiteral("0"), QStringLiteral("0"), QString(), QString::fromUtf8(store));
        e.partner = QString::fromUtf8(partner);
        e.date = date;
        return e;
    }
    // The group rows and the footer's count of the window opened from the menu, a line each.
    std::string shown() { return shownRows().join(u'\n').toStdString(); }
    QStringList shownRows()
    {
        Tt_kcfb w(ReportOpen{int(GoodsTrackingMode::Menu)});
        w.show();
        QStringList out;
        for (int g = 0; g < w.grid()->groupCount(); ++g)
            out << w.grid()->groupRowText(g);
        out << w.grid()->footerTextForColumn(0);
        return out;
    }

    // February and March 2025, every document through its posting:
    //   期初入库 A 10 @ 20 into 一号仓                          10     200.00
    //   购进入库 02-20: A 10 @ 26, B 5 @ 8.50 into 二号仓       15     302.50
    //   购进入库 03-01: B 20 @ 8 into 二号仓                     20     160.00
    //   购进退货 03-01: A 3 @ 24 out of 二号仓                   -3     -72.00
    //   销售出库 03-01: A 4 @ 18 from 一号仓, B 10 @ 7.50 from 二号仓   14  147.00
    //   销售退回 03-01: A 2 @ 25 into 一号仓                     -2     -50.00
    //   移库 A 3 from 一号仓 (cost 20) to 二号仓: 异动移出 -3 -60.00, 异动移入 3 60.00
    void postTheMonths()
    {
        Transaction t(db());
        OpeningStockEntry o;
        o.cost = QStringLiteral("20");
        o.quantity = QStringLiteral("10");
        o.warehouse = QStringLiteral("一号仓");
        BookOpeningStock(db(), goodsA, o);
        t.commit();

        line(WorkTable::BuyRk, goodsA, 10, 26);
        line(WorkTable::BuyRk, goodsB, 5, 8.5);
        ASSERT_GT(PostPurchaseReceipt(db(), on(QDate(2025, 2, 20), "华南陶瓷厂", "二号仓")), 0);
        line(WorkTable::BuyRk, goodsB, 20, 8);
        ASSERT_GT(PostPurchaseReceipt(db(), on(QDate(2025, 3, 1), "华南陶瓷厂", "二号仓")), 0);
        line(WorkTable::BuyTh, goodsA, 3, 24, QStringLiteral("二号仓"));
        ASSERT_GT(PostPurchaseReturn(db(), on(QDate(2025, 3, 1), "华南陶瓷厂", "二号仓")), 0);
        line(WorkTable::SaleCk, goodsA, 4, 18, QStringLiteral("一号仓"));
        line(WorkTable::SaleCk, goodsB, 10, 7.5, QStringLiteral("二号仓"));
        ASSERT_GT(PostSalesDelivery(db(), on(QDate(2025, 3, 1), "建材超市", "一号仓")), 0);
        line(WorkTable::SaleTh, goodsA, 2, 25, QStringLiteral("一号仓"));
        ASSERT_GT(PostSalesReturn(db(), on(QDate(2025, 3, 1), "建材超市", "一号仓")), 0);
        line(WorkTable::StoreYd, goodsA, 3, 0, QStringLiteral("一号仓"));
        stock::TransferEntry move;
        move.source = QStringLiteral("一号仓");
        move.target = QStringLiteral("二号仓");
        move.handler = QStringLiteral("张三");
        move.date = QDate(2025, 3, 1);
        ASSERT_GT(stock::PostTransfer(db(), move).moveOut, 0);
    }
};

}  // namespace

TEST_F(GoodsTrackingTotalsTest, KindsAddUpThroughPostingsDeletionsAndAnOldFile)
{
    ASSERT_NO_FATAL_FAILURE(postTheMonths());
    EXPECT_EQ(shown(), "业务类型: 购进入库  (数量:35.00  金额:462.50)\n"
                       "业务类型: 购进退货  (数量:-3.00  金额:-72.00)\n"
                       "业务类型: 期初入库  (数量:10.00  金额:200.00)\n"
                       "业务类型: 销售出库  (数量:14.00  金额:147.00)\n"
                       "业务类型: 销售退回  (数量:-2.00  金额:-50.00)\n"
                       "业务类型: 异动移出  (数量:-3.00  金额:-60.00)\n"
                       "业务类型: 异动移入  (数量:3.00  金额:60.00)\n"
                       "记录:10");
    EXPECT_TRUE(BooksBalance(db()));

    // The sales records of March and the purchase records of February deleted: those kinds
    // drop out, 购进入库 keeps its March line.
    const QDateTime now(QDate(2025, 3, 2), QTime(9, 30, 15));
    admin::RunInitOperation(db(), admin::InitOp::SalesLines, 1, now,
                            admin::DateRange{QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                             QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))});
    admin::RunInitOperation(db(), admin::InitOp::PurchaseLines, 1, now,
                            admin::DateRange{QDateTime(QDate(2025, 2, 1), QTime(0, 0)),
                                             QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59))});
    const std::string afterDeletion = "业务类型: 购进入库  (数量:20.00  金额:160.00)\n"
                                      "业务类型: 购进退货  (数量:-3.00  金额:-72.00)\n"
                                      "业务类型: 期初入库  (数量:10.00  金额:200.00)\n"
                                      "业务类型: 异动移出  (数量:-3.00  金额:-60.00)\n"
                                      "业务类型: 异动移入  (数量:3.00  金额:60.00)\n"
                                      "记录:5";
    EXPECT_EQ(shown(), afterDeletion);

    // A file from before the table: the kinds are counted from the lines until a login makes
    // the table from them; postings keep it from then on.
    db().execScript(QStringLiteral("drop trigger tr_ksums_ins; drop trigger tr_ksums_del; drop table t_kind_sums"));
    EXPECT_EQ(shown(), afterDeletion);
    ASSERT_TRUE(EnsureSummaryBuckets(db()));
    EXPECT_EQ(shown(), afterDeletion);
    line(WorkTable::BuyTh, goodsB, 5, 8, QStringLiteral("二号仓"));
    ASSERT_GT(PostPurchaseReturn(db(), on(QDate(2025, 3, 2), "华南陶瓷厂", "二号仓")), 0);
    EXPECT_EQ(shown(), "业务类型: 购进入库  (数量:20.00  金额:160.00)\n"
                       "业务类型: 购进退货  (数量:-8.00  金额:-112.00)\n"
                       "业务类型: 期初入库  (数量:10.00  金额:200.00)\n"
                       "业务类型: 异动移出  (数量:-3.00  金额:-60.00)\n"
                       "业务类型: 异动移入  (数量:3.00  金额:60.00)\n"
                       "记录:6");
}
