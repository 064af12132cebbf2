// The grid: row numbers, footers, sorting, merged cells, layouts and export.
#include "core/admin/workbook.h"
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/waitwindow.h"
#include "core/util/numbers.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setProgramDir(dir.path());
        grid.setObjectName(QStringLiteral("cxgrd1"));
        grid.setColumns({
            {QStringLiteral("代号"), QStringLiteral("goodsid"), 40, QString(), true},
            {QStringLiteral("品牌/品名"), QStringLiteral("company"), 100},
            {QStringLiteral("数量"), QStringLiteral("total"), 50, QStringLiteral("0.00")},
            {QStringLiteral("金额"), QStringLiteral("amount"), 60, QStringLiteral("0.00")},
        });
        grid.setFooterItems({
            {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("company")},
            {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
            {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
        });
        // Field names as SQLite gives them, in another case and order than the columns.
        grid.setRows({QStringLiteral("GOODSID"), QStringLiteral("Amount"), QStringLiteral("company"), QStringLiteral("total")},
                     {
                         {2, 30.5, QStringLiteral("东鹏<瓷砖>"), 3.0},
                         {1, 12.25, QStringLiteral("马可波罗"), 1.5},
                         {2, QVariant(), QStringLiteral("东鹏&抛光"), 2.0},
                         {3, 100.0, QStringLiteral("诺贝尔"), 10.0},
                     });
    }
    void TearDown() override { AppPaths::setProgramDir(QString()); }

    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.rows()->text(r, c);
        return out;
    }
    QStringList rowNumbers() const
    {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.rows()->headerData(r, Qt::Vertical).toString();
        return out;
    }
    bool bold(int r) const { return grid.rows()->headerData(r, Qt::Vertical, Qt::FontRole).value<QFont>().bold(); }

    QTemporaryDir dir;
    Grid grid;
};

