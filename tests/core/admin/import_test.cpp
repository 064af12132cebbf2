// The workbook import's first stage: .xls and .xlsx sheets into the staging tables.
#include "core/admin/import.h"
#include "core/admin/workbook.h"
#include "core/data/db.h"
#include "support/fixtures.h"
#include "xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <thread>

using namespace syt;
using namespace syt::admin;
using syt::test::ColumnLetters;
using syt::test::FixedPart;
using syt::test::InlineCell;
using syt::test::InlineRow;
using syt::test::PartProducer;
using syt::test::RepeatedPart;
using syt::test::Sheet;
using syt::test::WriteRawXlsx;
using syt::test::WriteXlsx;

namespace {

// Joins the source tree's fixture folder and the file name; SYT_SOURCE_DIR is a string literal, so
// the folder part is fixed when the test is built, not found at run time.
QString fixture(const char* name)
{
    return QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/import/") + QString::fromUtf8(name);
}

// The template's column titles for a kind, in the order its spec lists them. The tests write this
// list as row 1 of their sheets, so a sheet built this way passes the header check, and goodsRow
// uses it to place a cell by its title.
QStringList headersOf(ImportKind kind)
{
    QStringList h;
    for (const ImportColumn& c : ImportSpecOf(kind).columns)
        h << c.header;
    return h;
}

// Each title becomes a text cell, so a header row written from it holds strings and not numbers.
QVector<QVariant> rowOf(const QStringList& texts)
{
    QVector<QVariant> r;
    for (const QString& t : texts)
        r << t;
    return r;
}

// A goods sheet with the template's headers, and cells set by header.
QVector<QVariant> goodsRow(const QVector<std::pair<QString, QVariant>>& cells)
{
    // Every header named in cells must be one of the goods template's titles; each cell lands at
    // that title's index in the list.
    const QStringList h = headersOf(ImportKind::Goods);
    // Cells not named stay default-constructed QVariants, which the tests use to write empty
    // cells; the row is as wide as the header row.
    QVector<QVariant> r(h.size());
    for (const auto& [header, v] : cells)
        r[h.indexOf(header)] = v;
    return r;
}

// Every staged row of a table, columns by name.
QVector<QVariantMap> staged(Db& db, const QString& table)
{
    QVector<QVariantMap> rows;
    // The table name is put into the SQL as given, so only the tests' own staging table names go
    // here. Rows come back ordered by ID, and the tests read rows[0], rows[1] and so on as the
    // sheet's rows in order.
    Query q(db, QStringLiteral("select * from %1 order by ID").arg(table));
    q.exec();
    while (q.next()) {
        QVariantMap m;
        // Each row is keyed by the names the query reports, so a test reads a staged column by
        // name, for example a["price"].
        for (const QString& f : q.fieldNames())
            m.insert(f, q.value(f));
        rows << m;
    }
    return rows;
}

// Each test gets the shop of ShopTest; file() puts written workbooks in that shop's folder, and
// count() asks the import how many rows of a kind are staged.
class ImportTest : public syt::test::ShopTest {
protected:
    QString file(const QString& name) const { return shop->file(name); }
    int count(ImportKind kind) { return StagingCount(db(), kind); }
};

// The goods workbook as xlwt writes .xls and xlsxwriter writes .xlsx (columns in another
// order, an extra column, a blank row between the goods) stages the same rows.
TEST_F(ImportTest, GoodsWorkbookOfEitherFormatStagesEveryRowWithItsValues)
{
    // The staging is voided before each format so that both files start from zero and rows[0] is
    // always that file's first goods row; SCOPED_TRACE names the file in any failure.
    for (const char* name : {"goods.xls", "goods.xlsx"}) {
        SCOPED_TRACE(name);
        VoidStaging(db(), ImportKind::Goods);
        // Three, not two: the blank row between the goods is staged as a row of its own, as the
        // check on rows[1] shows.
        EXPECT_EQ(ImportWorkbook(db(), ImportKind::Goods, fixture(name)), 3);
        const QVector<QVariantMap> rows = staged(db(), QStringLiteral("t_goods_dr"));
        ASSERT_EQ(rows.size(), 3);
        const QVariantMap& a = rows[0];
        EXPECT_EQ(a["class"].toString(), QStringLiteral("抛光砖"));
        EXPECT_EQ(a["company"].toString(), QStringLiteral("金雅陶"));
        EXPECT_EQ(a["cc"].toString(), QStringLiteral("800x800"));
        EXPECT_EQ(a["color"].toString(), QStringLiteral("优等品"));
        EXPECT_EQ(a["jj"].toString(), QStringLiteral("A01"));
        EXPECT_DOUBLE_EQ(a["price"].toDouble(), 35.5);
        EXPECT_DOUBLE_EQ(a["total"].toDouble(), 100);
        EXPECT_DOUBLE_EQ(a["jjtc"].toDouble(), 1.5);
        EXPECT_EQ(a["dpjfqy"].toInt(), 1);
        // A barcode typed as a number keeps its digits.
        EXPECT_EQ(a["tm"].toString(), QStringLiteral("6901234567890"));
        EXPECT_EQ(a["bz"].toString(), QStringLiteral("客厅"));
        // goodsid is not filled in by this first stage, whatever the sheet holds.
        EXPECT_TRUE(a["goodsid"].isNull());

        // The blank row is staged with nothing in it.
        for (const ImportColumn& c : ImportSpecOf(ImportKind::Goods).columns)
            EXPECT_TRUE(rows[1][c.column].isNull()) << c.column.toStdString();

        const QVariantMap& b = rows[2];
        EXPECT_DOUBLE_EQ(b["price"].toDouble(), 28);  // a number typed as text
        EXPECT_TRUE(b["jj"].isNull());
        EXPECT_TRUE(b["pfj"].isNull());
        // A 启用积分 of no is staged as 0, not left null.
        EXPECT_EQ(b["dpjfqy"].toInt(), 0);
        EXPECT_EQ(b["tm"].toString(), QStringLiteral("6907654321"));
    }
}

TEST_F(ImportTest, MemberAndCustomerWorkbooksConvertNumbersDatesAndCodes)
{
    // Members and customers are each read in both formats; the counts of two rows per file hold
    // for .xls and .xlsx alike.
    for (const char* name : {"members.xls", "members.xlsx"}) {
        SCOPED_TRACE(name);
        VoidStaging(db(), ImportKind::Members);
        EXPECT_EQ(ImportWorkbook(db(), ImportKind::Members, fixture(name)), 2);
        const QVector<QVariantMap> rows = staged(db(), QStringLiteral("t_member_dr"));
        ASSERT_EQ(rows.size(), 2);
        const QVariantMap& a = rows[0];
        EXPECT_EQ(a["card"].toString(), QStringLiteral("8001"));
        EXPECT_EQ(a["member"].toString(), QStringLiteral("张三"));
        EXPECT_EQ(a["age"].toInt(), 35);
        EXPECT_EQ(a["xfcs"].toInt(), 3);
        EXPECT_EQ(a["czcs"].toInt(), 2);
        EXPECT_DOUBLE_EQ(a["jf"].toDouble(), 120.5);
        EXPECT_DOUBLE_EQ(a["dzqb"].toDouble(), 300);
        EXPECT_EQ(a["sj"].toString(), QStringLiteral("13800138000"));
        EXPECT_EQ(a["csrq"].toString(), QStringLiteral("1989-05-17 00:00:00"));
        EXPECT_EQ(a["jdrq"].toString(), QStringLiteral("2023-05-06 00:00:00"));  // typed as 2023/5/6
        EXPECT_EQ(rows[1]["card"].toString(), QStringLiteral("8002"));
        // The second member's empty 年龄 cell stays null rather than becoming 0.
        EXPECT_TRUE(rows[1]["age"].isNull());
    }
    for (const char* name : {"customers.xls", "customers.xlsx"}) {
        SCOPED_TRACE(name);
        VoidStaging(db(), ImportKind::Customers);
        EXPECT_EQ(ImportWorkbook(db(), ImportKind::Customers, fixture(name)), 2);
        const QVector<QVariantMap> rows = staged(db(), QStringLiteral("t_company_dr"));
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0]["company"].toString(), QStringLiteral("恒达装饰公司"));
        EXPECT_EQ(rows[0]["zh"].toString(), QStringLiteral("6222020200001234"));
        EXPECT_EQ(rows[0]["khmc"].toString(), QStringLiteral("恒达装饰"));
        EXPECT_EQ(rows[0]["yddh"].toString(), QStringLiteral("13900139000"));
        EXPECT_EQ(rows[1]["sf"].toString(), QStringLiteral("广西"));
    }
}

