// Grouping in the grid: group rows and group footers with sums, sorting within groups,
// the focused row and row numbers over rows of data, merged cells, export.
#include "core/data/apppaths.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

class GridGroupingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setProgramDir(dir.path());
        grid.setColumns({
            {QStringLiteral("收支项目"), QStringLiteral("szxm"), 80, QString(), true},
            {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 100},
            {QStringLiteral("收入"), QStringLiteral("sr"), 60, QStringLiteral("0.00")},
            {QStringLiteral("支出"), QStringLiteral("zc"), 60, QStringLiteral("0.00")},
        });
        grid.setFooterItems({
            {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("companyinfo")},
            {FooterItem::Sum, QStringLiteral("sr"), QStringLiteral("0.00"), QStringLiteral("sr")},
            {FooterItem::Sum, QStringLiteral("zc"), QStringLiteral("0.00"), QStringLiteral("zc")},
        });
        grid.setGrouping({QStringLiteral("收支类别"), QStringLiteral("szlb"),
                          {{FooterItem::Sum, QStringLiteral("sr"), QStringLiteral("0.00"), QStringLiteral("sr")},
                           {FooterItem::Sum, QStringLiteral("zc"), QStringLiteral("0.00"), QStringLiteral("zc")}}});
        // Money out first, as the cash book lists it by entry; income rows leave zc empty.
        load({
            {QStringLiteral("支出"), QStringLiteral("支付货款"), QStringLiteral("东鹏"), QVariant(), 80.0},
            {QStringLiteral("收入"), QStringLiteral("收销售款"), QStringLiteral("马可波罗"), 100.0, QVariant()},
            {QStringLiteral("支出"), QStringLiteral("其它支出"), QStringLiteral("诺贝尔"), QVariant(), 20.5},
            {QStringLiteral("收入"), QStringLiteral("收销售款"), QStringLiteral("东鹏"), 50.0, QVariant()},
        });
    }
    void TearDown() override { AppPaths::setProgramDir(QString()); }

    void load(QVector<QVector<QVariant>> rows)
    {
        grid.setRows({QStringLiteral("SZLB"), QStringLiteral("szxm"), QStringLiteral("companyinfo"), QStringLiteral("sr"),
                      QStringLiteral("zc")},
                     std::move(rows));
    }

    // What each screen row shows: "#" + value for group rows, the company of rows of data,
    // "=" + the sums of income and expense for group footers.
    QStringList screen() const
    {
        QStringList out;
        QAbstractItemModel* m = grid.model();
        auto cell = [&](int r, int c) { return m->data(m->index(r, c)).toString(); };
        for (int r = 0; r < grid.screenRowCount(); ++r) {
            const GridScreenRow row = grid.screenRow(r);
            switch (row.kind) {
            case GridScreenRow::GroupRow:
                out << QStringLiteral("#") + grid.group(row.index).value.toString();
                break;
            case GridScreenRow::GroupFooter:
                out << QStringLiteral("=") + cell(r, 2) + u'/' + cell(r, 3);
                break;
            case GridScreenRow::Data:
                out << cell(r, 1);
                break;
            }
        }
        return out;
    }
    QStringList rowNumbers() const
    {
        QStringList out;
        for (int r = 0; r < grid.screenRowCount(); ++r)
            out << grid.model()->headerData(r, Qt::Vertical).toString();
        return out;
    }

    QTemporaryDir dir;
    Grid grid;
};

}  // namespace

TEST_F(GridGroupingTest, GroupRowsAndFootersCarryTheGroupSums)
{
    ASSERT_EQ(grid.groupCount(), 2);
    EXPECT_EQ(screen(), (QStringList{"#收入", "马可波罗", "东鹏", "=150.00/0.00", "#支出", "东鹏", "诺贝尔",
                                     "=0.00/100.50"}));
    EXPECT_EQ(grid.groupRowText(0), QStringLiteral("收支类别: 收入  (收入: 150.00  支出: 0.00)"));
    EXPECT_EQ(grid.groupRowText(1), QStringLiteral("收支类别: 支出  (收入: 0.00  支出: 100.50)"));
    EXPECT_FALSE(grid.groupSumValue(0, 1).isValid());  // no expense in the income group
    EXPECT_EQ(grid.groupSumValue(1, 1).toDouble(), 100.5);
    // Row numbers count rows of data; group rows have none.
    EXPECT_EQ(rowNumbers(), (QStringList{"", "1", "2", "", "", "3", "4", ""}));
    // The grid's own footer and the row API are over the rows of data, in the order shown.
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("记录:4"));
    EXPECT_EQ(grid.footerText(1), QStringLiteral("150.00"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("100.50"));
    EXPECT_EQ(grid.rows()->value(2, QStringLiteral("companyinfo")).toString(), QStringLiteral("东鹏"));
    EXPECT_EQ(grid.rows()->value(2, QStringLiteral("szxm")).toString(), QStringLiteral("支付货款"));
    // A load focuses the first row of data shown.
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.currentRowIndex(), 0);
    EXPECT_EQ(grid.currentValue(QStringLiteral("companyinfo")).toString(), QStringLiteral("马可波罗"));
}