QByteArray unzipEntry(const QString& zip, const QString& entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    p.waitForFinished(syt::test::kHangGuardMs);
    return p.readAllStandardOutput();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(GridTest, ShowsFormattedCellsRowNumbersAndFooter)
{
    EXPECT_EQ(grid.indicatorCaption(), QStringLiteral("序号"));
    EXPECT_EQ(rowNumbers(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(2), (QStringList{"3.00", "1.50", "2.00", "10.00"}));
    EXPECT_EQ(column(3), (QStringList{"30.50", "12.25", "", "100.00"}));
    EXPECT_EQ(grid.footerText(0), QStringLiteral("记录:4"));
    EXPECT_EQ(grid.footerText(1), QStringLiteral("16.50"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("142.75"));
    EXPECT_EQ(grid.footerTextForColumn(1), QStringLiteral("记录:4"));
    EXPECT_EQ(grid.footerTextForColumn(0), QString());
    // A reload focuses the first row, drawn bold; moving the focus moves the bold.
    EXPECT_EQ(grid.currentRowIndex(), 0);
    EXPECT_TRUE(bold(0));
    grid.setCurrentRowIndex(2);
    EXPECT_FALSE(bold(0));
    EXPECT_TRUE(bold(2));
    EXPECT_EQ(grid.currentValue(QStringLiteral("company")).toString(), QStringLiteral("东鹏&抛光"));
}

TEST_F(GridTest, EmptyGridCountsZeroAndSumsNothing)
{
    grid.clear();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.currentRowIndex(), -1);
    EXPECT_EQ(grid.indicatorCaption(), QStringLiteral("序号"));
    EXPECT_EQ(grid.footerText(0), QStringLiteral("记录:0"));
    EXPECT_EQ(grid.footerText(1), QString());
    EXPECT_FALSE(grid.footerValue(1).isValid());
}

namespace {

// A "0.00" text in whole cents, read as written.
qint64 centsOfText(const QString& text)
{
    const bool negative = text.startsWith(u'-');
    const QStringList parts = text.mid(negative ? 1 : 0).split(u'.');
    const qint64 cents = parts[0].toLongLong() * 100 + parts.value(1).toLongLong();
    return negative ? -cents : cents;
}

QString textOfCents(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.' +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

// A footer adds the rows as their columns show them: 应付汇总's two partners of a month,
// -487.645 (shown -487.65) and 482.38, add up to -5.27 where their doubles make -5.26; a column
// of whole numbers adds its rounded rows, whatever the footer's own pattern. An entry screen's
// footer is its document's total instead: the stored figures added exactly.
TEST_F(GridTest, AFooterAddsTheRowsAsTheyAreShown)
{
    Grid g;
    g.setColumns({{QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 100},
                  {QStringLiteral("票据金额"), QStringLiteral("amounthj"), 60, QStringLiteral("0.00")},
                  {QStringLiteral("箱数"), QStringLiteral("boxes"), 60, QStringLiteral("0")}});
    g.setFooterItems({{FooterItem::Sum, QStringLiteral("amounthj"), QStringLiteral("0.00"), QStringLiteral("amounthj")},
                      {FooterItem::Sum, QStringLiteral("boxes"), QStringLiteral("0.00"), QStringLiteral("boxes")}});
    g.setRows({QStringLiteral("companyinfo"), QStringLiteral("amounthj"), QStringLiteral("boxes")},
              {{QStringLiteral("甲厂"), -487.645, 0.5}, {QStringLiteral("乙厂"), 482.38, 0.5}});
    EXPECT_EQ(g.rows()->text(0, 1), QStringLiteral("-487.65"));
    EXPECT_EQ(g.footerText(0), QStringLiteral("-5.27"));
    EXPECT_EQ(g.rows()->text(0, 2), QStringLiteral("1"));
    EXPECT_EQ(g.footerText(1), QStringLiteral("2.00"));

    g.setRows({QStringLiteral("amounthj")}, {{1.005}, {1.005}});  // each shows 1.01
    EXPECT_EQ(g.footerText(0), QStringLiteral("2.02"));
    g.setFooterSumsStored(true);
    EXPECT_EQ(g.footerText(0), QStringLiteral("2.01"));
}

// 10,000 rows of three decimals, a half cent in every tenth: the footer is the sum of the
// texts the rows show, added here in whole cents from the texts themselves.
TEST_F(GridTest, AFooterOfTenThousandRoundedRowsIsTheSumOfTheirTexts)
{
    QRandomGenerator random(20261216);
    QVector<QVector<QVariant>> rows;
    double doubles = 0;
    for (int i = 0; i < 10000; ++i) {
        const double v = double(random.bounded(-5000000, 5000000)) / 1000;
        doubles += v;
        rows.append(QVector<QVariant>{v});
    }
    Grid g;
    g.setColumns({{QStringLiteral("金额"), QStringLiteral("amount"), 60, QStringLiteral("0.00")}});
    g.setFooterItems({{FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")}});
    g.setRows({QStringLiteral("amount")}, rows);
    qint64 cents = 0;
    for (int r = 0; r < g.rowCount(); ++r)
        cents += centsOfText(g.rows()->text(r, 0));
    EXPECT_EQ(g.footerText(0), textOfCents(cents));
    // The rows' doubles added and rounded once land elsewhere: the fault this guards against.
    EXPECT_NE(QString::number(doubles, 'f', 2), textOfCents(cents));
}

TEST_F(GridTest, HeaderClicksSortAscendingThenDescendingAndRowNumbersFollow)
{
    grid.show();
    QHeaderView* h = grid.horizontalHeader();
    h->setSectionsClickable(true);
    const int x = h->sectionViewportPosition(2) + 5;
    auto click = [&] { QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 5)); };
    grid.setCurrentRowIndex(3);  // 诺贝尔
    click();
    EXPECT_EQ(column(2), (QStringList{"1.50", "2.00", "3.00", "10.00"}));
    EXPECT_EQ(rowNumbers(), (QStringList{"1", "2", "3", "4"}));
    // The focus stays on its row, wherever the row went.
    EXPECT_EQ(grid.currentValue(QStringLiteral("company")).toString(), QStringLiteral("诺贝尔"));
    EXPECT_TRUE(bold(3));
    click();
    EXPECT_EQ(column(2), (QStringList{"10.00", "3.00", "2.00", "1.50"}));
    EXPECT_EQ(grid.currentRowIndex(), 0);
    EXPECT_TRUE(bold(0));
    // Numbers sort as numbers, empty values first.
    grid.sortByColumn(3, Qt::AscendingOrder);
    EXPECT_EQ(column(3), (QStringList{"", "12.25", "30.50", "100.00"}));
    // A reload keeps the sort.
    grid.setRows({QStringLiteral("goodsid"), QStringLiteral("amount")}, {{1, 9.0}, {2, 8.0}});
    EXPECT_EQ(column(3), (QStringList{"8.00", "9.00"}));
}

TEST_F(GridTest, MergesEqualAdjacentCellsWhereAColumnAsks)
{
    grid.sortByColumn(0, Qt::AscendingOrder);  // 1, 2, 2, 3
    EXPECT_EQ(grid.rowSpan(1, 0), 2);
    EXPECT_EQ(grid.rowSpan(0, 0), 1);
    EXPECT_EQ(grid.rowSpan(3, 0), 1);
    EXPECT_EQ(grid.rowSpan(1, 1), 1);  // a column without merging
    grid.sortByColumn(2, Qt::AscendingOrder);  // 1, 2, 2, 3 by total: 1.5(1) 2.0(2) 3.0(2) 10(3)
    EXPECT_EQ(grid.rowSpan(1, 0), 2);
    grid.sortByColumn(2, Qt::DescendingOrder);  // 3, 2, 2, 1
    EXPECT_EQ(grid.rowSpan(1, 0), 2);
    // By amount the two rows of goods 2 are no longer neighbours: no span is left.
    grid.sortByColumn(3, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (QStringList{"2", "1", "2", "3"}));
    for (int r = 0; r < grid.rowCount(); ++r)
        EXPECT_EQ(grid.rowSpan(r, 0), 1) << r;
}

TEST_F(GridTest, LayoutIsSavedAndRestoredPerScreenAndGrid)
{
    grid.setColumnWidth(1, 177);
    grid.setColumnHidden(3, true);
    grid.horizontalHeader()->moveSection(2, 0);  // 数量 first
    ASSERT_TRUE(grid.saveLayout(QStringLiteral("Tt_testcxgrd1")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Layout/Tt_testcxgrd1.ini"))));

    Grid other;
    other.setColumns(grid.columns());
    EXPECT_FALSE(other.restoreLayout(QStringLiteral("missing")));
    ASSERT_TRUE(other.restoreLayout(QStringLiteral("Tt_testcxgrd1")));
    EXPECT_EQ(other.columnWidth(1), 177);
    EXPECT_TRUE(other.isColumnHidden(3));
    EXPECT_EQ(other.horizontalHeader()->logicalIndex(0), 2);
    EXPECT_EQ(other.horizontalHeader()->logicalIndex(1), 0);
    // The default name is the screen's class and the grid's name.
    EXPECT_EQ(grid.layoutName(), QStringLiteral("Gridcxgrd1"));
}

// A margin rate is stored as a percentage and "0.00%" only writes the sign after it: the
// sheet shows 25.00%, never Excel's 2500.00%.
TEST_F(GridTest, ExcelKeepsThePercentSignLiteral)
{
    Grid rates;
    rates.setColumns({{QStringLiteral("毛利率"), QStringLiteral("mll"), 60, QStringLiteral("0.00%")}});
    rates.setRows({QStringLiteral("mll")}, {{25.0}});
    const QString xlsx = dir.filePath(QStringLiteral("rates.xlsx"));
    WriteExport(rates.exportTable(), xlsx, ExportFormat::Xlsx);
    const QString styles = QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.00&quot;%&quot;\""))) << styles.toStdString();
    EXPECT_TRUE(QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"))).contains(QStringLiteral("<v>25</v>")));
}

TEST_F(GridTest, ExportsEveryRowToTheFourFormats)
{
    grid.horizontalHeader()->moveSection(3, 1);  // on-screen order: 代号 金额 品牌/品名 数量
    const QString base = dir.filePath(QStringLiteral("out"));

    // Excel: the sheet holds numbers as numbers, texts in the shared strings.
    const QString xlsx = base + QStringLiteral(".XLSX");
    ASSERT_EQ(ExportFormatOf(xlsx), ExportFormat::Xlsx);
    WriteExport(grid.exportTable(), xlsx, ExportFormat::Xlsx);
    const QString sheet = QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString strings = QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    ASSERT_FALSE(sheet.isEmpty());
    for (const char* s : {"代号", "金额", "品牌/品名", "数量", "东鹏&lt;瓷砖&gt;", "马可波罗", "诺贝尔"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>30.5</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>100</v>")));
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), 6);  // captions, 4 rows, footer
    EXPECT_FALSE(QFile::exists(xlsx + QStringLiteral(".part")));

    // Text: tab-separated, one line per row.
    const QString txt = base + QStringLiteral(".txt");
    WriteExport(grid.exportTable(), txt, ExportFormatOf(txt));
    const QByteArray bytes = readAll(txt);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("代号\t金额\t品牌/品名\t数量"));
    EXPECT_EQ(lines[1], QStringLiteral("2\t30.50\t东鹏<瓷砖>\t3.00"));
    EXPECT_EQ(lines[3], QStringLiteral("2\t\t东鹏&抛光\t2.00"));
    EXPECT_EQ(lines[5], QStringLiteral("\t142.75\t记录:4\t16.50"));

    // XML: read back cell by cell.
    const QString xml = base + QStringLiteral(".Xml");
    WriteExport(grid.exportTable(), xml, ExportFormatOf(xml));
    QXmlStreamReader r(readAll(xml));
    QStringList rowTexts;
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row"))
            current.clear();
        if (r.isStartElement() && r.name() == QLatin1String("cell") && current != QLatin1String("#footer"))
            current += r.readElementText() + u'|';
        if (r.isEndElement() && r.name() == QLatin1String("row"))
            rowTexts << current;
    }
    EXPECT_FALSE(r.hasError());
    EXPECT_EQ(rowTexts, (QStringList{"2|30.50|东鹏<瓷砖>|3.00|", "1|12.25|马可波罗|1.50|", "2||东鹏&抛光|2.00|",
                                     "3|100.00|诺贝尔|10.00|"}));

    // HTML: escaped cells in a table; the totals row is its last row, in the body: a
    // spreadsheet's import drops a <tfoot>.
    const QString html = base + QStringLiteral(".html");
    WriteExport(grid.exportTable(), html, ExportFormatOf(html));
    const QString page = QString::fromUtf8(readAll(html));
    EXPECT_TRUE(page.contains(QStringLiteral("<th>品牌/品名</th>")));
    EXPECT_TRUE(page.contains(QStringLiteral("东鹏&lt;瓷砖&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("东鹏&amp;抛光")));
    EXPECT_EQ(page.count(QStringLiteral("<tr")), 6);
    EXPECT_FALSE(page.contains(QStringLiteral("<tfoot")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr class=\"total\"><td></td><td class=\"n\">142.75</td><td class=\"n\">记录:4</td>"
                                             "<td class=\"n\">16.50</td></tr>\n</tbody>")))
        << page.toStdString();
}

namespace {

// A sheet's cells as a spreadsheet program reads them, by "B3".
QMap<QString, admin::Cell> sheetCells(const QString& xlsx)
{
    QMap<QString, admin::Cell> out;
    admin::WorkbookRead read;
    admin::ReadWorkbookSheet(
        xlsx, QStringLiteral("Sheet1"),
        [&](int row, const QVector<admin::RowCell>& cells) {
            for (const admin::RowCell& c : cells)
                if (c.cell.kind != admin::Cell::Empty)
                    out.insert(QString(QChar(u'A' + c.column)) + QString::number(row), c.cell);
        },
        read);
    return out;
}

}  // namespace

// In the workbook the footer's count and sums are numbers a user can add up again, with
// the footer's patterns, and dates are dates showing as the grid shows them, so a column
// filters by date.
TEST_F(GridTest, ExcelKeepsFooterSumsAsNumbersAndDatesAsDates)
{
    Grid g;
    g.setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
        {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 100},
        {QStringLiteral("金额"), QStringLiteral("amount"), 60, QStringLiteral("0.00")},
        {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 80, QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("操作时间"), QStringLiteral("czrq"), 130},  // no pattern: as stored
        {QStringLiteral("备注"), QStringLiteral("bz"), 100},
    });
    g.setFooterItems({
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("companyinfo")},
        {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
    });
    g.setRows({QStringLiteral("goodsid"), QStringLiteral("companyinfo"), QStringLiteral("amount"), QStringLiteral("fsrq"),
               QStringLiteral("czrq"), QStringLiteral("bz")},
              {
                  {7, QStringLiteral("东鹏"), 1250.5, QStringLiteral("2024-03-15 00:00:00"),
                   QStringLiteral("2024-03-15 14:05:09"), QStringLiteral("第一批")},
                  {8, QStringLiteral("马可波罗"), 9999999.99, QStringLiteral("2023-12-31 00:00:00"),
                   QStringLiteral("2024-01-02 08:00:00"), QStringLiteral("2024年补货")},
              });
    const QString xlsx = dir.filePath(QStringLiteral("typed.xlsx"));
    WriteExport(g.exportTable(), xlsx, ExportFormat::Xlsx);
    const QMap<QString, admin::Cell> cells = sheetCells(xlsx);

    auto number = [&](const char* ref, double v) {
        const admin::Cell c = cells.value(QString::fromLatin1(ref));
        EXPECT_EQ(c.kind, admin::Cell::Number) << ref << " " << c.text.toStdString();
        EXPECT_DOUBLE_EQ(c.number, v) << ref;
    };
    auto date = [&](const char* ref, const QDateTime& v) {
        const admin::Cell c = cells.value(QString::fromLatin1(ref));
        EXPECT_EQ(c.kind, admin::Cell::Date) << ref << " " << c.text.toStdString();
        EXPECT_EQ(c.date, v) << ref << " " << c.date.toString(Qt::ISODate).toStdString();
    };
    auto text = [&](const char* ref, const QString& v) {
        const admin::Cell c = cells.value(QString::fromLatin1(ref));
        EXPECT_EQ(c.kind, admin::Cell::Text) << ref;
        EXPECT_EQ(c.text, v) << ref;
    };
    text("B1", QStringLiteral("往来单位"));
    number("A2", 7);
    text("B2", QStringLiteral("东鹏"));
    number("C2", 1250.5);
    date("D2", QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    date("E2", QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
    text("F2", QStringLiteral("第一批"));
    date("D3", QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    date("E3", QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
    text("F3", QStringLiteral("2024年补货"));
    // The footer: the count and the sum.
    number("B4", 2);
    number("C4", 10001250.49);
    EXPECT_FALSE(cells.contains(QStringLiteral("A4")));
    // They show as the grid shows them.
    const QString styles = QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/styles.xml")));
    for (const char* code : {"formatCode=\"yyyy-mm-dd\"", "formatCode=\"yyyy-mm-dd hh:mm:ss\"",
                             "formatCode=\"&quot;记录:&quot;0\"", "formatCode=\"0.00\""})
        EXPECT_TRUE(styles.contains(QString::fromUtf8(code))) << code << "\n" << styles.toStdString();
}

// 收支一览表 groups its lines with a subtotal under each group. Summed with the lines, the
// subtotals made a spreadsheet's sum of the column twice the total row: every format holds
// them as the text they show, aligned as figures, and the lines and the total as figures.
TEST_F(GridTest, AGroupsSubtotalsAreTextSoThatAColumnsSumIsTheTotalRow)
{
    Grid g;
    g.setColumns({
        {QStringLiteral("收支项目"), QStringLiteral("szxm"), 100},
        {QStringLiteral("支出"), QStringLiteral("zc"), 60, QStringLiteral("0.00")},
    });
    g.setFooterItems({{FooterItem::Sum, QStringLiteral("zc"), QStringLiteral("0.00"), QStringLiteral("zc")}});
    g.setRows({QStringLiteral("szlb"), QStringLiteral("szxm"), QStringLiteral("zc")},
              {
                  {QStringLiteral("支出"), QStringLiteral("期初货款"), 1250.0},
                  {QStringLiteral("支出"), QStringLiteral("支付货款"), 140.34},
                  {QStringLiteral("收入"), QStringLiteral("其它收入"), 88.5},
              });
    g.setGrouping({QStringLiteral("收支类别"), QStringLiteral("szlb"),
                   {{FooterItem::Sum, QStringLiteral("zc"), QStringLiteral("0.00"), QStringLiteral("zc")}}});

    const QString xlsx = dir.filePath(QStringLiteral("grouped.xlsx"));
    WriteExport(g.exportTable(), xlsx, ExportFormat::Xlsx);
    const QMap<QString, admin::Cell> cells = sheetCells(xlsx);
    double sum = 0;
    QStringList numbers, texts;
    int last = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (!it.key().startsWith(u'B') || it.key() == QStringLiteral("B1"))
            continue;
        const int row = it.key().mid(1).toInt();
        last = std::max(last, row);
        if (it->kind == admin::Cell::Number)
            numbers << FormatFloat(QStringLiteral("0.00"), it->number);
        else
            texts << it->text;
    }
    for (int row = 2; row < last; ++row)
        if (cells.value(QStringLiteral("B%1").arg(row)).kind == admin::Cell::Number)
            sum += cells.value(QStringLiteral("B%1").arg(row)).number;
    numbers.sort();
    texts.sort();
    EXPECT_EQ(numbers, QStringList({QStringLiteral("1250.00"), QStringLiteral("140.34"), QStringLiteral("1478.84"),
                                    QStringLiteral("88.50")}));
    EXPECT_EQ(texts, QStringList({QStringLiteral("1390.34"), QStringLiteral("88.50")}));
    EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(last)).kind, admin::Cell::Number);
    EXPECT_DOUBLE_EQ(cells.value(QStringLiteral("B%1").arg(last)).number, 1478.84);
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), sum), QStringLiteral("1478.84"));
    const QString styles = QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("horizontal=\"right\""))) << styles.toStdString();

    // The text file writes a subtotal as a formula whose value is its text; the page marks it
    // as text, right-aligned.
    const QString txt = dir.filePath(QStringLiteral("grouped.txt"));
    WriteExport(g.exportTable(), txt, ExportFormat::Text);
    const QStringList lines = QString::fromUtf8(readAll(txt).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("\t=\"1390.34\""))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("支付货款\t140.34"))) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("\t1478.84"));
    const QString html = dir.filePath(QStringLiteral("grouped.html"));
    WriteExport(g.exportTable(), html, ExportFormat::Html);
    const QString page = QString::fromUtf8(readAll(html));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td></td><td class=\"n\" sdnum=\"2052;0;@\" "
                                             "style=\"mso-number-format:'\\@'\">1390.34</td></tr>")))
        << page.toStdString();
}