// Another producer's layout: prefixed namespaces, the workbook in another folder, a sheet
// name with blanks, inline and rich strings with phonetic runs, cells without references,
// dates of the 1904 system, a trailing row with only a styled empty cell.
TEST_F(ImportTest, XlsxOfOtherProducersIsReadToo)
{
    // The hand-made workbook's trailing row with only a styled empty cell is not counted, so
    // exactly one member is staged.
    EXPECT_EQ(ImportWorkbook(db(), ImportKind::Members, fixture("members-handwritten.xlsx")), 1);
    const QVector<QVariantMap> rows = staged(db(), QStringLiteral("t_member_dr"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["hydj"].toString(), QStringLiteral("铂金卡"));
    EXPECT_EQ(rows[0]["card"].toString(), QStringLiteral("9001"));
    EXPECT_EQ(rows[0]["member"].toString(), QStringLiteral("王小明"));
    EXPECT_EQ(rows[0]["age"].toInt(), 40);
    EXPECT_DOUBLE_EQ(rows[0]["ydjf"].toDouble(), 12.25);
    EXPECT_EQ(rows[0]["sj"].toString(), QStringLiteral("13600136000"));
    // An empty telephone cell stays null.
    EXPECT_TRUE(rows[0]["dh"].isNull());
    EXPECT_EQ(rows[0]["csrq"].toString(), QStringLiteral("1989-05-17 00:00:00"));
    EXPECT_EQ(rows[0]["jdrq"].toString(), QStringLiteral("2023-05-06 00:00:00"));
}

TEST_F(ImportTest, FormulaCellsGiveTheirStoredResults)
{
    // Only the workbook's saved formula results are read; the formulas themselves are never
    // evaluated here.
    EXPECT_EQ(ImportWorkbook(db(), ImportKind::Goods, fixture("goods-formulas.xlsx")), 1);
    const QVariantMap r = staged(db(), QStringLiteral("t_goods_dr")).value(0);
    EXPECT_DOUBLE_EQ(r["lsj"].toDouble(), 30);
    EXPECT_DOUBLE_EQ(r["hyj"].toDouble(), 28);
    EXPECT_EQ(r["dpjfqy"].toInt(), 1);
    EXPECT_EQ(r["bz"].toString(), QStringLiteral("备注"));
    // A cell with no value is staged as null even in a sheet full of formulas.
    EXPECT_TRUE(r["cc"].isNull());
}

// The workbooks of written/ as LibreOffice Calc and Gnumeric save them, each as .xls and
// .xlsx (written/README.md): what the sheet shows is staged, whichever program and format.
static QStringList writtenBy(const char* name)
{
    // Four paths per name, each program in each format. For writtenBy("goods"):
    // written/goods.calc.xls, written/goods.calc.xlsx, written/goods.gnumeric.xls and
    // written/goods.gnumeric.xlsx.
    QStringList paths;
    for (const char* program : {"calc", "gnumeric"})
        for (const char* format : {"xls", "xlsx"})
            paths << fixture("written/") + QStringLiteral("%1.%2.%3").arg(QLatin1String(name), QLatin1String(program),
                                                                          QLatin1String(format));
    return paths;
}

// Goods: 分类 merged over both rows, a name typed on two lines (Alt+Enter), 数量 =2+3,
// 零售价 =H2*1.3 and =ROUND(H3*1.25,2), 启用积分 typed TRUE and computed =H3>20, 条码 a
// formula giving nothing, 备注 one giving a text.
TEST_F(ImportTest, SpreadsheetProgramsGoodsAreStagedAsTheSheetShowsThem)
{
    // The same expectations must hold for all four files, so a difference between the programs or
    // formats shows up as a failure traced to its path.
    for (const QString& path : writtenBy("goods")) {
        SCOPED_TRACE(path.toStdString());
        VoidStaging(db(), ImportKind::Goods);
        // Two goods rows: the merged 分类 does not add a row of its own.
        EXPECT_EQ(ImportWorkbook(db(), ImportKind::Goods, path), 2);
        const QVector<QVariantMap> rows = staged(db(), QStringLiteral("t_goods_dr"));
        ASSERT_EQ(rows.size(), 2);
        const QVariantMap& a = rows[0];
        EXPECT_EQ(a["class"].toString(), QStringLiteral("抛光砖"));
        EXPECT_EQ(a["spec"].toString(), QStringLiteral("佛山"));
        EXPECT_EQ(a["cc"].toString(), QStringLiteral("800x800"));
        // The name typed over two lines is staged with the line break turned into one space, as
        // the Name column type does in StagedValue.
        EXPECT_EQ(a["company"].toString(), QStringLiteral("金雅陶 抛光"));
        EXPECT_EQ(a["unit"].toString(), QStringLiteral("片"));
        EXPECT_DOUBLE_EQ(a["price"].toDouble(), 25);
        // 5 is the stored result of =2+3.
        EXPECT_DOUBLE_EQ(a["total"].toDouble(), 5);
        // 32.5 is 25 × 1.3, the saved result of =H2*1.3.
        EXPECT_DOUBLE_EQ(a["lsj"].toDouble(), 32.5);
        EXPECT_EQ(a["dpjfqy"].toInt(), 1);
        // A formula whose result is nothing is staged as null, the same as an empty cell.
        EXPECT_TRUE(a["tm"].isNull());
        EXPECT_EQ(a["bz"].toString(), QStringLiteral("客厅"));
        const QVariantMap& b = rows[1];
        // The second row gets 抛光砖 from the merged range that starts in the first.
        EXPECT_EQ(b["class"].toString(), QStringLiteral("抛光砖"));
        EXPECT_EQ(b["company"].toString(), QStringLiteral("银雅陶"));
        EXPECT_DOUBLE_EQ(b["price"].toDouble(), 10);
        EXPECT_DOUBLE_EQ(b["total"].toDouble(), 4);
        // 12.5 is ROUND(10 × 1.25, 2), with 10 the second row's 进价.
        EXPECT_DOUBLE_EQ(b["lsj"].toDouble(), 12.5);
        // The computed =H3>20 is false (10 is not above 20); it must be staged as 0, so null is
        // ruled out first before the value is read.
        ASSERT_FALSE(b["dpjfqy"].isNull());
        EXPECT_EQ(b["dpjfqy"].toInt(), 0);
        // The second row's empty 产地 stays null; the merge covers only 分类.
        EXPECT_TRUE(b["spec"].isNull());
    }
}

// Card 9001: 性别 =IF(1,"男","女"), 年龄 =30+5, 积分 =60*2, 电子钱包 =100+50, 出生日期
// =DATE(1989,5,17) shown as a day, 建档日期 typed as a day.
TEST_F(ImportTest, SpreadsheetProgramsMembersGiveTheFormulasResults)
{
    // One member per file; the values checked are the results of the formulas in the comment
    // above.
    for (const QString& path : writtenBy("members")) {
        SCOPED_TRACE(path.toStdString());
        VoidStaging(db(), ImportKind::Members);
        EXPECT_EQ(ImportWorkbook(db(), ImportKind::Members, path), 1);
        const QVector<QVariantMap> rows = staged(db(), QStringLiteral("t_member_dr"));
        ASSERT_EQ(rows.size(), 1);
        const QVariantMap& m = rows[0];
        EXPECT_EQ(m["hydj"].toString(), QStringLiteral("金卡"));
        EXPECT_EQ(m["card"].toString(), QStringLiteral("9001"));
        EXPECT_EQ(m["member"].toString(), QStringLiteral("王小明"));
        EXPECT_EQ(m["sex"].toString(), QStringLiteral("男"));
        // 35 is the result of =30+5; an integer column takes a whole-number formula result.
        EXPECT_EQ(m["age"].toInt(), 35);
        EXPECT_DOUBLE_EQ(m["jf"].toDouble(), 120);
        EXPECT_DOUBLE_EQ(m["dzqb"].toDouble(), 150);
        // A date made by =DATE(1989,5,17) is staged in the same text form as a typed date.
        EXPECT_EQ(m["csrq"].toString(), QStringLiteral("1989-05-17 00:00:00"));
        EXPECT_EQ(m["jdrq"].toString(), QStringLiteral("2023-05-06 00:00:00"));
    }
}

// A merged range stands for its first cell in every row it covers below the column titles,
// in its first column only; one merged down from the titles gives the rows nothing, one
// reaching past the last row with a value adds no row.
TEST_F(ImportTest, MergedCellsCountForEveryRowTheyCover)
{
    // Rows 2 to 4 of a goods sheet: A holds 分类, F the brand, H the 进价. Row 2 has all three, row 3
    // only a brand, row 4 a brand and 进价 9.
    const QByteArray rows = InlineRow(1, headersOf(ImportKind::Goods)) + "<row r=\"2\">" +
                            InlineCell("A2", QStringLiteral("抛光砖")) + InlineCell("F2", QStringLiteral("甲")) +
                            "<c r=\"H2\"><v>12.5</v></c></row><row r=\"3\">" + InlineCell("F3", QStringLiteral("乙")) +
                            "</row><row r=\"4\">" + InlineCell("F4", QStringLiteral("丙")) + "<c r=\"H4\"><v>9</v></c></row>";
    // Four merges: A2:A3 repeats 抛光砖 into row 3; H2:I3 repeats 12.5 into H3 but not into column I;
    // B1:B4 starts in the title row and so fills nothing; F4:F9 runs past row 4, the last row with
    // a value.
    WriteRawXlsx(file("merged.xlsx"), QStringLiteral("商品导入"), FixedPart(rows), {}, {},
                 "<mergeCells><mergeCell ref=\"A2:A3\"/><mergeCell ref=\"H2:I3\"/><mergeCell ref=\"B1:B4\"/>"
                 "<mergeCell ref=\"F4:F9\"/></mergeCells>");
    // Three rows, sheet rows 2 to 4; F4:F9 reaching to row 9 adds none.
    EXPECT_EQ(ImportWorkbook(db(), ImportKind::Goods, file("merged.xlsx")), 3);
    const QVector<QVariantMap> got = staged(db(), QStringLiteral("t_goods_dr"));
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0]["class"].toString(), QStringLiteral("抛光砖"));
    EXPECT_EQ(got[1]["class"].toString(), QStringLiteral("抛光砖"));
    // Row 4 lies outside A2:A3, so its 分类 stays null.
    EXPECT_TRUE(got[2]["class"].isNull());
    // Row 3 has no 进价 of its own; 12.5 comes from H2 through the merge H2:I3.
    EXPECT_DOUBLE_EQ(got[1]["price"].toDouble(), 12.5);
    EXPECT_TRUE(got[0]["total"].isNull());  // the range's second column shows nothing
    EXPECT_TRUE(got[1]["total"].isNull());
    EXPECT_DOUBLE_EQ(got[2]["price"].toDouble(), 9);
    for (const QVariantMap& r : got)
        EXPECT_TRUE(r["spec"].isNull());
}

