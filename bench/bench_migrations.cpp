// The first login on a shop of 1,000,000 lines kept before the trade summaries' totals: the
// login builds them. A till, a program of its own on the same file, posts every 20 ms
// meanwhile: till_wait_ms is its longest wait for the write lock (it gives up after 10 s with
// "数据库正被另一个程序使用", counted in refused), till_blocked_ms the longest from a sale's
// first try to its post, trying again at once after a refusal: the longest write transaction
// the login held. The second login on the same file follows (second_login_ms). With
// SYT_BENCH_KEPT=1 the copy keeps its kept totals and only forgets its applied steps: the
// other steps are timed without the build, which takes a quarter of an hour on a
// 4,000,000-line shop. Either copy also lacks the index of the kinds' lines by amount, as the
// builds before it left a file. With SYT_BENCH_TRIGGERS_CHANGED=1 the copy keeps its kept
// totals and that index, has every step applied, and its kept tables' triggers hold another text,
// as those of a build before a change of their rules: the login makes them anew, under the
// write lock, and has nothing else to do. The till is a process of its own: a login tells the
// programs on its file apart from its own connections.
//
//     ./build/bench/bench_migrations        (the shop: $SYT_BENCH_DB or bench-shop.db)
#include "core/data/db.h"
#include "core/data/migrationnames.h"
#include "core/login/login.h"
#include "core/shell/passwords.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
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
    if (qEnvironmentVariableIntValue("SYT_BENCH_TRIGGERS_CHANGED") != 0) {
        QStringList changed;
        {
            Query q(db, QStringLiteral("select name, sql from sqlite_master where type='trigger' and name like 'tr\\_%sums\\_%' escape '\\'"));
            q.exec();
            while (q.next())
                changed << q.str(QStringLiteral("name")) << q.str(QStringLiteral("sql")).replace(QStringLiteral("\nbegin\n"),
                                                                                             QStringLiteral("\nbegin\n  /* an earlier build */\n"));
        }
        for (qsizetype i = 0; i + 1 < changed.size(); i += 2)
            db.execScript(QStringLiteral("drop trigger \"%1\"; ").arg(changed[i]) + changed[i + 1]);
        // Every step applied, as on a current shop: the login has nothing else to do.
        for (const QString& step : migration::AllNames())
            db.exec(QStringLiteral("insert into t_migration(name, applied) values(:n, '2026-06-20 08:00:00') on conflict do nothing"),
                    {{QStringLiteral(":n"), step}});
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
        std::fprintf(stderr, "%d triggers of the kept tables given an earlier text\n", int(changed.size() / 2));
        return copy;
    }
    if (qEnvironmentVariableIntValue("SYT_BENCH_KEPT") != 0) {
        db.execScript(QStringLiteral("drop index if exists ix_page_kind_amount; delete from t_migration; "
                                     "PRAGMA wal_checkpoint(TRUNCATE)"));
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
                                 "drop table if exists t_kind_sums; drop index if exists ix_page_kind_amount; delete from t_migration"));
    db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
    return copy;
}

void BM_FirstLoginBeforeKeptTotals(benchmark::State& state)
{
    for (auto _ : state) {
        const QString shop = shopBeforeKeptTotals();
        QProcess till;
        till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        till.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--till"), shop});
        if (!till.waitForStarted() || !till.waitForReadyRead(-1) || till.readLine().trimmed() != "ready") {
            state.SkipWithError("the till did not start");
            return;
        }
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
        if (first.status != LoginStatus::LoggedIn)
            state.SkipWithError(qPrintable(QStringLiteral("login failed: ") + first.error));
        const bool made = db.hasTable(QStringLiteral("t_bill_sums")) && db.hasTable(QStringLiteral("t_header_sums"))
                          && db.hasTable(QStringLiteral("t_kind_sums"));
        if (!made)
            state.SkipWithError("the login made no kept totals");
        // The next login with the till still there: what it put off waits again.
        const Clock::time_point second = Clock::now();
        RunLoginSequence(db, shop, QStringLiteral("001"), DefaultPassword());
        const double secondMs = msSince(second);
        // The password check alone, most of a login with nothing to do.
        const Clock::time_point check = Clock::now();
        CheckUser(db, QStringLiteral("001"), DefaultPassword());
        const double checkMs = msSince(check);
        till.write("stop\n");
        till.closeWriteChannel();
        till.waitForFinished(-1);
        // "posted N refused N wait W blocked B lock L" (the longest of each, in ms).
        const QStringList said = QString::fromUtf8(till.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        const auto figure = [&said](const char* name) {
            const qsizetype i = said.indexOf(QLatin1String(name));
            return i >= 0 && i + 1 < said.size() ? said[i + 1].toDouble() : -1.0;
        };
        // A login alone on the file, which does what the others put off.
        const Clock::time_point alone = Clock::now();
        const LoginOutcome last = RunLoginSequence(db, shop, QStringLiteral("001"), DefaultPassword());
        const double aloneMs = msSince(alone);
        std::fprintf(stderr, "the login alone on the file applied: %s\n", qPrintable(last.migrationsApplied.join(QStringLiteral(", "))));
        db.close();
        state.SetIterationTime(firstMs / 1000.0);
        state.counters["first_login_ms"] = firstMs;
        state.counters["second_login_ms"] = secondMs;
        state.counters["check_ms"] = checkMs;
        state.counters["alone_login_ms"] = aloneMs;
        state.counters["longest_step_ms"] = longestStep;
        state.counters["till_wait_ms"] = figure("wait");
        state.counters["till_blocked_ms"] = figure("blocked");
        state.counters["till_lock_ms"] = figure("lock");
        state.counters["posted"] = figure("posted");
        state.counters["refused"] = figure("refused");
    }
}
BENCHMARK(BM_FirstLoginBeforeKeptTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The till: posts every 20 ms on the shop until a line comes on its standard input, then
// says what it met. waits: each try; blocked: from a sale's first try to its post, a refused
// try tried again at once (a cashier pressing again); locks: each wait for the lock.
int runTill(const QString& shop)
{
    Db& db = Db::main();  // the program's own connection, which marks the file open
    db.ConnectDatabase(shop);
    std::atomic<bool> done{false};
    std::thread stop([&done] {
        QTextStream in(stdin);
        in.readLine();
        done = true;
    });
    std::printf("ready\n");
    std::fflush(stdout);
    double wait = 0, blocked = 0, lock = 0;
    int posted = 0, refused = 0;
    while (!done) {
        const Clock::time_point sale = Clock::now();
        for (;;) {
            const Clock::time_point start = Clock::now();
            try {
                Transaction tx(db);
                lock = std::max(lock, msSince(start));
                db.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2026-06-20 08:00:00', 1, '[零售]')"));
                tx.commit();
                wait = std::max(wait, msSince(start));
                break;
            } catch (const DbBusy&) {
                wait = std::max(wait, msSince(start));
                ++refused;
            }
        }
        blocked = std::max(blocked, msSince(sale));
        ++posted;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop.join();
    db.close();
    std::printf("posted %d refused %d wait %.1f blocked %.1f lock %.1f\n", posted, refused, wait, blocked, lock);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--till")
        return runTill(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
