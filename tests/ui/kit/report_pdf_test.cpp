// The acceptance report: 5,000 rows grouped by warehouse, group and report sums, page N
// of M, printed to PDF and read back with pdftotext.
#include "core/printing/template.h"
#include "core/util/scopedhook.h"
#include "ui/kit/report_print.h"
#include "ui/kit/report_render.h"
#include "support/waits.h"
#include "support/widgets.h"

#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace syt;
using namespace syt::printing;
using namespace syt::ui;

namespace {

// Returns the tool's standard output as UTF-8 and drops standard error. If the tool does not
// finish within kHangGuardMs, or never starts, the result is empty, so the caller's pattern fails
// to match instead of the test hanging.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(syt::test::kHangGuardMs))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the "Pages:" line of pdfinfo's output. Returns -1 when that line is absent, which fails
// the page-count checks instead of passing them.
int pdfPages(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Builds one table cell: a text box 6 high in 9 pt at x, w wide, with only a bottom rule. Callers
// reset the frame where no rule is wanted.
ReportObject cell(const QString& text, double x, double w, HAlign align = HAlign::Left, bool bold = false)
{
    ReportObject o;
    o.text = text;
    o.x = x;
    o.w = w;
    o.h = 6;
    o.halign = align;
    o.font.size = 9;
    o.font.bold = bold;
    o.frame.bottom = true;
    return o;
}

// group names the field that a GroupHeader or GroupFooter breaks on; the other band kinds leave it
// empty.
Band band(BandKind kind, double h, std::vector<ReportObject> objects, const QString& group = {})
{
    Band b;
    b.kind = kind;
    b.height = h;
    b.group = group;
    b.objects = std::move(objects);
    return b;
}

// Builds the warehouse report: a title filled from the [firm] and [title] values given to the
// layout, column headings, a per-store header and footer around the data rows, a summary and a
// page footer. Text after | is a field's format. The summary's "记录:0", for instance, prints 5000
// rows as "记录:5000", which the first test checks.
ReportTemplate groupedTemplate()
{
    ReportTemplate t;
    t.title = QStringLiteral("仓库出货明细");
    ReportObject title = cell(QStringLiteral("[firm][title]"), 0, 190, HAlign::Center, true);
    title.font.size = 16;
    title.h = 12;
    title.frame = Frame();
    t.bands.push_back(band(BandKind::ReportTitle, 14, {title}));
    t.bands.push_back(band(BandKind::ColumnHeader, 6,
                           {cell(QStringLiteral("代号"), 0, 30, HAlign::Left, true), cell(QStringLiteral("品名"), 30, 70, HAlign::Left, true),
                            cell(QStringLiteral("数量"), 100, 30, HAlign::Right, true),
                            cell(QStringLiteral("金额"), 130, 40, HAlign::Right, true)}));
    // Header and footer share the key "store", so each warehouse's rows sit between its own
    // heading and its own subtotal.
    t.bands.push_back(band(BandKind::GroupHeader, 6, {cell(QStringLiteral("仓库：[store]"), 0, 100, HAlign::Left, true)},
                           QStringLiteral("store")));
    ReportObject amount = cell(QStringLiteral("[amount]"), 130, 40, HAlign::Right);
    amount.format = QStringLiteral("#,##0.00");
    t.bands.push_back(band(BandKind::MasterData, 6,
                           {cell(QStringLiteral("[code]"), 0, 30), cell(QStringLiteral("[company]"), 30, 70),
                            cell(QStringLiteral("[total|0]"), 100, 30, HAlign::Right), amount}));
    t.bands.push_back(band(BandKind::GroupFooter, 6,
                           {cell(QStringLiteral("[store]小计：[COUNT()]笔 [SUM(total)|0] 件 [SUM(amount)|#,##0.00]"), 0, 170,
                                 HAlign::Right, true)},
                           QStringLiteral("store")));
    // MAX and MIN use the ungrouped 0.00 format, so the expected grand total strips thousands
    // commas from them.
    t.bands.push_back(band(BandKind::ReportSummary, 8,
                           {cell(QStringLiteral("总计：[COUNT()|记录:0] 金额 [SUM(amount)|#,##0.00] 最大 [MAX(amount)|0.00] 最小 [MIN(amount)|0.00]"),
                                 0, 190, HAlign::Right, true)}));
    // [PAGES] must show the final page count on every page, the first included.
    ReportObject pageNo = cell(QStringLiteral("第[PAGE]页 共[PAGES]页"), 0, 190, HAlign::Center);
    pageNo.frame = Frame();
    t.bands.push_back(band(BandKind::PageFooter, 8, {pageNo}));
    SortBands(t.bands);
    return t;
}

// Amounts in cents so the expected sums are exact.
qint64 cents(int i)
{
    // Spreads amounts over 100 to 100099 cents. For example, i = 0 gives 100 (1.00), i = 1 gives
    // 100 + 7919 = 8019 (80.19), and i = 13 gives 100 + 102947 % 100000 = 3047. For i below 5000
    // the product stays under 40 million, inside int.
    return 100 + (i * 7919) % 100000;
}

// Row i gets code G plus i+1 as five zero-padded digits, one of 37 names, a quantity from 1 to 9
// and a cents() amount. The store i*7/n+1 splits the rows into seven runs: with n = 5000, rows
// 0..714 go to 1号仓 (714*7 = 4998 < 5000) and row 715 starts 2号仓. The rows therefore already arrive
// in group order.
ReportData bigRows(int n)
{
    ReportData d({QStringLiteral("code"), QStringLiteral("company"), QStringLiteral("store"), QStringLiteral("total"),
                  QStringLiteral("amount")});
    for (int i = 0; i < n; ++i)
        d.addRow({QStringLiteral("G%1").arg(i + 1, 5, 10, QChar(u'0')), QStringLiteral("抛光砖%1号").arg(i % 37),
                  QStringLiteral("%1号仓").arg(i * 7 / n + 1), 1 + i % 9, double(cents(i)) / 100});
    return d;
}

// Formats non-negative cents the way the test expects #,##0.00 output. For example, 123456789
// gives "1234567", commas go in at index 4 and then at index 1, and the result is "1,234,567.89".
QString money(qint64 c)
{
    QString whole = QString::number(c / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return QStringLiteral("%1.%2").arg(whole).arg(c % 100, 2, 10, QChar(u'0'));
}

}  // namespace

TEST(ReportPdf, FiveThousandRowsWithGroupsSumsAndPageCount)
{
    QTemporaryDir dir;
    const int n = 5000;
    const ReportTemplate t = groupedTemplate();

    // The same template survives a save and a load unchanged.
    const QString path = dir.filePath(QStringLiteral("仓库出货明细.frf"));
    QString error;
    ASSERT_TRUE(SaveTemplateFile(path, t, &error)) << error.toStdString();
    ReportTemplate loaded;
    ASSERT_EQ(LoadTemplateFile(path, &loaded, &error), LoadStatus::Ok) << error.toStdString();
    ASSERT_EQ(loaded, t);

    // The layout uses the reloaded copy, so anything the file format loses also shows in the
    // printed text. [firm] and [title] together give the heading checked below.
    const LaidOutReport laid =
        LayoutWithFonts(loaded, bigRows(n), {{QStringLiteral("firm"), QStringLiteral("石韵建材")}, {QStringLiteral("title"), loaded.title}});
    ASSERT_TRUE(laid.error.isEmpty()) << laid.error.toStdString();
    ASSERT_TRUE(laid.problems.isEmpty()) << laid.problems.join(u'\n').toStdString();
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(WriteReportPdf(laid, pdf, &error)) << error.toStdString();

    // The PDF must hold one sheet per laid-out page. More than 100 pages makes sure page breaks
    // and [PAGES] are exercised many times.
    const int pages = pdfPages(pdf);
    ASSERT_EQ(pages, laid.pageCount());
    ASSERT_GT(pages, 100);
    const QString text = test::PdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";

    EXPECT_TRUE(text.contains(QStringLiteral("石韵建材仓库出货明细")));
    // Every row once, in order.
    QStringList codes;
    // Only row codes look like G followed by five digits. Exactly n matches in ascending order
    // therefore proves no row was lost or repeated at a page or group break.
    for (const auto& m : QRegularExpression(QStringLiteral("G\\d{5}")).globalMatch(text))
        codes << m.captured();
    ASSERT_EQ(codes.size(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(codes[i], QStringLiteral("G%1").arg(i + 1, 5, 10, QChar(u'0')));

    // Each warehouse's subtotal, then the grand total.
    qint64 total = 0, maxC = 0, minC = LLONG_MAX;
    int pos = 0;
    for (int g = 1; g <= 7; ++g) {
        qint64 sum = 0, qty = 0, count = 0;
        for (int i = 0; i < n; ++i)
            if (i * 7 / n + 1 == g) {
                sum += cents(i);
                qty += 1 + i % 9;
                ++count;
                maxC = std::max(maxC, cents(i));
                minC = std::min(minC, cents(i));
            }
        total += sum;
        const QString line = QStringLiteral("%1号仓小计：%2笔 %3 件 %4").arg(g).arg(count).arg(qty).arg(money(sum));
        // Searching from the previous subtotal's position requires the subtotals to appear in
        // warehouse order. A missing subtotal leaves pos unchanged, so the later ones are still
        // checked.
        const int at = int(text.indexOf(line, pos));
        EXPECT_GE(at, 0) << line.toStdString();
        EXPECT_GE(text.indexOf(QStringLiteral("仓库：%1号仓").arg(g)), 0);
        if (at >= 0)
            pos = at;
    }
    QString maxText = money(maxC), minText = money(minC);
    // The 0.00 format has no commas, so 100099 cents would read "1000.99" rather than "1,000.99".
    maxText.remove(u',');
    minText.remove(u',');
    const QString grand = QStringLiteral("总计：记录:%1 金额 %2 最大 %3 最小 %4").arg(n).arg(money(total), maxText, minText);
    EXPECT_GE(text.indexOf(grand, pos), 0) << grand.toStdString();

    // Page N of M on every page, M the real count.
    for (int p = 1; p <= pages; ++p)
        ASSERT_TRUE(text.contains(QStringLiteral("第%1页 共%2页").arg(p).arg(pages))) << p;
    EXPECT_FALSE(text.contains(QStringLiteral("第%1页").arg(pages + 1)));
}

TEST(ReportPdf, PrinterOutputHonoursPageRangeAndCopies)
{
    QTemporaryDir dir;
    // 200 rows give at least four pages, so pages 2 and 3 lie strictly inside the report.
    const LaidOutReport laid = LayoutWithFonts(groupedTemplate(), bigRows(200), {});
    ASSERT_GE(laid.pageCount(), 4);
    const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
    bool printed = false;
    {
        // While alive, the hook answers the print dialog: it sends output to a PDF, asks for pages
        // 2-3 in two collated copies, and returns true like an accepted dialog. The block removes
        // the hook before the checks run.
        const ScopedHook dialog(&SetPrintDialogHook, [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
            printer.setCopyCount(2);
            printer.setCollateCopies(true);
            return true;
        });
        printed = PrintWithDialog(laid, nullptr);
    }
    ASSERT_TRUE(printed);
    // Two pages times two copies makes four sheets. Collated order 2, 3, 2, 3 puts the first page
    // 3 before the last page 2; uncollated 2, 2, 3, 3 would not.
    EXPECT_EQ(pdfPages(pdf), 4);
    const QString text = test::PdfText(pdf);
    const QString p2 = QStringLiteral("第2页 共%1页").arg(laid.pageCount());
    const QString p3 = QStringLiteral("第3页 共%1页").arg(laid.pageCount());
    EXPECT_EQ(text.count(p2), 2);
    EXPECT_EQ(text.count(p3), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("第1页")));
    // Collated: 2, 3, 2, 3.
    EXPECT_LT(text.indexOf(p3), text.lastIndexOf(p2));
}

// The paper and orientation chosen in the print dialog are the ones printed on; the
// template's page is scaled to fit that sheet, so nothing falls off its edges.
TEST(ReportPdf, PaperChosenInTheDialogWins)
{
    QTemporaryDir dir;
    // Twenty rows fit on one page, so each case checks a single sheet.
    const LaidOutReport laid = LayoutWithFonts(groupedTemplate(), bigRows(20), {});
    ASSERT_EQ(laid.pageCount(), 1);
    // Each case pairs a paper choice with the sheet size in points that pdfinfo must report,
    // within one point.
    const struct {
        const char* name;
        std::optional<QPageSize::PageSizeId> paper;  // none: the dialog is left as it opened
        QPageLayout::Orientation orientation;
        QSizeF points;
    } cases[] = {
        {"as opened", std::nullopt, QPageLayout::Portrait, {595.276, 841.89}},
        {"A5 landscape", QPageSize::A5, QPageLayout::Landscape, {595.276, 419.528}},
        {"A4 landscape", QPageSize::A4, QPageLayout::Landscape, {841.89, 595.276}},
        {"B5", QPageSize::B5, QPageLayout::Portrait, {498.898, 708.661}},
    };
    for (const auto& c : cases) {
        const QString pdf = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        bool printed = false;
        {
            const ScopedHook dialog(&SetPrintDialogHook, [&](QPrinter& printer) {
                // The dialog opens on the template's paper.
                EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4) << c.name;
                EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait) << c.name;
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                // Without a paper choice the printer keeps the template's A4 portrait, and the "as
                // opened" case expects exactly that sheet.
                if (c.paper) {
                    printer.setPageSize(QPageSize(*c.paper));
                    printer.setPageOrientation(c.orientation);
                }
                return true;
            });
            printed = PrintWithDialog(laid, nullptr);
        }
        ASSERT_TRUE(printed) << c.name;
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        ASSERT_TRUE(size.hasMatch()) << c.name << info.toStdString();
        EXPECT_NEAR(size.captured(1).toDouble(), c.points.width(), 1) << c.name;
        EXPECT_NEAR(size.captured(2).toDouble(), c.points.height(), 1) << c.name;
        // Every word lies on the sheet, the right-most column and the page footer included.
        const QString words = run(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                   QStringLiteral("-")});
        // pdftotext -bbox gives each word's box in points. The largest xMax and yMax must stay on
        // the sheet, and the right-most heading "金额" must still appear, so a page that is cut
        // rather than scaled fails.
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        QStringList seen;
        double right = 0, bottom = 0;
        for (auto it = word.globalMatch(words); it.hasNext();) {
            const auto m = it.next();
            right = std::max(right, m.captured(3).toDouble());
            bottom = std::max(bottom, m.captured(4).toDouble());
            seen << m.captured(5);
        }
        EXPECT_LE(right, c.points.width()) << c.name;
        EXPECT_LE(bottom, c.points.height()) << c.name;
        EXPECT_TRUE(seen.contains(QStringLiteral("金额"))) << c.name;
        // pdftotext splits the footer at its space into two words, so the words are joined without
        // separators before matching.
        EXPECT_TRUE(seen.join(QString()).contains(QStringLiteral("第1页共1页"))) << c.name;
    }
}
