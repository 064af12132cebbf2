// The till.
//
// Scan to line shown: a barcode scanned in scanner mode (按[条码]精确查询) on a shop of 100,000
// goods and 1,000,000 posted lines (bench-pos-100k.db beside the program, generated on first
// use): the checks of a code entry, the scan into the cart and the cart read back as the grid
// shows it; and the same through the till screen itself, from the Enter key to the grid.
// The bar is 30 ms.
//
// Posting a 10-line retail sale with a member on a copy of the shared shop: through the retail
// posting, and as the very same SQL statements run raw through the SQLite C API in one
// transaction on a plain connection of their own, kept prepared across sales as the program
// keeps its own (and, for comparison, prepared anew for each sale). Before measuring, both post the same sale on two copies of the
// shop and must write the same rows through the same statement texts (gen/yardstick.h). The
// three are timed in turn; the last lines print the figures against their bars, the
// posting's as the ratio of the medians.
//
// $SYT_BENCH_ENGINE=pg posts the sale on a PostgreSQL server the program starts for itself,
// the shop copied into a database on it and the raw statements run through a libpq
// connection of their own (BM_PostSale_OnPg); =both posts on the file and on the server and compares the two. The
// scans stay on the file.
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/posting/stock.h"
#include "core/shell/session.h"
#include "core/util/numbers.h"
#include "gen/raw.h"
#include "gen/server.h"
#include "gen/shopgen.h"
#include "gen/tillsale.h"
#include "gen/yardstick.h"
#include "ui/kit/grid.h"
#include "ui/pos/till.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace syt;
using namespace syt::bench;
using namespace syt::pos;