// Three lines of 3 x 1.215 show 3.65 each and 10.95 under them. The workbook holds the
// figures as shown, so that a =SUM of the column is the total row (with the exact 3.645 it
// was 10.94, and a program that rounds the binary 3.6449... showed the cells as 3.64).
TEST_F(GridTest, ExcelCellsHoldTheFiguresAsShownSoTheirSumIsTheTotalRow)
{
    Grid g;
    g.setColumns({
        {QStringLiteral("品名"), QStringLiteral("company"), 100},
        {QStringLiteral("数量"), QStringLiteral("total"), 50, QStringLiteral("0.00")},
        {QStringLiteral("金额"), QStringLiteral("amount"), 60, QStringLiteral("0.00")},
        {QStringLiteral("单价"), QStringLiteral("price"), 60},  // no pattern: as stored
    });
    g.setFooterItems({
        {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
        {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
    });
    g.setRows({QStringLiteral("company"), QStringLiteral("total"), QStringLiteral("amount"), QStringLiteral("price")},
              {
                  {QStringLiteral("抛光砖"), 3.0, 3.645, 1.215},
                  {QStringLiteral("釉面砖"), 1.005, 3.645, 1.215},  // 1.005 is 1.00499... in binary
                  {QStringLiteral("仿古砖"), -2.0, 3.645, 1.215},
              });
    ASSERT_EQ(g.footerTextForColumn(2), QStringLiteral("10.95"));
    const QString xlsx = dir.filePath(QStringLiteral("shown.xlsx"));
    WriteExport(g.exportTable(), xlsx, ExportFormat::Xlsx);
    const QMap<QString, admin::Cell> cells = sheetCells(xlsx);

    struct Expected {
        const char* ref;
        double value;
    };
    const Expected expected[] = {
        {"B2", 3.0}, {"B3", 1.01}, {"B4", -2.0}, {"B5", 2.01},                // 数量 and its total
        {"C2", 3.65}, {"C3", 3.65}, {"C4", 3.65}, {"C5", 10.95},              // 金额 and its total
        {"D2", 1.215}, {"D3", 1.215}, {"D4", 1.215},                          // 单价 as stored
    };
    for (const Expected& e : expected) {
        const admin::Cell c = cells.value(QString::fromLatin1(e.ref));
        EXPECT_EQ(c.kind, admin::Cell::Number) << e.ref;
        EXPECT_DOUBLE_EQ(c.number, e.value) << e.ref;
    }
    // The sheet's own sum of each column, as a spreadsheet adds the doubles, is its total row.
    for (const char col : {'B', 'C'}) {
        double sum = 0;
        for (int row = 2; row <= 4; ++row)
            sum += cells.value(QString(QChar(col)) + QString::number(row)).number;
        EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), sum),
                  FormatFloat(QStringLiteral("0.00"), cells.value(QString(QChar(col)) + QStringLiteral("5")).number))
            << col;
    }
}