// A cell that shows an error, and a formula the workbook keeps no result of (some writers
// leave it so), are refused naming row and column, and nothing of the sheet is staged.
TEST_F(ImportTest, ErrorCellsAndFormulasWithoutResultsAreRefused)
{
    // The refusal texts expected from the written/ fixtures: row 3's 进价 shows #DIV/0!, row 2's
    // shows #N/A.
    const QString errorCell = QStringLiteral("第3行“进价”列：单元格是错误值#DIV/0!");
    const QString errorValue = QStringLiteral("第2行“进价”列：单元格是错误值#N/A");
    // Column J is 零售价; a formula there without a saved result is refused with this text.
    const QString noResult = QStringLiteral("第2行“零售价”列：单元格的公式没有保存计算结果");
    QVector<std::pair<QString, QString>> cases;
    for (const QString& path : writtenBy("goods-error"))
        cases << std::pair{path, errorCell};
    for (const QString& path : writtenBy("goods-error-value"))
        cases << std::pair{path, errorValue};
    const QByteArray headers = InlineRow(1, headersOf(ImportKind::Goods));
    const QByteArray brand = InlineCell("F2", QStringLiteral("公式砖"));
    // J2 holds only a formula with no value element at all.
    WriteRawXlsx(file("no-value.xlsx"), QStringLiteral("商品导入"),
                 FixedPart(headers + "<row r=\"2\">" + brand + "<c r=\"J2\"><f>H2*1.3</f></c></row>"));
    // Here the value element is present but empty; it is refused with the same text as a missing
    // one.
    WriteRawXlsx(file("empty-value.xlsx"), QStringLiteral("商品导入"),
                 FixedPart(headers + "<row r=\"2\">" + brand + "<c r=\"J2\"><f>H2*1.3</f><v></v></c></row>"));
    cases << std::pair{file("no-value.xlsx"), noResult} << std::pair{file("empty-value.xlsx"), noResult};

    // Three goods rows are staged first, so the check after each refusal shows that what was
    // staged before stays and that the refused sheet adds nothing.
    ImportWorkbook(db(), ImportKind::Goods, fixture("goods.xls"));
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path.toStdString());
        try {
            // startsWith leaves room for whatever the message adds after the row, column and
            // reason.
            ImportWorkbook(db(), ImportKind::Goods, path);
            ADD_FAILURE() << "not refused";
        } catch (const ImportError& e) {
            EXPECT_TRUE(e.message().startsWith(message)) << e.message().toStdString();
        }
        // Still 3 after each refused file: none of its rows, not even those before the bad cell,
        // are staged.
        EXPECT_EQ(count(ImportKind::Goods), 3);
    }
}

