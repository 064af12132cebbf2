// The paged report windows through the real window, offscreen, on two generated shops of
// the same two years: 1,000,000 lines (bench-shop.db) and 4,000,000 (bench-shop-4m.db, as
// bench_stock_reports makes it); on the file, on a server's copy of the shops (_OnPg) or both
// ($SYT_BENCH_ENGINE, gen/server.h). 单据明细 opens on today's lines and is then asked for
// March 2026 by 查询, with the search bar as a new user finds it (按[拼音码], nothing typed:
// every line whose goods has a pinyin code); 商品跟踪 opens from the menu on every line,
// grouped by kind, or is then queried for 零售出库 alone over both years (its largest kind,
// 40% of the lines); 进销存汇总 shows every goods of the shop of 100,000 goods
// (bench-goods-100k.db) as it opens.
//
// What is timed, each until the grid's next paint that shows it:
//   Window       查询 of the month (单据明细), the window opened (商品跟踪 of every line,
//                进销存汇总);
//   Query        查询 of the one kind (商品跟踪 of 零售出库);
//   HeaderClick  a click on the header of 金额 (or of 品牌/品名, a name the lines only refer to);
//   ScrollToEnd  the grid scrolled to its last row (Ctrl+End);
//   SortedQuery  查询 again while the grid is sorted by 金额;
//   SortedScroll the scroll to the last row while sorted by 金额.
// Each case runs in a child process of its own, so that its peak memory (peak_MB, the
// child's largest resident set over the whole run, Qt and the open database included) is the
// window's alone; open_ms is from the construction to the first paint with rows.
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/reportdef/periods.h"
#include "core/reports/goods_reports.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "gen/engineshop.h"
#include "gen/server.h"
#include "gen/shopgen.h"
#include "ui/kit/grid.h"
#include "ui/reports/f_bill_detail.h"
#include "ui/reports/f_jxc.h"
#include "ui/reports/f_kcfb.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace syt;
using namespace syt::reports;

namespace {

struct Outcome {
    double seconds = 0;      // from the click (or the construction) to the first rows drawn
    double openSeconds = 0;  // from the construction to the first rows drawn
    int rows = -1;
    long peakMb = 0;
};

// Sees the grid's paints once armed; the paint itself runs as it would.
class PaintWatch : public QObject {
public:
    std::function<bool()> ready;  // the rows asked for are in the grid
    bool armed = false;
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (armed && e->type() == QEvent::Paint && (!ready || ready()))
            painted = true;
        return false;
    }
};

