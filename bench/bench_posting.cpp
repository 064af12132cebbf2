// Posting a 20-line purchase receipt on a copy of the benchmark shop: through the posting
// engine, and as the very same SQL statements run raw through the SQLite C API in one
// transaction on a plain connection of their own, kept prepared across postings as the
// program keeps its own (and, for comparison, prepared anew for each posting). Before measuring, both post the same receipt
// on two copies of the shop and must write the same rows through the same statement texts
// (gen/yardstick.h). The three are timed in turn and the last line prints the engine's
// median as a multiple of the raw statements' median.
//
// $SYT_BENCH_ENGINE=pg does the same on a PostgreSQL server the program starts for itself,
// the shop copied into a database on it and the raw statements run through a libpq
// connection of their own (BM_PostReceipt_OnPg); =both runs the file and the server and compares the two.
#include "core/data/db.h"
#include "core/documents/purchase_receipt.h"
#include "core/posting/stock.h"
#include "core/posting/worktable.h"
#include "core/shell/session.h"
#include "core/util/numbers.h"
#include "gen/raw.h"
#include "gen/server.h"
#include "gen/shopgen.h"
#include "gen/yardstick.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace syt;
using namespace syt::bench;
using namespace syt::documents;
using namespace syt::posting;

namespace {

constexpr int kLines = 20;

struct Shop {
    explicit Shop(Engine e) : db(QStringLiteral("bench-posting-") + QLatin1String(EngineName(e))) {}
    Db db;
    std::vector<int> goods;
    QStringList stores;
    DocumentEntry entry;
};

Shop* makeShop(Engine e)
{
    auto* sh = new Shop(e);
    sh->db.ConnectDatabase(PostingShopCopy(e, QStringLiteral("bench_posting")));
    Session::current().userid = 1;
    Query g(sh->db, QStringLiteral("select goodsid from t_goods_info order by goodsid limit 500"));
    g.exec();
    while (g.next())
        sh->goods.push_back(g.value(0).toInt());
    Query st(sh->db, QStringLiteral("select store from t_store_info where IsBase=0"));
    st.exec();
    while (st.next())
        sh->stores << st.value(0).toString();
    sh->entry.partner = sh->db.scalar(QStringLiteral("select companyinfo from t_company_info order by companyid limit 1")).toString();
    sh->entry.handler = sh->db.scalar(QStringLiteral("select name from t_user_info where userid=2")).toString();
    sh->entry.warehouse = sh->stores.value(0);
    sh->entry.remark = QStringLiteral("基准测试");
    sh->entry.discount = QStringLiteral("10");
    sh->entry.account = QStringLiteral("现金");
    return sh;
}

Shop& shop(Engine e)
{
    static Shop* file = nullptr;
    static Shop* server = nullptr;
    Shop*& s = e == Engine::Postgres ? server : file;
    if (!s)
        s = makeShop(e);
    return *s;
}

// Twenty lines of random goods, some with a warehouse of their own; the entry settles half.
void fillReceipt(Shop& s, Db& db, std::mt19937& rng)
{
    Transaction t(db);
    for (int i = 0; i < kLines; ++i) {
        NewWorkLine l;
        l.goodsid = s.goods[rng() % s.goods.size()];
        l.store = (rng() % 3 == 0) ? s.stores[int(rng() % s.stores.size())] : QString();
        l.quantity = 1 + rng() % 50;
        l.price = 5 + (rng() % 10000) / 100.0;
        AddWorkLine(db, WorkTable::BuyRk, l);
    }
    t.commit();
    s.entry.settled = Fmt2(Round2(WorkTableTotal(db, WorkTable::BuyRk) / 2));
}

// ---- the raw statements ----

struct RawLine {
    qint64 id;
    int goodsid;
    QString goods, store;
    double price, amount, total;
};

// A row as the line read it: found, and its first two figures.
struct RawRow {
    bool found;
    double x, y, price;
};

// Writes a stock row the way the engine does from the row read: its cost by the engine's
// rule (a row below zero takes the price that came in), update or insert. Returns that cost.
double rawStockIn(Raw& r, const RawRow& row, const char* update, const char* insert, const QString* store, int goodsid,
                  double q, double a, double p)
{
    StockRow before;
    before.price = row.found ? row.price : p;
    const double total = Round6(row.found ? row.x + q : q);
    const double amount = row.found ? row.y + a : a;
    const double price = CostAfterMove(before, q, a, total, amount, store ? CostCeiling::Typed : CostCeiling::None);
    const bool found = row.found;
    // A warehouse's row is written only where the warehouse is no group: the statement binds
    // the store once more for that.
    if (found) {
        r.run(update).b(total).b(amount).b(price);
        if (store)
            r.b(*store);
        r.b(goodsid);
        if (store)
            r.b(*store);
        r.done();
    } else {
        r.run(insert);
        if (store)
            r.b(*store).b(goodsid);
        else
            r.b(goodsid);
        r.b(total).b(amount).b(price);
        if (store)
            r.b(*store);
        r.done();
    }
    return price;
}

qint64 rawPostReceipt(Raw& r, const DocumentEntry& e)
{
    r.begin();
    std::vector<RawLine> lines;
    r.run("select ID, goodsid, goods, company, store, bz, price, amount, total from t_buy_rk order by ID");
    while (r.row())
        lines.push_back({r.i(0), int(r.i(1)), r.s(2), r.s(4), r.d(6), r.d(7), r.d(8)});
    const QString warehouse = e.warehouse.trimmed();
    r.run("select (select companyid from t_company_info where companyinfo=? order by companyid limit 1), "
          "(select userid from t_user_info_detail where name=? order by userid limit 1), "
          "case when exists(select 1 from t_store_info wh where wh.store=? and not exists("
          "select 1 from t_store_info sub where sub.parentname=wh.store and sub.ID<>wh.ID)) then 1 else 0 end, "
          "case when exists(select 1 from t_yh_detail where yhname=?) then 1 else 0 end")
        .b(e.partner.trimmed()).b(e.handler.trimmed()).b(warehouse).b(e.account.trimmed());
    r.row();
    const qint64 companyid = r.i(0);
    const int jbrid = int(r.i(1));
    const double settled = e.settled.toDouble();
    const double discount = e.discount.toDouble();
    // Every line's goods first, which checks them too.
    std::vector<QString> bzs;
    for (const RawLine& l : lines) {
        r.run("select goodsid, goods, company, bz, hssl, jjtc, dpjfqy, dpjf from t_goods_info where goodsid=?").b(l.goodsid);
        r.row();
        bzs.push_back(r.s(3));
    }
    r.run("select max(bseqid) as id from t_bseqid");
    r.row();
    const qint64 bseqid = r.i(0) + 1;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString fsrq = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString tjyf = now.left(7);
    const int userid = Session::current().userid;
    double S = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RawLine& l = lines[i];
        const QString& bz = bzs[i];
        QString w = warehouse;
        if (!l.store.isEmpty()) {
            r.run("select case when exists(select 1 from t_store_info wh where wh.store=? and not exists("
                  "select 1 from t_store_info sub where sub.parentname=wh.store and sub.ID<>wh.ID)) then 1 "
                  "when exists(select 1 from t_store_info grp where grp.store=? and exists("
                  "select 1 from t_store_info sub where sub.parentname=grp.store and sub.ID<>grp.ID)) then 2 else 0 end")
                .b(l.store)
                .b(l.store);
            if (r.row() && r.i(0) != 0)
                w = l.store;
        }
        // The line's three rows in one statement.
        r.run("select s.ID as s_key, s.total as s_total, s.amount as s_amount, s.price as s_price, "
              "k.goodsid as k_key, k.total as k_total, k.amount as k_amount, k.price as k_price, "
              "j.goodsid as j_key, j.totalcg as j_pq, j.amountcg as j_pv, j.total as j_total, j.amount as j_amount "
              "from (select 1 as one) as x "
              "left join t_store s on s.store=? and s.goodsid=? "
              "left join t_stock k on k.goodsid=? "
              "left join t_jxc j on j.goodsid=?")
            .b(w).b(l.goodsid).b(l.goodsid).b(l.goodsid);
        r.row();
        const RawRow storeRow{!r.isNull(0), r.d(1), r.d(2), r.d(3)};
        const RawRow goodsRow{!r.isNull(4), r.d(5), r.d(6), r.d(7)};
        const RawRow pair{!r.isNull(8), r.d(9), r.d(10), 0};
        const RawRow stock{pair.found, r.d(11), r.d(12), 0};
        r.done();
        const double cost = rawStockIn(r, goodsRow, "update t_stock set total=?, amount=?, price=? where goodsid=?",
                                       "insert into t_stock(goodsid,total,amount,price) values(?,?,?,?)", nullptr, l.goodsid,
                                       l.total, l.amount, l.price);
        rawStockIn(r, storeRow,
                   "update t_store set total=?, amount=?, price=? where store=? and goodsid=? and not exists(select 1 "
                   "from t_store_info grp where grp.store=? and exists(select 1 from t_store_info sub where "
                   "sub.parentname=grp.store and sub.ID<>grp.ID))",
                   "insert into t_store(store,goodsid,total,amount,price) select ?, cast(? as integer), cast(? as real), "
                   "cast(? as real), cast(? as real) where not exists(select 1 from t_store_info grp where grp.store=? and "
                   "exists(select 1 from t_store_info sub where sub.parentname=grp.store and sub.ID<>grp.ID))",
                   &w, l.goodsid, l.total, l.amount, l.price);
        if (pair.found) {
            const double pq = pair.x + l.total, pv = pair.y + l.amount, t = stock.x + l.total, a = stock.y + l.amount;
            r.run("update t_jxc set totalcg=?, amountcg=?, total=?, amount=? where goodsid=?").b(pq).b(pv).b(t).b(a).b(l.goodsid).done();
        } else {
            r.run("insert into t_jxc(goodsid,totalcg,amountcg,total,amount) values(?,?,?,?,?)")
                .b(l.goodsid).b(l.total).b(l.amount).b(l.total).b(l.amount).done();
        }
        r.run("insert into t_bill_detail(bseqid,goodsid,ywlx,companyid,price,total,amount,userid,jbrid,store,tjyf,"
              "fsrq,czrq,bz,cb,ml,mll,jjtc,memberid,cxyid,jf,jfbs,pdqtotal,byqtotal) "
              "values(?,?,?,?,?,?,?,?,?,?,?,"
              "?,?,?,?,?,?,?,?,?,?,?,?,?)")
            .b(bseqid).b(l.goodsid).b(QStringLiteral("购进入库")).b(companyid).b(l.price).b(l.total).b(l.amount)
            .b(userid).b(jbrid).b(w).b(tjyf).b(fsrq).b(now).b(bz)
            .null().null().null().null().null().null().null().b(0).null().null()
            .done();
        r.run("insert into t_packno(goodsid,packno,zjjj,zgjj,zdjj,pjcb) values(?,1,?,?,?,?) "
              "on conflict(goodsid) do update set packno=coalesce(t_packno.packno,0)+1, zjjj=excluded.zjjj, "
              "zdjj=case when t_packno.zdjj is null or t_packno.zdjj>excluded.zdjj then excluded.zdjj "
              "else t_packno.zdjj end, "
              "zgjj=case when t_packno.zgjj<excluded.zgjj then excluded.zgjj else t_packno.zgjj end, "
              "pjcb=excluded.pjcb")
            .b(l.goodsid).b(l.price).b(l.price).b(l.price).b(cost).done();
        S += l.amount;
    }
    // What the supplier is owed, paid and owes: whole cents, the total as its footer shows it.
    const double P = settled, D = discount;
    const double owed = Money::Shown(S).value();
    const double open = (Money::Shown(S) - Money::Shown(P) - Money::Shown(D)).value();
    r.run("insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,yhje,userid,jbrid,store,fsrq,czrq,bz,"
          "zdzk,zkje,card,mlje,xjje,ylje,czje,ssje,zlje,kdsl,jfamount) "
          "values(?,?,?,?,?,?,?,?,?,?,?,?,?,"
          "?,?,?,?,?,?,?,?,?,?,?)")
        .b(bseqid).b(QStringLiteral("购进入库")).b(companyid).b(owed).b(P + D).b(open).b(D).b(userid).b(jbrid)
        .b(QStringLiteral("")).b(fsrq).b(now).b(e.remark.trimmed())
        .null().null().null().null().null().null().null().null().null().null().null()
        .done();
    r.run("update t_company_info set amountyf=shown(coalesce(amountyf,0)+?, 2)/100.0, yfyjs=shown(coalesce(yfyjs,0)+?, 2)/100.0, "
          "yfwjs=shown(coalesce(yfwjs,0)+?, 2)/100.0 where companyid=?")
        .b(owed).b(P + D).b(open).b(companyid).done();
    if (open != 0) {
        r.run("insert into t_yfjs_detail(ywlx,bseqid,companyid,companyinfo,amount,yhje,yjs,wjs,fsrq,bz) "
              "values(?,?,?,?,?,?,?,?,?,?) returning ID")
            .b(QStringLiteral("购进入库")).b(bseqid).b(companyid).b(e.partner.trimmed()).b(owed).b(D).b(P + D).b(open)
            .b(fsrq).b(e.remark.trimmed()).done();  // the open bill's key comes back, which the program reads
    }
    r.run("select max(jsbseqid) as id from t_js_bseqid");
    r.row();
    const qint64 jsbseqid = r.i(0) + 1;
    if (P + D != 0)
        r.run("insert into t_js_detail(jslx,ywlx,bseqid,companyid,companyinfo,amount,jsamount,yhje,yjs,wjs,"
              "userid,jbrid,fsrq,czrq,jsbseqid,bz) "
              "values(?,?,?,?,?,?,?,?,?,?,"
              "?,?,?,?,?,?)")
            .b(QStringLiteral("应付")).b(QStringLiteral("购进入库")).b(bseqid).b(companyid).b(e.partner.trimmed()).b(owed)
            .b(P).b(D).b(P + D).b(open).b(userid).b(jbrid).b(fsrq).b(now).b(jsbseqid).b(e.remark.trimmed())
            .done();
    if (P + D > 0)
        r.run("insert into t_sz_detail(szlb,szxm,jsbseqid,companyid,sr,srzh,zc,zczh,jsfs,jbrid,amount,bseqid,yhje,"
              "userid,fsrq,kprq,bz) "
              "values(?,?,?,?,?,?,?,?,?,?,?,?,?,"
              "?,?,?,?)")
            .b(QStringLiteral("支出")).b(QStringLiteral("支付货款")).b(jsbseqid).b(companyid).null().null().b(P)
            .b(e.account.trimmed()).b(QStringLiteral("")).b(jbrid).b(owed).b(bseqid).b(D).b(userid).b(fsrq).b(now)
            .b(e.remark.trimmed()).done();
    r.run("update t_yh_detail set zc=shown(coalesce(zc,0)+?, 2)/100.0, amount=shown(coalesce(amount,0)+?, 2)/100.0 where yhname=?")
        .b(P).b(-P).b(e.account.trimmed()).done();
    r.run("delete from t_buy_rk").done();
    r.commit();
    return bseqid;
}

