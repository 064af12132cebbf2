// The stock picker and the stock view: opening and searching over the stock of several
// warehouses, from the typed text to the rows on screen: the list (its rows and footer sums)
// and the grid model's first page. Two shops: 10,000 goods and 100,000 goods, each goods held
// in three warehouses. On the file, on a server's copy of it (_OnPg) or both ($SYT_BENCH_ENGINE).
#include "core/data/db.h"
#include "core/masterdata/goodslist.h"
#include "core/masterdata/stockview.h"
#include "gen/engineshop.h"
#include "gen/server.h"
#include "gen/shopgen.h"
#include "ui/kit/grid.h"
#include "ui/masterdata/f_store_fb.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <vector>

using namespace syt;

namespace {

Db& shop(int goods, Engine e)
{
    // Left open at exit: the SQL driver goes with the application object, before statics.
    static std::map<std::pair<int, Engine>, Db*> open;
    Db*& db = open[{goods, e}];
    if (!db) {
        bench::GenOptions o;
        o.goods = goods;
        o.storesPerGoods = 3;
        o.lines = 20000;
        const QString file = bench::BenchShopPath(QStringLiteral("bench-stock-%1k.db").arg(goods / 1000), o);
        db = new Db(QStringLiteral("bench-stock-%1k-%2").arg(goods / 1000).arg(QLatin1String(bench::EngineName(e))));
        db->ConnectDatabase(bench::ShopOn(e, file, QStringLiteral("bench_stock_%1k").arg(goods / 1000)));
    }
    return *db;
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

void run(benchmark::State& state, Engine e, const std::function<StockList(Db&)>& search)
{
    // The search runs on the program's connection, as the screen's does.
    Db& db = shop(int(state.range(0)), e);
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

using Search = std::function<StockList(Db&)>;

const std::vector<std::pair<const char*, Search>>& cases()
{
    static const std::vector<std::pair<const char*, Search>> c = {
        // The till and the documents open the picker on what the clerk typed.
        {"BM_PickerOpensOnBarcode", openerSearch(3, 0, "6900000004321")},
        {"BM_PickerOpensOnPinyinPart", openerSearch(3, 1, "mkblpgz")},
        {"BM_PickerOpensOnNamePart", openerSearch(8, 2, "蒙娜丽莎木纹")},
        {"BM_PickerOpensOnOwnCode", openerSearch(6, 3, "104321")},
        {"BM_PickerOpensOnGoodsId", openerSearch(7, 4, "4321")},
        {"BM_PickerOpensOnBarcodePart", openerSearch(3, 5, "0004321")},
        {"BM_PickerOpensOnOwnCodePart", openerSearch(3, 6, "04321")},
        {"BM_PickerOpensOnEveryRow", openerSearch(3, 4, "")},
        // The list's own search bar.
        {"BM_SearchPinyinFuzzy", listSearch(StockSearch::Pinyin, true, "dpwq")},
        {"BM_SearchBrandFuzzy", listSearch(StockSearch::Brand, true, "箭牌马赛")},
        {"BM_SearchBarcodeExact", listSearch(StockSearch::Barcode, false, "6900000001234")},
        {"BM_SearchOwnCodeExact", listSearch(StockSearch::OwnCode, false, "101234")},
        {"BM_SearchCode", listSearch(StockSearch::Code, true, "1234")},
        // Opening from the menu lists every row; a warehouse of the tree a sixth of them.
        {"BM_OpenAllRows", [](Db& db) { return StoreStockAll(db); }},
        {"BM_OpenOneWarehouse", [](Db& db) { return StoreStockOfWarehouse(db, QStringLiteral("一号库")); }},
    };
    return c;
}

// Stock by category over every goods.
void stockByCategory(benchmark::State& state, Engine e)
{
    Db& db = shop(int(state.range(0)), e);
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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const Engine e : bench::BenchEngines()) {
        for (const auto& [name, search] : cases())
            benchmark::RegisterBenchmark(bench::OnEngine(name, e).c_str(),
                                         [e, search = search](benchmark::State& state) { run(state, e, search); })
                ->Arg(10000)
                ->Arg(100000)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::OnEngine("BM_StockByCategory", e).c_str(),
                                     [e](benchmark::State& state) { stockByCategory(state, e); })
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
