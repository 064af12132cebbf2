// Every summary report (the trade summaries, purchase, price adjustment, retail, sales,
// categories, and then every other summary of the reports menu) on every preset of the period
// bar (today, this week, this month, 30 days, this year, taken on 2026-06-20), on a period
// that starts and ends inside months, on one whole month and on two whole years, on two
// generated shops: 1,000,000 and 4,000,000 lines over the same two years; on the file, on a
// server's copy of the shops (_OnPg) or both ($SYT_BENCH_ENGINE). Each benchmark's label is
// the statement's query plan, so that a plan change shows beside the figures.
#include "core/admin/report_list.h"
#include "core/data/db.h"
#include "core/reportdef/periods.h"
#include "core/reports/price_adjust_reports.h"
#include "core/reports/purchase_reports.h"
#include "core/reports/retail_reports.h"
#include "core/reports/sales_reports.h"
#include "gen/engineshop.h"
#include "gen/server.h"
#include "gen/shopgen.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <tuple>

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
std::map<std::pair<int, Engine>, std::unique_ptr<Db>> g_shops;

// The shop on e; a server's copy is made at its first use (a minute and a half for 1M).
Db& shop(const Shop& s, Engine e)
{
    std::unique_ptr<Db>& db = g_shops[{s.lines, e}];
    if (!db) {
        db = std::make_unique<Db>(QStringLiteral("bench-%1-%2").arg(s.lines).arg(QLatin1String(bench::EngineName(e))));
        QString file;
        if (s.lines == 1000000) {
            file = bench::BenchShopPath();
        } else {
            bench::GenOptions o;
            o.lines = s.lines;
            file = bench::BenchShopPath(QStringLiteral("bench-shop-%1m.db").arg(s.lines / 1000000), o);
        }
        db->ConnectDatabase(bench::ShopOn(e, file, QStringLiteral("bench_summaries_%1m").arg(s.lines / 1000000)));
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

// The plan's lines joined by " / "; none on a server, where explain takes no parameters.
QString Plan(Db& db, const ReportStatement& st)
{
    if (db.engine() == Engine::Postgres)
        return QString();
    Query q(db, QStringLiteral("explain query plan ") + st.sql);
    q.bind(st.params).exec();
    QStringList lines;
    while (q.next())
        lines << q.value(QStringLiteral("detail")).toString();
    return lines.join(QStringLiteral(" / "));
}

void Run(benchmark::State& state, const Shop& s, Engine e, const ReportDef* def, int group, const Period& period)
{
    Db& db = shop(s, e);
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

// The other summaries of the reports menu, named by their screen class without "Tt_".
QVector<std::pair<std::string, const ReportDef*>> OtherSummaries()
{
    QVector<std::pair<std::string, const ReportDef*>> out;
    for (const ReportDef* d : AllReports()) {
        if (d->kind != ReportKind::Summary)
            continue;
        const bool listed = std::any_of(std::begin(kSummaries), std::end(kSummaries),
                                        [d](const Summary& m) { return &m.def() == d; });
        if (!listed)
            out.push_back({d->screen.mid(d->screen.startsWith(QLatin1String("Tt_")) ? 3 : 0).toStdString(), d});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QVector<std::tuple<std::string, const ReportDef*, int>> summaries;
    for (const Summary& m : kSummaries)
        summaries.push_back({m.name, &m.def(), m.group});
    for (const auto& [name, def] : OtherSummaries())
        summaries.push_back({name, def, -1});
    for (const Engine e : bench::BenchEngines()) {
        for (const Shop& s : kShops) {
            for (const auto& [summary, def, group] : summaries) {
                for (const NamedPeriod& p : Periods()) {
                    const std::string name =
                        bench::OnEngine((std::string("BM_") + summary + "_" + p.name + "/" + s.name).c_str(), e);
                    const Period period = p.period;
                    benchmark::RegisterBenchmark(name.c_str(), [&s, e, def = def, group = group, period](benchmark::State& st) {
                        Run(st, s, e, def, group, period);
                    })->Unit(benchmark::kMillisecond)->UseRealTime();
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_shops.clear();
    return 0;
}