namespace {

// The fields of a tab-separated file as Python's csv module reads them, one line per row
// joined by '|'; empty when python3 is not there.
QStringList PythonTabRows(const QString& path)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import csv, sys\n"
                                    "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                    "    for row in csv.reader(f, delimiter='\\t'):\n"
                                    "        print('|'.join(row))\n"),
                     path});
    p.waitForFinished(syt::test::kHangGuardMs);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

// A spreadsheet opening the text file takes "00123" for 123 and runs "=1+2"; a reader of
// quoted fields eats a name's leading quote and the tabs after it. Such a text is written as
// the formula ="…" whose value is the text itself; figures and dates stay as shown, so that a
// spreadsheet reads them as figures and dates.
TEST_F(GridTest, TheTextExportKeepsCodesAndNamesAsText)
{
    const QString longFormula = QStringLiteral("=") + QString(299, u'x');
    struct Case {
        QString text;  // what the cell holds
        QString written;
    };
    const QVector<Case> cases = {
        {QStringLiteral("00123"), QStringLiteral("=\"00123\"")},
        {QStringLiteral("=1+2"), QStringLiteral("=\"=1+2\"")},
        {QStringLiteral("+8613800138000"), QStringLiteral("=\"+8613800138000\"")},
        {QStringLiteral("006901234567890"), QStringLiteral("=\"006901234567890\"")},
        {QStringLiteral("\"大理石\"系列"), QStringLiteral("=\"\"\"大理石\"\"系列\"")},
        {QStringLiteral("'抛光砖"), QStringLiteral("=\"'抛光砖\"")},
        {QStringLiteral(" -5"), QStringLiteral("=\" -5\"")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("=\"@SUM(A1)\"")},
        {QStringLiteral("true"), QStringLiteral("=\"true\"")},
        {QStringLiteral("800x800"), QStringLiteral("=\"800x800\"")},
        {QStringLiteral("东鹏 A-1=2"), QStringLiteral("东鹏 A-1=2")},  // nothing a spreadsheet takes
        // Excel takes 255 characters in one literal: a longer text is joined.
        {longFormula, QStringLiteral("=\"") + longFormula.left(255) + QStringLiteral("\"&\"") + longFormula.mid(255)
                          + QStringLiteral("\"")},
    };
    Grid g;
    g.setColumns({
        {QStringLiteral("编码"), QStringLiteral("code"), 100},
        {QStringLiteral("金额"), QStringLiteral("amount"), 60, QStringLiteral("0.00")},
        {QStringLiteral("日期"), QStringLiteral("rq"), 80, QStringLiteral("yyyy-MM-dd")},
    });
    g.setFooterItems({
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("code")},
        {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
    });
    QVector<QVector<QVariant>> rows;
    for (const Case& c : cases)
        rows.push_back({c.text, 3.645, QStringLiteral("2024-03-15 00:00:00")});
    g.setRows({QStringLiteral("code"), QStringLiteral("amount"), QStringLiteral("rq")}, rows);

    const QString txt = dir.filePath(QStringLiteral("codes.txt"));
    WriteExport(g.exportTable(), txt, ExportFormat::Text);
    QStringList expected = {QStringLiteral("编码\t金额\t日期")};
    for (const Case& c : cases)
        expected << c.written + QStringLiteral("\t3.65\t2024-03-15");
    expected << QStringLiteral("记录:12\t43.80\t");
    const QByteArray bytes = readAll(txt);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), expected);

    // A real tab-separated reader finds every row whole: no field swallowed the tabs after it.
    const QStringList read = PythonTabRows(txt);
    if (!read.isEmpty()) {
        QStringList fields;
        for (const QString& line : expected)
            fields << QString(line).replace(u'\t', u'|');
        EXPECT_EQ(read, fields);
    }

    // The page marks the same texts as text for the spreadsheets that import it.
    const QString html = dir.filePath(QStringLiteral("codes.html"));
    WriteExport(g.exportTable(), html, ExportFormat::Html);
    const QString page = QString::fromUtf8(readAll(html));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td sdnum=\"2052;0;@\" style=\"mso-number-format:'\\@'\">00123</td>"
                                             "<td class=\"n\">3.65</td><td>2024-03-15</td></tr>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>东鹏 A-1=2</td>"))) << page.toStdString();
}

