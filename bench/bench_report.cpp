// Report templates: a 5,000-row list grouped by warehouse, with group and report sums and
// page N of M, laid out, written to PDF and drawn as a preview page.
#include "core/printing/template.h"
#include "ui/kit/report_render.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace syt::printing;
using namespace syt::ui;

namespace {

// Every cell is a 9-point text, 6 high, framed on all sides, with word wrap and stretch both on;
// the caller sets only the position, the width and, if it wants, the alignment.
ReportObject cell(const QString& text, double x, double w, HAlign align = HAlign::Left)
{
    ReportObject o;
    o.text = text;
    o.x = x;
    o.w = w;
    o.h = 6;
    o.halign = align;
    o.font.size = 9;
    o.frame.setAll(true);
    o.wordWrap = o.stretch = true;
    return o;
}

Band band(BandKind kind, double h, std::vector<ReportObject> objects, const QString& group = {})
{
    Band b;
    b.kind = kind;
    b.height = h;
    b.group = group;
    b.objects = std::move(objects);
    return b;
}

const ReportTemplate& groupedTemplate()
{
    // The template is built once, by the lambda, into a function-local static, so each iteration
    // lays out the same object and building it is never timed.
    static const ReportTemplate t = [] {
        ReportTemplate r;
        r.title = QStringLiteral("仓库出货明细");
        // The [firm] and [title] placeholders are filled from the values map below; the title cell
        // then replaces the frame that cell() set with a default Frame.
        ReportObject title = cell(QStringLiteral("[firm][title]"), 0, 190, HAlign::Center);
        title.font.size = 16;
        title.h = 12;
        title.frame = Frame();
        r.bands.push_back(band(BandKind::ReportTitle, 14, {title}));
        r.bands.push_back(band(BandKind::ColumnHeader, 6,
                               {cell(QStringLiteral("代号"), 0, 30), cell(QStringLiteral("品名"), 30, 70),
                                cell(QStringLiteral("数量"), 100, 30), cell(QStringLiteral("金额"), 130, 40)}));
        // The group header and group footer both name "store", the column that rows() fills with
        // contiguous runs of one warehouse, so the per-store subtotals close each run.
        r.bands.push_back(band(BandKind::GroupHeader, 6, {cell(QStringLiteral("仓库：[store]"), 0, 170)},
                               QStringLiteral("store")));
        r.bands.push_back(band(BandKind::MasterData, 6,
                               {cell(QStringLiteral("[code]"), 0, 30), cell(QStringLiteral("[company]"), 30, 70),
                                cell(QStringLiteral("[total|0]"), 100, 30, HAlign::Right),
                                cell(QStringLiteral("[amount|#,##0.00]"), 130, 40, HAlign::Right)}));
        r.bands.push_back(band(BandKind::GroupFooter, 6,
                               {cell(QStringLiteral("[store]小计：[COUNT()]笔 [SUM(total)|0] 件 [SUM(amount)|#,##0.00]"), 0,
                                     170, HAlign::Right)},
                               QStringLiteral("store")));
        // Unlike the group footer, this band's COUNT, SUM, MAX and MIN are taken over the report
        // as a whole.
        r.bands.push_back(band(BandKind::ReportSummary, 8,
                               {cell(QStringLiteral("总计：[COUNT()|记录:0] 金额 [SUM(amount)|#,##0.00] 最大 "
                                                    "[MAX(amount)|0.00] 最小 [MIN(amount)|0.00]"),
                                     0, 190, HAlign::Right)}));
        // [PAGE] and [PAGES] give page N of M, so layout must know the page count before it can
        // fill this band.
        ReportObject pageNo = cell(QStringLiteral("第[PAGE]页 共[PAGES]页"), 0, 190, HAlign::Center);
        pageNo.frame = Frame();
        r.bands.push_back(band(BandKind::PageFooter, 8, {pageNo}));
        SortBands(r.bands);
        return r;
    }();
    return t;
}

const ReportData& rows()
{
    static const ReportData d = [] {
        // Stores come from i * 7 / n + 1, which gives seven warehouses in contiguous runs: i = 714
        // gives 4998 / 5000 = 0, so 1号仓, and i = 715 gives 5005 / 5000 = 1, so 2号仓. Amounts are
        // (100 + i * 7919 % 100000) / 100, so i = 0 gives 1.00 and i = 1 gives 80.19.
        const int n = 5000;
        ReportData r({QStringLiteral("code"), QStringLiteral("company"), QStringLiteral("store"),
                      QStringLiteral("total"), QStringLiteral("amount")});
        for (int i = 0; i < n; ++i)
            r.addRow({QStringLiteral("G%1").arg(i + 1, 5, 10, QChar(u'0')), QStringLiteral("抛光砖%1号").arg(i % 37),
                      QStringLiteral("%1号仓").arg(i * 7 / n + 1), 1 + i % 9, (100 + (i * 7919) % 100000) / 100.0});
        return r;
    }();
    return d;
}

// These fill only the [firm] and [title] placeholders of the title band.
const ReportValues values{{QStringLiteral("firm"), QStringLiteral("石韵建材")},
                          {QStringLiteral("title"), QStringLiteral("仓库出货明细")}};

}  // namespace

static void BM_Report5000_Layout(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        // The layout runs from scratch on each iteration, and pages keeps the count from the last
        // one for the counter.
        const LaidOutReport laid = LayoutWithFonts(groupedTemplate(), rows(), values);
        pages = laid.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Report5000_Layout)->Unit(benchmark::kMillisecond);

static void BM_Report5000_LayoutAndPdf(benchmark::State& state)
{
    // The temporary folder and the PDF inside it are removed when the function returns, so pdf_kb
    // has to be read before then. Each iteration overwrites the same file.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const LaidOutReport laid = LayoutWithFonts(groupedTemplate(), rows(), values);
        if (!WriteReportPdf(laid, pdf))
            state.SkipWithError("PDF not written");
        pages = laid.pageCount();
    }
    state.counters["pages"] = pages;
    // This is the size in bytes of the last PDF written, divided by 1024.
    state.counters["pdf_kb"] = double(QFileInfo(pdf).size()) / 1024;
}
BENCHMARK(BM_Report5000_LayoutAndPdf)->Unit(benchmark::kMillisecond);

static void BM_Report5000_PreviewPage(benchmark::State& state)
{
    // The layout is done once, outside the loop, so only the drawing of a page is timed.
    const LaidOutReport laid = LayoutWithFonts(groupedTemplate(), rows(), values);
    int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderReportPage(laid, page, 96));
        // The page index wraps to 0 after the last page, so the iterations draw the pages in turn.
        page = (page + 1) % laid.pageCount();
    }
}
BENCHMARK(BM_Report5000_PreviewPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Initialize takes the benchmark flags out of argv after the application object has been made
    // from it.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
