// 恢复 of the shop of 100,000 document lines (RestoreDatabase), on the file and on a database of
// the program's server reached as the shop's own role (a restore refuses a superuser): each run
// restores the same copy over the shop, safety copy included, as the user's 恢复 does.
// check_ms: the chosen copy checked (to the safety copy); safety_ms: the safety copy; replace_ms:
// the data replaced and committed. The shop is closed to every other program for all of it.
//
//     ./build/bench/bench_restore                       (--benchmark_filter=File or =OnPg for one)
#include "core/admin/backup.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "gen/server.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <map>

using namespace syt;

namespace {

// A folder of the benchmark's own, made anew: the program folder and the backup folder.
QString workFolder(const QString& name)
{
    const QString dir = bench::BenchFolder() + u'/' + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/backups"));
    AppPaths::setProgramDir(dir);
    return dir;
}

// Restores copy over db's shop once a run, timing each step.
void restoreRuns(benchmark::State& state, Db& db, const QString& copy, const QString& backups)
{
    std::map<admin::RestoreStep, qint64> at;
    QElapsedTimer clock;
    const auto once = [&] {
        const QString safety = admin::BackupFileIn(backups, admin::BackupTimeStamp(), QStringLiteral("恢复前的备份"));
        clock.start();
        admin::RestoreDatabase(db, copy, safety, [&](admin::RestoreStep s) { at[s] = clock.elapsed(); });
        const qint64 ms = clock.elapsed();
        QFile::remove(safety);
        QFile::remove(admin::CopyRecordPath(safety));
        return ms;
    };
    // The first restore brings the shop to the copy's size.
    once();
    double check = 0, safety = 0, replace = 0;
    for (auto _ : state) {
        state.SetIterationTime(double(once()) / 1000.0);
        check += double(at[admin::RestoreStep::SafetyCopy] - at[admin::RestoreStep::Check]);
        safety += double(at[admin::RestoreStep::Replace] - at[admin::RestoreStep::SafetyCopy]);
        replace += double(at[admin::RestoreStep::Committed] - at[admin::RestoreStep::Replace]);
    }
    const double runs = double(state.iterations());
    state.counters["check_ms"] = check / runs;
    state.counters["safety_ms"] = safety / runs;
    state.counters["replace_ms"] = replace / runs;
    state.counters["lines"] = db.scalar(QStringLiteral("select count(*) from t_bill_detail")).toDouble();
}

void BM_Restore_File(benchmark::State& state)
{
    const QString shop = bench::BenchShop100kPath();
    const QString dir = workFolder(QStringLiteral("bench-restore-file"));
    const QString live = dir + QStringLiteral("/data.db");
    QFile::copy(shop, live);
    Db& db = Db::main();
    db.ConnectDatabase(live);
    const QString copy = dir + QStringLiteral("/backups/copy.db");
    admin::BackupDatabase(db, copy);
    restoreRuns(state, db, copy, dir + QStringLiteral("/backups"));
    db.close();
}
BENCHMARK(BM_Restore_File)->Unit(benchmark::kMillisecond)->Iterations(bench::Runs(3))->UseManualTime();

void BM_Restore_OnPg(benchmark::State& state)
{
    const QString shop = bench::BenchShop100kPath();
    const QString dir = workFolder(QStringLiteral("bench-restore-pg"));
    bench::PgCluster& pg = bench::PgCluster::instance();
    // The copy: an archive of the generated shop on the server.
    const QString source = bench::ServerCopyOfShop(shop, QStringLiteral("bench_restore_src"));
    const QString copy = dir + QStringLiteral("/backups/copy.db");
    {
        Db src(QStringLiteral("bench-restore-src"));
        src.ConnectDatabase(source);
        admin::BackupDatabase(src, copy);
    }
    // The shop: a database of a role of its own, filled as 新建数据库 fills it.
    const QString role = QStringLiteral("bench_shop");
    pg.admin(QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname = '%1') then create role %1 login; "
                            "end if; end $$")
                 .arg(role));
    pg.drop(QStringLiteral("bench_restore"));
    pg.admin(QStringLiteral("create database bench_restore owner %1 template template0 encoding 'UTF8' lc_collate 'C.UTF-8' "
                            "lc_ctype 'C.UTF-8'")
                 .arg(role));
    ServerAddress a = *ServerAddress::parse(pg.address(QStringLiteral("bench_restore")));
    a.user = role;
    Db::CreateDatabase(a.text());
    Db& db = Db::main();
    db.ConnectDatabase(a.text());
    restoreRuns(state, db, copy, dir + QStringLiteral("/backups"));
    db.close();
    pg.drop(QStringLiteral("bench_restore"));
    pg.drop(QStringLiteral("bench_restore_src"));
}
BENCHMARK(BM_Restore_OnPg)->Unit(benchmark::kMillisecond)->Iterations(bench::Runs(3))->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
