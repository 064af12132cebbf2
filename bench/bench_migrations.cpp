// The first login on a shop of 1,000,000 lines kept before the trade summaries' totals: the
// login builds them. A till on another connection posts every 20 ms meanwhile: till_wait_ms
// is its longest wait for the write lock (it gives up after 10 s with "数据库正被另一个程序
// 使用", counted in refused), till_blocked_ms the longest from a sale's first try to its post,
// trying again at once after a refusal: the longest write transaction the login held. The
// second login on the same file follows (second_login_ms). With SYT_BENCH_KEPT=1 the copy keeps
// its kept totals and only forgets its applied steps: the other steps are timed without the
// build, which takes a quarter of an hour on a 4,000,000-line shop.
//
//     ./build/bench/bench_migrations        (the shop: $SYT_BENCH_DB or bench-shop.db)
#include "core/data/db.h"
#include "core/login/login.h"
#include "core/shell/passwords.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace syt;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A copy of the shop beside it, as a build before the kept totals left it: no bucket tables,
// none of their triggers, no migration applied.
QString shopBeforeKeptTotals()
{
    const QString shop = bench::BenchShopPath();
    const QString copy = QFileInfo(shop).absolutePath() + QStringLiteral("/bench-migrations.db");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(copy + QLatin1String(suffix));
    if (!QFile::copy(shop, copy)) {
        std::fprintf(stderr, "cannot copy the benchmark shop\n");
        std::exit(1);
    }
    Db db(QStringLiteral("bench-migrations-prepare"));
    db.ConnectDatabase(copy);
    if (qEnvironmentVariableIntValue("SYT_BENCH_KEPT") != 0) {
        db.execScript(QStringLiteral("delete from t_migration; PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
        return copy;
    }
    QStringList triggers;
    {
        Query q(db, QStringLiteral("select name from sqlite_master where type='trigger' and "
                                   "(name like 'tr\\_sums\\_%' escape '\\' or name like 'tr\\_hsums\\_%' escape '\\' "
                                   "or name like 'tr\\_ksums\\_%' escape '\\')"));
        q.exec();
        while (q.next())
            triggers << q.str(QStringLiteral("name"));
    }
    for (const QString& t : triggers)
        db.execScript(QStringLiteral("drop trigger \"%1\"").arg(t));
    db.execScript(QStringLiteral("drop table if exists t_bill_sums; drop table if exists t_header_sums; "
                                 "drop table if exists t_kind_sums; delete from t_migration"));
    db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
    return copy;
}

void BM_FirstLoginBeforeKeptTotals(benchmark::State& state)
{
    for (auto _ : state) {
        const QString shop = shopBeforeKeptTotals();
        // waits: each try of the till; blocked: from a sale's first try to its post, a
        // refused try tried again at once (a cashier pressing again).
        std::vector<double> waits, blocked, locks;
        int refused = 0;
        std::atomic<bool> done{false};
        std::thread till([&] {
            Db db(QStringLiteral("bench-migrations-till"));
            db.ConnectDatabase(shop);
            while (!done) {
                const Clock::time_point sale = Clock::now();
                for (;;) {
                    const Clock::time_point start = Clock::now();
                    try {
                        Transaction tx(db);
                        locks.push_back(msSince(start));
                        db.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2026-06-20 08:00:00', 1, '[零售]')"));
                        tx.commit();
                        waits.push_back(msSince(start));
                        break;
                    } catch (const DbBusy&) {
                        waits.push_back(msSince(start));
                        ++refused;
                    }
                }
                blocked.push_back(msSince(sale));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            db.close();
        });
        Db db(QStringLiteral("bench-migrations-login"));
        // What the login window is told, and when: the time to the next text is the step's
        // or slice's.
        std::vector<std::pair<QString, Clock::time_point>> told;
        LoginHooks hooks;
        hooks.progress = [&told](const QString& text) { told.emplace_back(text, Clock::now()); };
        const Clock::time_point begin = Clock::now();
        const LoginOutcome first = RunLoginSequence(db, shop, QStringLiteral("001"), DefaultPassword(), hooks);
        const double firstMs = msSince(begin);
        told.emplace_back(QStringLiteral("(end)"), Clock::now());
        double longestStep = 0;
        QString longestText;
        for (size_t i = 0; i + 1 < told.size(); ++i) {
            const double ms = std::chrono::duration<double, std::milli>(told[i + 1].second - told[i].second).count();
            if (ms > longestStep) {
                longestStep = ms;
                longestText = told[i].first;
            }
        }
        std::fprintf(stderr, "longest step or slice: %.0f ms after \"%s\"; %d texts shown\n", longestStep,
                     qPrintable(longestText), int(told.size()) - 1);
        if (qEnvironmentVariableIsSet("SYT_BENCH_STEPS"))
            for (size_t i = 0; i + 1 < told.size(); ++i)
                std::fprintf(stderr, "  %6.0f ms  %s\n",
                             std::chrono::duration<double, std::milli>(told[i + 1].second - told[i].second).count(),
                             qPrintable(told[i].first));
        done = true;
        till.join();
        if (first.status != LoginStatus::LoggedIn)
            state.SkipWithError(qPrintable(QStringLiteral("login failed: ") + first.error));
        const bool made = db.hasTable(QStringLiteral("t_bill_sums")) && db.hasTable(QStringLiteral("t_header_sums"))
                          && db.hasTable(QStringLiteral("t_kind_sums"));
        if (!made)
            state.SkipWithError("the login made no kept totals");
        const Clock::time_point second = Clock::now();
        RunLoginSequence(db, shop, QStringLiteral("001"), DefaultPassword());
        const double secondMs = msSince(second);
        // The password check alone, most of a login with nothing to do.
        const Clock::time_point check = Clock::now();
        CheckUser(db, QStringLiteral("001"), DefaultPassword());
        const double checkMs = msSince(check);
        db.close();
        double longest = 0, longestBlocked = 0, longestLock = 0;
        for (const double l : locks)
            longestLock = std::max(longestLock, l);
        for (const double w : waits)
            longest = std::max(longest, w);
        for (const double b : blocked)
            longestBlocked = std::max(longestBlocked, b);
        state.SetIterationTime(firstMs / 1000.0);
        state.counters["first_login_ms"] = firstMs;
        state.counters["second_login_ms"] = secondMs;
        state.counters["check_ms"] = checkMs;
        state.counters["longest_step_ms"] = longestStep;
        state.counters["till_wait_ms"] = longest;
        state.counters["till_blocked_ms"] = longestBlocked;
        state.counters["till_lock_ms"] = longestLock;
        state.counters["posted"] = double(blocked.size());
        state.counters["refused"] = refused;
    }
}
BENCHMARK(BM_FirstLoginBeforeKeptTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
