// The paged report windows sorted by a header click: the database orders the lines, the grid
// reads the pages it shows and keeps only a few of them, however long the list; footers,
// group sums and exports stay those of every line.
#include "core/admin/workbook.h"
#include "core/reports/goods_reports.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "core/util/numbers.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/grid.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/reports/f_bill_detail.h"
#include "ui/reports/f_kcfb.h"

#include <QHeaderView>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;
using namespace syt::ui;

namespace {

// 5,000 lines of March 2024, ten an hour from the 1st, of 50 goods in turn; line i (ID i + 1)
// has the amount i x 389 mod 5000, so the amounts are 0 to 4999, each once, in no order.
// Lines of even i are 购进入库, of odd i 零售出库.
class PagedGridTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Session::current().userid = 1;
        db().execScript(R"(
insert into t_goods_info(goodsid,company,pym)
  with recursive n(i) as (select 1 union all select i+1 from n where i<50)
  select i, '抛光砖' || i, 'pgz' || i from n;
insert into t_bill_detail(ID,bseqid,ywlx,goodsid,price,total,amount,fsrq)
  with recursive n(i) as (select 0 union all select i+1 from n where i<4999)
  select i + 1, i / 5 + 1, case i % 2 when 0 then '购进入库' else '零售出库' end, i % 50 + 1, 1, 1, (i * 389) % 5000,
         datetime('2024-03-01 00:00:00', '+' || (i / 10) || ' hours') from n;
)");
    }

    // A click on the header of the column showing field.
    static void clickHeader(Grid& grid, const char* field)
    {
        const int column = grid.rows()->columnOf(QString::fromLatin1(field));
        QHeaderView* h = grid.horizontalHeader();
        grid.scrollTo(grid.model()->index(0, column));
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }

    // 单据明细 of March, queried.
    static std::unique_ptr<Tt_bill_detail> monthLines()
    {
        auto w = std::make_unique<Tt_bill_detail>(ReportOpen{});
        w->resize(1000, 600);
        w->show();
        w->setPeriod(WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        w->query();
        return w;
    }

    static double amountAt(const Grid& grid, int row)
    {
        return grid.rows()->value(row, QStringLiteral("amount")).toDouble();
    }

    const ScopedHook<ClockHook> clock{&SetClock, [] { return QDateTime(QDate(2024, 3, 31), QTime(10, 0)); }};
};

}  // namespace

TEST_F(PagedGridTest, ASortedLineQueryReadsOnlyThePagesItShows)
{
    const std::unique_ptr<Tt_bill_detail> w = monthLines();
    Grid& grid = *w->grid();
    ASSERT_EQ(grid.rowCount(), 5000);

    // The first click sorts going up; the grid still reads its rows a page at a time and has
    // read only what it showed.
    clickHeader(grid, "amount");
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(grid.rows()->readsOnDemand());
    EXPECT_EQ(grid.rows()->pagesHeld(), 1);
    EXPECT_EQ(grid.rows()->text(0, grid.rows()->columnOf(QStringLiteral("amount"))), QStringLiteral("0.00"));
    EXPECT_EQ(amountAt(grid, 4999), 4999);
    EXPECT_EQ(grid.rows()->pagesHeld(), 2);
    EXPECT_EQ(grid.currentRowIndex(), 0);

    // The second going down; the footer is every line's.
    clickHeader(grid, "amount");
    ASSERT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(amountAt(grid, 0), 4999);
    EXPECT_EQ(amountAt(grid, 4999), 0);
    EXPECT_EQ(grid.footerTextForColumn(grid.rows()->columnOf(QStringLiteral("amount"))), QStringLiteral("12497500.00"));
    EXPECT_EQ(grid.footerTextForColumn(grid.rows()->columnOf(QStringLiteral("total"))), QStringLiteral("5000.00"));

    // Every row, in order, through a few pages at a time.
    bool inOrder = true;
    for (int r = 0; r < 5000; ++r)
        inOrder = inOrder && amountAt(grid, r) == 4999 - r;
    EXPECT_TRUE(inOrder);
    EXPECT_LE(grid.rows()->pagesHeld(), 32);

    // 查询 again keeps the sort: the new rows come sorted.
    w->query();
    EXPECT_TRUE(grid.rows()->readsOnDemand());
    EXPECT_EQ(amountAt(grid, 0), 4999);
    EXPECT_EQ(amountAt(grid, 1), 4998);

    // An export takes every line in the order shown.
    const ExportTable t = grid.exportTable();
    ASSERT_EQ(t.values.size(), 5000);
    const int shown = int(t.captions.indexOf(QStringLiteral("金额")));
    EXPECT_EQ(t.values.first().value(shown).toDouble(), 4999);
    EXPECT_EQ(t.values.last().value(shown).toDouble(), 0);
    EXPECT_LE(grid.rows()->pagesHeld(), 32);
}

