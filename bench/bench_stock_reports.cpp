// The goods and stock reports from statement to what the window shows: 进销存汇总 over every
// goods (10,000 and 100,000 goods) and 单据明细 of a month (1,000,000 and 4,000,000 lines) as
// their count, footer sums and first page; goods tracking of one goods and of one day read
// whole into the grid's rows, goods tracking of every line and of one day through the
// window's grouped pages, and a movement summary over a month read whole. The last lines
// print goods tracking of every line as a multiple of one day's, read whole and paged
// (medians of every iteration).
// The 4,000,000-line shop (bench-shop-4m.db) is generated beside the programs on first use,
// which takes several minutes; --benchmark_filter=-4M skips it.
#include "core/data/db.h"
#include "core/reports/goods_reports.h"
#include "core/reports/paging.h"
#include "core/reports/stock_reports.h"
#include "gen/shopgen.h"
#include "gen/yardstick.h"
#include "ui/kit/grid.h"
#include "ui/kit/pagedrows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace syt;
using namespace syt::reports;

namespace {

Db& shopAt(const char* name, const QString& path)
{
    static QMap<QString, Db*> shops;
    Db*& db = shops[QString::fromLatin1(name)];
    if (!db) {
        db = new Db(QString::fromLatin1(name));
        db->ConnectDatabase(path);
    }
    return *db;
}

Db& lines1M()
{
    return shopAt("bench1m", bench::BenchShopPath());
}

Db& lines4M()
{
    bench::GenOptions o;
    o.lines = 4000000;
    return shopAt("bench4m", bench::BenchShopPath(QStringLiteral("bench-shop-4m.db"), o));
}

Db& goods100k()
{
    return shopAt("goods100k", bench::BenchGoodsShopPath());
}

// Every iteration's time in ms of the goods-tracking cases, by benchmark, for the ratios.
std::map<std::string, std::vector<double>>& times()
{
    static std::map<std::string, std::vector<double>> t;
    return t;
}

Period OneMonth()
{
    return WholeDays(QDate(2026, 3, 1), QDate(2026, 3, 31));
}

// The statement run and every row loaded into a grid model with the definition's columns,
// and the footer's sums added up, as the window shows them.
void Shown(benchmark::State& state, Db& db, const ReportDef& def, const ReportRequest& r, const char* timed = "")
{
    const ReportStatement st = def.statement(r);
    ui::GridModel model;
    QVector<ui::GridColumn> cols;
    for (const ReportColumn& c : def.columns)
        cols.push_back({c.caption, c.field, c.width, c.format, c.merge});
    model.setColumns(cols);
    double sums = 0;
    std::vector<double>& took = times()[timed];
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Query q(db, st.sql);
        q.bind(st.params).exec();
        model.load(q);
        for (const ReportFooterItem& f : def.footer)
            if (f.kind == ReportFooterItem::Sum)
                for (int row = 0; row < model.rowCount(); ++row)
                    sums += model.value(row, f.field).toDouble();
        took.push_back(timer.nsecsElapsed() / 1e6);
    }
    benchmark::DoNotOptimize(sums);
    state.counters["rows"] = model.rowCount();
}

// What the paged windows (进销存汇总, 单据明细) read to show: the count and footer sums, then
// the first page of rows.
void ShownPaged(benchmark::State& state, Db& db, const ReportDef& def, const ReportRequest& r)
{
    const PagedStatement p = Paged(def, def.statement(r));
    PagedTotals totals;
    for (auto _ : state) {
        totals = ReadTotals(db, p);
        benchmark::DoNotOptimize(ReadPage(db, p, {}, 0, 128, totals.rows));
    }
    state.counters["rows"] = totals.rows;
}

ReportRequest Opened(int mode, const Period& p, const QVariant& key = QVariant())
{
    ReportRequest r;
    r.trigger = Trigger::Open;
    r.open.mode = mode;
    r.open.key = key;
    r.period = p;
    return r;
}

ReportRequest Query1(const Period& p)
{
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = p;
    r.search = {1, MatchMode::Fuzzy, QString()};  // 按[代号], empty: every line
    return r;
}

int BusyGoods(Db& db)
{
    return db.scalar(QStringLiteral("select goodsid from t_bill_detail where bseqid=(select max(bseqid) from t_bill_detail)"))
        .toInt();
}

}  // namespace

static void BM_Jxc_All_10kGoods(benchmark::State& state)
{
    ShownPaged(state, lines1M(), JxcDef(), Opened(1, OneMonth()));
}
BENCHMARK(BM_Jxc_All_10kGoods)->Unit(benchmark::kMillisecond);

static void BM_Jxc_All_100kGoods(benchmark::State& state)
{
    ShownPaged(state, goods100k(), JxcDef(), Opened(1, OneMonth()));
}
BENCHMARK(BM_Jxc_All_100kGoods)->Unit(benchmark::kMillisecond);

static void BM_Jxc_Class_100kGoods(benchmark::State& state)
{
    ReportRequest r = Query1(OneMonth());
    r.trigger = Trigger::ClassClick;
    r.className = goods100k()
                      .scalar(QStringLiteral("select class from t_goods_class where parentname='全部' order by ID limit 1"))
                      .toString();
    ShownPaged(state, goods100k(), JxcDef(), r);
}
BENCHMARK(BM_Jxc_Class_100kGoods)->Unit(benchmark::kMillisecond);