// Runs the event loop until the grid has painted the rows asked for: the paint ends within
// the processEvents that delivered it.
void waitForPaint(const PaintWatch& watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 900000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Lets the window settle: what is pending is painted before the next step is timed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

enum class Window { BillDetailMonth, GoodsTrackingAll, GoodsTrackingRetail, Jxc };
enum class Act { Open, HeaderClick, NameHeaderClick, ScrollToEnd, SortedQuery, SortedScroll };

// The child: a Qt program of its own on the shop at path (a file or a server's address),
// which opens one window and does one thing in it.
Outcome openWindow(const QString& path, Window which, Act act)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_windows";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir folder;  // config.ini and the grid layouts
    AppPaths::setProgramDir(folder.path());
    Db::main().ConnectDatabase(path);
    Session::current().userid = 1;
    SetClock([] { return QDateTime(QDate(2026, 3, 31), QTime(10, 0)); });

    Outcome o;
    PaintWatch watch;
    QElapsedTimer open;
    QElapsedTimer timed;
    open.start();
    std::unique_ptr<ui::ReportWindow> w;
    switch (which) {
    case Window::BillDetailMonth:
        w = std::make_unique<ui::Tt_bill_detail>(ReportOpen{});
        break;
    case Window::GoodsTrackingAll:
    case Window::GoodsTrackingRetail:
        w = std::make_unique<ui::Tt_kcfb>(ReportOpen{int(GoodsTrackingMode::Menu)});
        break;
    case Window::Jxc:
        w = std::make_unique<ui::Tt_jxc>();
        break;
    }
    ui::Grid* grid = w->grid();
    grid->viewport()->installEventFilter(&watch);
    w->resize(1280, 760);
    // Times what step starts until the grid's next paint for which done() holds.
    const auto time = [&](const std::function<void()>& step, std::function<bool()> done) {
        settle();
        watch.painted = false;
        watch.ready = std::move(done);
        watch.armed = true;
        timed.start();
        step();
        waitForPaint(watch);
        o.seconds = timed.nsecsElapsed() / 1e9;
    };
    const auto any = [] { return true; };
    if (which == Window::BillDetailMonth) {
        // Today's lines first, as the window opens; then the month.
        watch.armed = true;
        w->show();
        waitForPaint(watch);
        const int today = grid->rowCount();
        w->setPeriod(WholeDays(QDate(2026, 3, 1), QDate(2026, 3, 31)));
        time([&] { w->query(); }, [&] { return grid->rowCount() > today; });
    } else if (which == Window::GoodsTrackingRetail) {
        // Every line first, as the menu opens it; then 零售出库 of both years.
        watch.armed = true;
        w->show();
        waitForPaint(watch);
        const int all = grid->rowCount();
        w->findChild<QCheckBox*>(QStringLiteral("cxchckbx8"))->setChecked(true);
        w->setPeriod(WholeDays(QDate(2025, 1, 1), QDate(2026, 12, 31)));
        time([&] { w->query(); }, [&] { return grid->rowCount() != all && grid->rowCount() > 0; });
    } else {
        time([&] { w->show(); }, [&] { return grid->rowCount() > 0; });
    }
    o.openSeconds = open.nsecsElapsed() / 1e9;
    const int amount = grid->rows()->columnOf(QStringLiteral("amount"));
    const auto click = [&](int column) {
        // What a click on the header does: the indicator moves there, the view sorts.
        return [grid, column] { grid->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder); };
    };
    const auto toEnd = [&] {
        time(
            [grid] {
                QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                QCoreApplication::sendEvent(grid, &end);
            },
            [grid] {
                const int last = grid->screenRowAt(grid->viewport()->height() - 1);
                return last == grid->screenRowCount() - 1 || last < 0;
            });
    };
    switch (act) {
    case Act::Open:
        break;
    case Act::HeaderClick:
        time(click(amount), any);
        break;
    case Act::NameHeaderClick:
        time(click(grid->rows()->columnOf(QStringLiteral("company"))), any);
        break;
    case Act::ScrollToEnd:
        toEnd();
        break;
    case Act::SortedQuery:
        time(click(amount), any);
        time([&] { w->query(); }, any);
        break;
    case Act::SortedScroll:
        time(click(amount), any);
        toEnd();
        break;
    }
    o.rows = watch.painted ? grid->rowCount() : -1;
    w.reset();
    Db::main().close();
    return o;
}

// Runs job in a child process; its figures come back through a pipe, its peak memory from
// wait4.
Outcome inChild(const std::function<Outcome()>& job)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Outcome o;
        try {
            o = job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        const QByteArray text = QByteArray::number(o.seconds, 'f', 6) + ' ' + QByteArray::number(o.openSeconds, 'f', 6) +
                                ' ' + QByteArray::number(o.rows);
        if (::write(fds[1], text.constData(), size_t(text.size())) < 0)
            _exit(2);
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const QList<QByteArray> parts = text.split(' ');
    Outcome o;
    o.seconds = parts.value(0).toDouble();
    o.openSeconds = parts.value(1).toDouble();
    o.rows = parts.value(2, "-1").toInt();
    o.peakMb = usage.ru_maxrss / 1024;
    return o;
}

enum class Shop { Lines1M, Lines4M, Goods100k };

