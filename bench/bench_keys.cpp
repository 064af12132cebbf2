// Key allocation and search codes over the generated shop, on the file, on a server's copy of
// it (_OnPg) or both ($SYT_BENCH_ENGINE).
#include "core/data/db.h"
#include "core/shell/keys.h"
#include "core/util/pinyin.h"
#include "gen/engineshop.h"
#include "gen/server.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <vector>

using namespace syt;

namespace {

// Opens one connection per engine on its first use and keeps it in the map, so every later case on
// that engine reuses it and no case's timing includes a connect.
Db& shop(Engine e)
{
    // Left open at exit: the SQL driver goes with the application object, before statics.
    static std::map<Engine, Db*> open;
    Db*& db = open[e];
    if (!db) {
        db = new Db(QStringLiteral("bench-%1").arg(QLatin1String(bench::EngineName(e))));
        db->ConnectDatabase(bench::ShopOn(e, bench::BenchShopPath(), QStringLiteral("bench_keys")));
    }
    return *db;
}

// Pairs each benchmark's name with the allocator it times; each lambda widens its result to qint64
// so that all four fit one signature.
const std::vector<std::pair<const char*, std::function<qint64(Db&)>>>& keys()
{
    static const std::vector<std::pair<const char*, std::function<qint64(Db&)>>> k = {
        {"BM_NextGoodsId", [](Db& db) { return qint64(NextGoodsId(db)); }},
        {"BM_NextBillSeq", [](Db& db) { return qint64(NextBillSeq(db)); }},
        {"BM_NextCompanyId", [](Db& db) { return qint64(NextCompanyId(db)); }},
        {"BM_NextUserId", [](Db& db) { return qint64(NextUserId(db)); }},
    };
    return k;
}

}  // namespace

static void BM_PinyinInitials(benchmark::State& state)
{
    // The name mixes Chinese characters, digits and a Latin letter, so the conversion meets more
    // than one kind of character.
    const QString name = QStringLiteral("佛山马可波罗800x800抛光砖鼾齄");
    for (auto _ : state)
        benchmark::DoNotOptimize(PinyinInitials(name));
}
BENCHMARK(BM_PinyinInitials);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Registers each key case once per engine; since shop(e) runs inside the case, an engine is
    // connected only when a case on it actually runs.
    for (const Engine e : bench::BenchEngines())
        for (const auto& [name, next] : keys())
            benchmark::RegisterBenchmark(bench::OnEngine(name, e).c_str(), [e, next = next](benchmark::State& state) {
                Db& db = shop(e);
                for (auto _ : state)
                    benchmark::DoNotOptimize(next(db));
            });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