TEST_F(ImportTest, ReadingAWorkbookTwiceStagesItsRowsTwice)
{
    // A second import of the same file appends instead of replacing: 2 + 2 = 4 customer rows.
    ImportWorkbook(db(), ImportKind::Customers, fixture("customers.xls"));
    ImportWorkbook(db(), ImportKind::Customers, fixture("customers.xls"));
    EXPECT_EQ(count(ImportKind::Customers), 4);
    // Staging one kind leaves the other kinds' tables untouched.
    EXPECT_EQ(count(ImportKind::Goods), 0);
}

// Every refusal says what is wrong and stages nothing; what was staged before stays.
TEST_F(ImportTest, RefusedWorkbooksStageNothingAndSayWhy)
{
    const QStringList goods = headersOf(ImportKind::Goods);
    QStringList withoutTwo = goods;
    // Two titles are taken away; the refusal names both, in the template's order, joined by 、.
    withoutTwo.removeAll(QStringLiteral("条码"));
    withoutTwo.removeAll(QStringLiteral("备注"));
    WriteXlsx(file("missing.xlsx"), {{QStringLiteral("商品导入"), {rowOf(withoutTwo)}}});
    // A sheet with the right name and no rows at all.
    WriteXlsx(file("empty.xlsx"), {{QStringLiteral("商品导入"), {}}});
    // Correct titles on a sheet with the wrong name: the sheet is found by name, not by position.
    WriteXlsx(file("other.xlsx"), {{QStringLiteral("Sheet1"), {rowOf(goods)}}});
    // Row 2 is a good row and row 3 the bad one, so the message must name row 3, and the good row
    // before it must not be staged either.
    auto badCell = [&](const char* name, const QString& header, const QVariant& v) {
        WriteXlsx(file(QString::fromLatin1(name)),
                  {{QStringLiteral("商品导入"),
                    {rowOf(goods), goodsRow({{QStringLiteral("品牌品名"), QStringLiteral("好砖")}}),
                     goodsRow({{QStringLiteral("品牌品名"), QStringLiteral("坏砖")}, {header, v}})}}});
    };
    badCell("text-price.xlsx", QStringLiteral("进价"), QStringLiteral("abc"));
    badCell("yes-no.xlsx", QStringLiteral("启用积分"), QStringLiteral("也许"));
    // Five cells in the members' template order, the fifth being 年龄; 25.5 is refused as not an
    // integer.
    WriteXlsx(file("age.xlsx"), {{QStringLiteral("会员导入"),
                                  {rowOf(headersOf(ImportKind::Members)),
                                   QVector<QVariant>{QStringLiteral("金卡"), QStringLiteral("1"), QStringLiteral("甲"),
                                                     QStringLiteral("男"), 25.5}}}});
    WriteXlsx(file("day.xlsx"), {{QStringLiteral("会员导入"),
                                  {rowOf(headersOf(ImportKind::Members)),
                                   [] {
                                       // An otherwise empty member row whose cell at index 12, the
                                       // 出生日期 column, holds text that is no date.
                                       QVector<QVariant> r(17);
                                       r[12] = QStringLiteral("去年");
                                       return r;
                                   }()}}});
    QFile::copy(fixture("goods.xls"), file("named.xlsx"));  // an .xls under another name is read as .xls

    struct Case {
        QString path;
        ImportKind kind;
        QString message;
    };
    // Each case is a path, the kind it is read as, and a text the refusal must contain: a missing
    // file, files that are not workbooks, cut-short files, a wrong sheet, missing titles, an empty
    // sheet and bad cells.
    const QVector<Case> cases = {
        {file("nowhere.xls"), ImportKind::Goods, QStringLiteral("找不到文件")},
        {fixture("bad-text.xlsx"), ImportKind::Goods, QStringLiteral("不是Excel工作簿")},
        {fixture("bad-random.xls"), ImportKind::Goods, QStringLiteral("不是Excel工作簿")},
        {fixture("bad-truncated.xls"), ImportKind::Goods, QStringLiteral("已损坏")},
        {fixture("bad-truncated.xlsx"), ImportKind::Goods, QStringLiteral("已损坏")},
        {fixture("goods.xls"), ImportKind::Members, QStringLiteral("没有名为“会员导入”的工作表")},
        {file("other.xlsx"), ImportKind::Goods, QStringLiteral("没有名为“商品导入”的工作表")},
        {file("missing.xlsx"), ImportKind::Goods, QStringLiteral("工作表“商品导入”第1行缺少列标题：条码、备注")},
        {file("empty.xlsx"), ImportKind::Goods, QStringLiteral("工作表“商品导入”是空的")},
        {file("text-price.xlsx"), ImportKind::Goods, QStringLiteral("第3行“进价”列：“abc”不是数字")},
        {file("yes-no.xlsx"), ImportKind::Goods, QStringLiteral("第3行“启用积分”列：“也许”应填“是”或“否”")},
        {file("age.xlsx"), ImportKind::Members, QStringLiteral("第2行“年龄”列：“25.5”不是整数")},
        {file("day.xlsx"), ImportKind::Members, QStringLiteral("第2行“出生日期”列：“去年”不是日期")},
    };
    // 3 goods and 2 members are staged before the refusals, and every refusal must leave both
    // counts as they are.
    ImportWorkbook(db(), ImportKind::Goods, fixture("goods.xls"));
    ImportWorkbook(db(), ImportKind::Members, fixture("members.xls"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            ImportWorkbook(db(), c.kind, c.path);
            ADD_FAILURE() << "not refused";
        } catch (const ImportError& e) {
            // contains, not equality: messages such as 找不到文件 may carry the path with them.
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        EXPECT_EQ(count(ImportKind::Goods), 3);
        EXPECT_EQ(count(ImportKind::Members), 2);
    }
    // The copied .xls read under an .xlsx name stages its 3 rows, so the format is decided by the
    // file's content, not by its extension.
    EXPECT_EQ(ImportWorkbook(db(), ImportKind::Goods, file("named.xlsx")), 3);
}

// StagedValue turns one cell into what a column of the given type stages, or throws ImportError
// with a reason; it is tested here without any workbook or database.
TEST(StagedValueTest, CellsConvertByColumnType)
{
    auto num = [](double v) {
        Cell c;
        c.kind = Cell::Number;
        c.number = v;
        return c;
    };
    auto text = [](const QString& t) {
        Cell c;
        c.kind = Cell::Text;
        c.text = t;
        return c;
    };
    auto day = [](const QDateTime& d) {
        Cell c;
        c.kind = Cell::Date;
        c.date = d;
        return c;
    };
    // A Bool cell keeps its value in number; 1 is true.
    Cell yes;
    yes.kind = Cell::Bool;
    yes.number = 1;
    struct Case {
        Cell cell;
        ColumnType type;
        QVariant expected;
    };
    // A date with a time of day, used to show that a Text column keeps the time and a Date column
    // drops it.
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 30));
    // Worked cases: an empty cell or blank text is null; text is trimmed; a Name column turns a
    // line break into a space and drops the control character \x1B; 6901234567890 staged as text
    // keeps all its digits; "1,234.50" reads as 1234.5; serial 45356 and four text forms all give
    // 5 March 2024.
    const QVector<Case> cases = {
        {Cell(), ColumnType::Number, QVariant()},
        {text(QStringLiteral("  ")), ColumnType::Text, QVariant()},
        {text(QStringLiteral(" 金雅陶 ")), ColumnType::Text, QStringLiteral("金雅陶")},
        {text(QStringLiteral("金雅陶\n抛光\x1B")), ColumnType::Name, QStringLiteral("金雅陶 抛光")},
        {text(QStringLiteral("\r\n")), ColumnType::Name, QVariant()},
        {num(6901234567890), ColumnType::Text, QStringLiteral("6901234567890")},
        {num(12.5), ColumnType::Text, QStringLiteral("12.5")},
        {day(noon), ColumnType::Text, QStringLiteral("2024-03-05 12:30:00")},
        {yes, ColumnType::Text, QStringLiteral("TRUE")},
        {text(QStringLiteral("1,234.50")), ColumnType::Number, 1234.5},
        {text(QStringLiteral("-3")), ColumnType::Number, -3.0},
        {yes, ColumnType::Number, 1.0},
        {num(93.67), ColumnType::Money, 93.67},
        {text(QStringLiteral("1,234.50")), ColumnType::Money, 1234.5},
        {num(40), ColumnType::Integer, 40},
        {text(QStringLiteral("40")), ColumnType::Integer, 40},
        {text(QStringLiteral("是")), ColumnType::YesNo, 1},
        {text(QStringLiteral("FALSE")), ColumnType::YesNo, 0},
        {num(0), ColumnType::YesNo, 0},
        {yes, ColumnType::YesNo, 1},
        {day(noon), ColumnType::Date, QDate(2024, 3, 5)},
        {num(45356), ColumnType::Date, QDate(2024, 3, 5)},
        {text(QStringLiteral("2024/3/5")), ColumnType::Date, QDate(2024, 3, 5)},
        {text(QStringLiteral("2024年3月5日")), ColumnType::Date, QDate(2024, 3, 5)},
        {text(QStringLiteral("20240305")), ColumnType::Date, QDate(2024, 3, 5)},
        {text(QStringLiteral("2024-03-05 08:00:00")), ColumnType::Date, QDate(2024, 3, 5)},
    };
    // The expected value is traced, so a failing case can be told from the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toString().toStdString());
        EXPECT_EQ(StagedValue(c.cell, c.type), c.expected);
    }
    // An error cell carries its error text, which the refusal repeats.
    Cell error;
    error.kind = Cell::ErrorValue;
    error.text = QStringLiteral("#DIV/0!");
    // Refusals: any error cell; "1.2.3" as a number; 1e12 as an integer even though it has no
    // fraction; money with a third decimal place, as a number or as text; 30 February. The YesNo
    // case with 2 has no reason because it is accepted.
    for (const auto& [cell, type, reason] :
         QVector<std::tuple<Cell, ColumnType, QString>>{{error, ColumnType::Text, QStringLiteral("单元格是错误值#DIV/0!")},
                                                        {text(QStringLiteral("1.2.3")), ColumnType::Number, QStringLiteral("“1.2.3”不是数字")},
                                                        {num(1e12), ColumnType::Integer, QStringLiteral("“1000000000000”不是整数")},
                                                        {num(3.333), ColumnType::Money, QStringLiteral("“3.333”不是到分的金额（最多两位小数）")},
                                                        {text(QStringLiteral("0.001")), ColumnType::Money, QStringLiteral("“0.001”不是到分的金额（最多两位小数）")},
                                                        {num(2), ColumnType::YesNo, QString()},
                                                        {text(QStringLiteral("2024-02-30")), ColumnType::Date, QStringLiteral("“2024-02-30”不是日期")}}) {
        // An empty reason marks the one case that must succeed instead of throw.
        if (reason.isEmpty()) {
            EXPECT_EQ(StagedValue(cell, type), 1);  // any number but 0 is yes
            continue;
        }
        try {
            StagedValue(cell, type);
            ADD_FAILURE() << reason.toStdString();
        } catch (const ImportError& e) {
            EXPECT_EQ(e.message(), reason);
        }
    }
}