// The shop on e: generated on first use, a server's copy made at the first case that needs it
// (minutes for 4M), in the parent, which keeps no Qt application between cases, so that each
// child starts as a program of its own would.
QString shopOn(Shop s, Engine e)
{
    static std::map<std::pair<Shop, Engine>, QString> paths;
    QString& path = paths[{s, e}];
    if (path.isEmpty()) {
        int argc = 1;
        char name[] = "bench_windows";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        switch (s) {
        case Shop::Lines1M:
            path = bench::ShopOn(e, bench::BenchShopPath(), QStringLiteral("bench_windows_1m"));
            break;
        case Shop::Lines4M: {
            bench::GenOptions o;
            o.lines = 4000000;
            path = bench::ShopOn(e, bench::BenchShopPath(QStringLiteral("bench-shop-4m.db"), o),
                                 QStringLiteral("bench_windows_4m"));
            break;
        }
        case Shop::Goods100k:
            path = bench::ShopOn(e, bench::BenchGoodsShopPath(), QStringLiteral("bench_windows_goods"));
            break;
        }
    }
    return path;
}

void Run(benchmark::State& state, Shop shop, Engine e, Window which, Act act)
{
    const QString path = shopOn(shop, e);
    Outcome o;
    for (auto _ : state) {
        o = inChild([&] { return openWindow(path, which, act); });
        if (o.rows <= 0) {
            state.SkipWithError("the window drew no rows");
            return;
        }
        state.SetIterationTime(o.seconds);
    }
    state.counters["open_ms"] = o.openSeconds * 1000;
    state.counters["peak_MB"] = double(o.peakMb);
    state.counters["rows"] = o.rows;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const struct {
        const char* name;
        Window window;
        Act act;
    } cases[] = {
        {"BM_BillDetail_Month_Window", Window::BillDetailMonth, Act::Open},
        {"BM_BillDetail_Month_HeaderClick", Window::BillDetailMonth, Act::HeaderClick},
        {"BM_BillDetail_Month_NameHeaderClick", Window::BillDetailMonth, Act::NameHeaderClick},
        {"BM_BillDetail_Month_ScrollToEnd", Window::BillDetailMonth, Act::ScrollToEnd},
        {"BM_BillDetail_Month_SortedQuery", Window::BillDetailMonth, Act::SortedQuery},
        {"BM_BillDetail_Month_SortedScroll", Window::BillDetailMonth, Act::SortedScroll},
        {"BM_Kcfb_All_Window", Window::GoodsTrackingAll, Act::Open},
        {"BM_Kcfb_All_HeaderClick", Window::GoodsTrackingAll, Act::HeaderClick},
        {"BM_Kcfb_All_NameHeaderClick", Window::GoodsTrackingAll, Act::NameHeaderClick},
        {"BM_Kcfb_All_ScrollToEnd", Window::GoodsTrackingAll, Act::ScrollToEnd},
        {"BM_Kcfb_All_SortedScroll", Window::GoodsTrackingAll, Act::SortedScroll},
        {"BM_Kcfb_Retail_Query", Window::GoodsTrackingRetail, Act::Open},
        {"BM_Kcfb_Retail_HeaderClick", Window::GoodsTrackingRetail, Act::HeaderClick},
        {"BM_Kcfb_Retail_ScrollToEnd", Window::GoodsTrackingRetail, Act::ScrollToEnd},
        {"BM_Kcfb_Retail_SortedQuery", Window::GoodsTrackingRetail, Act::SortedQuery},
        {"BM_Kcfb_Retail_SortedScroll", Window::GoodsTrackingRetail, Act::SortedScroll},
    };
    const auto add = [](const std::string& name, Shop shop, Engine e, Window window, Act act) {
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { Run(s, shop, e, window, act); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(bench::Runs(3));
    };
    for (const Engine e : bench::BenchEngines()) {
        for (const auto& [shop, size] : {std::pair{Shop::Lines1M, "1M"}, std::pair{Shop::Lines4M, "4M"}})
            for (const auto& c : cases)
                add(bench::OnEngine((std::string(c.name) + "/" + size).c_str(), e), shop, e, c.window, c.act);
        add(bench::OnEngine("BM_Jxc_100kGoods_Window", e), Shop::Goods100k, e, Window::Jxc, Act::Open);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
