// The stock picker and the stock view: opening and searching over the stock of several
// warehouses, from the typed text to the rows on screen: the list (its rows and footer sums)
// and the grid model's first page. Two shops: 10,000 goods and 100,000 goods, each goods held
// in three warehouses.
#include "core/data/db.h"
#include "core/masterdata/goodslist.h"
#include "core/masterdata/stockview.h"
#include "gen/shopgen.h"
#include "ui/kit/grid.h"
#include "ui/masterdata/f_store_fb.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>

using namespace syt;

namespace {

Db& shop(int goods)
{
    // Left open at exit: the SQL driver goes with the application object, before statics.
    static Db& small = *new Db(QStringLiteral("bench-stock-10k"));
    static Db& large = *new Db(QStringLiteral("bench-stock-100k"));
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

// What the screen does with a list: the grid model takes it and reads the first page to show.
int toScreen(const StockList& list, Db& db)
{
    ui::GridModel model;
    model.setRowSource(ui::StockRowSource(list, db));
    if (model.rowCount() > 0)
        benchmark::DoNotOptimize(model.rowValues(0));
    return model.rowCount();
}

void run(benchmark::State& state, const std::function<StockList(Db&)>& search)
{
    // The search runs on the program's connection, as the screen's does.
    Db& db = shop(int(state.range(0)));
    ResetGoodsSearchIndex();
    search(db);  // the goods' search index is built once, at the first fuzzy search
    int rows = 0;
    for (auto _ : state)
        rows = toScreen(search(db), db);
    state.counters["rows"] = rows;
}

StockPickerInput opener(int index, const char* code)
{
    StockPickerInput in;
    in.searchIndex = index;
    in.code = QString::fromUtf8(code);
    return in;
}

std::function<StockList(Db&)> openerSearch(int mode, int index, const char* code)
{
    return [=](Db& db) { return *StoreStockOpenerSearch(db, mode, opener(index, code)); };
}

std::function<StockList(Db&)> listSearch(StockSearch mode, bool fuzzy, const char* text)
{
    return [=](Db& db) { return StoreStockSearch(db, mode, fuzzy, QString::fromUtf8(text)); };
}

}  // namespace

// The till and the documents open the picker on what the clerk typed.
static void BM_PickerOpensOnBarcode(benchmark::State& s) { run(s, openerSearch(3, 0, "6900000004321")); }
static void BM_PickerOpensOnPinyinPart(benchmark::State& s) { run(s, openerSearch(3, 1, "mkblpgz")); }
static void BM_PickerOpensOnNamePart(benchmark::State& s) { run(s, openerSearch(8, 2, "蒙娜丽莎木纹")); }
static void BM_PickerOpensOnOwnCode(benchmark::State& s) { run(s, openerSearch(6, 3, "104321")); }
static void BM_PickerOpensOnGoodsId(benchmark::State& s) { run(s, openerSearch(7, 4, "4321")); }
static void BM_PickerOpensOnBarcodePart(benchmark::State& s) { run(s, openerSearch(3, 5, "0004321")); }
static void BM_PickerOpensOnOwnCodePart(benchmark::State& s) { run(s, openerSearch(3, 6, "04321")); }
static void BM_PickerOpensOnEveryRow(benchmark::State& s) { run(s, openerSearch(3, 4, "")); }
// The list's own search bar.
static void BM_SearchPinyinFuzzy(benchmark::State& s) { run(s, listSearch(StockSearch::Pinyin, true, "dpwq")); }
static void BM_SearchBrandFuzzy(benchmark::State& s) { run(s, listSearch(StockSearch::Brand, true, "箭牌马赛")); }
static void BM_SearchBarcodeExact(benchmark::State& s) { run(s, listSearch(StockSearch::Barcode, false, "6900000001234")); }
static void BM_SearchOwnCodeExact(benchmark::State& s) { run(s, listSearch(StockSearch::OwnCode, false, "101234")); }
static void BM_SearchCode(benchmark::State& s) { run(s, listSearch(StockSearch::Code, true, "1234")); }
// Opening from the menu lists every row; a warehouse of the tree a sixth of them.
static void BM_OpenAllRows(benchmark::State& s) { run(s, [](Db& db) { return StoreStockAll(db); }); }
static void BM_OpenOneWarehouse(benchmark::State& s)
{
    run(s, [](Db& db) { return StoreStockOfWarehouse(db, QStringLiteral("一号库")); });
}
// Stock by category over every goods.
static void BM_StockByCategory(benchmark::State& state)
{
    Db& db = shop(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        ui::GridModel model;
        Query q(db, StockByCategory(StockCategory::Class).sql);
        q.exec();
        model.load(q);
        rows = model.rowCount();
    }
    state.counters["rows"] = rows;
}

#define SHOPS ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PickerOpensOnBarcode) SHOPS;
BENCHMARK(BM_PickerOpensOnPinyinPart) SHOPS;
BENCHMARK(BM_PickerOpensOnNamePart) SHOPS;
BENCHMARK(BM_PickerOpensOnOwnCode) SHOPS;
BENCHMARK(BM_PickerOpensOnGoodsId) SHOPS;
BENCHMARK(BM_PickerOpensOnBarcodePart) SHOPS;
BENCHMARK(BM_PickerOpensOnOwnCodePart) SHOPS;
BENCHMARK(BM_PickerOpensOnEveryRow) SHOPS;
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
