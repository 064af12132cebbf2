// The paged report windows through the real window, offscreen: 单据明细 of a month on the
// 4,000,000-line shop (bench-shop-4m.db, as bench_stock_reports makes it) and 进销存汇总 on
// the shop of 100,000 goods (bench-goods-100k.db), each from the window's opening to its
// first rows drawn. 单据明细 opens on today's lines and is then asked for March 2026 by
// 查询, with the search bar as a new user finds it (按[拼音码], nothing typed: every line
// whose goods has a pinyin code); 进销存汇总 shows every goods as it opens.
//
// Each opening runs in a child process of its own, so that its peak memory (peak_MB, the
// child's largest resident set, Qt and the open file included) is the window's alone. The
// time is the child's, from the click of 查询 (or the window's construction) to the end of
// the grid's first paint with rows; open_ms is from the construction to the same paint.
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/reportdef/periods.h"
#include "core/shell/session.h"
#include "gen/shopgen.h"
#include "ui/kit/grid.h"
#include "ui/reports/f_bill_detail.h"
#include "ui/reports/f_jxc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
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
    while (!watch.painted && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The child: a Qt program of its own on the shop at path, which opens one window.
Outcome openWindow(const QString& path, bool billDetail)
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
    ui::ReportWindow::SetClock([] { return QDateTime(QDate(2026, 3, 31), QTime(10, 0)); });

    Outcome o;
    PaintWatch watch;
    QElapsedTimer open;
    QElapsedTimer query;
    open.start();
    std::unique_ptr<ui::ReportWindow> w;
    if (billDetail)
        w = std::make_unique<ui::Tt_bill_detail>(ReportOpen{});
    else
        w = std::make_unique<ui::Tt_jxc>();
    w->grid()->viewport()->installEventFilter(&watch);
    w->resize(1280, 760);
    if (billDetail) {
        // Today's lines first, as the window opens; then the month.
        watch.armed = true;
        w->show();
        waitForPaint(watch);
        const int today = w->grid()->rowCount();
        w->setPeriod(WholeDays(QDate(2026, 3, 1), QDate(2026, 3, 31)));
        watch.painted = false;
        watch.ready = [&w, today] { return w->grid()->rowCount() > today; };
        query.start();
        w->btn8Click();
    } else {
        watch.ready = [&w] { return w->grid()->rowCount() > 0; };
        watch.armed = true;
        query.start();
        w->show();
    }
    waitForPaint(watch);
    o.seconds = query.nsecsElapsed() / 1e9;
    o.openSeconds = open.nsecsElapsed() / 1e9;
    o.rows = watch.painted ? w->grid()->rowCount() : -1;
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

void Run(benchmark::State& state, const QString& shop, bool billDetail)
{
    Outcome o;
    for (auto _ : state) {
        o = inChild([&] { return openWindow(shop, billDetail); });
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

QString shop4M()
{
    bench::GenOptions o;
    o.lines = 4000000;
    return bench::BenchShopPath(QStringLiteral("bench-shop-4m.db"), o);
}

}  // namespace

int main(int argc, char** argv)
{
    // The shops are found (or made) before any child is started; the parent holds no Qt
    // application, so that each child starts as a program of its own would.
    benchmark::Initialize(&argc, argv);
    const QString goods = [&] {
        QCoreApplication app(argc, argv);
        return bench::BenchGoodsShopPath();
    }();
    const QString lines = [&] {
        QCoreApplication app(argc, argv);
        return shop4M();
    }();
    benchmark::RegisterBenchmark("BM_BillDetail_Month_4M_Window", [lines](benchmark::State& s) { Run(s, lines, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("BM_Jxc_100kGoods_Window", [goods](benchmark::State& s) { Run(s, goods, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