PostingYardstick& yardstick(Engine e)
{
    static PostingYardstick ys[2];
    PostingYardstick& y = ys[e == Engine::Postgres ? 1 : 0];
    if (y.name.isEmpty()) {
        y.name = QStringLiteral("20-line purchase receipt");
        y.kind = QStringLiteral("购进入库");
        y.networkBarMs = 300;
        y.fill = [e](Db& db, std::mt19937& rng) { fillReceipt(shop(e), db, rng); };
        y.program = [e](Db& db) { return PostPurchaseReceipt(db, shop(e).entry); };
        y.raw = [e](Db&, Raw& r) { return rawPostReceipt(r, shop(e).entry); };
    }
    return y;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::vector<Engine> engines = BenchEngines();
    for (const Engine e : engines) {
        RequireSameWork(yardstick(e), shop(e).db);
        // The engine, the raw statements kept prepared and prepared anew, in turn: the time is
        // the engine's, the counters the medians of each and the ratio of the engine's to the
        // kept ones' (over every repetition so far).
        benchmark::RegisterBenchmark(e == Engine::Postgres ? "BM_PostReceipt_OnPg" : "BM_PostReceipt",
                                     [e](benchmark::State& state) { TimeInterleaved(state, yardstick(e), shop(e).db); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(bench::Runs(200));
    }
    benchmark::RunSpecifiedBenchmarks();
    for (const Engine e : engines)
        PrintRatio(yardstick(e));
    if (engines.size() == 2)
        PrintEngines(yardstick(Engine::Sqlite), yardstick(Engine::Postgres), 3);
    benchmark::Shutdown();
    for (const Engine e : engines)
        shop(e).db.close();
    return 0;
}
