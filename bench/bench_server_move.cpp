// Moving a shop file of 100,000 document lines into an empty database of the program's
// server (MoveFileToServer: the copy in one transaction and the check). Each run moves a
// fresh copy of the generated file (the move brings it up to date first) into a new empty
// database. rows: the rows moved.
//
//     ./build/bench/bench_server_move
#include "core/admin/servermove.h"
#include "gen/server.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

using namespace syt;

namespace {

void BM_MoveFileToServer(benchmark::State& state)
{
    const QString shop = bench::BenchShop100kPath();
    const QString copy = QFileInfo(shop).absolutePath() + QStringLiteral("/bench-move-copy.db");
    bench::PgCluster& pg = bench::PgCluster::instance();
    const QString name = QStringLiteral("bench_move");
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(copy + QLatin1String(suffix));
        QFile::copy(shop, copy);
        pg.drop(name);
        pg.admin(QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C.UTF-8' lc_ctype 'C.UTF-8'").arg(name));
        state.ResumeTiming();
        rows = MoveFileToServer(copy, pg.address(name), 1).rows;
    }
    state.counters["rows"] = double(rows);
    pg.drop(name);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(copy + QLatin1String(suffix));
}
BENCHMARK(BM_MoveFileToServer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(bench::Runs(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
