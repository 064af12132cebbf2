// The purchase reports over the generated shop (1,000,000 lines, two years from 2025-01-01).
// The heaviest is the purchase ranking over both years: every purchase line, one row per goods.
#include "core/data/db.h"
#include "core/reports/purchase_reports.h"
#include "gen/shopgen.h"
#include "ui/kit/grid.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace syt;
using namespace syt::reports;

namespace {

// Every benchmark shares this one connection. It connects on the first call, and later calls
// return it unchanged, so the first benchmark to run also pays for the connect outside its own
// timed loop.
Db& shop()
{
    // Left open at exit: the SQL driver goes with the application object, before statics.
    static Db& db = *new Db(QStringLiteral("bench"));
    if (!db.connected())
        db.ConnectDatabase(bench::BenchShopPath());
    return db;
}

Period TwoYears()
{
    // Spans both generated years, 2025-01-01 to 2026-12-31, so the ranking reads every purchase
    // line.
    return WholeDays(QDate(2025, 1, 1), QDate(2026, 12, 31));
}

Period OneMonth()
{
    // A single month inside the second year, for comparison with the two-year runs over the same
    // tables.
    return WholeDays(QDate(2026, 3, 1), QDate(2026, 3, 31));
}

// The trigger defaults to a plain query; callers override it and set class or open fields on the
// copy they get back.
ReportRequest Request(const Period& p, Trigger t = Trigger::Query)
{
    ReportRequest r;
    r.trigger = t;
    r.period = p;
    return r;
}

// Runs the statement and reads every row, as the grid does.
int RunRows(const ReportStatement& st)
{
    // Only column 0 is fetched per row, and DoNotOptimize keeps that fetch from being optimised
    // away.
    Query q(shop(), st.sql);
    q.bind(st.params).exec();
    int n = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(q.value(0));
        ++n;
    }
    return n;
}

void Report(benchmark::State& state, const ReportDef& def, const ReportRequest& r)
{
    // The statement is built once, before the timed loop, so only execution and reading the rows
    // are measured. The rows counter holds the last iteration's count.
    const ReportStatement st = def.statement(r);
    int rows = 0;
    for (auto _ : state)
        rows = RunRows(st);
    state.counters["rows"] = rows;
}

}  // namespace

static void BM_BuyHz_TwoYears(benchmark::State& state)
{
    Report(state, BuyHzDef(), Request(TwoYears()));
}
BENCHMARK(BM_BuyHz_TwoYears)->Unit(benchmark::kMillisecond);

// The same, loaded into the grid's rows as the window shows them.
static void BM_BuyHz_TwoYears_Grid(benchmark::State& state)
{
    // The columns are set up once from the report's definition. Each iteration executes the
    // statement again and reloads the model, so rowCount afterwards reflects the last load.
    const ReportStatement st = BuyHzDef().statement(Request(TwoYears()));
    ui::GridModel model;
    QVector<ui::GridColumn> cols;
    for (const ReportColumn& c : BuyHzDef().columns)
        cols.push_back({c.caption, c.field, c.width, c.format, c.merge});
    model.setColumns(cols);
    for (auto _ : state) {
        Query q(shop(), st.sql);
        q.bind(st.params).exec();
        model.load(q);
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_BuyHz_TwoYears_Grid)->Unit(benchmark::kMillisecond);

static void BM_BuyHz_OneMonth(benchmark::State& state)
{
    Report(state, BuyHzDef(), Request(OneMonth()));
}
BENCHMARK(BM_BuyHz_OneMonth)->Unit(benchmark::kMillisecond);

static void BM_CompanyGz_TwoYears(benchmark::State& state)
{
    Report(state, CompanyGzDef(), Request(TwoYears()));
}
BENCHMARK(BM_CompanyGz_TwoYears)->Unit(benchmark::kMillisecond);

static void BM_CompanyGz_TwoYears_Class(benchmark::State& state)
{
    ReportRequest r = Request(TwoYears(), Trigger::ClassClick);
    // The first non-base customer class by ID is used, so every run filters on the same class.
    r.className = shop().scalar(QStringLiteral("select khmc from t_kh_class where isbase=0 order by ID limit 1")).toString();
    Report(state, CompanyGzDef(), r);
}
BENCHMARK(BM_CompanyGz_TwoYears_Class)->Unit(benchmark::kMillisecond);

static void BM_JbCg_TwoYears(benchmark::State& state)
{
    Report(state, JbCgDetailDef(), Request(TwoYears()));
}
BENCHMARK(BM_JbCg_TwoYears)->Unit(benchmark::kMillisecond);

static void BM_BuyDetail_OneMonth(benchmark::State& state)
{
    ReportRequest r = Request(OneMonth(), Trigger::Open);
    Report(state, BuyDetailDef(), r);
}
BENCHMARK(BM_BuyDetail_OneMonth)->Unit(benchmark::kMillisecond);

static void BM_BuyDetail_OneMonth_Class(benchmark::State& state)
{
    ReportRequest r = Request(OneMonth(), Trigger::ClassClick);
    r.search.key = 0;
    // The first class directly under the root class, ordered by ID.
    r.className = shop().scalar(QStringLiteral("select class from t_goods_class where parentname='全部' order by ID limit 1")).toString();
    Report(state, BuyDetailDef(), r);
}
BENCHMARK(BM_BuyDetail_OneMonth_Class)->Unit(benchmark::kMillisecond);

static void BM_BuyDetail_Supplier_AllDates(benchmark::State& state)
{
    ReportRequest r = Request(OneMonth(), Trigger::Open);
    // Opened from purchase receipts with the first supplier by companyid as the key.
    r.open.mode = int(PurchaseDetailMode::FromBuyRk);
    r.open.key = shop().scalar(QStringLiteral("select companyinfo from t_company_info order by companyid limit 1"));
    Report(state, BuyDetailDef(), r);
}
BENCHMARK(BM_BuyDetail_Supplier_AllDates)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The application object is created before any benchmark runs, because each benchmark opens
    // the connection on its first use.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
