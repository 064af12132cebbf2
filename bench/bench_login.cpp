// The time of a refused login: a wrong password against a stored hash, a stored text that is no
// hash, and a number that no user has. The three must cost the same, so the time of the answer
// tells nothing about the users.
//
// And what every login does on a current shop besides the password (SchemaCheck): the schema's
// views, triggers, (on a server) functions and page indexes read and compared with this
// build's, nothing written; on the file and, with SYT_BENCH_ENGINE=pg or both, on a new shop of the program's
// server (_OnPg). TableDefinitions: each table of the 1,000,000-line benchmark shop and its
// indexes compared with this build's definition, as the login does after its named steps.
// ShopTaken_1M and MoneyOffTheCent_1M: what every login does last on that shop (and on a
// server's copy of it), TakeShopForThisBuild finding the shop this build's and
// DocumentsOffTheCent reading the headers for money off the cent.
#include "core/data/db.h"
#include "core/data/schemaobjects.h"
#include "core/data/tabledefinitions.h"
#include "core/finance/wholecents.h"
#include "core/login/login.h"
#include "core/login/upgrade.h"
#include "core/shell/keys.h"
#include "gen/server.h"
#include "core/shell/newshop.h"
#include "core/shell/passwords.h"
#include "core/util/scopedhook.h"
#include "gen/engineshop.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace syt;

namespace {

Db& shop()
{
    static QTemporaryDir dir;
    // Left open at exit: the SQL driver goes with the application object, before statics.
    static Db& db = *new Db(QStringLiteral("bench-login"));
    if (!db.connected()) {
        const QString path = dir.filePath(QStringLiteral("login.db"));
        CreateShopDatabase(path);
        db.ConnectDatabase(path);
        db.exec(QStringLiteral("insert into t_user_info(userid,userbh,name,pass) values(2,'002','王五',:h),(3,'003','赵六','666')"),
                {{QStringLiteral(":h"), HashPassword(QStringLiteral("666"))}});
    }
    return db;
}

void refused(benchmark::State& state, const char* userbh)
{
    Db& db = shop();
    ScopedHook noWait(&SetLoginDelay, LoginDelay([](int) {}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CheckUser(db, QLatin1String(userbh), QStringLiteral("wrong")));
        ResetLoginFailures();
    }
}

}  // namespace

static void BM_RefusedLogin_Hash(benchmark::State& state)
{
    refused(state, "002");
}
BENCHMARK(BM_RefusedLogin_Hash)->Unit(benchmark::kMillisecond)->Iterations(bench::Runs(30));

static void BM_RefusedLogin_NoHash(benchmark::State& state)
{
    refused(state, "003");
}
BENCHMARK(BM_RefusedLogin_NoHash)->Unit(benchmark::kMillisecond)->Iterations(bench::Runs(30));

static void BM_RefusedLogin_UnknownNumber(benchmark::State& state)
{
    refused(state, "999");
}
BENCHMARK(BM_RefusedLogin_UnknownNumber)->Unit(benchmark::kMillisecond)->Iterations(bench::Runs(30));

namespace {

// A new shop on e: a file of its own, or a database of the program's server.
Db& currentShop(Engine e)
{
    if (e == Engine::Sqlite)
        return shop();
    static Db& db = *new Db(QStringLiteral("bench-login-server"));
    if (!db.connected()) {
        const QString address = bench::PgCluster::instance().address(QStringLiteral("bench_login"));
        bench::PgCluster::instance().drop(QStringLiteral("bench_login"));
        Db::CreateDatabase(address);
        db.ConnectDatabase(address);
    }
    return db;
}

void schemaCheck(benchmark::State& state, Engine e)
{
    Db& db = currentShop(e);
    int stale = 0;
    for (auto _ : state) {
        // What RunLoginSequence does after the password check, before the named steps.
        EnsureKeyViews(db);
        stale += EnsureSchemaObjects(db) ? 1 : 0;
        stale += MissingPageIndexes(db).size();
    }
    state.counters["objects"] = double(SchemaObjects(db).size());
    if (stale != 0)
        state.SkipWithError("a current shop's objects were made anew or its indexes are missing");
}

}  // namespace

static void BM_TableDefinitions(benchmark::State& state)
{
    Db db(QStringLiteral("bench-table-definitions"));
    db.ConnectDatabase(bench::BenchShopPath());
    qsizetype differing = 0;
    for (auto _ : state)
        differing += DifferingTables(db).size();
    state.counters["lines"] = db.scalar(QStringLiteral("select max(ID) from t_bill_detail")).toDouble();
    if (differing != 0)
        state.SkipWithError("a table of the benchmark shop differs from the build's");
}
BENCHMARK(BM_TableDefinitions)->Unit(benchmark::kMillisecond)->Iterations(bench::Runs(50));

namespace {

// What every login does last on a current shop, on the 1,000,000-line benchmark shop (on a
// server its copy): whether the shop is this build's already (TakeShopForThisBuild, which then
// only reads the generation and the tables' rule), and whether any document's money is off
// the cent (DocumentsOffTheCent, one read of the headers).
void loginEnd(benchmark::State& state, Engine e, bool money)
{
    Db db(QStringLiteral("bench-login-end"));
    db.ConnectDatabase(bench::ShopOn(e, bench::BenchShopPath(), QStringLiteral("bench_login_1m")));
    bool current = true;
    for (auto _ : state) {
        if (money) {
            current = current && finance::DocumentsOffTheCent(db, 1).isEmpty();
        } else {
            const ShopTaken taken = TakeShopForThisBuild(db);
            current = current && !taken.refused && taken.guarded == 0 && taken.notes.isEmpty();
        }
    }
    state.counters["headers"] = db.scalar(QStringLiteral("select count(*) from t_bill_header")).toDouble();
    db.close();
    if (!current)
        state.SkipWithError(money ? "a document of the benchmark shop is off the cent" : "the benchmark shop was not this build's");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const Engine e : bench::BenchEngines()) {
        benchmark::RegisterBenchmark(bench::OnEngine("BM_SchemaCheck", e).c_str(), schemaCheck, e)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(bench::Runs(50));
        benchmark::RegisterBenchmark(bench::OnEngine("BM_ShopTaken_1M", e).c_str(), loginEnd, e, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(bench::Runs(30));
        benchmark::RegisterBenchmark(bench::OnEngine("BM_MoneyOffTheCent_1M", e).c_str(), loginEnd, e, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(bench::Runs(30));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
