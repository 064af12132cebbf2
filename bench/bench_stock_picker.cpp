// The stock picker and the stock view: opening and searching over the stock of several
// warehouses, from the typed text to the rows in the grid's model. Two shops: 10,000 goods
// and 100,000 goods, each goods held in three warehouses.
#include "core/data/db.h"
#include "core/masterdata/stockview.h"
#include "gen/shopgen.h"
#include "ui/kit/grid.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace syt;

namespace {

Db& shop(int goods)
{
    static Db small(QStringLiteral("bench-stock-10k"));
    static Db large(QStringLiteral("bench-stock-100k"));
    Db& db = goods > 10000 ? large : small;
    if (!db.connected()) {
        bench::GenOptions o;
        o.goods = goods;
        o.storesPerGoods = 3;
        o.lines = 20000;
        db.ConnectDatabase(bench::BenchShopPath(QStringLiteral("bench-stock-%1k.db").arg(goods / 1000), o));
    }
    return db;
}

// Runs the statement into a grid model, as the screen does.
int toModel(Db& db, const ListSql& s)
{
    ui::GridModel model;
    Query q(db, s.sql);
    q.bind(s.params).exec();
    model.load(q);
    return model.rowCount();
}

void run(benchmark::State& state, const std::function<ListSql()>& statement)
{
    Db& db = shop(int(state.range(0)));
    int rows = 0;
    for (auto _ : state)
        rows = toModel(db, statement());
    state.counters["rows"] = rows;
}

StockPickerInput opener(int index, const char* code)
{
    StockPickerInput in;
    in.searchIndex = index;
    in.code = QString::fromUtf8(code);
    return in;
}

}  // namespace

// The till opens the picker on what the cashier typed.
static void BM_PickerOpensOnBarcode(benchmark::State& state)
{
    run(state, [] { return *StoreStockOpenerSearch(3, opener(0, "6900000004321")); });
}
static void BM_PickerOpensOnPinyinPart(benchmark::State& state)
{
    run(state, [] { return *StoreStockOpenerSearch(3, opener(1, "mkblpgz")); });
}
static void BM_PickerOpensOnNamePart(benchmark::State& state)
{
    run(state, [] { return *StoreStockOpenerSearch(8, opener(2, "蒙娜丽莎木纹")); });
}
static void BM_PickerOpensOnOwnCode(benchmark::State& state)
{
    run(state, [] { return *StoreStockOpenerSearch(6, opener(3, "104321")); });
}
static void BM_PickerOpensOnGoodsId(benchmark::State& state)
{
    run(state, [] { return *StoreStockOpenerSearch(7, opener(4, "4321")); });
}
static void BM_PickerOpensOnBarcodePart(benchmark::State& state)
{
    run(state, [] { return *StoreStockOpenerSearch(3, opener(5, "0004321")); });
}
static void BM_PickerOpensOnOwnCodePart(benchmark::State& state)
{
    run(state, [] { return *StoreStockOpenerSearch(3, opener(6, "04321")); });
}
// The list's own search bar.
static void BM_SearchPinyinFuzzy(benchmark::State& state)
{
    run(state, [] { return StoreStockSearch(StockSearch::Pinyin, true, QStringLiteral("dpwq")); });
}
static void BM_SearchBrandFuzzy(benchmark::State& state)
{
    run(state, [] { return StoreStockSearch(StockSearch::Brand, true, QStringLiteral("箭牌马赛")); });
}
static void BM_SearchBarcodeExact(benchmark::State& state)
{
    run(state, [] { return StoreStockSearch(StockSearch::Barcode, false, QStringLiteral("6900000001234")); });
}
static void BM_SearchOwnCodeExact(benchmark::State& state)
{
    run(state, [] { return StoreStockSearch(StockSearch::OwnCode, false, QStringLiteral("101234")); });
}
static void BM_SearchCode(benchmark::State& state)
{
    run(state, [] { return StoreStockSearch(StockSearch::Code, true, QStringLiteral("1234")); });
}
// Opening the view from the menu lists every row; a warehouse of the tree a sixth of them.
static void BM_OpenAllRows(benchmark::State& state)
{
    run(state, [] { return StoreStockAll(); });
}
static void BM_OpenOneWarehouse(benchmark::State& state)
{
    run(state, [] { return StoreStockOfWarehouse(QStringLiteral("一号库")); });
}
static void BM_StockByCategory(benchmark::State& state)
{
    run(state, [] { return StockByCategory(StockCategory::Class); });
}

#define SHOPS ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PickerOpensOnBarcode) SHOPS;
BENCHMARK(BM_PickerOpensOnPinyinPart) SHOPS;
BENCHMARK(BM_PickerOpensOnNamePart) SHOPS;
BENCHMARK(BM_PickerOpensOnOwnCode) SHOPS;
BENCHMARK(BM_PickerOpensOnGoodsId) SHOPS;
BENCHMARK(BM_PickerOpensOnBarcodePart) SHOPS;
BENCHMARK(BM_PickerOpensOnOwnCodePart) SHOPS;
BENCHMARK(BM_SearchPinyinFuzzy) SHOPS;
BENCHMARK(BM_SearchBrandFuzzy) SHOPS;
BENCHMARK(BM_SearchBarcodeExact) SHOPS;
BENCHMARK(BM_SearchOwnCodeExact) SHOPS;
BENCHMARK(BM_SearchCode) SHOPS;
BENCHMARK(BM_OpenAllRows) SHOPS;
BENCHMARK(BM_OpenOneWarehouse) SHOPS;
BENCHMARK(BM_StockByCategory) SHOPS;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