// 商品跟踪 from the menu sorts each kind's lines; the kinds, their sums and the footer stay.
TEST_F(PagedGridTest, GoodsTrackingSortsWithinEachKind)
{
    Tt_kcfb w(ReportOpen{int(GoodsTrackingMode::Menu)});
    w.resize(1000, 600);
    w.show();
    Grid& grid = *w.grid();
    ASSERT_EQ(grid.groupCount(), 2);
    const QStringList groupRows = {grid.groupRowText(0), grid.groupRowText(1)};
    // Even amounts are 购进入库's, odd ones 零售出库's: 0 + 2 + ... + 4998 and 1 + 3 + ... + 4999.
    EXPECT_EQ(groupRows.value(0), QStringLiteral("业务类型: 购进入库  (数量:2500.00  金额:6247500.00)"));
    EXPECT_EQ(groupRows.value(1), QStringLiteral("业务类型: 零售出库  (数量:2500.00  金额:6250000.00)"));

    clickHeader(grid, "amount");
    clickHeader(grid, "amount");
    ASSERT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(grid.rows()->readsOnDemand());
    ASSERT_EQ(grid.groupCount(), 2);
    EXPECT_EQ(grid.groupRowText(0), groupRows.value(0));
    EXPECT_EQ(grid.groupRowText(1), groupRows.value(1));
    EXPECT_EQ(grid.footerTextForColumn(0), QStringLiteral("记录:5000"));
    // 购进入库: 4998, 4996 ... 0; then 零售出库: 4999 ... 1.
    EXPECT_EQ(amountAt(grid, 0), 4998);
    EXPECT_EQ(amountAt(grid, 2499), 0);
    EXPECT_EQ(grid.rows()->value(2500, QStringLiteral("ywlx")).toString(), QStringLiteral("零售出库"));
    EXPECT_EQ(amountAt(grid, 2500), 4999);
    EXPECT_EQ(amountAt(grid, 4999), 1);
    EXPECT_LE(grid.rows()->pagesHeld(), 4);
}

// Every line of a month exported to a workbook through the window's own button, many rows a
// step: though each line holds a fraction of a cent (x.645, shown x.65), the sheet's amount
// column adds up, as a spreadsheet adds it, to the 合计 the window shows, and so does the
// workbook's total row.
TEST_F(PagedGridTest, AnExportedMonthAddsUpToTheTotalOnScreen)
{
    // The lines again, written as a posting writes them, each with 0.645 more.
    db().execScript(R"(
create temp table lines as select * from t_bill_detail;
delete from t_bill_detail;
insert into t_bill_detail(ID,bseqid,ywlx,goodsid,price,total,amount,fsrq)
  select ID, bseqid, ywlx, goodsid, price, total, amount + 0.645, fsrq from lines;
drop table lines;
)");
    const std::unique_ptr<Tt_bill_detail> w = monthLines();
    Grid& grid = *w->grid();
    ASSERT_EQ(grid.rowCount(), 5000);
    ASSERT_GT(grid.rowCount(), ExportRowsPerStep);
    // 0 + 1 + ... + 4999 and 5,000 x 0.65.
    const QString total = grid.footerTextForColumn(grid.rows()->columnOf(QStringLiteral("amount")));
    ASSERT_EQ(total, QStringLiteral("12500750.00"));

    const QString file = shop->file(QStringLiteral("单据明细.xlsx"));
    {
        FileDialogCapture files({file});
        MsgCapture msgs;
        child<QPushButton>(*w, "btn14")->click();
        EXPECT_EQ(msgs.count(), 0);
    }
    QMap<int, double> amounts;  // by sheet row
    int column = -1;
    int lastRow = 0;
    admin::WorkbookRead read;
    admin::ReadWorkbookSheet(
        file, QStringLiteral("Sheet1"),
        [&](int row, const QVector<admin::RowCell>& cells) {
            lastRow = row;
            for (const admin::RowCell& c : cells) {
                if (row == 1 && c.cell.text == QStringLiteral("金额"))
                    column = c.column;
                if (row > 1 && c.column == column)
                    amounts.insert(row, c.cell.number);
            }
        },
        read);
    ASSERT_GE(column, 0);
    ASSERT_EQ(lastRow, 5002);  // the captions, 5,000 lines, the total row
    double sum = 0;
    for (int row = 2; row <= 5001; ++row)
        sum += amounts.value(row);
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), sum), total);
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), amounts.value(5002)), total);
}
