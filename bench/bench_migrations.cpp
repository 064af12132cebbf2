// The first login on a shop that an earlier build left, while a till posts real sales on it:
// on the file and on a server ($SYT_BENCH_ENGINE), at 1,000,000 lines (/1M, bench-shop.db or
// $SYT_BENCH_DB) and 4,000,000 (/4M, bench-shop-4m.db). Each case logs in on a copy of the
// shop that lacks what the earlier build lacked:
//   - by default the kept totals (no bucket tables, none of their triggers) and every applied
//     step: the login builds them in slices and runs every step;
//   - SYT_BENCH_KEPT=1: only the applied steps, so that every step runs again (their recounts
//     included) without the build, which takes a quarter of an hour at 4,000,000 lines;
//   - SYT_BENCH_FORGET=<step>[,<step>...]: only those applied steps (their names in
//     core/data/migrationnames.h), so that one step is timed alone;
//   - SYT_BENCH_TRIGGERS_CHANGED=1: every step applied, the kept tables' triggers of another
//     text, as those of a build before a change of their rules: the login makes them anew,
//     under the write lock, and counts the kept tables anew;
//   - SYT_BENCH_AS_IS=1: nothing taken: the shop as the build that made it left it (a shop of
//     an earlier release's generator in $SYT_BENCH_DB), upgraded as a user's would be.
// The first two also lack the index of the kinds' lines by amount, as the builds before it.
//
// The till is a program of its own on the same database (a login tells the programs on it
// apart from its own connections). Every 20 ms it scans ten lines into its cart (one
// transaction) and posts them as a retail sale with a member through the retail posting: the
// stock, the statistics, the lines and header, the member's points and log, and so the
// triggers of every kept table a sale moves (t_bill_sums, t_header_sums, t_kind_sums). It
// waits for the write lock as a till does, 10 s, then gives up ("数据库正被另一个程序使用")
// and tries again at once, as a cashier presses again. Its figures:
//   till_wait_ms     the longest a sale took, from 结算 to posted or refused;
//   refused          the sales refused so;
//   till_blocked_ms  the longest from a sale's first try to its post;
//   sale_median_ms   a sale's median, for scale; posted, the sales posted;
//   scan_wait_ms, scans_refused  the same of the cart's scans.
// The login's: first_login_ms, longest_step_ms (the longest step or slice the login window was
// told of), second_login_ms (the next login with the till still there, which waits again for
// what the first put off), check_ms (the password check alone) and alone_login_ms (a login
// once the till has gone, which does what the others put off).
//
//     SYT_BENCH_ENGINE=both ./build/bench/bench_migrations --benchmark_filter=/1M
//     SYT_BENCH_STEPS=1 lists each step and slice with its time.
#include "core/data/db.h"
#include "core/data/filecopy.h"
#include "core/data/keptsql.h"
#include "core/data/migrationnames.h"
#include "core/data/schemaobjects.h"
#include "core/data/upkeep.h"
#include "core/login/kepttotals.h"
#include "core/login/login.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "gen/server.h"
#include "gen/shopgen.h"
#include "gen/tillsale.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <optional>
#include <thread>
#include <vector>

using namespace syt;
using namespace syt::bench;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The holds of the writers' lock on a server by every session but the till's, watched from a
// connection of its own: every few milliseconds the sessions that hold an advisory lock
// exclusively (the program's write lock; the open marks are shared) and what each runs. A hold
// is one transaction of a session, from the first look that found it to the last (so a few
// milliseconds short at most); its statement is the one seen running longest in it.
class LockWatch {
public:
    struct Hold {
        double ms = 0;
        Clock::time_point at;  // its first sight
        QString statement;     // the longest seen running in it, and how long
        double statementMs = 0;
    };

    LockWatch(const QString& database, QString tillPid) : m_till(std::move(tillPid))
    {
        m_conn = PgCluster::instance().connect(database);
        m_thread = std::thread([this] { watch(); });
    }
    ~LockWatch() { stop(); }
    LockWatch(const LockWatch&) = delete;
    LockWatch& operator=(const LockWatch&) = delete;

