// The kept totals of a file made before them, built by the named migration in slices that a
// till posts between: the file ends with the buckets a file that always had them holds.
#include "core/login/kepttotals.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30));

struct Document {
    int bseqid;
    const char* ywlx;
    const char* fsrq;
    int goodsid;
    int companyid;
    int userid;
    double amount;  // of each of its two lines; figures are binary fractions, so every sum is exact
};

// A posting as the engine writes it: the lines, then the header, in one transaction.
void post(Db& db, const Document& d)
{
    Transaction t(db);
    for (int i = 0; i < 2; ++i)
        db.exec(QStringLiteral("insert into t_bill_detail(bseqid, ywlx, fsrq, goodsid, companyid, jbrid, userid, cxyid, "
                               "total, amount, ml, cb, jjtc, price) values(:b, :y, :f, :g, :c, 3, :u, 4, 2, :a, :m, :cb, 0.5, :p)"),
                {{QStringLiteral(":b"), d.bseqid},
                 {QStringLiteral(":y"), QString::fromUtf8(d.ywlx)},
                 {QStringLiteral(":f"), QString::fromLatin1(d.fsrq)},
                 {QStringLiteral(":g"), d.goodsid + i},
                 {QStringLiteral(":c"), d.companyid},
                 {QStringLiteral(":u"), d.userid},
                 {QStringLiteral(":a"), d.amount},
                 {QStringLiteral(":m"), d.amount / 4},
                 {QStringLiteral(":cb"), d.amount * 3 / 4},
                 {QStringLiteral(":p"), d.amount / 2 + i}});
    db.exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, fsrq, companyid, userid, amount, mlje, zkje, xjje, ssje, "
                           "zlje, kdsl) values(:b, :y, :f, :c, :u, :a, :m, 0, :a, :a, 0, 1)"),
            {{QStringLiteral(":b"), d.bseqid},
             {QStringLiteral(":y"), QString::fromUtf8(d.ywlx)},
             {QStringLiteral(":f"), QString::fromLatin1(d.fsrq)},
             {QStringLiteral(":c"), d.companyid},
             {QStringLiteral(":u"), d.userid},
             {QStringLiteral(":a"), 2 * d.amount},
             {QStringLiteral(":m"), d.amount / 2}});
    t.commit();
}

void unpost(Db& db, int bseqid)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), bseqid}});
    db.exec(QStringLiteral("delete from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), bseqid}});
    t.commit();
}

// Posted before the file's build: every kind the buckets count, months and quarters apart.
const Document kEarlier[] = {
    {1, "购进入库", "2025-01-05 00:00:00", 10, 7, 1, 100},   {2, "销售出库", "2025-01-05 10:00:00", 10, 8, 1, 40.5},
    {3, "零售出库", "2025-02-14 09:15:00", 11, 0, 2, 12.25}, {4, "零售退回", "2025-02-14 09:40:00", 11, 0, 2, -12.25},
    {5, "购进调价", "2025-04-01 00:00:00", 10, 7, 1, 8},     {6, "零售出库", "2025-04-02 18:00:00", 12, 0, 1, 30},
    {7, "期初入库", "2025-01-01 00:00:00", 13, 7, 1, 64},    {8, "销售退回", "2025-07-09 00:00:00", 10, 8, 2, -20.5},
    {9, "零售出库", "2025-04-02 18:00:00", 10, 0, 2, 6.5},
};
// Posted by a till while the build goes on.
const Document kDuring[] = {
    {20, "零售出库", "2025-02-14 10:00:00", 11, 0, 2, 3.75},
    {21, "销售出库", "2025-04-03 00:00:00", 12, 8, 1, 1000},
    {22, "零售出库", "2026-03-02 09:29:00", 14, 0, 1, 2.5},
};

// Every row of the kept tables, in key order.
QStringList keptRows(Db& db)
{
    QStringList rows;
    for (const QString& table : KeptTotalsTables()) {
        Query q(db, QStringLiteral("select * from %1 order by 1, 2, 3, 4, 5").arg(table));
        q.exec();
        while (q.next()) {
            QStringList values{table};
            // Figures to the millionth the reports read them to: added up in another order,
            // a sum of binary fractions may differ in its last bits.
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                values << (v.isNull() ? QStringLiteral("null")
                                      : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 6) : v.toString());
            }
            rows << values.join(u'|');
        }
    }
    return rows;
}

class KeptTotalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CopyFreshShop(dir.filePath(QStringLiteral("reference.db")));
        CopyFreshShop(dir.filePath(QStringLiteral("old.db")));
        reference.ConnectDatabase(dir.filePath(QStringLiteral("reference.db")));
        old.ConnectDatabase(dir.filePath(QStringLiteral("old.db")));
        for (const Document& d : kEarlier) {
            post(reference, d);
            post(old, d);
        }
        // Kept before the totals came: neither the tables nor their triggers (every trigger
        // of schema.sql keeps one of them).
        QStringList triggers;
        {
            Query q(old, QStringLiteral("select name from sqlite_master where type='trigger'"));
            q.exec();
            while (q.next())
                triggers << q.str(QStringLiteral("name"));
        }
        ASSERT_FALSE(triggers.isEmpty());
        for (const QString& t : triggers)
            old.execScript(QStringLiteral("drop trigger %1").arg(t));
        old.execScript(QStringLiteral("drop table t_bill_sums; drop table t_header_sums; drop table t_kind_sums"));
    }
    void TearDown() override
    {
        till.close();
        old.close();
        reference.close();
    }
    // The named step alone on file, run as the login runs it.
    static MigrationRun runStep(Db& file, const QString& name, const MigrationProgress& progress)
    {
        QVector<Migration> steps;
        for (const Migration& m : Migrations(1, kNow))
            if (m.name == name)
                steps << m;
        return RunMigrations(file, 1, kNow, steps, progress);
    }
    MigrationRun build(const MigrationProgress& progress) { return runStep(old, migration::kKeptTotals, progress); }
    // What the login window is told, kept in told; each time, while documents are left, the
    // till posts the next one, and so does the file it is compared with. Each slice is
    // committed when the window is told of it: the till gets the file (the first time before
    // the step has begun).
    template <size_t N>
    MigrationProgress postingEachTime(const Document (&during)[N], Db& compared, int& posted, QStringList& told)
    {
        return [&, this](const QString& text) {
            told << text;
            if (posted < int(N)) {
                post(till, during[posted]);
                post(compared, during[posted]);
                ++posted;
            }
        };
    }
    QTemporaryDir dir;
    Db reference{QStringLiteral("kept-reference")};
    Db old{QStringLiteral("kept-old")};
    Db till{QStringLiteral("kept-till")};
    ScopedHook<int> fewRows{&SetKeptTotalsSliceRows, 3};
};

}  // namespace

TEST_F(KeptTotalsTest, BuiltInSlicesThatATillPostsBetween)
{
    till.ConnectDatabase(dir.filePath(QStringLiteral("old.db")));
    QStringList told;
    int posted = 0;
    const MigrationRun r = build(postingEachTime(kDuring, reference, posted, told));
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    EXPECT_EQ(r.applied, QStringList{migration::kKeptTotals});
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(keptRows(old), keptRows(reference));
    ASSERT_FALSE(keptRows(reference).isEmpty());
    // 18 lines and 9 headers of 3 rows a slice, each table renamed into place.
    EXPECT_GE(told.size(), 10);
    EXPECT_EQ(told.first(), QStringLiteral("正在整理数据…（建立汇总数据）"));
    EXPECT_EQ(told.at(1), QStringLiteral("正在整理数据…（建立汇总数据 0%）"));
    EXPECT_EQ(told.last(), QStringLiteral("正在整理数据…（建立汇总数据 100%）"));
    EXPECT_EQ(r.notes, QStringList{QStringLiteral("已按以前的单据建立汇总数据：进销汇总、收银汇总、商品跟踪汇总")});
    EXPECT_EQ(old.scalar(QStringLiteral("select count(*) from t_log where czzy='[数据维护]已按以前的单据建立汇总数据：进销汇总、"
                                        "收银汇总、商品跟踪汇总'"))
                  .toInt(),
              1);
    EXPECT_TRUE(MigrationApplied(old, migration::kKeptTotals));
    EXPECT_FALSE(old.scalar(QStringLiteral("select 1 from sqlite_master where name like '%\\_build' escape '\\'")).isValid());
    // The triggers came with the tables: the next posting is kept as in any file.
    post(till, {30, "零售出库", "2026-03-02 10:00:00", 11, 0, 1, 4});
    post(reference, {30, "零售出库", "2026-03-02 10:00:00", 11, 0, 1, 4});
    EXPECT_EQ(keptRows(old), keptRows(reference));
}