namespace {

// Calls probe on the window's thread whenever its events go on, while it lives.
class EventProbe {
public:
    EventProbe(QObject* context, std::function<void()> probe) : m_state(std::make_shared<State>())
    {
        m_state->context = context;
        m_state->probe = std::move(probe);
        post(m_state);
    }
    ~EventProbe() { m_state->stopped = true; }
    EventProbe(const EventProbe&) = delete;
    EventProbe& operator=(const EventProbe&) = delete;

private:
    // Shared with the call still queued when the probe ends.
    struct State {
        QObject* context = nullptr;
        std::function<void()> probe;
        bool stopped = false;
    };
    static void post(const std::shared_ptr<State>& state)
    {
        QMetaObject::invokeMethod(
            state->context,
            [state] {
                if (state->stopped)
                    return;
                state->probe();
                post(state);
            },
            Qt::QueuedConnection);
    }
    std::shared_ptr<State> m_state;
};

}  // namespace

// A long export goes a step of rows at a time: the wait window counts them, the window is
// closed to input but its events go on between the steps, and it is open again after. A grid
// that changes meanwhile ends the export with a word and no file.
TEST_F(GridTest, ALongExportCountsItsRowsAndKeepsTheWindowLive)
{
    const int rows = 2 * ExportRowsPerStep + 500;
    QWidget window;
    auto* g = new Grid(&window);
    g->setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
                   {QStringLiteral("金额"), QStringLiteral("amount"), 60, QStringLiteral("0.00")}});
    g->setFooterItems({{FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")}});
    QVector<QVector<QVariant>> values;
    for (int r = 0; r < rows; ++r)
        values.push_back({r + 1, 1.215});
    g->setRows({QStringLiteral("goodsid"), QStringLiteral("amount")}, values);
    window.show();

    const QString txt = dir.filePath(QStringLiteral("long.txt"));
    int closedRuns = 0;
    {
        FileDialogCapture dlg({txt});
        MsgCapture msgs;
        EventProbe probe(&window, [&] {
            if (!window.isEnabled() && TFrmWait::instance() && TFrmWait::instance()->isVisible())
                ++closedRuns;
        });
        ExportGridWithDialog(*g, &window);
        EXPECT_EQ(msgs.count(), 0);
    }
    EXPECT_GE(closedRuns, 2);  // events went on between the steps
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(TFrmWait::instance()->isVisible());
    const QStringList said = TFrmWait::history();
    for (const char* text : {"正在导出，已完成 2000 / 4500 行，请稍候...", "正在导出，已完成 4000 / 4500 行，请稍候...",
                             "正在保存导出的文件，请稍候..."})
        EXPECT_TRUE(said.contains(QString::fromUtf8(text))) << text;
    const QStringList lines = QString::fromUtf8(readAll(txt).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + rows + 1);
    EXPECT_EQ(lines[1], QStringLiteral("1\t1.22"));
    EXPECT_EQ(lines[rows], QStringLiteral("4500\t1.22"));
    EXPECT_EQ(lines.last(), QStringLiteral("\t5490.00"));  // 4500 x 1.22

    // The grid emptied in the middle: nothing is left of the file.
    const QString xlsx = dir.filePath(QStringLiteral("changed.xlsx"));
    FileDialogCapture dlg({xlsx});
    MsgCapture msgs;
    {
        EventProbe probe(&window, [&] { g->clear(); });
        ExportGridWithDialog(*g, &window);
    }
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.last().text.contains(QStringLiteral("表格的内容有变动"))) << msgs.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(xlsx));
    EXPECT_FALSE(QFile::exists(xlsx + QStringLiteral(".part")));
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(GridTest, ExportButtonAsksForAFileAndRefusesOtherExtensions)
{
    IniFile(AppPaths::configIni()).WriteString(QStringLiteral("CONFIG"), QStringLiteral("DAOCHULUJING"), dir.path());
    const QString good = dir.filePath(QStringLiteral("a.xlsx"));
    struct Case {
        QString answer;
        bool written;
        QString message;
    };
    const QVector<Case> cases = {
        {good, true, QString()},
        {dir.filePath(QStringLiteral("b.htm")), false, QStringLiteral("不支持的导出格式")},
        {dir.filePath(QStringLiteral("c.xls")), false, QStringLiteral("不支持的导出格式")},
        {dir.filePath(QStringLiteral("noext")), false, QStringLiteral("不支持的导出格式")},
        {QString(), false, QString()},  // cancelled
    };
    for (const Case& c : cases) {
        FileDialogCapture dlg({c.answer});
        MsgCapture msgs;
        ExportGridWithDialog(grid);
        ASSERT_EQ(dlg.requests().size(), 1);
        EXPECT_EQ(dlg.requests()[0].title, QStringLiteral("导出为"));
        EXPECT_EQ(dlg.requests()[0].filter,
                  QStringLiteral("Excel文件 (*.xlsx)|*.xlsx|XML文件 (*.xml)|*.xml|文本文件 (*.txt)|*.txt|网页文件 (*.html)|*.html"));
        EXPECT_EQ(dlg.requests()[0].initialDir, dir.path());
        if (!c.answer.isEmpty()) {
            EXPECT_EQ(QFile::exists(c.answer), c.written) << c.answer.toStdString();
        }
        if (c.message.isEmpty()) {
            EXPECT_EQ(msgs.count(), 0);
        } else {
            ASSERT_EQ(msgs.count(), 1);
            EXPECT_EQ(msgs.last().text, c.message);
            EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
            EXPECT_EQ(msgs.last().buttons, QMessageBox::Ok);
        }
    }
    // A folder that cannot be written is reported, not taken for success.
    FileDialogCapture dlg({dir.filePath(QStringLiteral("no/such/folder/x.txt"))});
    MsgCapture msgs;
    ExportGridWithDialog(grid);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().icon, QMessageBox::Critical);
}