    // The holds seen, in the order they began.
    std::vector<Hold> stop()
    {
        if (m_thread.joinable()) {
            m_done = true;
            m_thread.join();
            PQfinish(m_conn);
            for (auto& [key, h] : m_open)
                m_holds.push_back(h);
            m_open.clear();
            std::sort(m_holds.begin(), m_holds.end(), [](const Hold& a, const Hold& b) { return a.at < b.at; });
        }
        return m_holds;
    }

private:
    void watch()
    {
        const QByteArray sql = QStringLiteral(
                                   "select a.pid::text || ' ' || coalesce(a.xact_start::text, ''), a.query, "
                                   "extract(epoch from clock_timestamp() - a.query_start) * 1000, a.state "
                                   "from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                                   "where l.locktype = 'advisory' and l.mode = 'ExclusiveLock' and l.granted "
                                   "and l.database = (select oid from pg_database where datname = current_database()) "
                                   "and a.pid::text <> '%1'")
                                   .arg(m_till)
                                   .toUtf8();
        while (!m_done) {
            const Clock::time_point now = Clock::now();
            PGresult* r = PQexec(m_conn, sql.constData());
            std::map<QString, bool> seen;
            if (PQresultStatus(r) == PGRES_TUPLES_OK)
                for (int i = 0; i < PQntuples(r); ++i) {
                    const QString key = QString::fromUtf8(PQgetvalue(r, i, 0));
                    seen[key] = true;
                    auto [it, fresh] = m_open.try_emplace(key);
                    Hold& h = it->second;
                    if (fresh)
                        h.at = now;
                    h.ms = std::chrono::duration<double, std::milli>(now - h.at).count();
                    const double running = QByteArray(PQgetvalue(r, i, 2)).toDouble();
                    if (QByteArray(PQgetvalue(r, i, 3)) == "active" && running >= h.statementMs) {
                        h.statementMs = running;
                        h.statement = QString::fromUtf8(PQgetvalue(r, i, 1)).simplified().left(300);
                    }
                }
            PQclear(r);
            for (auto it = m_open.begin(); it != m_open.end();) {
                if (seen.count(it->first)) {
                    ++it;
                    continue;
                }
                m_holds.push_back(it->second);
                it = m_open.erase(it);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QString m_till;
    PGconn* m_conn = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::map<QString, Hold> m_open;
    std::vector<Hold> m_holds;
};

// The percent a sliced step's texts said ("正在整理数据…（title 40%）") at 10, 25, 50, 75 and 90 %
// of the step's time, from its first text to the first text of another: whether the percent
// follows the time.
void percentsOverTime(const std::vector<std::pair<QString, Clock::time_point>>& told)
{
    static const QRegularExpression said(QStringLiteral("^正在整理数据…（(.*?)(?: (\\d+)%)?）$"));
    for (size_t i = 0; i + 1 < told.size();) {
        const QRegularExpressionMatch m = said.match(told[i].first);
        if (!m.hasMatch()) {
            ++i;
            continue;
        }
        const QString title = m.captured(1);
        size_t end = i + 1;
        bool sliced = false;
        while (end + 1 < told.size()) {
            const QRegularExpressionMatch n = said.match(told[end].first);
            if (!n.hasMatch() || n.captured(1) != title)
                break;
            sliced = true;
            ++end;
        }
        if (sliced) {
            const Clock::time_point from = told[i].second;
            const double whole = std::chrono::duration<double>(told[end].second - from).count();
            QStringList at;
            for (const double f : {0.10, 0.25, 0.50, 0.75, 0.90}) {
                int percent = 0;
                for (size_t j = i; j < end; ++j)
                    if (std::chrono::duration<double>(told[j].second - from).count() <= f * whole)
                        percent = said.match(told[j].first).captured(2).toInt();
                at << QString::number(percent);
            }
            std::fprintf(stderr, "%s: %s %% at 10, 25, 50, 75 and 90 %% of its %.1f s\n", qPrintable(title),
                         qPrintable(at.join(QStringLiteral(", "))), whole);
        }
        i = end;
    }
}

// The generated shop of so many lines.
QString shopFile(int lines)
{
    if (lines == 1000000)
        return BenchShopPath();
    GenOptions o;
    o.lines = lines;
    return BenchShopPath(QStringLiteral("bench-shop-%1m.db").arg(lines / 1000000), o);
}

// The kept tables' triggers of this build as db's engine makes them.
QVector<SchemaObject> keptTriggers(const Db& db)
{
    QVector<SchemaObject> out;
    for (const SchemaObject& o : SchemaObjects(db))
        if (o.type == QLatin1String("trigger") && !KeptTableOfTrigger(o.name).isEmpty())
            out.append(o);
    return out;
}

// Every step of this build recorded as applied, as on a current shop, but the steps named.
void applyAllBut(Db& db, const QStringList& steps)
{
    for (const QString& step : migration::AllNames())
        db.exec(QStringLiteral("insert into t_migration(name, applied) values(:n, '2026-06-20 08:00:00') on conflict do nothing"),
                {{QStringLiteral(":n"), step}});
    for (const QString& step : steps) {
        if (!migration::AllNames().contains(step)) {
            std::fprintf(stderr, "SYT_BENCH_FORGET: no step is named %s\n", qPrintable(step));
            std::exit(1);
        }
        db.exec(QStringLiteral("delete from t_migration where name=:n"), {{QStringLiteral(":n"), step}});
    }
}

// Takes from the copy what the earlier build lacked (see the top).
void makeEarlier(Db& db)
{
    MemberPointsOn(db);
    if (qEnvironmentVariableIntValue("SYT_BENCH_AS_IS") != 0)
        return;
    if (qEnvironmentVariableIntValue("SYT_BENCH_TRIGGERS_CHANGED") != 0) {
        int changed = 0;
        for (const SchemaObject& o : keptTriggers(db)) {
            // Another text of the same trigger: on a file the text SQLite keeps, on a server
            // the statement recorded with it.
            QString earlier = o.create;
            earlier.replace(QStringLiteral("\nbegin\n"), QStringLiteral("\nbegin\n  /* an earlier build */\n"));
            if (earlier == o.create)
                earlier += QStringLiteral(" /* an earlier build */");
            if (db.engine() == Engine::Sqlite) {
                DropSchemaObject(db, o);
                db.execScript(earlier);
            } else {
                RecordStoredSql(db, o.type, o.name, earlier);
            }
            ++changed;
        }
        // Every step applied, as on a current shop: the login has nothing else to do.
        applyAllBut(db, {});
        std::fprintf(stderr, "%d triggers of the kept tables given an earlier text\n", changed);
        return;
    }
    const QString forget = qEnvironmentVariable("SYT_BENCH_FORGET").trimmed();
    if (!forget.isEmpty()) {
        applyAllBut(db, forget.split(u',', Qt::SkipEmptyParts));
        return;
    }
    db.execScript(QStringLiteral("drop index if exists ix_page_kind_amount"));
    applyAllBut(db, migration::AllNames());
    if (qEnvironmentVariableIntValue("SYT_BENCH_KEPT") != 0)
        return;
    for (const QString& table : KeptTotalsTables()) {
        for (const SchemaObject& o : keptTriggers(db))
            if (KeptTableOfTrigger(o.name) == table)
                DropSchemaObject(db, o);
        db.execScript(QStringLiteral("drop table if exists ") + table);
    }
}

// A copy of the shop as the earlier build left it: a file beside the shop, or a database on
// the program's server (copied from the file once per program, then from that database).
QString copyName(int lines)
{
    return QStringLiteral("bench_migrations_%1m").arg(lines / 1000000);
}

QString earlierCopy(Engine e, int lines)
{
    const QString file = shopFile(lines);
    const QString name = copyName(lines);
    QString copy;
    if (e == Engine::Postgres) {
        static std::map<int, bool> source;
        if (!source[lines]) {
            ServerCopyOfShop(file, name + QStringLiteral("_source"));
            source[lines] = true;
        }
        PgCluster::instance().copyDatabase(name, name + QStringLiteral("_source"));
        copy = PgCluster::instance().address(name);
    } else {
        copy = QFileInfo(file).absolutePath() + u'/' + name + QStringLiteral(".db");
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(copy + QLatin1String(suffix));
        // Page by page through SQLite's backup into an empty file of ours.
        QFile(copy).open(QIODevice::WriteOnly);
        CopyDatabaseFile(file, copy);
    }
    Db db(QStringLiteral("bench-migrations-prepare"));
    db.ConnectDatabase(copy);
    makeEarlier(db);
    Checkpoint(db);
    db.close();
    return copy;
}

void firstLogin(benchmark::State& state, Engine e, int lines)
{
    for (auto _ : state) {
        const QString shop = earlierCopy(e, lines);
        QProcess till;
        till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        till.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--till"), shop});
        // "ready" and, on a server, the till's session.
        const QList<QByteArray> ready =
            till.waitForStarted() && till.waitForReadyRead(-1) ? till.readLine().trimmed().split(' ') : QList<QByteArray>();
        if (ready.isEmpty() || ready.first() != "ready") {
            state.SkipWithError("the till did not start");
            return;
        }
        std::optional<LockWatch> watch;
        if (e == Engine::Postgres)
            watch.emplace(copyName(lines), QString::fromLatin1(ready.value(1)));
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
        // Each text with the time it stayed up and the time it came, from the login's start.
        if (qEnvironmentVariableIsSet("SYT_BENCH_STEPS"))
            for (size_t i = 0; i + 1 < told.size(); ++i)
                std::fprintf(stderr, "  %6.0f ms  at %7.1f s  %s\n",
                             std::chrono::duration<double, std::milli>(told[i + 1].second - told[i].second).count(),
                             std::chrono::duration<double>(told[i].second - begin).count(), qPrintable(told[i].first));
        percentsOverTime(told);
        // What the window said at a moment of the first login.
        const auto sayingAt = [&told](Clock::time_point at) {
            QString saying;
            for (const auto& [text, t] : told)
                if (t <= at)
                    saying = text;
            return saying;
        };
        if (watch) {
            const std::vector<LockWatch::Hold> holds = watch->stop();
            std::vector<double> ms;
            const LockWatch::Hold* longest = nullptr;
            for (const LockWatch::Hold& h : holds) {
                ms.push_back(h.ms);
                if (!longest || h.ms > longest->ms)
                    longest = &h;
                if (h.ms >= 400 && qEnvironmentVariableIsSet("SYT_BENCH_STEPS"))
                    std::fprintf(stderr, "  a hold of %.0f ms at %.1f s (\"%s\"), its longest statement %.0f ms: %s\n", h.ms,
                                 std::chrono::duration<double>(h.at - begin).count(), qPrintable(sayingAt(h.at)), h.statementMs,
                                 qPrintable(h.statement));
            }
            std::sort(ms.begin(), ms.end());
            const auto pct = [&ms](double f) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(f * double(ms.size())))]; };
            if (longest) {
                std::fprintf(stderr,
                             "the login's holds of the writers' lock: %d, median %.0f, 90th %.0f, 99th %.0f ms; the longest %.0f ms at %.1f s "
                             "(\"%s\"), its longest statement %.0f ms: %s\n",
                             int(ms.size()), pct(0.5), pct(0.9), pct(0.99), longest->ms,
                             std::chrono::duration<double>(longest->at - begin).count(), qPrintable(sayingAt(longest->at)),
                             longest->statementMs, qPrintable(longest->statement));
                state.counters["longest_hold_ms"] = longest->ms;
            }
        }
        if (first.status != LoginStatus::LoggedIn)
            state.SkipWithError(qPrintable(QStringLiteral("login failed: ") + first.error));
        bool made = true;
        for (const QString& table : KeptTotalsTables())
            made = made && db.hasTable(table);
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
        // "posted N refused N wait W blocked B median M scans_refused N scan_wait W" (ms).
        const QStringList said = QString::fromUtf8(till.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        const auto figure = [&said](const char* name) {
            const qsizetype i = said.indexOf(QLatin1String(name));
            return i >= 0 && i + 1 < said.size() ? said[i + 1].toDouble() : -1.0;
        };
        if (till.exitCode() != 0)
            state.SkipWithError("the till failed");
        // What the login window said when the till's longest sale and scan began.
        const auto when = [&](const char* what, const char* longest, const char* began) {
            const Clock::time_point at{std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(figure(began)))};
            std::fprintf(stderr, "the till's longest %s (%.0f ms) began %.1f s into the first login, the window saying \"%s\"\n", what,
                         figure(longest), std::chrono::duration<double>(at - begin).count(), qPrintable(sayingAt(at)));
        };
        when("sale", "wait", "wait_at");
        when("scan", "scan_wait", "scan_at");
        // A login alone on the database, which does what the others put off.
        const Clock::time_point alone = Clock::now();
        const LoginOutcome last = RunLoginSequence(db, shop, QStringLiteral("001"), DefaultPassword());
        const double aloneMs = msSince(alone);
        std::fprintf(stderr, "the login alone on the database applied: %s\n",
                     qPrintable(last.migrationsApplied.join(QStringLiteral(", "))));
        db.close();
        state.SetIterationTime(firstMs / 1000.0);
        state.counters["first_login_ms"] = firstMs;
        state.counters["second_login_ms"] = secondMs;
        state.counters["check_ms"] = checkMs;
        state.counters["alone_login_ms"] = aloneMs;
        state.counters["longest_step_ms"] = longestStep;
        state.counters["till_wait_ms"] = figure("wait");
        state.counters["till_blocked_ms"] = figure("blocked");
        state.counters["sale_median_ms"] = figure("median");
        state.counters["posted"] = figure("posted");
        state.counters["refused"] = figure("refused");
        state.counters["scan_wait_ms"] = figure("scan_wait");
        state.counters["scans_refused"] = figure("scans_refused");
    }
}