namespace {

constexpr int kLines = 10;
constexpr int kCartBeforeVoid = 20;  // a long cart; voided between scans, untimed

// ---------------------------------------------------------------- the scanning shop

struct ScanShop {
    std::vector<QString> barcodes;  // goods with at least one piece in a warehouse
    std::mt19937 rng{11};
};

ScanShop& scanShop()
{
    static ScanShop* s = [] {
        bench::GenOptions o;
        o.goods = 100000;
        o.lines = 1000000;
        Db::main().ConnectDatabase(bench::BenchShopPath(QStringLiteral("bench-pos-100k.db"), o));
        Db& db = Db::main();
        db.exec(QStringLiteral("update t_jbsz set TIAOMAQIANG=1"));
        VoidCart(db);
        auto* sh = new ScanShop;
        Query q(db, QStringLiteral("select tm from t_store_detail where total>=1 and goodsid % 97 = 0"));
        q.exec();
        while (q.next())
            sh->barcodes.push_back(q.str(QStringLiteral("tm")));
        if (sh->barcodes.empty()) {
            std::fprintf(stderr, "no goods in stock in the scanning shop\n");
            std::exit(1);
        }
        return sh;
    }();
    return *s;
}

const QString& nextBarcode(ScanShop& s)
{
    return s.barcodes[s.rng() % s.barcodes.size()];
}

void scanCore(benchmark::State& state, const QString& card)
{
    ScanShop& s = scanShop();
    Db& db = Db::main();
    ui::GridModel grid;
    int inCart = 0;
    for (auto _ : state) {
        if (inCart == kCartBeforeVoid) {
            state.PauseTiming();
            VoidCart(db);
            inCart = 0;
            state.ResumeTiming();
        }
        // What Enter in the code box runs: the strategy check, scanner mode, the scan, and the
        // cart read back into the grid.
        if (CheckSaleStrategy(db, QStringLiteral("零售价")) || !ScanAddsDirectly(ScannerMode(db), ExactBarcodeMode()))
            state.SkipWithError("the scan did not go straight into the cart");
        const ScanResult r = ScanIntoCart(db, nextBarcode(s), card, QStringLiteral("零售价"));
        if (r.status != ScanResult::Added)
            state.SkipWithError("a scan was refused");
        Query q(db, CartSql());
        q.bind(CartParams(db)).exec();
        grid.load(q);
        benchmark::DoNotOptimize(ReadCartTotals(db));
        ++inCart;
    }
    VoidCart(db);
}

// ---------------------------------------------------------------- the posting shop

struct PostShop {
    explicit PostShop(Engine e) : db(QStringLiteral("bench-pos-posting-") + QLatin1String(EngineName(e))) {}
    Db db;
    std::vector<SaleGoods> goods;
};

PostShop* makePostShop(Engine e)
{
    auto* sh = new PostShop(e);
    sh->db.ConnectDatabase(PostingShopCopy(e, QStringLiteral("bench_pos_posting")));
    Session::current().userid = 1;
    MemberPointsOn(sh->db);
    VoidCart(sh->db);
    sh->goods = SaleGoodsOf(sh->db);
    return sh;
}

PostShop& postShop(Engine e)
{
    static PostShop* file = nullptr;
    static PostShop* server = nullptr;
    PostShop*& s = e == Engine::Postgres ? server : file;
    if (!s)
        s = makePostShop(e);
    return *s;
}

// ---- the raw statements ----

struct RawLine {
    int goodsid;
    QString store, bz;
    double price, total, amount;
    bool hs;
};

// Moves a stock row that exists (the benchmark's goods all have one) as the retail posting
// does: quantity out, value at the cost c, its cost by the engine's rule.
struct RawStock {
    double total, amount, price;
};

double rawStockOut(Raw& r, const RawStock& row, const char* update, const QString* store, int goodsid, double q,
                   double value)
{
    const double total = Round6(row.total - q);
    const double amount = Round6(row.amount - value);
    posting::StockRow before;
    before.price = row.price;
    // The engine's cost rule: a warehouse's row moved at its own cost, a row below zero keeps its cost.
    const double price = posting::CostAfterMove(before, -q, -value, total, amount,
                                                store ? posting::CostCeiling::RowCost : posting::CostCeiling::None);
    r.run(update).b(total).b(amount).b(price);
    if (store)
        r.b(*store);
    r.b(goodsid);
    if (store)
        r.b(*store);  // the warehouse is no group
    r.done();
    return price;
}

qint64 rawPostSale(Raw& r, const QString& workstation, const RetailSaleEntry& e)
{
    r.begin();
    std::vector<RawLine> lines;
    r.run("select ID, goodsid, goods, spec, unit, jj, cc, company, store, color, price, total, amount, bz, dpzk, hs "
          "from t_sale where workstation=? order by ID")
        .b(workstation);
    while (r.row())
        lines.push_back({int(r.i(1)), r.s(8), r.s(13), r.d(10), r.d(11), r.d(12), r.i(15) != 0});
    // No line out of a group's stock: its stores, each once.
    QStringList stores;
    for (const RawLine& l : lines)
        if (!l.store.isEmpty() && !stores.contains(l.store))
            stores << l.store;
    if (!stores.isEmpty()) {
        QStringList marks;
        for (qsizetype i = 0; i < stores.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("select wh.store from t_store_info wh where wh.store in (%1) and exists(select 1 "
                                              "from t_store_info sub where sub.parentname=wh.store and sub.ID<>wh.ID) "
                                              "order by wh.ID limit 1")
                                   .arg(marks.join(u','))
                                   .toUtf8();
        r.run(sql.constData());
        for (const QString& s : stores)
            r.b(s);
        r.done();
    }
    r.run("select max(bseqid) as id from t_bseqid");
    r.row();
    const qint64 bseqid = r.i(0) + 1;
    const QDateTime nowTime = QDateTime::currentDateTime();
    const QString now = nowTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString fsrq = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString tjyf = now.left(7);
    const int userid = Session::current().userid;
    r.run("select companyid from t_company_info where companyinfo=? order by companyid limit 1").b(WalkInPartnerName());
    r.row();
    const qint64 companyid = r.i(0);
    r.run("select userid from t_user_info_detail where name=? order by userid limit 1").b(e.salesperson.trimmed());
    r.row();
    const int cxy = int(r.i(0));
    const QString card = e.card.trimmed();
    r.run("select * from t_member where card=? order by memberid limit 1").b(card);
    r.row();
    const qint64 memberid = r.i(0);
    r.run("select w.found, w.ZHENGDANJIFEN, w.ZHENGDANBEISHU, i.found, i.DANPINBEISHU from (select 1 as one) o "
          "left join (select 1 as found, ZHENGDANJIFEN, ZHENGDANBEISHU from t_jbsz where ZHENGDAN<>0 limit 1) w "
          "on 1=1 "
          "left join (select 1 as found, DANPINBEISHU from t_jbsz where DANPIN<>0 limit 1) i on 1=1");
    r.row();
    const bool whole = !r.isNull(0);
    const double base = whole ? r.d(1) : 1, factor = whole ? r.d(2) : 1;
    r.done();
    const double d = e.tender.discount;
    const Settled settled = Settle(e.tender);
    // The goods of every line first, then the lines' amounts spread to the due to the cent.
    struct RawGoods {
        double hssl, jjtc;
        bool points;
    };
    std::vector<RawGoods> goods;
    QVector<double> discounted;
    QVector<bool> withGoods;
    for (const RawLine& l : lines) {
        r.run("select goodsid, goods, company, bz, hssl, jjtc, dpjfqy, dpjf from t_goods_info where goodsid=?").b(l.goodsid);
        r.row();
        goods.push_back({r.d(4), r.d(5), r.i(6) != 0});
        discounted << d * l.amount / 100;
        withGoods << true;
    }
    const QVector<double> spread = SpreadToTheCent(discounted, withGoods, settled.due);
    double nonPoints = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RawLine& l = lines[i];
        const double ad = spread[int(i)];
        const double hssl = goods[i].hssl, jjtc = goods[i].jjtc;
        const bool pointsGoods = goods[i].points;
        const bool converted = l.hs && hssl > 0;
        const double t = l.total;
        const double q = converted ? t / hssl : t;
        // The line's three rows in one statement; the benchmark's goods have all three.
        r.run("select s.ID as s_key, s.total as s_total, s.amount as s_amount, s.price as s_price, "
              "k.goodsid as k_key, k.total as k_total, k.amount as k_amount, k.price as k_price, "
              "j.goodsid as j_key, j.totalls as j_pq, j.amountls as j_pv, j.total as j_total, j.amount as j_amount, "
              "j.lsml as j_m from (select 1 as one) as x "
              "left join t_store s on s.store=? and s.goodsid=? "
              "left join t_stock k on k.goodsid=? "
              "left join t_jxc j on j.goodsid=?")
            .b(l.store).b(l.goodsid).b(l.goodsid).b(l.goodsid);
        if (!r.row() || r.isNull(0) || r.isNull(4) || r.isNull(8)) {
            std::fprintf(stderr, "a stock row is missing\n");
            std::exit(1);
        }
        const RawStock storeRow{r.d(1), r.d(2), r.d(3)};
        const RawStock goodsRow{r.d(5), r.d(6), r.d(7)};
        const double c = converted ? Round6(r.d(3) / hssl) : r.d(3);
        const double pq = Round6(r.d(9) + q);
        const double pv = r.d(10) + ad;
        const double jt = Round6(r.d(11) - q);
        const double ja = Round6(r.d(12) - t * c);
        const double m = r.d(13) + (ad - t * c);
        r.done();
        rawStockOut(r, storeRow,
                    "update t_store set total=?, amount=?, price=? where store=? and goodsid=? and not exists(select 1 "
                    "from t_store_info grp where grp.store=? and exists(select 1 from t_store_info sub where "
                    "sub.parentname=grp.store and sub.ID<>grp.ID))",
                    &l.store,
                    l.goodsid, q, t * c);
        const double after = rawStockOut(r, goodsRow, "update t_stock set total=?, amount=?, price=? where goodsid=?",
                                         nullptr, l.goodsid, q, t * c);
        const double rate = posting::MarginRate(m, pv);
        r.run("update t_jxc set totalls=?, amountls=?, total=?, amount=?, lsml=?, lsmll=? where goodsid=?")
            .b(pq).b(pv).b(jt).b(ja).b(m).b(rate).b(l.goodsid).done();
        const double amount = Round6(ad);
        const double ml = Round6(ad - t * c);
        r.run("insert into t_bill_detail(bseqid,goodsid,ywlx,companyid,price,total,amount,userid,jbrid,store,tjyf,"
              "fsrq,czrq,bz,cb,ml,mll,jjtc,memberid,cxyid,jf,jfbs,pdqtotal,byqtotal) "
              "values(?,?,?,?,?,?,?,?,?,?,?,"
              "?,?,?,?,?,?,?,?,?,?,?,?,?)")
            .b(bseqid).b(l.goodsid).b(QStringLiteral("零售出库")).b(companyid)
            .b(Round6(d * l.price / 100 * (converted ? hssl : 1))).b(converted ? Round6(q) : t).b(amount).b(userid).b(0)
            .b(l.store).b(tjyf).b(fsrq).b(now).b(l.bz).b(Round6(t * c)).b(ml).b(posting::MarginRate(ml, amount))
            .b(Round6(jjtc * t / (converted ? hssl : 1))).b(memberid).b(cxy).null().b(converted ? 0 : pointsGoods ? 1 : 0)
            .null().null().done();
        r.run("insert into t_packthno(goodsid,packthno,pjcb) values(?,1,?) "
              "on conflict(goodsid) do update set packthno=coalesce(t_packthno.packthno,0)+1, pjcb=excluded.pjcb")
            .b(l.goodsid).b(after).done();
        if (!converted && !pointsGoods)
            nonPoints += ad;
    }
    const double s = settled.due;
    const Tender& t = e.tender;
    const double points = Round2(factor * std::trunc(Round6((s - nonPoints) / base)));
    r.run("insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,yhje,userid,jbrid,store,fsrq,czrq,bz,"
          "zdzk,zkje,card,mlje,xjje,ylje,czje,ssje,zlje,kdsl,jfamount) "
          "values(?,?,?,?,?,?,?,?,?,?,?,?,?,"
          "?,?,?,?,?,?,?,?,?,?,?)")
        .b(bseqid).b(QStringLiteral("零售出库")).b(companyid).b(s).b(s).b(0.0).b(0.0).b(userid).b(cxy).b(QStringLiteral(""))
        .b(fsrq).b(now).b(e.remark.trimmed()).b(d).b(settled.discount).b(card).b(t.writeOff)
        .b(Round6(t.cash - settled.change)).b(t.bankCard).b(t.storedValue).b(t.cash).b(settled.change).b(1).b(points)
        .done();
    r.run("update t_member set xfcs=coalesce(xfcs,0)+1, jf=coalesce(jf,0)+?, dzqb=coalesce(dzqb,0)-? where memberid=?")
        .b(points).b(t.storedValue).b(memberid).done();
    r.run("insert into t_member_gz(card,cznr,amount,xfjf,xfqb,dhzp,total,xcard,fsrq,userid,bseqid,bz) "
          "values(?,?,?,?,?,?,?,?,?,?,?,?)")
        .b(card).b(QStringLiteral("零售出库")).b(s).b(points).b(0.0 - t.storedValue).null().null().null().b(now).b(userid)
        .b(bseqid).b(e.remark.trimmed()).done();
    r.run("delete from t_sale where workstation=?").b(workstation).done();
    r.commit();
    return bseqid;
}

// The sale of the cart last filled.
RetailSaleEntry g_sale;

PostingYardstick& yardstick(Engine e)
{
    static PostingYardstick ys[2];
    PostingYardstick& y = ys[e == Engine::Postgres ? 1 : 0];
    if (y.name.isEmpty()) {
        y.name = QStringLiteral("10-line retail sale");
        y.kind = QStringLiteral("零售出库");
        y.fill = [e](Db& db, std::mt19937& rng) {
            FillCart(db, postShop(e).goods, rng, kLines);
            g_sale = MemberSale(db);
        };
        y.program = [](Db& db) { return PostRetailSale(db, g_sale).bseqid; };
        y.raw = [](Db& db, Raw& r) { return rawPostSale(r, db.workstation(), g_sale); };
    }
    return y;
}

// ---------------------------------------------------------------- the till screen

struct Till {
    QTemporaryDir folder;  // config.ini of the till's switches
    std::unique_ptr<ui::TillScreen> screen;
    QLineEdit* code = nullptr;
};

Till* g_till = nullptr;

Till& till()
{
    static Till* t = [] {
        scanShop();
        auto* tt = new Till;
        AppPaths::setProgramDir(tt->folder.path());
        tt->screen = std::make_unique<ui::TillScreen>();
        tt->screen->show();
        tt->screen->findChild<QLineEdit*>(QStringLiteral("cxtxtdt3"))->setText(QStringLiteral("零售价"));
        tt->code = tt->screen->findChild<QLineEdit*>(QStringLiteral("cxtxtdt4"));
        g_till = tt;
        return tt;
    }();
    return *t;
}

}  // namespace