static void BM_BillDetail_Month_1M(benchmark::State& state)
{
    ShownPaged(state, lines1M(), BillDetailDef(), Query1(OneMonth()));
}
BENCHMARK(BM_BillDetail_Month_1M)->Unit(benchmark::kMillisecond);

// The same month read whole, as a window without paging would.
static void BM_BillDetail_Month_1M_Whole(benchmark::State& state)
{
    Shown(state, lines1M(), BillDetailDef(), Query1(OneMonth()));
}
BENCHMARK(BM_BillDetail_Month_1M_Whole)->Unit(benchmark::kMillisecond);

static void BM_BillDetail_Month_4M(benchmark::State& state)
{
    ShownPaged(state, lines4M(), BillDetailDef(), Query1(OneMonth()));
}
BENCHMARK(BM_BillDetail_Month_4M)->Unit(benchmark::kMillisecond);

static void BM_BillDetail_MonthTwoKinds_1M(benchmark::State& state)
{
    ReportRequest r = Query1(OneMonth());
    r.extra.insert(KindsExtra(), QVariantList{0, 1});
    ShownPaged(state, lines1M(), BillDetailDef(), r);
}
BENCHMARK(BM_BillDetail_MonthTwoKinds_1M)->Unit(benchmark::kMillisecond);

static void BM_Kcfb_OneGoods_4M(benchmark::State& state)
{
    Shown(state, lines4M(), KcfbDef(), Opened(int(GoodsTrackingMode::StockList), OneMonth(), BusyGoods(lines4M())));
}
BENCHMARK(BM_Kcfb_OneGoods_4M)->Unit(benchmark::kMillisecond);


// 商品跟踪 from the menu: every posted line of the shop, grouped by kind, as the window reads
// it to show: the kinds with their counts and sums, then the first page of the first kind.
void ShownGroupedPaged(benchmark::State& state, Db& db, const ReportDef& def, const ReportRequest& r, const char* timed = "")
{
    const ReportStatement st = def.statement(r);
    QVector<ui::GridColumn> cols;
    for (const ReportColumn& c : def.columns)
        cols.push_back({c.caption, c.field, c.width, c.format, c.merge});
    int rows = 0, groups = 0;
    std::vector<double>& took = times()[timed];
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ui::GridModel model;
        model.setColumns(cols);
        model.setGroupField(def.grouping.field);
        model.setRowSource(ui::GroupedPagedRowSource(def, st, db));
        for (int row = 0; row < std::min(128, model.rowCount()); ++row)
            benchmark::DoNotOptimize(model.text(row, 0));
        for (int g = 0; g < model.groups().size(); ++g)
            benchmark::DoNotOptimize(model.sourceGroupSum(g, QStringLiteral("amount")));
        rows = model.rowCount();
        groups = int(model.groups().size());
        took.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = rows;
    state.counters["groups"] = groups;
}

static void BM_Kcfb_MenuAll_Paged_4M(benchmark::State& state)
{
    ShownGroupedPaged(state, lines4M(), KcfbDef(), Opened(int(GoodsTrackingMode::Menu), OneMonth()), "all");
}
BENCHMARK(BM_Kcfb_MenuAll_Paged_4M)->Unit(benchmark::kMillisecond);

// One day read whole, as the menu's goods tracking opened before it showed every line.
static void BM_Kcfb_OneDay_Whole_4M(benchmark::State& state)
{
    ReportRequest r = Query1(WholeDays(QDate(2026, 3, 10), QDate(2026, 3, 10)));
    Shown(state, lines4M(), KcfbDef(), r, "day whole");
}
BENCHMARK(BM_Kcfb_OneDay_Whole_4M)->Unit(benchmark::kMillisecond);

// The same day through the window's grouped pages.
static void BM_Kcfb_OneDay_Paged_4M(benchmark::State& state)
{
    ShownGroupedPaged(state, lines4M(), KcfbDef(), Query1(WholeDays(QDate(2026, 3, 10), QDate(2026, 3, 10))), "day paged");
}
BENCHMARK(BM_Kcfb_OneDay_Paged_4M)->Unit(benchmark::kMillisecond);

static void BM_TransferSummary_Month_1M(benchmark::State& state)
{
    Shown(state, lines1M(), MovementSummaryDef(Movement::Transfer), Opened(1, OneMonth()));
}
BENCHMARK(BM_TransferSummary_Month_1M)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Every line of the 4,000,000-line shop against one day of it.
    const auto median = [](const char* name) {
        const auto it = times().find(name);
        return it == times().end() || it->second.empty() ? 0.0 : bench::Median(it->second);
    };
    const double all = median("all");
    for (const auto& [name, what] : {std::pair{"day whole", "one day read whole"}, std::pair{"day paged", "one day paged"}}) {
        const double day = median(name);
        if (all > 0 && day > 0)
            std::printf("商品跟踪 of every line / %s, medians: %.3f ms / %.3f ms = %.2fx\n", what, all, day, all / day);
    }
    benchmark::Shutdown();
    return 0;
}
