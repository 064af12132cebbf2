// Key allocation and search codes over the generated shop.
#include "core/data/db.h"
#include "core/shell/keys.h"
#include "core/util/pinyin.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace syt;

namespace {
Db& shop()
{
    // Left open at exit: the SQL driver goes with the application object, before statics.
    static Db& db = *new Db(QStringLiteral("bench"));
    if (!db.connected())
        db.ConnectDatabase(bench::BenchShopPath());
    return db;
}
}  // namespace

static void BM_NextGoodsId(benchmark::State& state)
{
    Db& db = shop();
    for (auto _ : state)
        benchmark::DoNotOptimize(NextGoodsId(db));
}
BENCHMARK(BM_NextGoodsId);

static void BM_NextBillSeq(benchmark::State& state)
{
    Db& db = shop();
    for (auto _ : state)
        benchmark::DoNotOptimize(NextBillSeq(db));
}
BENCHMARK(BM_NextBillSeq);

static void BM_NextCompanyId(benchmark::State& state)
{
    Db& db = shop();
    for (auto _ : state)
        benchmark::DoNotOptimize(NextCompanyId(db));
}
BENCHMARK(BM_NextCompanyId);

static void BM_NextUserId(benchmark::State& state)
{
    Db& db = shop();
    for (auto _ : state)
        benchmark::DoNotOptimize(NextUserId(db));
}
BENCHMARK(BM_NextUserId);

static void BM_PinyinInitials(benchmark::State& state)
{
    const QString name = QStringLiteral("佛山马可波罗800x800抛光砖鼾齄");
    for (auto _ : state)
        benchmark::DoNotOptimize(PinyinInitials(name));
}
BENCHMARK(BM_PinyinInitials);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