// The till: a sale every 20 ms on the shop until a line comes on its standard input, then
// says what it met on its standard output.
int runTill(const QString& shop)
{
    Db& db = Db::main();  // the program's own connection, which marks the database open
    std::vector<SaleGoods> goods;
    try {
        db.ConnectDatabase(shop);
        Session::current().userid = 1;
        pos::VoidCart(db);
        goods = SaleGoodsOf(db);
    } catch (const DbError& e) {
        std::fprintf(stderr, "the till cannot start: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::atomic<bool> done{false};
    std::thread stop([&done] {
        QTextStream in(stdin);
        in.readLine();
        done = true;
    });
    // Its session on a server, whose holds of the lock are not the login's.
    const QString session = db.engine() == Engine::Postgres ? db.scalar(QStringLiteral("select pg_backend_pid()")).toString() : QString();
    std::printf("ready %s\n", qPrintable(session));
    std::fflush(stdout);
    std::mt19937 rng(7);
    double wait = 0, blocked = 0, scanWait = 0;
    Clock::time_point waitAt;  // when the longest sale began
    Clock::time_point scanAt;  // and the longest scan
    std::vector<double> sales;
    int posted = 0, refused = 0, scansRefused = 0;
    int failed = 0;
    // Tries one write until it goes through; each try's time goes to tries, a refused one
    // counts in refusals.
    const auto untilDone = [&done](const std::function<void()>& write, double& longest, int& refusals,
                                   std::vector<double>* tries, Clock::time_point* longestAt) {
        while (!done) {
            const Clock::time_point start = Clock::now();
            const auto took = [&](double ms) {
                if (ms > longest && longestAt)
                    *longestAt = start;
                longest = std::max(longest, ms);
            };
            try {
                write();
                const double ms = msSince(start);
                took(ms);
                if (tries)
                    tries->push_back(ms);
                return true;
            } catch (const DbBusy&) {
                took(msSince(start));
                ++refusals;
            }
        }
        return false;
    };
    while (!done) {
        try {
            if (!untilDone([&] { FillCart(db, goods, rng); }, scanWait, scansRefused, nullptr, &scanAt))
                break;
            const pos::RetailSaleEntry sale = MemberSale(db);
            const Clock::time_point first = Clock::now();
            if (!untilDone([&] { pos::PostRetailSale(db, sale); }, wait, refused, &sales, &waitAt))
                break;
            blocked = std::max(blocked, msSince(first));
            ++posted;
        } catch (const Error& e) {
            std::fprintf(stderr, "the till's sale failed: %s\n", qPrintable(e.message()));
            ++failed;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop.join();
    db.close();
    // The steady clock is the machine's: the login's process reads the same one.
    std::printf("posted %d refused %d wait %.1f blocked %.1f median %.1f scans_refused %d scan_wait %.1f wait_at %.1f scan_at %.1f\n",
                posted, refused, wait, blocked, median(sales), scansRefused, scanWait,
                std::chrono::duration<double, std::milli>(waitAt.time_since_epoch()).count(),
                std::chrono::duration<double, std::milli>(scanAt.time_since_epoch()).count());
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--till")
        return runTill(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    for (const Engine e : BenchEngines())
        for (const int lines : {1000000, 4000000}) {
            const std::string name = std::string(e == Engine::Postgres ? "BM_FirstLogin_OnPg/" : "BM_FirstLogin/")
                                     + std::to_string(lines / 1000000) + "M";
            benchmark::RegisterBenchmark(name.c_str(), [e, lines](benchmark::State& state) { firstLogin(state, e, lines); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