TEST_F(GridGroupingTest, TheFocusOnAGroupRowIsNoRowOfData)
{
    grid.show();
    grid.setCurrentIndex(grid.model()->index(4, 1));  // the group row of 支出
    EXPECT_EQ(grid.currentRowIndex(), -1);
    EXPECT_FALSE(grid.currentValue(QStringLiteral("szxm")).isValid());
    grid.setCurrentRowIndex(3);
    EXPECT_EQ(grid.currentIndex().row(), 6);
    EXPECT_EQ(grid.currentValue(QStringLiteral("companyinfo")).toString(), QStringLiteral("诺贝尔"));
    EXPECT_TRUE(grid.model()->headerData(6, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(4, 1)) & Qt::ItemIsSelectable);
}

TEST_F(GridGroupingTest, SortingOrdersRowsWithinTheirGroupsAndKeepsTheFocus)
{
    grid.setCurrentRowIndex(1);  // 东鹏, income 50
    grid.sortByColumn(1, Qt::DescendingOrder);
    // The groups keep their order; the rows turn within them.
    EXPECT_EQ(screen(), (QStringList{"#收入", "马可波罗", "东鹏", "=150.00/0.00", "#支出", "诺贝尔", "东鹏",
                                     "=0.00/100.50"}));
    grid.sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(screen(), (QStringList{"#收入", "东鹏", "马可波罗", "=150.00/0.00", "#支出", "诺贝尔", "东鹏",
                                     "=0.00/100.50"}));
    EXPECT_EQ(grid.currentRowIndex(), 0);
    EXPECT_EQ(grid.currentValue(QStringLiteral("sr")).toDouble(), 50.0);
    // A reload keeps grouping and sort.
    load({{QStringLiteral("收入"), QStringLiteral("其它收入"), QStringLiteral("甲"), 9.0, QVariant()},
          {QStringLiteral("收入"), QStringLiteral("其它收入"), QStringLiteral("乙"), 3.0, QVariant()}});
    EXPECT_EQ(screen(), (QStringList{"#收入", "乙", "甲", "=12.00/0.00"}));
    // No rows: no groups.
    load({});
    EXPECT_EQ(grid.screenRowCount(), 0);
    EXPECT_EQ(grid.groupCount(), 0);
    EXPECT_EQ(grid.currentRowIndex(), -1);
}

TEST_F(GridGroupingTest, MergedCellsStayWithinTheirGroup)
{
    // 收销售款 twice in the income group; the expense group starts with another item.
    EXPECT_EQ(grid.rowSpan(1, 0), 2);
    EXPECT_EQ(grid.rowSpan(3, 0), 1);
    // Equal items on both sides of a group boundary are not merged across it.
    load({{QStringLiteral("收入"), QStringLiteral("调价收入"), QStringLiteral("甲"), 1.0, QVariant()},
          {QStringLiteral("支出"), QStringLiteral("调价收入"), QStringLiteral("乙"), QVariant(), 1.0}});
    for (int r = 0; r < grid.screenRowCount(); ++r)
        EXPECT_EQ(grid.rowSpan(r, 0), 1) << r;
}

TEST_F(GridGroupingTest, ExportWritesGroupsExpanded)
{
    const QString txt = dir.filePath(QStringLiteral("cash.txt"));
    WriteExport(grid.exportTable(), txt, ExportFormat::Text);
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);  // captions, 8 screen rows, footer
    EXPECT_EQ(lines[1], QStringLiteral("收支类别: 收入  (收入: 150.00  支出: 0.00)\t\t\t"));
    EXPECT_EQ(lines[2], QStringLiteral("收销售款\t马可波罗\t100.00\t"));
    // A group footer's sums are text, which a spreadsheet's sum of the column passes by.
    EXPECT_EQ(lines[4], QStringLiteral("\t\t=\"150.00\"\t=\"0.00\""));
    EXPECT_EQ(lines[9], QStringLiteral("\t记录:4\t150.00\t100.50"));
}

TEST_F(GridGroupingTest, GroupingOffShowsTheFlatRowsAgain)
{
    grid.setGrouping({});
    EXPECT_EQ(grid.groupCount(), 0);
    EXPECT_EQ(grid.screenRowCount(), 4);
    EXPECT_EQ(rowNumbers(), (QStringList{"1", "2", "3", "4"}));
    // The rows stay in the grouped order they were given back in.
    EXPECT_EQ(grid.currentRowIndex(), 0);
    // A field the rows lack groups nothing.
    grid.setGrouping({QStringLiteral("类别"), QStringLiteral("nosuch"), {}});
    EXPECT_EQ(grid.screenRowCount(), 4);
    // Painting a grouped grid draws its group rows (no crash, rows visible).
    grid.setGrouping({QStringLiteral("收支类别"), QStringLiteral("szlb"), {}});
    grid.resize(400, 300);
    EXPECT_FALSE(grid.grab().isNull());
}
