// Every trade summary (purchase, price adjustment, retail, sales, categories) on every preset
// of the period bar (today, this week, this month, 30 days, this year, taken on 2026-06-20),
// on a period that starts and ends inside months, on one whole month and on two whole years,
// on two generated shops: 1,000,000 and 4,000,000 lines over the same two years. Each benchmark's label is the statement's query plan, so that a plan change
// shows beside the figures.
#include "core/data/db.h"
#include "core/reportdef/periods.h"
#include "core/reports/price_adjust_reports.h"
#include "core/reports/purchase_reports.h"
#include "core/reports/retail_reports.h"
#include "core/reports/sales_reports.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace syt;
using namespace syt::reports;

namespace {

struct Shop {
    const char* name;
    int lines;
};
const Shop kShops[] = {{"1M", 1000000}, {"4M", 4000000}};

// The shops' connections, closed before main() returns: Qt's database registry is gone by
// the time statics are destroyed.
std::map<int, std::unique_ptr<Db>> g_shops;

Db& shop(const Shop& s)
{
    std::unique_ptr<Db>& db = g_shops[s.lines];
    if (!db) {
        db = std::make_unique<Db>(QStringLiteral("bench-%1").arg(s.lines));
        if (s.lines == 1000000) {
            db->ConnectDatabase(bench::BenchShopPath());
        } else {
            bench::GenOptions o;
            o.lines = s.lines;
            db->ConnectDatabase(bench::BenchShopPath(QStringLiteral("bench-shop-%1m.db").arg(s.lines / 1000000), o));
        }
    }
    return *db;
}

// The day the presets are taken on: a Saturday in June of the shops' second year.
const QDate kToday(2026, 6, 20);

struct NamedPeriod {
    const char* name;
    Period period;
};

// The period bar's presets on kToday, two whole stretches, and one that starts and ends
// inside months.
const QVector<NamedPeriod>& Periods()
{
    static const QVector<NamedPeriod> periods = {
        {"Today", TodayPeriod(QDateTime(kToday, QTime(10, 0)))},
        {"ThisWeek", WholeDays(kToday.addDays(1 - kToday.dayOfWeek()), kToday)},
        {"ThisMonth", ApplyPeriodPreset(PresetThisMonth, QDateTime(kToday, QTime(10, 0)), {})},
        {"Days30", ApplyPeriodPreset(PresetDays30, QDateTime(kToday, QTime(10, 0)), {})},
        {"ThisYear", ApplyPeriodPreset(PresetThisYear, QDateTime(kToday, QTime(10, 0)), {})},
        {"InsideMonths", WholeDays(QDate(2025, 1, 15), kToday)},
        {"OneMonth", WholeDays(QDate(2026, 3, 1), QDate(2026, 3, 31))},
        {"TwoYears", WholeDays(QDate(2025, 1, 1), QDate(2026, 12, 31))},
    };
    return periods;
}

// The plan's lines joined by " / ".
QString Plan(Db& db, const ReportStatement& st)
{
    Query q(db, QStringLiteral("explain query plan ") + st.sql);
    q.bind(st.params).exec();
    QStringList lines;
    while (q.next())
        lines << q.value(QStringLiteral("detail")).toString();
    return lines.join(QStringLiteral(" / "));
}

void Run(benchmark::State& state, const Shop& s, const ReportDef* def, int group, const Period& period)
{
    Db& db = shop(s);
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = period;
    if (group >= 0)
        r.extra.insert(CategoryGroupKey(), group);
    const ReportStatement st = def->statement(r);
    int rows = 0;
    for (auto _ : state) {
        Query q(db, st.sql);
        q.bind(st.params).exec();
        rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
    state.SetLabel(Plan(db, st).toStdString());
}

struct Summary {
    const char* name;
    const ReportDef& (*def)();
    int group = -1;  // category groupings
};

const Summary kSummaries[] = {
    {"BuyHz", BuyHzDef},
    {"CompanyGz", CompanyGzDef},
    {"JbCg", JbCgDetailDef},
    {"BuyTjHz", BuyTjHzDef},
    {"SyDetail", SyDetailDef},
    {"CxDetail", CxDetailDef},
    {"SyRhz", SyRhzDef},
    {"SyyHz", SyyHzDef},
    {"SaleLsHz", SaleLsHzDef},
    {"RxsLsDetail", RxsLsDetailDef},
    {"SaleLsClass_company", SaleLsClassDef, 0},
    {"SaleLsClass_class", SaleLsClassDef, 5},
    {"SaleHz", SaleHzDef},
    {"CompanyXs", CompanyXsDef},
    {"RxsDetail", RxsDetailDef},
    {"JbDetail", JbDetailDef},
    {"SaleClass_company", SaleClassDef, 0},
    {"SaleClass_grade", SaleClassDef, 2},
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const Shop& s : kShops) {
        for (const Summary& m : kSummaries) {
            for (const NamedPeriod& p : Periods()) {
                const std::string name = std::string("BM_") + m.name + "_" + p.name + "/" + s.name;
                const ReportDef* def = &m.def();
                const int group = m.group;
                const Period period = p.period;
                benchmark::RegisterBenchmark(name.c_str(), [&s, def, group, period](benchmark::State& st) {
                    Run(st, s, def, group, period);
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_shops.clear();
    return 0;
}