// Excel holds at most 32,767 characters in a cell. A longer text is cut there, the rest of
// the sheet is written, and the user is told which cells were cut; the other formats keep
// every character.
TEST_F(GridTest, ExcelExportCutsOverlongCellsAndSaysWhich)
{
    const QString longMemo = QStringLiteral("长").repeated(40000);
    // An emoji across the limit is not split in half.
    const QString emojiMemo = QStringLiteral("a").repeated(32766) + QStringLiteral("😀") + QStringLiteral("b");
    grid.setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
        {QStringLiteral("备注"), QStringLiteral("bz"), 100},
    });
    grid.setFooterItems({});
    grid.setRows({QStringLiteral("goodsid"), QStringLiteral("bz")},
                 {{1, QStringLiteral("短")}, {2, longMemo}, {3, QStringLiteral("x").repeated(32767)}, {4, emojiMemo}});

    const QString xlsx = dir.filePath(QStringLiteral("long.xlsx"));
    {
        FileDialogCapture dlg({xlsx});
        MsgCapture msgs;
        ExportGridWithDialog(grid);
        ASSERT_TRUE(QFile::exists(xlsx));
        ASSERT_EQ(msgs.count(), 1);
        const QString text = msgs.last().text;
        EXPECT_TRUE(text.contains(QStringLiteral("32767"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("第2行“备注”"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("第4行“备注”"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("第3行"))) << text.toStdString();  // exactly at the limit
        EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
        EXPECT_EQ(msgs.last().icon, QMessageBox::Warning);
    }
    const QString strings = QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>") + longMemo.left(32767) + QStringLiteral("</t>")));
    EXPECT_FALSE(strings.contains(longMemo.left(32768)));
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>") + QStringLiteral("a").repeated(32766) + QStringLiteral("</t>")));
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>") + QStringLiteral("x").repeated(32767) + QStringLiteral("</t>")));
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>短</t>")));

    // More rows than a sheet holds: refused with the reason, nothing written.
    ExportTable huge;
    huge.captions = {QStringLiteral("代号")};
    huge.texts.resize(1048576);
    const QString hugeFile = dir.filePath(QStringLiteral("huge.xlsx"));
    try {
        WriteExport(huge, hugeFile, ExportFormat::Xlsx);
        ADD_FAILURE() << "a sheet of more than 1048576 rows was written";
    } catch (const ExportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("1048576"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(hugeFile));

    // Text keeps everything and has nothing to say.
    const QString txt = dir.filePath(QStringLiteral("long.txt"));
    FileDialogCapture dlg({txt});
    MsgCapture msgs;
    ExportGridWithDialog(grid);
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_TRUE(QString::fromUtf8(readAll(txt)).contains(longMemo));
}

namespace {

// 1,000 rows (goodsid = row + 1, total = 1) that count the pages asked for.
class CountingSource : public GridRowSource {
public:
    QStringList fields() const override { return {QStringLiteral("goodsid"), QStringLiteral("company"), QStringLiteral("total")}; }
    int count() const override { return 1000; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        fetches << first;
        if (failing)
            throw std::runtime_error("gone");
        QVector<QVector<QVariant>> rows;
        for (int i = first; i < first + n; ++i)
            rows.append({i + 1, QStringLiteral("商品%1").arg(i + 1), 1.0});
        return rows;
    }
    mutable QVector<int> fetches;
    bool failing = false;
};

}  // namespace

TEST_F(GridTest, RowsFromASourceComeAPageAtATimeWhenAsked)
{
    auto source = std::make_shared<CountingSource>();
    Grid grid;
    grid.setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
                     {QStringLiteral("品牌/品名"), QStringLiteral("company"), 100}});
    grid.setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("company")}});
    grid.setRowSource(source);
    EXPECT_EQ(grid.rowCount(), 1000);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("记录:1000"));  // a count reads no row
    EXPECT_TRUE(source->fetches.isEmpty());                      // nothing shown, nothing read
    source->fetches.clear();
    EXPECT_EQ(grid.rows()->text(700, 1), QStringLiteral("商品701"));
    EXPECT_EQ(grid.rows()->value(701, QStringLiteral("GOODSID")).toInt(), 702);
    EXPECT_EQ(source->fetches, QVector<int>{640});  // one page, asked once
    grid.setCurrentRowIndex(5);
    EXPECT_EQ(grid.currentValue(QStringLiteral("goodsid")).toInt(), 6);

    // A sort reads every row and then holds them itself.
    grid.sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(grid.rows()->text(0, 1), QStringLiteral("商品1000"));
    source->fetches.clear();
    EXPECT_EQ(grid.rows()->text(999, 1), QStringLiteral("商品1"));
    EXPECT_TRUE(source->fetches.isEmpty());
    grid.sortByColumn(-1, Qt::AscendingOrder);

    // Rows that cannot be read stay empty; nothing is thrown at the view.
    auto broken = std::make_shared<CountingSource>();
    broken->failing = true;
    grid.setRowSource(broken);
    EXPECT_EQ(grid.rows()->text(3, 1), QString());
    EXPECT_EQ(grid.rowCount(), 1000);
    // Plain rows end the source.
    grid.setRows({QStringLiteral("goodsid")}, {{1}});
    EXPECT_EQ(grid.rowCount(), 1);
}

namespace {

// 1,000 rows in runs of ten equal goods (goodsid = row / 10 + 1).
class RunsSource : public CountingSource {
public:
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        fetches << first;
        QVector<QVector<QVariant>> rows;
        for (int i = first; i < first + n; ++i)
            rows.append({i / 10 + 1, QStringLiteral("商品%1").arg(i + 1), 1.0});
        return rows;
    }
};

}  // namespace

// Merged cells are worked out for the rows on screen, each run followed to its ends, so a
// long list is read only where it is shown.
TEST_F(GridTest, MergedCellsOfALongListReadOnlyTheRowsShown)
{
    auto source = std::make_shared<RunsSource>();
    Grid grid;
    grid.setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 40, QString(), true},
                     {QStringLiteral("品牌/品名"), QStringLiteral("company"), 100}});
    grid.resize(300, 200);
    grid.show();
    grid.setRowSource(source);
    QCoreApplication::processEvents();
    EXPECT_EQ(source->fetches, QVector<int>{0});
    EXPECT_EQ(grid.rowSpan(0, 0), 10);
    EXPECT_EQ(grid.rowSpan(3, 1), 1);  // a column without merging

    // Row 705 at the top: its run began at row 700, above the screen.
    grid.scrollTo(grid.model()->index(705, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.rowAt(0), 705);
    EXPECT_EQ(grid.rowSpan(705, 0), 10);
    EXPECT_EQ(grid.rowSpan(700, 0), 10);
    EXPECT_EQ(grid.rowSpan(710, 0), 10);
    EXPECT_EQ(source->fetches, (QVector<int>{0, 640}));

    grid.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.rowSpan(999, 0), 10);
    EXPECT_EQ(source->fetches, (QVector<int>{0, 640, 896}));
}

namespace {

// The same rows with the sum of total known without them.
class SummingSource : public CountingSource {
public:
    std::optional<QVariant> sum(const QString& field) const override
    {
        if (field == QLatin1String("total"))
            return QVariant(1000.0);
        return std::nullopt;
    }
};

}  // namespace

