// The time of a refused login: a wrong password against a stored hash, a stored text that is no
// hash, and a number that no user has. The three must cost the same, so the time of the answer
// tells nothing about the users.
#include "core/data/db.h"
#include "core/login/login.h"
#include "core/shell/newshop.h"
#include "core/shell/passwords.h"
#include "core/util/scopedhook.h"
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