// Serial 1 is 1 January 1900 and 59 is 28 February 1900; 61 is 1 March, because the 1900 date
// system counts a 29 February 1900 that never existed as serial 60. The fraction .5 is noon. In
// the 1904 system serial 0 is 1 January 1904; negative serials and 3e6 give an invalid date.
TEST(SerialDateTest, SerialsOfBothDateSystems)
{
    EXPECT_EQ(SerialToDateTime(1), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_EQ(SerialToDateTime(59), QDateTime(QDate(1900, 2, 28), QTime(0, 0)));
    EXPECT_EQ(SerialToDateTime(61), QDateTime(QDate(1900, 3, 1), QTime(0, 0)));
    EXPECT_EQ(SerialToDateTime(45356.5), QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    EXPECT_EQ(SerialToDateTime(0, true), QDateTime(QDate(1904, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(SerialToDateTime(-1).isValid());
    EXPECT_FALSE(SerialToDateTime(3e6).isValid());
}

// A sheet of sixty thousand goods, written with inline strings, is staged in one go; a
// lone row far below the data brings the blank rows before it.
TEST_F(ImportTest, HugeSheetsAreStagedWhole)
{
    // Row 1 holds the titles; the loop adds 60,000 goods rows after it.
    Sheet s{QStringLiteral("商品导入"), {rowOf(headersOf(ImportKind::Goods))}};
    for (int i = 0; i < 60000; ++i)
        s.rows << goodsRow({{QStringLiteral("品牌品名"), QStringLiteral("砖%1").arg(i)},
                            {QStringLiteral("进价"), 10.0 + i % 7},
                            {QStringLiteral("条码"), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'))}});
    WriteXlsx(file("huge.xlsx"), {s}, true);
    // All 60,000 rows are staged by one call.
    EXPECT_EQ(ImportWorkbook(db(), ImportKind::Goods, file("huge.xlsx")), 60000);
    EXPECT_EQ(db().scalar(QStringLiteral("select tm from t_goods_dr where company='砖59999'")).toString(),
              QStringLiteral("6900000059999"));

    Sheet far{QStringLiteral("商品导入"), {rowOf(headersOf(ImportKind::Goods))}};
    // resize(20000) grows the list from one row, the titles, to 20,000, adding 19,999 empty rows;
    // the goods row appended after them is sheet row 20,001.
    far.rows.resize(20000);
    far.rows << goodsRow({{QStringLiteral("品牌品名"), QStringLiteral("最后")}});
    WriteXlsx(file("far.xlsx"), {far});
    // The 60,000 rows of the first sheet are cleared so the count below covers only far.xlsx.
    VoidStaging(db(), ImportKind::Goods);
    EXPECT_EQ(ImportWorkbook(db(), ImportKind::Goods, file("far.xlsx")), 20000);
    // 20,000 staged rows are 19,999 blank ones and the row named 最后.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_goods_dr where company is null")).toInt(), 19999);
}

// Damaged copies of real workbooks (bytes changed, cut short, grown) are read or refused,
// never crash, and stage all of a sheet or nothing.
TEST_F(ImportTest, FuzzedWorkbooksStageAllOrNothing)
{
    // With SYT_IMPORT_FUZZ_SEED unset, its value reads as 0 and the seed is 2501, so every run
    // damages the files the same way unless the variable is set.
    QRandomGenerator rnd(qEnvironmentVariableIntValue("SYT_IMPORT_FUZZ_SEED") + 2501);
    struct Source {
        const char* name;
        ImportKind kind;
    };
    const QVector<Source> sources = {{"goods.xls", ImportKind::Goods},
                                     {"goods.xlsx", ImportKind::Goods},
                                     {"members-handwritten.xlsx", ImportKind::Members},
                                     {"bad-flipped.xls", ImportKind::Goods},
                                     {"bad-flipped.xlsx", ImportKind::Goods}};
    // SYT_IMPORT_FUZZ_ROUNDS runs a longer search by hand.
    const int rounds = qEnvironmentVariableIsSet("SYT_IMPORT_FUZZ_ROUNDS") ? qEnvironmentVariableIntValue("SYT_IMPORT_FUZZ_ROUNDS") : 60;
    int refused = 0;
    int read = 0;
    for (const Source& src : sources) {
        QFile in(fixture(src.name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray original = in.readAll();
        for (int round = 0; round < rounds; ++round) {
            QByteArray b = original;
            // The round number picks one of three damages: 0 overwrites 1 to 16 random bytes, 1
            // cuts the file to a random length below its size, 2 inserts 1 to 64 copies of one
            // random byte.
            switch (round % 3) {
            case 0:
                for (int k = 0, n = 1 + int(rnd.bounded(16)); k < n; ++k)
                    b[int(rnd.bounded(b.size()))] = char(rnd.bounded(256));
                break;
            case 1:
                b.truncate(int(rnd.bounded(b.size())));
                break;
            default:
                b.insert(int(rnd.bounded(b.size())), QByteArray(1 + int(rnd.bounded(64)), char(rnd.bounded(256))));
            }
            // The fixture's name, extension included, ends the path, so each damaged copy keeps
            // the extension of its source.
            const QString path = file(QStringLiteral("fuzz-%1-%2").arg(round).arg(QString::fromLatin1(src.name)));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(b);
            out.close();
            // The count before each read lets the checks below see exactly what that read added.
            const int before = count(src.kind);
            try {
                const int n = ImportWorkbook(db(), src.kind, path);
                // A read that succeeds must have staged exactly the number of rows it reports.
                EXPECT_EQ(count(src.kind), before + n);
                ++read;
            } catch (const ImportError& e) {
                EXPECT_FALSE(e.message().isEmpty());
                // A refusal must carry a message and leave the staging as it was: all of a sheet
                // or nothing.
                EXPECT_EQ(count(src.kind), before);
                ++refused;
            }
        }
    }
    // The damage must be enough for at least one file to be refused, or the test would show
    // nothing about refusals.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read + refused, 0);
}

// ---------------------------------------------------------------- bounds of a read

const QString kGoods = QStringLiteral("商品导入");

// The goods header row, then count rows of row(i), i from 0 (sheet row i + 2).
PartProducer goodsRows(qint64 count, std::function<QByteArray(qint64)> row)
{
    // The header row is written first, then row(i) for each i from 0 to count - 1, with nothing
    // after; the sheet's rows come from row, so large sheets need no list of rows made by hand.
    return RepeatedPart(InlineRow(1, headersOf(ImportKind::Goods)), count, std::move(row), QByteArray());
}

QByteArray rowTag(qint64 i)
{
    // Sheet row numbers start at 2 for i = 0, as row 1 holds the titles: rowTag(0) opens row 2.
    return "<row r=\"" + QByteArray::number(i + 2) + "\">";
}

// A goods row with the brand (column F) as its only cell.
QByteArray brandRow(qint64 i, const QString& brand)
{
    // For i = 3 this is row 5 with one inline-string cell at F5.
    return rowTag(i) + InlineCell("F" + QByteArray::number(i + 2), brand) + "</row>";
}

// Only the read stage runs here; nothing is written to the staging tables, and a read that passes
// gives "(staged)" so the comparison fails with a readable text.
std::string refusal(const QString& path, WorkbookRead& read)
{
    try {
        ReadImportSheet(ImportKind::Goods, path, read);
    } catch (const ImportError& e) {
        return e.message().toStdString();
    }
    return "(staged)";
}

// Workbooks made to take the memory and time of the machine are refused by the bound they
// pass, with the message naming it, and nothing is staged. The bounds are the import's own:
// 200,000 rows, 5,000,000 cells, 32,767 characters a cell.
TEST_F(ImportTest, HostileWorkbooksAreRefusedByTheBoundTheyPass)
{
    // The text for a cell past 32,767 characters; some cases add the row and column after it.
    const QString textBound = QStringLiteral("单元格的文字超过32767个字符（导入的上限）");
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        QString message;
    };
    const QVector<Case> cases = {
        // One cell of 64 MB in a file of 64 KB: refused before the XML reader gathers it.
        {"huge-cell.xlsx",
         [](const QString& p) {
             // 64 parts of 1 MiB, each all 'a', sit between the opening and closing of one inline
             // string, so the cell's text would be 64 MiB.
             WriteRawXlsx(p, kGoods,
                          RepeatedPart(InlineRow(1, headersOf(ImportKind::Goods)) + "<row r=\"2\"><c r=\"F2\" t=\"inlineStr\"><is><t>", 64,
                                       [](qint64) { return QByteArray(1 << 20, 'a'); }, "</t></is></c></row>"));
         },
         textBound},
        {"long-inline.xlsx",
         [](const QString& p) { WriteRawXlsx(p, kGoods, goodsRows(1, [](qint64 i) { return brandRow(i, QString(32768, u'砖')); })); },
         textBound + QStringLiteral("：第2行第F列")},
        // Rich text whose runs are short but long together.
        {"long-runs.xlsx",
         [](const QString& p) {
             WriteRawXlsx(p, kGoods, goodsRows(1, [](qint64 i) {
                              // Each run is 20,000 characters, under the bound alone; the two
                              // together make 40,000 and are refused.
                              const QByteArray run = "<r><t>" + QByteArray(20000, 'a') + "</t></r>";
                              return rowTag(i) + "<c r=\"C2\" t=\"inlineStr\"><is>" + run + run + "</is></c></row>";
                          }));
         },
         textBound + QStringLiteral("：第2行第C列")},
        {"long-shared.xlsx",
         [](const QString& p) {
             // The shared string of 40,000 characters is refused when the shared strings are read,
             // so the message names no cell.
             WriteRawXlsx(p, kGoods, goodsRows(1, [](qint64 i) { return rowTag(i) + "<c r=\"F2\" t=\"s\"><v>0</v></c></row>"; }),
                          RepeatedPart(QByteArray(), 1, [](qint64) { return "<si><t>" + QByteArray(40000, 'a') + "</t></si>"; }, QByteArray()));
         },
         textBound},
        // A value in the last column (XFD) of every row.
        {"far-column.xlsx",
         [](const QString& p) {
             // 250,000 rows, each with a value, pass the 200,000-row bound.
             WriteRawXlsx(p, kGoods, goodsRows(250000, [](qint64 i) {
                              return rowTag(i) + "<c r=\"XFD" + QByteArray::number(i + 2) + "\"><v>1</v></c></row>";
                          }));
         },
         QStringLiteral("工作表超过200000行（导入的上限，第1行的列标题不算），请分成几个文件导入")},
        // Rows of formatted empty cells, without a value anywhere.
        {"blanks.xlsx",
         [](const QString& p) {
             // 21 styled empty cells in each of 250,000 rows make 5,250,000 cells. The rows hold
             // no value and so do not count as rows, as three.xlsx below shows; it is the cell
             // bound that refuses them.
             QByteArray blanks;
             for (int c = 0; c < 21; ++c)
                 blanks += "<c s=\"1\"/>";
             WriteRawXlsx(p, kGoods, goodsRows(250000, [blanks](qint64 i) { return rowTag(i) + blanks + "</row>"; }));
         },
         QStringLiteral("工作表的单元格超过5000000个（导入的上限）")},
        // One merged range over every cell of the sheet.
        {"huge-merge.xlsx",
         [](const QString& p) {
             // A2:XFD1048576 covers 16,384 columns by 1,048,575 rows, far past 5,000,000 cells,
             // although the sheet itself holds one brand cell.
             WriteRawXlsx(p, kGoods, goodsRows(1, [](qint64 i) { return brandRow(i, QStringLiteral("砖")); }), {}, {},
                          "<mergeCells><mergeCell ref=\"A2:XFD1048576\"/></mergeCells>");
         },
         QStringLiteral("工作表的单元格超过5000000个（导入的上限）")},
        {"empty-strings.xlsx",
         [](const QString& p) {
             // No goods rows at all, but 5,000,001 empty shared strings, one past the cell bound.
             WriteRawXlsx(p, kGoods, goodsRows(0, {}),
                          RepeatedPart(QByteArray(), 5000001, [](qint64) { return QByteArray("<si/>"); }, QByteArray()));
         },
         QStringLiteral("工作表的单元格超过5000000个（导入的上限）")},
    };
    // The 3 rows staged here must still be the only ones after every refused case.
    ImportWorkbook(db(), ImportKind::Goods, fixture("goods.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        c.write(path);
        try {
            ImportWorkbook(db(), ImportKind::Goods, path);
            ADD_FAILURE() << "staged";
        } catch (const ImportError& e) {
            // The whole message is compared, so a refusal by another bound than the one named
            // fails.
            EXPECT_EQ(e.message().toStdString(), c.message.toStdString());
        }
        EXPECT_EQ(count(ImportKind::Goods), 3);
    }
    // Entities of a document type declaration would make a few bytes gigabytes of text: no
    // workbook part has one, and one that does is refused as damaged.
    const QString entities = file(QStringLiteral("entities.xlsx"));
    // 100,000 references to an entity of 4,000 characters would expand to 400,000,000 characters.
    WriteRawXlsx(entities, kGoods,
                 goodsRows(1, [](qint64 i) {
                     QByteArray refs;
                     for (int k = 0; k < 100000; ++k)
                         refs += "&a;";
                     return rowTag(i) + "<c r=\"F2\" t=\"inlineStr\"><is><t>" + refs + "</t></is></c></row>";
                 }),
                 {}, "<!DOCTYPE worksheet [<!ENTITY a \"" + QByteArray(4000, 'a') + "\">]>");
    try {
        ImportWorkbook(db(), ImportKind::Goods, entities);
        ADD_FAILURE() << "staged";
    } catch (const ImportError& e) {
        // The message ends with the file's path in the platform's native form.
        EXPECT_EQ(e.message(), QStringLiteral("Excel文件已损坏，无法读取：") + QDir::toNativeSeparators(entities));
    }
    EXPECT_EQ(count(ImportKind::Goods), 3);
}

// The .xls reader runs in a child process; what comes back from it is held to the same
// bounds (shown lowered on the small goods workbook: three goods rows, the second blank).
TEST_F(ImportTest, XlsReadsKeepTheBounds)
{
    struct Case {
        WorkbookLimits limits;
        QString message;
    };
    // Three default WorkbookLimits, each with one bound lowered below what goods.xls holds.
    QVector<Case> cases(3);
    cases[0].limits.cellChars = 6;
    // 800x800 is 7 characters, one past the lowered bound of 6; it stands in row 2, column C.
    cases[0].message = QStringLiteral("单元格的文字超过6个字符（导入的上限）：第2行第C列");  // 800x800
    cases[1].limits.rows = 2;
    // The three goods rows, the blank one included, are one past a bound of 2.
    cases[1].message = QStringLiteral("工作表超过2行（导入的上限，第1行的列标题不算），请分成几个文件导入");
    cases[2].limits.cells = 30;
    cases[2].message = QStringLiteral("工作表的单元格超过30个（导入的上限）");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Each case reads with its own WorkbookRead, so the lowered bounds of one case never apply
        // to another.
        WorkbookRead read(c.limits);
        EXPECT_EQ(refusal(fixture("goods.xls"), read), c.message.toStdString());
    }
}

// A sheet that reaches a bound but does not pass it is staged; the bounds of memory and of
// the unpacked sheet, shown here lowered, refuse the same way.
TEST_F(ImportTest, ASheetUpToTheBoundsIsStaged)
{
    // 32,767 characters, exactly the bound, are staged whole, as the length query below shows.
    WriteRawXlsx(file("longest.xlsx"), kGoods, goodsRows(1, [](qint64 i) { return brandRow(i, QString(32767, u'砖')); }));
    EXPECT_EQ(ImportWorkbook(db(), ImportKind::Goods, file("longest.xlsx")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select length(company) from t_goods_dr")).toInt(), 32767);

    // Three rows with a value, formatted empty rows after them.
    WriteRawXlsx(file("three.xlsx"), kGoods, goodsRows(6, [](qint64 i) {
                     // Rows 0 to 2 get a brand; rows 3 to 5 only a styled empty F cell, which does
                     // not count as a row.
                     return i < 3 ? brandRow(i, QStringLiteral("砖%1").arg(i)) : rowTag(i) + "<c r=\"F" + QByteArray::number(i + 2) + "\" s=\"1\"/></row>";
                 }));
    WriteRawXlsx(file("four.xlsx"), kGoods, goodsRows(4, [](qint64 i) { return brandRow(i, QStringLiteral("砖%1").arg(i)); }));
    WorkbookLimits three;
    three.rows = 3;
    WorkbookRead fits(three);
    // three.xlsx has six sheet rows below the titles, but only three with a value, so a bound of 3
    // lets it through.
    EXPECT_EQ(ReadImportSheet(ImportKind::Goods, file("three.xlsx"), fits).rows.size(), 3);
    WorkbookRead past(three);
    // four.xlsx has four rows with a value, one past the bound.
    EXPECT_EQ(refusal(file("four.xlsx"), past), "工作表超过3行（导入的上限，第1行的列标题不算），请分成几个文件导入");

    WriteRawXlsx(file("many.xlsx"), kGoods, goodsRows(20000, [](qint64 i) { return brandRow(i, QStringLiteral("金雅陶%1号").arg(i)); }));
    WorkbookLimits small;
    // 1 MiB of memory for the read's content: 20,000 brand rows are more than that.
    small.memory = 1 << 20;
    WorkbookRead memory(small);
    EXPECT_EQ(refusal(file("many.xlsx"), memory), "Excel文件的内容超过1MB（导入的上限）");
    // The limits go back to their defaults so that only the unpacked-sheet bound is lowered for
    // the next read.
    small = {};
    small.sheetBytes = 1 << 20;
    WorkbookRead unpacked(small);
    EXPECT_EQ(refusal(file("many.xlsx"), unpacked), "Excel文件解压后超过1MB（导入的上限）");
}

// Another thread cancels a read under way: it stops with ReadCancelled, its progress having
// moved, and nothing is staged; an .xls read stops too, its child process ended.
TEST_F(ImportTest, ACancelledReadStopsAndStagesNothing)
{
    // 150,000 rows, enough that the read is still under way when the other thread cancels it.
    WriteRawXlsx(file("long.xlsx"), kGoods, goodsRows(150000, [](qint64 i) { return brandRow(i, QStringLiteral("金雅陶%1号").arg(i)); }));
    WorkbookRead read;
    // The thread waits until the read reports progress of at least 5 before cancelling, so the
    // read has really started when it stops.
    std::thread canceller([&read] {
        while (read.progress() < 5)
            std::this_thread::yield();
        read.cancel();
    });
    // A cancelled read throws ReadCancelled, not ImportError.
    EXPECT_THROW(ReadImportSheet(ImportKind::Goods, file("long.xlsx"), read), ReadCancelled);
    canceller.join();
    EXPECT_GE(read.progress(), 5);
    // The read stopped before its end, as its progress shows.
    EXPECT_LT(read.progress(), 99);
    // ReadImportSheet only reads; nothing reaches the staging tables whether it completes or not.
    EXPECT_EQ(count(ImportKind::Goods), 0);

    WorkbookRead xls;
    // Cancelled before the read starts: the .xls read, done in a child process, still ends with
    // ReadCancelled.
    xls.cancel();
    EXPECT_THROW(ReadImportSheet(ImportKind::Goods, fixture("goods.xls"), xls), ReadCancelled);
    WorkbookRead whole;
    // The same file read without cancelling gives its 3 rows; WriteStagedSheet, the separate
    // second step, is what stages them.
    const StagedSheet sheet = ReadImportSheet(ImportKind::Goods, fixture("goods.xls"), whole);
    EXPECT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(WriteStagedSheet(db(), sheet), 3);
    EXPECT_EQ(count(ImportKind::Goods), 3);
}

}  // namespace