// A build the program stopped in the middle of goes on from where it stopped; a document the
// data initialisation took away meanwhile from the rows already added starts the table anew.
TEST_F(KeptTotalsTest, AStoppedBuildResumesAndOneThatLostRowsStartsAgain)
{
    for (int slice = 0; slice < 4; ++slice) {
        Transaction t(old);
        EXPECT_FALSE(KeptTotalsSlice(old).finished);
        t.commit();
    }
    ASSERT_TRUE(old.hasTable(QStringLiteral("t_bill_sums_build")));
    ASSERT_GT(old.scalar(QStringLiteral("select done from t_kept_totals_build where tbl='t_bill_sums'")).toInt(), 0);
    till.ConnectDatabase(dir.filePath(QStringLiteral("old.db")));
    unpost(till, 2);
    unpost(reference, 2);
    const MigrationRun r = build({});
    ASSERT_TRUE(r.failed.isEmpty());
    EXPECT_EQ(keptRows(old), keptRows(reference));
    EXPECT_FALSE(EnsureSummaryBuckets(old));
}

// The same build run in one go outside a login, and the file whose goods months have no
// quarters: a file with all of them is not written.
TEST_F(KeptTotalsTest, EnsureSummaryBucketsBuildsEverySliceAndLeavesACurrentFileAlone)
{
    EXPECT_TRUE(KeptTotalsDue(old));
    EXPECT_TRUE(EnsureSummaryBuckets(old));
    EXPECT_EQ(keptRows(old), keptRows(reference));
    const qint64 changes = old.scalar(QStringLiteral("select total_changes()")).toLongLong();
    EXPECT_FALSE(KeptTotalsDue(old));
    EXPECT_FALSE(EnsureSummaryBuckets(old));
    EXPECT_EQ(old.scalar(QStringLiteral("select total_changes()")).toLongLong(), changes);
    old.exec(QStringLiteral("delete from t_bill_sums where grain='q'"));
    EXPECT_TRUE(EnsureSummaryBuckets(old));
    EXPECT_EQ(keptRows(old), keptRows(reference));
}

namespace {

// Lines on half cents: each document's two lines show a cent more than their figures.
const Document kHalfCents[] = {
    {40, "销售出库", "2025-01-05 10:00:00", 10, 8, 1, 1.005},  {41, "零售出库", "2025-02-14 09:15:00", 11, 0, 2, 2.675},
    {42, "销售退回", "2025-01-20 10:00:00", 12, 8, 1, -0.125}, {43, "购进入库", "2025-03-01 00:00:00", 10, 7, 1, 0.335},
};
// Posted by a till before the step, between its slices and after the bucket was counted.
const Document kHalfCentsDuring[] = {
    {50, "销售出库", "2025-01-06 00:00:00", 10, 8, 1, 0.005},
    {51, "零售出库", "2025-02-15 00:00:00", 11, 0, 2, 0.015},
    {52, "购进入库", "2025-03-02 00:00:00", 10, 7, 1, 0.125},
};

QStringList kindRows(Db& db)
{
    QStringList rows;
    Query q(db, QStringLiteral("select ywlx, yf, n, total, amount from t_kind_sums order by ywlx, yf"));
    q.exec();
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q.str(QStringLiteral("ywlx")), q.str(QStringLiteral("yf")))
                    .arg(q.toInt(QStringLiteral("n")))
                    .arg(q.dbl(QStringLiteral("total")))
                    .arg(q.dbl(QStringLiteral("amount")));
    return rows;
}

}  // namespace

// Goods tracking's kinds as an earlier build kept them (the lines' figures added up), in a file
// that records no rules its kept tables were counted by, are counted anew in whole cents with
// every kept table, a few buckets a slice, while a till posts: the file ends with the buckets
// of a file that always kept them by this build's rules.
TEST_F(KeptTotalsTest, KindsKeptAsFiguresAreCountedAnewInCents)
{
    CopyFreshShop(dir.filePath(QStringLiteral("cents.db")));
    CopyFreshShop(dir.filePath(QStringLiteral("earlier.db")));
    Db cents(QStringLiteral("kept-cents"));
    Db earlier(QStringLiteral("kept-earlier"));
    cents.ConnectDatabase(dir.filePath(QStringLiteral("cents.db")));
    earlier.ConnectDatabase(dir.filePath(QStringLiteral("earlier.db")));
    till.ConnectDatabase(dir.filePath(QStringLiteral("earlier.db")));
    for (const Document& d : kHalfCents) {
        post(cents, d);
        post(earlier, d);
    }
    earlier.execScript(QStringLiteral(
        "delete from t_kind_sums; insert into t_kind_sums select ywlx, coalesce(substr(fsrq, 1, 7), ''), count(*), sum(total), "
        "sum(amount) from t_bill_detail where ywlx is not null group by 1, 2"));
    ASSERT_EQ(earlier.scalar(QStringLiteral("select amount from t_kind_sums where ywlx='销售出库'")).toDouble(), 2.01);
    earlier.exec(QStringLiteral("delete from t_schema_state where name like 'kept:%'"));
    ASSERT_EQ(KeptTablesToCount(earlier).size(), 4);

    int posted = 0;
    QStringList told;
    const MigrationRun r = RunKeptCounts(earlier, 1, kNow, postingEachTime(kHalfCentsDuring, cents, posted, told));
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    EXPECT_EQ(r.notes, QStringList{QStringLiteral("汇总数据已按本版的规则重算：进销汇总、收银汇总、应收应付汇总、商品跟踪汇总")});
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(told.first(), QStringLiteral("正在整理数据…（按本版规则重算汇总数据）"));
    EXPECT_TRUE(KeptTablesToCount(earlier).isEmpty());
    EXPECT_EQ(kindRows(earlier), kindRows(cents));
    EXPECT_EQ(keptRows(earlier).join(u'\n').toStdString(), keptRows(cents).join(u'\n').toStdString());
    // 销售出库 of January: two lines of 1.005 (1.01 each) and two of 0.005 (0.01 each), 2
    // pieces a line.
    EXPECT_EQ(earlier.scalar(QStringLiteral("select amount from t_kind_sums where ywlx='销售出库' and yf='2025-01'")).toDouble(), 204);
    EXPECT_EQ(earlier.scalar(QStringLiteral("select total from t_kind_sums where ywlx='销售出库' and yf='2025-01'")).toDouble(), 800);
    EXPECT_EQ(earlier.scalar(QStringLiteral("select amount from t_kind_sums where ywlx='销售退回'")).toDouble(), -26);
    till.close();
}