TEST_F(GridTest, AFooterSumTheSourceKnowsReadsNoRow)
{
    auto source = std::make_shared<SummingSource>();
    Grid grid;
    grid.setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 40}, {QStringLiteral("数量"), QStringLiteral("total"), 60}});
    grid.setFooterItems({{FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")}});
    grid.setRowSource(source);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("1000.00"));
    EXPECT_TRUE(source->fetches.isEmpty());
    // A sum the source does not know reads the rows.
    grid.setFooterItems({{FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
                         {FooterItem::Sum, QStringLiteral("goodsid"), QStringLiteral("0"), QString()}});
    EXPECT_EQ(grid.footerText(1), QStringLiteral("500500"));
    EXPECT_FALSE(source->fetches.isEmpty());
}

namespace {

// Two kinds that the source counts, adds up and reads by itself: 零售出库 with 500 rows of -1
// and 购进入库 with 300 rows of 2, listed in that order; seq numbers the rows of a kind.
class KindsSource : public GridRowSource {
public:
    QStringList fields() const override { return {QStringLiteral("ywlx"), QStringLiteral("seq"), QStringLiteral("total")}; }
    int count() const override { return 800; }
    QVector<QVector<QVariant>> fetch(int, int) const override
    {
        ADD_FAILURE() << "grouped rows read without their group";
        return {};
    }
    std::optional<QVector<GridSourceGroup>> groups(const QString& field) const override
    {
        if (field != QLatin1String("ywlx"))
            return std::nullopt;
        return QVector<GridSourceGroup>{{QStringLiteral("零售出库"), 500, {{QStringLiteral("total"), -500.0}}},
                                        {QStringLiteral("购进入库"), 300, {{QStringLiteral("total"), 600.0}}}};
    }
    QVector<QVector<QVariant>> fetchGroup(const QVariant& value, int first, int n) const override
    {
        reads << QStringLiteral("%1 %2+%3").arg(value.toString()).arg(first).arg(n);
        const double total = value.toString() == QLatin1String("零售出库") ? -1 : 2;
        QVector<QVector<QVariant>> rows;
        for (int i = first; i < first + n; ++i)
            rows.append({value, i, total});
        return rows;
    }
    mutable QStringList reads;
};

}  // namespace

// A source that keeps its own groups: the grid groups, counts and adds up without reading a
// row, and a page of rows that crosses two groups reads each group's part.
TEST_F(GridTest, GroupsThatASourceKeepsShowWithoutReadingTheirRows)
{
    auto source = std::make_shared<KindsSource>();
    Grid grid;
    grid.setColumns({{QStringLiteral("序"), QStringLiteral("seq"), 40}, {QStringLiteral("数量"), QStringLiteral("total"), 60}});
    grid.setGrouping({QStringLiteral("业务类型"), QStringLiteral("ywlx"),
                      {{FooterItem::Sum, QStringLiteral("total"), QStringLiteral("数量:0.00;数量:-0.00"), QStringLiteral("total")}}});
    grid.setRowSource(source);
    ASSERT_EQ(grid.groupCount(), 2);
    EXPECT_EQ(grid.groupRowText(0), QStringLiteral("业务类型: 购进入库  (数量:600.00)"));
    EXPECT_EQ(grid.groupRowText(1), QStringLiteral("业务类型: 零售出库  (数量:-500.00)"));
    EXPECT_EQ(grid.rowCount(), 800);
    EXPECT_EQ(grid.screenRowCount(), 804);
    EXPECT_TRUE(source->reads.isEmpty());

    // Screen rows: 购进入库's group row, its 300 rows, its footer, then 零售出库's.
    EXPECT_EQ(grid.screenRow(0).kind, GridScreenRow::GroupRow);
    EXPECT_EQ(grid.screenRow(300).index, 299);
    EXPECT_EQ(grid.screenRow(301).kind, GridScreenRow::GroupFooter);
    EXPECT_EQ(grid.screenRow(302).kind, GridScreenRow::GroupRow);
    EXPECT_EQ(grid.screenRow(303).index, 300);
    EXPECT_TRUE(source->reads.isEmpty());

    // Row 305 is 零售出库's sixth; its page (rows 256 to 383) ends 购进入库 and starts 零售出库.
    EXPECT_EQ(grid.rows()->value(305, QStringLiteral("ywlx")).toString(), QStringLiteral("零售出库"));
    EXPECT_EQ(grid.rows()->value(305, QStringLiteral("seq")).toInt(), 5);
    EXPECT_EQ(grid.rows()->value(299, QStringLiteral("seq")).toInt(), 299);
    EXPECT_EQ(source->reads, (QStringList{QStringLiteral("购进入库 256+44"), QStringLiteral("零售出库 0+84")}));
}

namespace {

// 100,000 rows: goodsid the row's number in the source's order (going down once sorted so),
// company the same for every row; it counts the pages asked for.
class LongSource : public GridRowSource {
public:
    explicit LongSource(bool down = false) : m_down(down) {}
    QStringList fields() const override { return {QStringLiteral("goodsid"), QStringLiteral("company")}; }
    int count() const override { return 100000; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        fetches << first;
        QVector<QVector<QVariant>> rows;
        for (int i = first; i < first + n; ++i)
            rows.append({m_down ? 99999 - i : i, QStringLiteral("马可抛光")});
        return rows;
    }
    std::shared_ptr<const GridRowSource> sorted(const QString& field, Qt::SortOrder order) const override
    {
        if (field != QLatin1String("goodsid"))
            return nullptr;
        auto s = std::make_shared<LongSource>(order == Qt::DescendingOrder);
        s->fetches = fetches;  // one count of the pages read, whichever order
        last = s;
        return s;
    }
    mutable QVector<int> fetches;
    mutable std::shared_ptr<LongSource> last;  // the source sorted() gave last

private:
    bool m_down = false;
};

}  // namespace

// However long the list, the grid keeps a few pages and reads a page again when it is asked
// for again; a source that sorts gives the sorted rows, and the grid reads only what it shows.
TEST_F(GridTest, ALongListKeepsAFewPagesAndASourceThatSortsIsAskedToSort)
{
    auto source = std::make_shared<LongSource>();
    Grid grid;
    grid.setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
                     {QStringLiteral("品牌/品名"), QStringLiteral("company"), 100, QString(), true}});
    grid.setRowSource(source);
    bool inOrder = true;
    for (int r = 0; r < 100000; ++r)
        inOrder = inOrder && grid.rows()->value(r, QStringLiteral("goodsid")).toInt() == r;
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(source->fetches.size(), 782);  // every page once
    EXPECT_LE(grid.rows()->pagesHeld(), 32);
    EXPECT_EQ(grid.rows()->text(0, 0), QStringLiteral("0"));
    EXPECT_EQ(source->fetches.size(), 783);
    EXPECT_EQ(source->fetches.last(), 0);  // read again

    grid.sortByColumn(0, Qt::DescendingOrder);
    ASSERT_TRUE(source->last);
    EXPECT_TRUE(grid.rows()->readsOnDemand());
    EXPECT_EQ(grid.rows()->value(0, QStringLiteral("goodsid")).toInt(), 99999);
    EXPECT_EQ(grid.rows()->value(99999, QStringLiteral("goodsid")).toInt(), 0);
    // The first page, the next (the names' merged run reaches a page beyond it), the last.
    EXPECT_EQ(source->last->fetches.mid(783), (QVector<int>{0, 128, 99968}));
    // A column the source does not sort by: every row is read and sorted here.
    grid.sortByColumn(1, Qt::AscendingOrder);
    EXPECT_FALSE(grid.rows()->readsOnDemand());

    // One run of equal names down the whole list: the merge reads a page beyond the screen,
    // not the list.
    auto run = std::make_shared<LongSource>();
    grid.sortByColumn(-1, Qt::AscendingOrder);
    grid.resize(300, 200);
    grid.show();
    grid.setRowSource(run);
    grid.scrollTo(grid.model()->index(50000, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    EXPECT_LE(run->fetches.size(), 6) << run->fetches.size();
    const int top = grid.rowAt(0);
    EXPECT_GT(grid.rowSpan(top, 1), 1);
}

// Ctrl+End and Ctrl+Home in a list longer than the view's window read the pages at the end
// they go to and none between: in a sort no index serves, each page read sorts every row.
TEST_F(GridTest, CtrlEndAndCtrlHomeReadOnlyThePagesAtTheEnd)
{
    auto source = std::make_shared<LongSource>();
    Grid grid;
    grid.setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
                     {QStringLiteral("品牌/品名"), QStringLiteral("company"), 100, QString(), true}});
    grid.resize(300, 200);
    grid.show();
    grid.setRowSource(source);
    QCoreApplication::processEvents();
    ASSERT_LT(Grid::viewWindowRows(), 100000);

    source->fetches.clear();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentRowIndex(), 99999);
    ASSERT_FALSE(source->fetches.isEmpty());
    // The names' merged run reaches a page above the screen: the last pages only.
    for (const int first : source->fetches)
        EXPECT_GE(first, 99999 - 3 * 128) << first;

    source->fetches.clear();
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentRowIndex(), 0);
    // The first pages may still be held from the start.
    for (const int first : source->fetches)
        EXPECT_LE(first, 3 * 128) << first;
}

