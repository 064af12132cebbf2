// The goods list and the goods picker over 100,000 goods: opening the list, the picker's
// searches from typed text to rows in the grid's model, and the goods key; on the file, on a
// server's copy of it (_OnPg) or both ($SYT_BENCH_ENGINE). The search index and the key
// view as it was are a file's alone.
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/masterdata/goodslist.h"
#include "core/shell/keys.h"
#include "gen/engineshop.h"
#include "gen/server.h"
#include "gen/shopgen.h"
#include "ui/kit/grid.h"
#include "ui/masterdata/f_goods_info.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <optional>

using namespace syt;
using namespace syt::ui;

namespace {

// The program's connection on the shop of e ($SYT_BENCH_ENGINE runs the file's cases first).
Db& shop(Engine e = Engine::Sqlite)
{
    static std::optional<Engine> on;
    Db& db = Db::main();
    if (!db.connected() || on != e) {
        db.ConnectDatabase(bench::ShopOn(e, bench::BenchGoodsShopPath(), QStringLiteral("bench_goods_100k")));
        on = e;
    }
    return db;
}

// What the first screen of the grid shows: the texts of its first rows.
int firstScreen(Grid* g)
{
    int n = 0;
    for (int r = 0; r < std::min(30, g->rowCount()); ++r)
        for (int c = 0; c < g->rows()->columnCount(); ++c)
            n += int(g->rows()->text(r, c).size());
    return n;
}

Tt_goods_info& picker(Engine e)
{
    static std::map<Engine, Tt_goods_info*> open;
    Tt_goods_info*& f = open[e];
    if (!f) {
        for (auto& [engine, other] : open)
            if (other)
                other->hide();
        shop(e);
        GoodsPickRequest r;
        r.mode = GoodsPickerMode::BuyDd;
        f = new Tt_goods_info(r);
        f->show();
    }
    return *f;
}

void search(benchmark::State& state, Engine e, int mode, bool fuzzy, const QString& text)
{
    Tt_goods_info& f = picker(e);
    auto* combo = f.findChild<QComboBox*>(QStringLiteral("cbb2"));
    auto* box = f.findChild<QLineEdit*>(QStringLiteral("cxtxtdt1"));
    f.findChild<QRadioButton*>(fuzzy ? QStringLiteral("rb1") : QStringLiteral("rb2"))->setChecked(true);
    combo->setCurrentIndex(mode);
    f.query();  // the index of a file's connection is made once, before the timing
    for (auto _ : state) {
        box->setText(text);
        f.query();
        benchmark::DoNotOptimize(firstScreen(f.grid()));
    }
    state.counters["rows"] = f.grid()->rowCount();
}

void listOpen(benchmark::State& state, Engine e)
{
    shop(e);
    for (auto _ : state) {
        Tt_goods_info f(GoodsPickerMode::List);
        f.show();
        QApplication::processEvents();  // the first paint
        benchmark::DoNotOptimize(firstScreen(f.grid()));
        state.counters["rows"] = f.grid()->rowCount();
    }
}

struct Search {
    const char* name;
    GoodsSearch mode;
    bool fuzzy;
    const char* text;
};

const Search kSearches[] = {
    {"BM_PickerPinyinFuzzy", GoodsSearch::Pinyin, true, "mkblpgz"},
    {"BM_PickerPinyinFuzzyBroad", GoodsSearch::Pinyin, true, "pgz"},
    {"BM_PickerBarcodeExact", GoodsSearch::Barcode, false, "6900000054321"},
    {"BM_PickerOwnCodeExact", GoodsSearch::OwnCode, false, "154321"},
    {"BM_PickerOwnCodeFuzzy", GoodsSearch::OwnCode, true, "5432"},
    {"BM_PickerBrandFuzzy", GoodsSearch::Company, true, "马可波罗"},
};

}  // namespace

// Making the search index after goods changed (the first fuzzy search then pays it).
static void BM_GoodsSearchIndexBuild(benchmark::State& state)
{
    Db& db = shop();
    for (auto _ : state) {
        ResetGoodsSearchIndex();
        benchmark::DoNotOptimize(GoodsLike(db, QStringLiteral("pym"), QStringLiteral("mkbl")));
    }
}
BENCHMARK(BM_GoodsSearchIndexBuild)->Unit(benchmark::kMillisecond);


// The key view as it was: the goods part read whole before the max.
static void BM_NextGoodsIdOldView(benchmark::State& state)
{
    Db& db = shop();
    db.execScript(QStringLiteral(
        "create temp view if not exists t_goods_id_old as select goodsid from t_goods_info "
        "union all select max(goodsid) from t_stock union all select max(goodsid) from t_store "
        "union all select max(goodsid) from t_jxc union all select max(goodsid) from t_goods_price "
        "union all select max(goodsid) from t_packno union all select max(goodsid) from t_packthno "
        "union all select max(goodsid) from t_bill_detail"));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.scalar(QStringLiteral("select max(goodsid) as id from temp.t_goods_id_old")));
}
BENCHMARK(BM_NextGoodsIdOldView)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // config.ini and layouts of the screens go to a folder of their own.
    QTemporaryDir programDir;
    AppPaths::setProgramDir(programDir.path());
    benchmark::Initialize(&argc, argv);
    for (const Engine e : bench::BenchEngines()) {
        benchmark::RegisterBenchmark(bench::OnEngine("BM_GoodsListOpen", e).c_str(),
                                     [e](benchmark::State& state) { listOpen(state, e); })
            ->Unit(benchmark::kMillisecond);
        for (const Search& c : kSearches)
            benchmark::RegisterBenchmark(bench::OnEngine(c.name, e).c_str(), [e, c](benchmark::State& state) {
                search(state, e, int(c.mode), c.fuzzy, QString::fromUtf8(c.text));
            })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::OnEngine("BM_NextGoodsId", e).c_str(), [e](benchmark::State& state) {
            Db& db = shop(e);
            for (auto _ : state)
                benchmark::DoNotOptimize(NextGoodsId(db));
        })->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
