/*
 * Generates a synthetic shop's SQLite file for the benchmarks and hands out the paths of such
 * shops, generating each one at most once per folder. GenerateShop fills a freshly created shop in
 * one transaction from a fixed-seed generator. It writes a class tree, stores, partner classes,
 * employees, partners, goods with prices and stock, and members. It then writes documents of
 * weighted business kinds with their lines, headers and, for trade kinds, settlement rows.
 * generatedShop chooses the path, makes programs take turns through a lock file, generates under a
 * temporary name and renames it. It then brings every file up to the schema a login would leave.
 * SYT_BENCH_SMOKE shrinks repetitions, counts and shop sizes for a quick pass.
 */
#include "gen/shopgen.h"

#include "core/data/db.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/shell/newshop.h"
#include "core/util/pinyin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <cstdio>
#include <algorithm>
#include <random>

namespace syt::bench {

namespace {

// These lists are indexed by an id modulo their size, so names repeat in a fixed cycle.
const QStringList kBrands = {"马可波罗", "东鹏", "诺贝尔", "蒙娜丽莎", "冠珠", "欧神诺", "新中源", "金意陶",
                             "宏宇", "箭牌", "汇亚", "萨米特"};
const QStringList kKinds = {"抛光砖", "仿古砖", "瓷片", "地砖", "大理石", "微晶石", "木纹砖", "马赛克",
                            "外墙砖", "防滑砖"};
const QStringList kSizes = {"600x600", "800x800", "300x600", "300x300", "750x1500", "400x800", "1200x600"};
const QStringList kGrades = {"优等品", "一等品", "合格品"};
const QStringList kUnits = {"箱", "片", "件"};
const QStringList kStores = {"总仓", "一号库", "二号库", "门店", "展厅", "外仓"};
const QStringList kCities = {"佛山", "广州", "深圳", "东莞", "中山", "珠海", "江门", "肇庆"};

// sign multiplies each line's quantity, so a kind with -1 books negative quantities and amounts.
// weight is a share of the documents: the table's weights add up to 100.
struct Kind {
    const char* ywlx;
    int sign;
    int weight;
};
// Every business type, weighted roughly like a shop's year.
const Kind kDocKinds[] = {
    {"购进入库", 1, 14}, {"购进退货", -1, 2}, {"销售出库", 1, 18}, {"销售退回", -1, 2}, {"零售出库", 1, 40},
    {"零售退回", -1, 3}, {"盘点盈亏", 1, 2}, {"库存报溢", 1, 1}, {"异动入库", 1, 2}, {"异动出库", -1, 2},
    {"异动移入", 1, 2}, {"异动移出", -1, 2}, {"采购订单", 1, 4}, {"销售订单", 1, 4}, {"期初入库", 1, 1},
    {"购进调价", 1, 1},
};

}  // namespace

bool SmokeRun()
{
    // Any non-zero integer turns smoke on; an unset or non-numeric value reads as 0.
    return qEnvironmentVariableIntValue("SYT_BENCH_SMOKE") != 0;
}

int Runs(int n)
{
    return SmokeRun() ? 1 : n;
}

int Scaled(int n)
{
    // Example: 5000 becomes 5 in a smoke run and 500 becomes 1, since max keeps at least one.
    return SmokeRun() ? std::max(1, n / 1000) : n;
}

QString BenchFolder()
{
    // SYT_BENCH_DIR, else the executable's folder; mkpath makes it when it is missing and leaves
    // it as it is when it exists.
    QString folder = qEnvironmentVariable("SYT_BENCH_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    QDir().mkpath(folder);
    return folder;
}

void GenerateShop(const QString& path, const GenOptions& o)
{
    CreateShopDatabase(path);
    Db db(QStringLiteral("bench-gen"));
    db.ConnectDatabase(path);
    // Synchronous off and temp tables in memory only speed up the bulk insert. A crash mid-way
    // leaves the .gen file, which generatedShop removes before the next try.
    db.execScript(QStringLiteral("PRAGMA synchronous=OFF"));
    db.execScript(QStringLiteral("PRAGMA temp_store=MEMORY"));
    // A fixed seed: with the same options and the same standard library, two generations write the
    // same rows.
    std::mt19937 rng(20260101);
    // Gives 0..n-1 by modulo, so n must be positive: options need at least one employee, partner,
    // member and goods row.
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    auto money = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };

    Transaction t(db);
    // Class tree: 全部 > kind > brand-kind.
    {
        // 10 kinds under the root, each with 12 brand-kind classes: 130 goods classes in all, and
        // every goods row's class is one of them.
        for (const QString& k : kKinds) {
            Query(db, QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values(:a,'全部',0)"))
                .bind(QStringLiteral(":a"), k)
                .exec();
            for (const QString& b : kBrands) {
                Query q2(db, QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values(:a,:b,0)"));
                q2.bind(QStringLiteral(":a"), b + k).bind(QStringLiteral(":b"), k).exec();
            }
        }
        for (const QString& s : kStores)
            Query(db, QStringLiteral("insert into t_store_info(store,parentname,IsBase) values(:a,'全部',0)"))
                .bind(QStringLiteral(":a"), s)
                .exec();
        for (const char* c : {"供应商", "批发客户", "工程客户"})
            Query(db, QStringLiteral("insert into t_kh_class(khmc,parentname,IsBase) values(:a,'全部',0)"))
                .bind(QStringLiteral(":a"), QString::fromUtf8(c))
                .exec();
    }
    // Employees (handlers, cashiers, promoters).
    for (int i = 0; i < o.employees; ++i) {
        // userid starts at 2 (i + 2), matching the 2 + pick(employees) the documents draw; userbh
        // starts at 100.
        const QString name = QStringLiteral("员工%1").arg(i + 1);
        Query q(db, QStringLiteral("insert into t_user_info(userid,userbh,name,pym,bm) values(:a,:b,:c,:d,'全部')"));
        q.bind(QStringLiteral(":a"), i + 2)
            .bind(QStringLiteral(":b"), QStringLiteral("%1").arg(100 + i))
            .bind(QStringLiteral(":c"), name)
            .bind(QStringLiteral(":d"), PinyinInitials(name))
            .exec();
    }
    // Partners.
    for (int i = 1; i <= o.partners; ++i) {
        // City, brand, suffix and the number make each name unique. A partner whose number divides
        // by 3 takes the first class inserted above and the supplier suffix; the others take the
        // second class.
        const QString name = kCities[i % kCities.size()] + kBrands[i % kBrands.size()] +
                             (i % 3 == 0 ? QStringLiteral("陶瓷有限公司") : QStringLiteral("建材店")) +
                             QString::number(i);
        Query q(db, QStringLiteral("insert into t_company_info(companyid,companyinfo,khmc,pym,sf,khh) "
                                   "values(:a,:b,:c,:d,'广东','工商银行')"));
        q.bind(QStringLiteral(":a"), i)
            .bind(QStringLiteral(":b"), name)
            .bind(QStringLiteral(":c"), i % 3 == 0 ? QStringLiteral("供应商") : QStringLiteral("批发客户"))
            .bind(QStringLiteral(":d"), PinyinInitials(name))
            .exec();
    }
    // Goods with prices and stock.
    {
        for (int id = 1; id <= o.goods; ++id) {
            // Example: id 25 has brand 25 % 12 = 1 and kind (25 / 12) % 10 = 2, so its class is a
            // brand-kind class written in the tree.
            const QString brand = kBrands[id % kBrands.size()];
            const QString kind = kKinds[(id / kBrands.size()) % kKinds.size()];
            const QString company = brand + kind;
            // Truncated to cents: 123.4567 becomes 12345 and then 123.45.
            const double cost = double(int(money(20, 300) * 100)) / 100;
            Query q(db, QStringLiteral(
                            "insert into t_goods_info(goodsid,company,spec,cc,jj,color,unit,class,tm,zbtm,pym,hsdw,"
                            "hssl,ckjj,cksj,kcsx,kcxx) values(:id,:company,:spec,:cc,:jj,:color,:unit,:class,:tm,:zbtm,"
                            ":pym,'片',:hssl,:ckjj,:cksj,:kcsx,:kcxx)"));
            q.bind(QStringLiteral(":id"), id)
                .bind(QStringLiteral(":company"), company)
                .bind(QStringLiteral(":spec"), kCities[id % kCities.size()])
                .bind(QStringLiteral(":cc"), kSizes[id % kSizes.size()])
                .bind(QStringLiteral(":jj"), QStringLiteral("S%1").arg(id % 500, 3, 10, QLatin1Char('0')))
                .bind(QStringLiteral(":color"), kGrades[id % kGrades.size()])
                .bind(QStringLiteral(":unit"), kUnits[id % kUnits.size()])
                .bind(QStringLiteral(":class"), brand + kind)
                .bind(QStringLiteral(":tm"), QStringLiteral("69%1").arg(id, 11, 10, QLatin1Char('0')))
                .bind(QStringLiteral(":zbtm"), QString::number(100000 + id))
                .bind(QStringLiteral(":pym"), PinyinInitials(company))
                .bind(QStringLiteral(":hssl"), id % 3 == 0 ? 4.0 : 0.0)
                .bind(QStringLiteral(":ckjj"), cost)
                .bind(QStringLiteral(":cksj"), cost * 1.4)
                .bind(QStringLiteral(":kcsx"), 500.0)
                .bind(QStringLiteral(":kcxx"), id % 10 == 0 ? 20.0 : 0.0)
                .exec();
            // Two price levels, jgclid 1 and 2, at 1.5 and 1.4 times cost.
            for (int s = 1; s <= 2; ++s) {
                Query p(db, QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(:a,:b,:c,:d)"));
                p.bind(QStringLiteral(":a"), id)
                    .bind(QStringLiteral(":b"), s)
                    .bind(QStringLiteral(":c"), s == 1 ? QStringLiteral("零售价") : QStringLiteral("会员价"))
                    .bind(QStringLiteral(":d"), cost * (s == 1 ? 1.5 : 1.4))
                    .exec();
            }
            // A whole quantity from 0 to 299, the same in t_stock, the warehouses and t_jxc.
            const double qty = double(pick(300));
            db.exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:a,:b,:c,:d)"),
                    {{QStringLiteral(":a"), id}, {QStringLiteral(":b"), qty}, {QStringLiteral(":c"), qty * cost},
                     {QStringLiteral(":d"), cost}});
            // Clamped to 1..6, the number of warehouses; (id + s) % 6 then gives distinct
            // warehouses to one goods row.
            const int stores = std::clamp(o.storesPerGoods, 1, int(kStores.size()));
            for (int s = 0; s < stores; ++s) {
                // The first warehouse holds what the others leave.
                const double part = s == 0 ? qty - double(int(qty / stores)) * (stores - 1) : double(int(qty / stores));
                db.exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values(:s,:a,:b,:c,:d)"),
                        {{QStringLiteral(":s"), kStores[(id + s) % kStores.size()]}, {QStringLiteral(":a"), id},
                         {QStringLiteral(":b"), part}, {QStringLiteral(":c"), part * cost}, {QStringLiteral(":d"), cost}});
            }
            db.exec(QStringLiteral("insert into t_jxc(goodsid,total,amount) values(:a,:b,:c)"),
                    {{QStringLiteral(":a"), id}, {QStringLiteral(":b"), qty}, {QStringLiteral(":c"), qty * cost}});
        }
    }
    // Members.
    for (int i = 1; i <= o.members; ++i) {
        const QString name = QStringLiteral("会员%1").arg(i);
        // Example: member 7 gets the card VIP000007.
        db.exec(QStringLiteral("insert into t_member(memberid,card,member,pym,hydj,jdrq,jf,dzqb) "
                               "values(:a,:b,:c,:d,'普通会员','2025-01-01 00:00:00',0,0)"),
                {{QStringLiteral(":a"), i}, {QStringLiteral(":b"), QStringLiteral("VIP%1").arg(i, 6, 10, QLatin1Char('0'))},
                 {QStringLiteral(":c"), name}, {QStringLiteral(":d"), PinyinInitials(name)}});
    }

    // Documents.
    int totalWeight = 0;
    for (const Kind& k : kDocKinds)
        totalWeight += k.weight;
    const QDate first = QDate::fromString(o.firstDay, QStringLiteral("yyyy-MM-dd"));
    // Both statements are prepared once and bound again for every row.
    Query line(db, QStringLiteral(
                       "insert into t_bill_detail(bseqid,goodsid,ywlx,companyid,price,total,amount,userid,jbrid,store,"
                       "tjyf,fsrq,czrq,cb,ml,mll,jjtc,memberid,cxyid) values(:b,:g,:y,:c,:p,:t,:a,:u,:j,:s,:m,:f,:z,"
                       ":cb,:ml,:mll,:jjtc,:mem,:cxy)"));
    Query header(db, QStringLiteral(
                         "insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,yhje,userid,jbrid,store,fsrq,"
                         "czrq,bz,xjje,ssje,zlje,kdsl) values(:b,:y,:c,:a,:yjs,:wjs,0,:u,:j,:s,:f,:z,'',:x,:x,0,:k)"));
    // Rounded up: 10 lines at 4 per document make 3 documents, and the last holds 2 through the
    // min below.
    const int docs = (o.lines + o.linesPerDocument - 1) / o.linesPerDocument;
    int written = 0;
    int jsSeq = 0;
    for (int doc = 1; doc <= docs && written < o.lines; ++doc) {
        // Weighted choice. w falls in 0..99 and each kind's weight is subtracted until w falls
        // below one. For w = 20: not below 14, so w = 6; not below 2, so w = 4; below 18, so the
        // third kind.
        int w = pick(totalWeight);
        const Kind* kind = &kDocKinds[0];
        for (const Kind& k : kDocKinds) {
            if (w < k.weight) {
                kind = &k;
                break;
            }
            w -= k.weight;
        }
        const QString ywlx = QString::fromUtf8(kind->ywlx);
        const bool retail = ywlx.startsWith(QStringLiteral("零售"));
        // Documents spread evenly over the days, the last one landing on firstDay + days. Example:
        // 1000 documents over 365 days put document 500 on day 182. qint64 keeps doc * days from
        // overflowing.
        const QDate day = first.addDays(qint64(doc) * o.days / docs);
        const QString fsrq = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        // An hour from 9 to 18 and a minute from 0 to 59, both zero-padded.
        const QString czrq = day.toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral(" %1:%2:00").arg(9 + pick(10), 2, 10, QLatin1Char('0')).arg(pick(60), 2, 10, QLatin1Char('0'));
        const QString tjyf = day.toString(QStringLiteral("yyyy-MM"));
        // A retail document has no partner and no handler (0) but a promoter; any other document
        // has the reverse.
        const int company = retail ? 0 : 1 + pick(o.partners);
        const int user = 2 + pick(o.employees);
        const int jbr = retail ? 0 : 2 + pick(o.employees);
        const int cxy = retail ? 2 + pick(o.employees) : 0;
        // About a third of retail documents (pick(3) == 0) name a member; the rest bind a null
        // QVariant.
        const QVariant member = retail && pick(3) == 0 ? QVariant(1 + pick(o.members)) : QVariant();
        const QString store = kStores[pick(kStores.size())];
        // The money in whole cents, as a posting books it.
        qint64 docCents = 0;
        const int n = std::min(o.linesPerDocument, o.lines - written);
        for (int l = 0; l < n; ++l) {
            const int goods = 1 + pick(o.goods);
            // Prices are whole cents, so amounts stay exact. 12345 cents at qty -3 give amount
            // -370.35 and add -37035 to docCents.
            const qint64 priceCents = qint64(money(20, 400) * 100);
            const double price = double(priceCents) / 100;
            const int qty = kind->sign * (1 + pick(20));
            const double amount = double(priceCents * qty) / 100;
            // The cost is 70% of the amount, which leaves a 30% margin, the mll bound below.
            const double cost = amount * 0.7;
            line.bind(QStringLiteral(":b"), doc)
                .bind(QStringLiteral(":g"), goods)
                .bind(QStringLiteral(":y"), ywlx)
                .bind(QStringLiteral(":c"), company)
                .bind(QStringLiteral(":p"), price)
                .bind(QStringLiteral(":t"), double(qty))
                .bind(QStringLiteral(":a"), amount)
                .bind(QStringLiteral(":u"), user)
                .bind(QStringLiteral(":j"), jbr)
                .bind(QStringLiteral(":s"), store)
                .bind(QStringLiteral(":m"), tjyf)
                .bind(QStringLiteral(":f"), fsrq)
                .bind(QStringLiteral(":z"), czrq)
                .bind(QStringLiteral(":cb"), cost)
                .bind(QStringLiteral(":ml"), amount - cost)
                .bind(QStringLiteral(":mll"), 30.0)
                .bind(QStringLiteral(":jjtc"), 0.0)
                .bind(QStringLiteral(":mem"), member)
                .bind(QStringLiteral(":cxy"), cxy)
                .exec();
            docCents += priceCents * qty;
        }
        written += n;
        // A day's opening stock is paid in full as it is posted; others half the time.
        const bool inFull = retail || pick(2) != 0 || ywlx == QStringLiteral("期初入库");
        // Integer halving rounds toward zero: 12345 cents give 6172 paid and 61.73 open; -12345
        // gives -6172.
        const qint64 paidCents = inFull ? docCents : docCents / 2;
        const double docAmount = double(docCents) / 100;
        const double paid = double(paidCents) / 100;
        const double open = double(docCents - paidCents) / 100;
        header.bind(QStringLiteral(":b"), doc)
            .bind(QStringLiteral(":y"), ywlx)
            .bind(QStringLiteral(":c"), company)
            .bind(QStringLiteral(":a"), docAmount)
            .bind(QStringLiteral(":yjs"), paid)
            .bind(QStringLiteral(":wjs"), open)
            .bind(QStringLiteral(":u"), user)
            .bind(QStringLiteral(":j"), retail ? cxy : jbr)
            .bind(QStringLiteral(":s"), store)
            .bind(QStringLiteral(":f"), fsrq)
            .bind(QStringLiteral(":z"), czrq)
            .bind(QStringLiteral(":x"), retail ? QVariant(docAmount) : QVariant())
            .bind(QStringLiteral(":k"), retail && kind->sign > 0 ? QVariant(1) : QVariant())
            .exec();
        // The first four kinds are trade. The two starting with the purchase prefix are booked as
        // payable, the other two as receivable.
        const bool trade = ywlx == QStringLiteral("购进入库") || ywlx == QStringLiteral("购进退货") ||
                           ywlx == QStringLiteral("销售出库") || ywlx == QStringLiteral("销售退回");
        if (trade) {
            const bool buy = ywlx.startsWith(QStringLiteral("购进"));
            // jsSeq numbers only the trade documents' settlement rows, 1, 2, 3 and so on.
            ++jsSeq;
            db.exec(QStringLiteral("insert into t_js_detail(jslx,ywlx,bseqid,companyid,amount,jsamount,yhje,yjs,wjs,"
                                   "userid,jbrid,fsrq,czrq,jsbseqid) values(:l,:y,:b,:c,:a,:p,0,:p,:w,:u,:j,:f,:z,:n)"),
                    {{QStringLiteral(":l"), buy ? QStringLiteral("应付") : QStringLiteral("应收")},
                     {QStringLiteral(":y"), ywlx}, {QStringLiteral(":b"), doc}, {QStringLiteral(":c"), company},
                     {QStringLiteral(":a"), docAmount}, {QStringLiteral(":p"), paid},
                     {QStringLiteral(":w"), open}, {QStringLiteral(":u"), user},
                     {QStringLiteral(":j"), jbr}, {QStringLiteral(":f"), fsrq}, {QStringLiteral(":z"), czrq},
                     {QStringLiteral(":n"), jsSeq}});
            // Both doubles come from whole cents, so they differ exactly when paidCents differs
            // from docCents, i.e. when half was paid.
            if (paid != docAmount)
                db.exec(QStringLiteral("insert into %1(ywlx,bseqid,companyid,amount,yhje,yjs,wjs,fsrq) "
                                       "values(:y,:b,:c,:a,0,:p,:w,:f)")
                            .arg(buy ? QStringLiteral("t_yfjs_detail") : QStringLiteral("t_ysjs_detail")),
                        {{QStringLiteral(":y"), ywlx}, {QStringLiteral(":b"), doc}, {QStringLiteral(":c"), company},
                         {QStringLiteral(":a"), docAmount}, {QStringLiteral(":p"), paid},
                         {QStringLiteral(":w"), open}, {QStringLiteral(":f"), fsrq}});
        }
    }
    t.commit();
    // Run after the commit, so the statistics cover every row written.
    db.execScript(QStringLiteral("ANALYZE"));
}

namespace {

// A smoke run's shop: the same kinds of rows, a thousandth of the lines and a hundredth of the
// goods, so that every program finds what it looks for in a second or two.
GenOptions smokeOptions(GenOptions o)
{
    // Example: 20000 goods become 200 and 3000 become 30, raised to the floor of 60.
    o.goods = std::max(60, o.goods / 100);
    o.partners = std::max(12, o.partners / 10);
    o.members = std::max(20, o.members / 100);
    o.lines = std::max(1000, o.lines / 1000);
    return o;
}

QString generatedShop(const char* env, const QString& name, const GenOptions& given)
{
    const bool smoke = SmokeRun();
    const GenOptions options = smoke ? smokeOptions(given) : given;
    // A smoke run ignores the variable, so it never opens a full-size shop named there.
    QString path = env && !smoke ? qEnvironmentVariable(env) : QString();
    if (path.isEmpty())
        path = BenchFolder() + u'/' + (smoke ? QStringLiteral("smoke-") : QString()) + name;
    // Programs started together (the smoke run) wait for the one that makes the shop.
    QLockFile lock(path + QStringLiteral(".lock"));
    // With 0 the lock never goes stale through age, so a generation that runs long is not taken
    // over by a program waiting on it.
    lock.setStaleLockTime(0);
    lock.lock();
    // Generated under .gen and then renamed, so a file at path is always a finished shop; a
    // program that waited finds it and skips generation.
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "generating the benchmark shop at %s ...\n", qPrintable(path));
        const QString tmp = path + QStringLiteral(".gen");
        QFile::remove(tmp);
        GenerateShop(tmp, options);
        QFile::rename(tmp, path);
    }
    // A shop generated before a summary table, the tills' own carts, the current triggers or
    // the member summary's index came gets them as a login would give them.
    Db db(QStringLiteral("bench-buckets"));
    db.ConnectDatabase(path);
    QElapsedTimer timer;
    timer.start();
    if (EnsureSummaryBuckets(db))
        std::fprintf(stderr, "made the summary buckets of %s in %.1f s\n", qPrintable(path), timer.elapsed() / 1000.0);
    EnsureWorkstationColumns(db);
    EnsureSchemaTriggers(db);
    EnsureMemberFiguresIndex(db);
    // The partners' statement buckets and goods tracking's kinds in cents, built and recorded
    // as the login's steps do it.
    for (const Migration& m : Migrations(1, QDateTime(QDate(2026, 12, 31), QTime(23, 0)))) {
        if (m.name != migration::kLedgerSums && m.name != migration::kKindSumsInCents)
            continue;
        timer.restart();
        if (!RunMigrations(db, 1, QDateTime(QDate(2026, 12, 31), QTime(23, 0)), {m}).applied.isEmpty())
            std::fprintf(stderr, "ran %s on %s in %.1f s\n", qPrintable(m.name), qPrintable(path), timer.elapsed() / 1000.0);
    }
    // The connection is closed before the lock is released, so the next program opens a file
    // nobody is writing.
    db.close();
    lock.unlock();
    return path;
}

}  // namespace

QString BenchShopPath()
{
    return generatedShop("SYT_BENCH_DB", QStringLiteral("bench-shop.db"), GenOptions());
}

QString BenchGoodsShopPath()
{
    GenOptions o;
    // A goods-heavy shop: 100000 goods and 100000 lines.
    o.goods = 100000;
    o.lines = 100000;
    return generatedShop("SYT_BENCH_GOODS_DB", QStringLiteral("bench-goods-100k.db"), o);
}

QString BenchShop100kPath()
{
    GenOptions o;
    o.goods = 2000;
    o.partners = 100;
    o.members = 500;
    // In a smoke run the name says 500, but smokeOptions raises 500 lines to max(1000, 0) = 1000,
    // and the file is smoke-bench-move-500.db.
    o.lines = SmokeRun() ? 500 : 100000;
    o.days = 120;
    return BenchShopPath(QStringLiteral("bench-move-%1.db").arg(o.lines), o);
}

QString BenchShopPath(const QString& fileName, const GenOptions& options)
{
    // No environment variable is asked, so the path is always in the bench folder.
    return generatedShop(nullptr, fileName, options);
}

}  // namespace syt::bench