namespace {

// 1,000 rows of total 2 each, whose sum costs a read of every row: it is read when first asked
// for. Each fetch and the sums' read are written down in turn.
class LateSumsSource : public GridRowSource {
public:
    QStringList fields() const override { return {QStringLiteral("goodsid"), QStringLiteral("total")}; }
    int count() const override { return 1000; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        reads << QStringLiteral("rows");
        QVector<QVector<QVariant>> rows;
        for (int i = first; i < first + n; ++i)
            rows.append({i, 2});
        return rows;
    }
    std::optional<QVariant> sum(const QString& field) const override
    {
        if (field != QLatin1String("total"))
            return std::nullopt;
        if (!read) {
            reads << QStringLiteral("sums");
            read = true;
        }
        return QVariant(2000.0);
    }
    bool sumsPending() const override { return !read; }
    mutable QStringList reads;
    mutable bool read = false;
};

}  // namespace

// Sums that cost a read of every row are read after the rows are on screen: the footer is
// first drawn with its count alone, and its sums come at the next turn of the event loop;
// asked for by the program (printing, a margin button), they are read at once.
TEST_F(GridTest, SumsThatReadEveryRowComeAfterTheRowsAreShown)
{
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked for" : "drawn");
        auto source = std::make_shared<LateSumsSource>();
        Grid grid;
        grid.setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 60}, {QStringLiteral("数量"), QStringLiteral("total"), 80}});
        grid.setFooterItems({{FooterItem::Count, QString(), QStringLiteral("0"), QStringLiteral("goodsid")},
                             {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")}});
        grid.setFooterVisible(true);
        grid.resize(300, 200);
        grid.show();
        QCoreApplication::processEvents();  // on screen before the rows come
        grid.setRowSource(source);
        if (asked) {
            EXPECT_EQ(grid.footerText(1), QStringLiteral("2000.00"));
            EXPECT_EQ(source->reads, QStringList{QStringLiteral("sums")});
            continue;
        }
        auto* footer = grid.findChild<QWidget*>(QStringLiteral("footer"));
        ASSERT_TRUE(footer);
        grid.viewport()->repaint();
        footer->repaint();
        EXPECT_FALSE(source->reads.contains(QStringLiteral("sums"))) << source->reads.join(u',').toStdString();
        EXPECT_EQ(grid.footerTextForColumn(0), QStringLiteral("1000"));
        EXPECT_TRUE(grid.footerPendingForColumn(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(source->reads.count(QStringLiteral("sums")), 1);
        EXPECT_FALSE(grid.footerPendingForColumn(1));
        EXPECT_EQ(grid.footerTextForColumn(1), QStringLiteral("2000.00"));
    }
}

namespace {

// rows numbered rows, row i holding i; or, grouped, two kinds of half of them each.
class NumberedSource : public GridRowSource {
public:
    NumberedSource(int rows, bool grouped) : m_rows(rows), m_grouped(grouped) {}
    QStringList fields() const override { return {QStringLiteral("ywlx"), QStringLiteral("seq")}; }
    int count() const override { return m_rows; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        QVector<QVector<QVariant>> rows;
        for (int i = first; i < first + n; ++i)
            rows.append({QStringLiteral("零售出库"), i});
        return rows;
    }
    std::optional<QVector<GridSourceGroup>> groups(const QString& field) const override
    {
        if (!m_grouped || field != QLatin1String("ywlx"))
            return std::nullopt;
        return QVector<GridSourceGroup>{{QStringLiteral("购进入库"), m_rows / 2, {}}, {QStringLiteral("零售出库"), m_rows / 2, {}}};
    }
    QVector<QVector<QVariant>> fetchGroup(const QVariant& value, int first, int n) const override
    {
        const int base = value.toString() == QStringLiteral("购进入库") ? 0 : m_rows / 2;
        QVector<QVector<QVariant>> rows;
        for (int i = first; i < first + n; ++i)
            rows.append({value, base + i});
        return rows;
    }

private:
    int m_rows;
    bool m_grouped;
};

}  // namespace

// A list of more rows than the view's window: the view holds a window of them (its row
// numbers and memory those of the window), the grid's own row bar spans them all, and the
// keys, the bar and the focused row reach every row, the last included.
TEST_F(GridTest, AListLongerThanTheViewsWindowIsShownAWindowAtATime)
{
    const int window = Grid::viewWindowRows();
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "plain");
        const int rows = 4 * window + 6;
        Grid g;
        g.setColumns({{QStringLiteral("序"), QStringLiteral("seq"), 80}});
        if (grouped)
            g.setGrouping({QStringLiteral("业务类型"), QStringLiteral("ywlx"), {}});
        g.resize(300, 200);
        g.show();
        g.setRowSource(std::make_shared<NumberedSource>(rows, grouped));
        QCoreApplication::processEvents();
        const int screenRows = grouped ? rows + 4 : rows;
        ASSERT_EQ(g.screenRowCount(), screenRows);
        EXPECT_EQ(g.model()->rowCount(), window);
        EXPECT_EQ(g.verticalHeader()->count(), window);
        auto* bar = g.findChild<QScrollBar*>(QStringLiteral("rowBar"));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        const int bottom = g.viewport()->height() - 1;
        const auto seqAt = [&g](int y) {
            const GridScreenRow r = g.screenRow(g.screenRowAt(y));
            return r.kind == GridScreenRow::Data ? g.rows()->value(r.index, QStringLiteral("seq")).toInt() : -1;
        };

        // Ctrl+End: the last row of the list, at the bottom of the viewport.
        QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.screenRowAt(bottom), screenRows - 1);
        EXPECT_EQ(bar->value(), bar->maximum());
        if (!grouped) {
            EXPECT_EQ(g.currentRowIndex(), rows - 1);
        }

        // The bar halfway: the rows there, numbered as in the whole list.
        bar->setValue(2 * window + 3);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.screenRowAt(0), 2 * window + 3);
        // Grouped: the first kind's group row, then its rows from seq 0.
        EXPECT_EQ(seqAt(0), grouped ? 2 * window + 2 : 2 * window + 3);

        // Ctrl+Home: the first row again.
        QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.screenRowAt(0), 0);
        EXPECT_EQ(bar->value(), 0);

        // A row far below the window focused by the program, then moved on from by the keys.
        g.setCurrentRowIndex(3 * window);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.currentRowIndex(), 3 * window);
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(&g, Qt::Key_Down);
        EXPECT_EQ(g.currentRowIndex(), 3 * window + 50);
        EXPECT_EQ(g.rows()->value(g.currentRowIndex(), QStringLiteral("seq")).toInt(), 3 * window + 50);

        // Scrolled near the end of its window, the view is given the rows beyond it; the
        // focus stays on its row.
        const int nearEnd = g.screenRowAt(0) - g.rowAt(0) + window - 40;
        g.scrollTo(g.model()->index(window - 40, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.screenRowAt(0), nearEnd);
        EXPECT_LT(g.rowAt(0), window - 40);
        EXPECT_EQ(g.model()->rowCount(), window);
        EXPECT_EQ(g.currentRowIndex(), 3 * window + 50);
        EXPECT_EQ(bar->value(), nearEnd);
    }
}
