// Stock status (库存状况) over 10,000 and 100,000 goods: opening the list, the class filter,
// the searches and the two alarms, each from the statement to the rows in the grid's model
// as the screen shows them.
#include "core/data/db.h"
#include "core/stock/stockstatus.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace syt;
using namespace syt::stock;

namespace {

// The shared shop for 10,000 goods; a shop of 100,000 goods with few lines of its own.
Db& shop(int goods)
{
    // There are two function-local statics, one for each shop size, each with its own connection
    // name. They stay connected across every benchmark, so each shop is opened only once.
    static Db small(QStringLiteral("bench-status-10k"));
    static Db large(QStringLiteral("bench-status-100k"));
    // Any argument above 10000 picks the large shop, so Arg(10000) uses the shared shop and
    // Arg(100000) uses the generated one.
    Db& db = goods > 10000 ? large : small;
    if (db.connected())
        return db;
    if (goods <= 10000) {
        // The goods count is not passed on here; the small case simply uses the shared shop as it
        // is.
        db.ConnectDatabase(bench::BenchShopPath());
        return db;
    }
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-status-100k.db");
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
        bench::GenOptions o;
        o.goods = goods;
        o.lines = 20000;
        // The shop is generated under a ".gen" name and then renamed. A generation that is cut
        // short therefore never leaves a partial file at path that the exists check would accept
        // on the next run. Any stale ".gen" file is removed first.
        const QString tmp = path + QStringLiteral(".gen");
        QFile::remove(tmp);
        bench::GenerateShop(tmp, o);
        QFile::rename(tmp, path);
    }
    db.ConnectDatabase(path);
    return db;
}

// The list, then its first page of rows, as the screen shows it.
void run(benchmark::State& state, const std::function<StockStatusList(Db&)>& list)
{
    Db& db = shop(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        const StockStatusList l = list(db);
        // Rows are read only for the first 128 ids, the screen's first page. mid() returns fewer
        // when the list is shorter, and none when it is empty.
        benchmark::DoNotOptimize(StockStatusRows(db, l.ids.mid(0, 128)));
        // The counter is the size of the whole list, not the 128 rows read.
        rows = int(l.ids.size());
    }
    state.counters["rows"] = rows;
}

}  // namespace

static void BM_OpenAll(benchmark::State& state)
{
    run(state, [](Db& db) { return StockStatusAll(db); });
}
static void BM_ClassWithSubclasses(benchmark::State& state)
{
    run(state, [](Db& db) { return StockStatusOfClass(db, QStringLiteral("仿古砖")); });
}
static void BM_SearchPinyinFuzzy(benchmark::State& state)
{
    run(state, [](Db& db) { return StockStatusSearchList(db, StockStatusSearch::Pinyin, true, QStringLiteral("mkbl")); });
}
static void BM_SearchBrandFuzzy(benchmark::State& state)
{
    run(state, [](Db& db) { return StockStatusSearchList(db, StockStatusSearch::Brand, true, QStringLiteral("蒙娜丽莎木纹")); });
}
static void BM_SearchBarcodeExact(benchmark::State& state)
{
    run(state, [](Db& db) { return StockStatusSearchList(db, StockStatusSearch::Barcode, false, QStringLiteral("6900000004321")); });
}
static void BM_SearchOwnCodeFuzzy(benchmark::State& state)
{
    run(state, [](Db& db) { return StockStatusSearchList(db, StockStatusSearch::OwnCode, true, QStringLiteral("04321")); });
}
static void BM_SearchCode(benchmark::State& state)
{
    run(state, [](Db& db) { return StockStatusSearchList(db, StockStatusSearch::Code, true, QStringLiteral("4321")); });
}
static void BM_LowerAlarm(benchmark::State& state)
{
    run(state, [](Db& db) { return LowerLimitAlarm(db, true); });
}
static void BM_LowerAlarmZeroLimits(benchmark::State& state)
{
    run(state, [](Db& db) { return LowerLimitAlarm(db, false); });
}
static void BM_UpperAlarm(benchmark::State& state)
{
    run(state, [](Db& db) { return UpperLimitAlarm(db, true); });
}

// Appended to each BENCHMARK, this registers two runs of it, one for 10,000 goods and one for
// 100,000, timed in milliseconds.
#define SHOPS ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OpenAll) SHOPS;
BENCHMARK(BM_ClassWithSubclasses) SHOPS;
BENCHMARK(BM_SearchPinyinFuzzy) SHOPS;
BENCHMARK(BM_SearchBrandFuzzy) SHOPS;
BENCHMARK(BM_SearchBarcodeExact) SHOPS;
BENCHMARK(BM_SearchOwnCodeFuzzy) SHOPS;
BENCHMARK(BM_SearchCode) SHOPS;
BENCHMARK(BM_LowerAlarm) SHOPS;
BENCHMARK(BM_LowerAlarmZeroLimits) SHOPS;
BENCHMARK(BM_UpperAlarm) SHOPS;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