static void BM_ScanToLine_Core(benchmark::State& state)
{
    scanCore(state, QString());
}
BENCHMARK(BM_ScanToLine_Core)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ScanToLine_CoreMemberCard(benchmark::State& state)
{
    scanCore(state, QStringLiteral("VIP000042"));
}
BENCHMARK(BM_ScanToLine_CoreMemberCard)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ScanToLine_Screen(benchmark::State& state)
{
    Till& t = till();
    ScanShop& s = scanShop();
    int inCart = 0;
    for (auto _ : state) {
        if (inCart == kCartBeforeVoid) {
            state.PauseTiming();
            VoidCart(Db::main());
            inCart = 0;
            state.ResumeTiming();
        }
        t.code->setText(nextBarcode(s));
        t.code->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(t.code, &enter);
        ++inCart;
    }
    if (t.screen->grid()->rowCount() != inCart)
        state.SkipWithError("the grid does not show the scanned lines");
    VoidCart(Db::main());
}
BENCHMARK(BM_ScanToLine_Screen)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// Prints the figures against their bars after the table: the median of the repetitions.
class BarReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                m_times[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* scan : {"BM_ScanToLine_Core/real_time", "BM_ScanToLine_CoreMemberCard/real_time",
                                 "BM_ScanToLine_Screen/real_time"})
            if (m_times.count(scan))
                std::printf("%s: %.3f ms, median of %d (bar: 30 ms)\n", scan, Median(m_times[scan]), int(m_times[scan].size()));
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::vector<Engine> engines = BenchEngines();
    for (const Engine e : engines) {
        RequireSameWork(yardstick(e), postShop(e).db);
        // The posting, the raw statements kept prepared and prepared anew, in turn: the time
        // is the posting's, the counters the medians of each and the ratio of the posting's to
        // the kept ones' (over every repetition so far).
        benchmark::RegisterBenchmark(e == Engine::Postgres ? "BM_PostSale_OnPg" : "BM_PostSale",
                                     [e](benchmark::State& state) { TimeInterleaved(state, yardstick(e), postShop(e).db); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(bench::Runs(300));
    }
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Engine e : engines)
        PrintRatio(yardstick(e));
    if (engines.size() == 2)
        PrintEngines(yardstick(Engine::Sqlite), yardstick(Engine::Postgres), 3);
    benchmark::Shutdown();
    if (g_till)
        g_till->screen.reset();
    Db::main().close();
    for (const Engine e : engines)
        postShop(e).db.close();
    return 0;
}