// A count anew rolls each dimension's quarters and years up in shares by key where a year's
// months are more than a slice: every rolled-up row comes out as the months give it, a wrong
// one mended and one of no month gone, whichever share its key falls in.
TEST_F(KeptTotalsTest, ACountAnewMendsEveryQuarterAndYearWhateverItsShare)
{
    CopyFreshShop(dir.filePath(QStringLiteral("wrong.db")));
    Db wrong(QStringLiteral("kept-wrong"));
    wrong.ConnectDatabase(dir.filePath(QStringLiteral("wrong.db")));
    for (const Document& d : kEarlier)
        post(wrong, d);
    wrong.execScript(QStringLiteral(
        "update t_bill_sums set n=n+5, amount=amount+1 where grain in ('q','y');"
        "update t_header_sums set n=n+5 where grain in ('q','y');"
        "update t_ledger_sums set n=n+5 where grain in ('q','y');"
        "insert into t_bill_sums(ywlx, dim, grain, yf, k, n, total, amount, ml, cb, jjtc, minprice, maxprice) "
        "values('零售出库', 'g', 'q', '2025-Q3', 999, 1, 2, 3, 0, 0, 0, 1, 1);"
        "delete from t_schema_state where name like 'kept:%'"));
    ASSERT_NE(keptRows(wrong), keptRows(reference));

    QStringList told;
    const MigrationRun r = RunKeptCounts(wrong, 1, kNow, [&told](const QString& text) { told << text; });
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    EXPECT_EQ(keptRows(wrong).join(u'\n').toStdString(), keptRows(reference).join(u'\n').toStdString());
    EXPECT_TRUE(KeptTablesToCount(wrong).isEmpty());
    wrong.close();
}

namespace {

using CountAnewTest = ShopTest;

// The row count the planner's statistics hold for a table: a server's reltuples, a file's
// first figure of SQLite's sqlite_stat1.
int plannedRows(Db& db, bool onServer, const QString& table)
{
    const Params t{{QStringLiteral(":t"), table}};
    if (onServer)
        return db.scalar(QStringLiteral("select reltuples from pg_class where relname=:t and relkind='r'"), t).toInt();
    return db.scalar(QStringLiteral("select stat from sqlite_stat1 where tbl=:t limit 1"), t).toString().section(u' ', 0, 0).toInt();
}

}  // namespace

// A count anew writes every row of the tables it counts: their planner's statistics are taken
// anew once it is done, so that the reports read them by plans for what they hold now.
TEST_F(CountAnewTest, TheTablesCountedAnewHaveTheirStatisticsAnew)
{
    // Statistics taken while the shop had no documents, then the documents.
    db().execScript(QStringLiteral("analyze"));
    for (const Document& d : kEarlier)
        post(db(), d);
    db().execScript(QStringLiteral("delete from t_schema_state where name like 'kept:%'"));
    const QStringList counted = KeptTablesToCount(db());
    ASSERT_FALSE(counted.isEmpty());

    const MigrationRun r = RunKeptCounts(db(), 1, kNow, {});
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    for (const QString& table : counted) {
        const int rows = db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
        ASSERT_GT(rows, 0) << table.toStdString();
        EXPECT_EQ(plannedRows(db(), shop->onServer(), table), rows) << table.toStdString();
    }
}
