// The goods list and the goods picker over 100,000 goods: opening the list, the picker's
// searches from typed text to rows in the grid's model, and the goods key.
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/masterdata/goodslist.h"
#include "core/shell/keys.h"
#include "gen/shopgen.h"
#include "ui/kit/grid.h"
#include "ui/masterdata/f_goods_info.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace syt;
using namespace syt::ui;

namespace {

Db& shop()
{
    Db& db = Db::main();
    if (!db.connected())
        db.ConnectDatabase(bench::BenchGoodsShopPath());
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

Tt_goods_info& picker()
{
    static Tt_goods_info* f = [] {
        shop();
        GoodsPickRequest r;
        r.mode = GoodsPickerMode::BuyDd;
        auto* p = new Tt_goods_info(r);
        p->show();
        return p;
    }();
    return *f;
}

void search(benchmark::State& state, int mode, bool fuzzy, const QString& text)
{
    Tt_goods_info& f = picker();
    auto* combo = f.findChild<QComboBox*>(QStringLiteral("cbb2"));
    auto* box = f.findChild<QLineEdit*>(QStringLiteral("cxtxtdt1"));
    f.findChild<QRadioButton*>(fuzzy ? QStringLiteral("rb1") : QStringLiteral("rb2"))->setChecked(true);
    combo->setCurrentIndex(mode);
    f.query();  // the index is made once, before the timing
    for (auto _ : state) {
        box->setText(text);
        f.query();
        benchmark::DoNotOptimize(firstScreen(f.grid()));
    }
    state.counters["rows"] = f.grid()->rowCount();
}

}  // namespace

static void BM_GoodsListOpen(benchmark::State& state)
{
    shop();
    for (auto _ : state) {
        Tt_goods_info f(GoodsPickerMode::List);
        f.show();
        QApplication::processEvents();  // the first paint
        benchmark::DoNotOptimize(firstScreen(f.grid()));
        state.counters["rows"] = f.grid()->rowCount();
    }
}
BENCHMARK(BM_GoodsListOpen)->Unit(benchmark::kMillisecond);

static void BM_PickerPinyinFuzzy(benchmark::State& state)
{
    search(state, int(GoodsSearch::Pinyin), true, QStringLiteral("mkblpgz"));
}
BENCHMARK(BM_PickerPinyinFuzzy)->Unit(benchmark::kMillisecond);

static void BM_PickerPinyinFuzzyBroad(benchmark::State& state)
{
    search(state, int(GoodsSearch::Pinyin), true, QStringLiteral("pgz"));
}
BENCHMARK(BM_PickerPinyinFuzzyBroad)->Unit(benchmark::kMillisecond);

static void BM_PickerBarcodeExact(benchmark::State& state)
{
    search(state, int(GoodsSearch::Barcode), false, QStringLiteral("6900000054321"));
}
BENCHMARK(BM_PickerBarcodeExact)->Unit(benchmark::kMillisecond);

static void BM_PickerOwnCodeExact(benchmark::State& state)
{
    search(state, int(GoodsSearch::OwnCode), false, QStringLiteral("154321"));
}
BENCHMARK(BM_PickerOwnCodeExact)->Unit(benchmark::kMillisecond);

static void BM_PickerOwnCodeFuzzy(benchmark::State& state)
{
    search(state, int(GoodsSearch::OwnCode), true, QStringLiteral("5432"));
}
BENCHMARK(BM_PickerOwnCodeFuzzy)->Unit(benchmark::kMillisecond);

static void BM_PickerBrandFuzzy(benchmark::State& state)
{
    search(state, int(GoodsSearch::Company), true, QStringLiteral("马可波罗"));
}
BENCHMARK(BM_PickerBrandFuzzy)->Unit(benchmark::kMillisecond);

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

static void BM_NextGoodsId(benchmark::State& state)
{
    Db& db = shop();
    for (auto _ : state)
        benchmark::DoNotOptimize(NextGoodsId(db));
}
BENCHMARK(BM_NextGoodsId)->Unit(benchmark::kMicrosecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
