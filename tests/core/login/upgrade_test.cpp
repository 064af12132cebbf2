#include "core/data/schemaobjects.h"
#include "core/data/writerguard.h"
#include "core/login/kepttotals.h"
#include "core/login/login.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/util/scopedhook.h"
#include "support/driver_run.h"
#include "support/fixtures.h"
#include "support/old_shop.h"
#include "support/trading.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

// The definition of a table as SQLite keeps it, and of each of its columns.
QString tableSql(Db& db, const QString& table)
{
    return db.scalar(QStringLiteral("select sql from sqlite_master where type='table' and name=:a collate nocase"),
                     {{QStringLiteral(":a"), table}})
        .toString();
}

QStringList indexSql(Db& db, const QString& table)
{
    QStringList out;
    Query q(db, QStringLiteral("select sql from sqlite_master where type='index' and tbl_name=:a and sql is not null order by name"));
    q.bind(QStringLiteral(":a"), table).exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString columnInfo(Db& db, const QString& table, const QString& column)
{
    Query q(db, QStringLiteral("select type, \"notnull\", dflt_value from pragma_table_info(:t) where name=:c"));
    q.bind(QStringLiteral(":t"), table).bind(QStringLiteral(":c"), column).exec();
    if (!q.next())
        return QStringLiteral("<missing>");
    return q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
}

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fresh = std::make_unique<Db>(QStringLiteral("upgrade-fresh"));
        CopyFreshShop(dir.filePath(QStringLiteral("fresh.db")));
        fresh->ConnectDatabase(dir.filePath(QStringLiteral("fresh.db")));
    }
    void openOld(const OldShopOptions& o)
    {
        MakeOldShop(dir.filePath(QStringLiteral("old.db")), o);
        old = std::make_unique<Db>(QStringLiteral("upgrade-old"));
        old->ConnectDatabase(dir.filePath(QStringLiteral("old.db")));
    }
    QTemporaryDir dir;
    std::unique_ptr<Db> fresh;
    std::unique_ptr<Db> old;
};

}  // namespace

TEST_F(UpgradeTest, OldFileGetsTheTablesAndColumnsOfANewOne)
{
    openOld({OldVersion::Empty});
    for (const QString& t : UpgradeTables())
        ASSERT_FALSE(old->hasTable(t)) << qPrintable(t);
    for (const QString& tc : UpgradeColumns())
        ASSERT_FALSE(old->hasColumn(tc.section(u'.', 0, 0), tc.section(u'.', 1))) << qPrintable(tc);

    UpgradeSchema(*old);

    for (const QString& t : UpgradeTables()) {
        // The writers' rule comes with the generation, at the end of the login.
        EXPECT_EQ(tableSql(*old, t), WithoutWriterGuard(tableSql(*fresh, t))) << qPrintable(t);
        EXPECT_EQ(indexSql(*old, t), indexSql(*fresh, t)) << qPrintable(t);
    }
    for (const QString& tc : UpgradeColumns()) {
        const QString t = tc.section(u'.', 0, 0), c = tc.section(u'.', 1);
        EXPECT_EQ(columnInfo(*old, t, c), columnInfo(*fresh, t, c)) << qPrintable(tc);
    }
    EXPECT_EQ(SchemaVersion(*old), QStringLiteral("235"));
    // The views, the key views of the postings among them, are those of a new file.
    Query views(*fresh, QStringLiteral("select name, sql from sqlite_master where type='view' order by name"));
    views.exec();
    int n = 0;
    while (views.next()) {
        ++n;
        EXPECT_EQ(old->scalar(QStringLiteral("select sql from sqlite_master where type='view' and name=:a"),
                              {{QStringLiteral(":a"), views.str(QStringLiteral("name"))}})
                      .toString(),
                  views.str(QStringLiteral("sql")))
            << qPrintable(views.str(QStringLiteral("name")));
    }
    EXPECT_GT(n, 20);
    // The added columns are usable with the defaults of a new file.
    old->exec(QStringLiteral("insert into t_jxc(goodsid) values(1)"));
    EXPECT_EQ(old->scalar(QStringLiteral("select totaltj from t_jxc where goodsid=1")).toDouble(), 0.0);

    // A second run finds everything and changes nothing.
    const QString before = tableSql(*old, QStringLiteral("t_sale"));
    UpgradeSchema(*old);
    EXPECT_EQ(tableSql(*old, QStringLiteral("t_sale")), before);
}

TEST_F(UpgradeTest, TableNamesIgnoreLetterCaseAndColumnsAreAddedToExistingTables)
{
    openOld({OldVersion::Empty, /*upperCaseScheduleTable=*/true});
    UpgradeSchema(*old);
    EXPECT_EQ(old->scalar(QStringLiteral("select count(*) from sqlite_master where name like 't_rc'")).toInt(), 1);
    EXPECT_EQ(old->columnNames(QStringLiteral("T_RC")),
              QStringList({QStringLiteral("ID"), QStringLiteral("txtime"), QStringLiteral("bz"), QStringLiteral("mr")}));
    EXPECT_EQ(columnInfo(*old, QStringLiteral("T_RC"), QStringLiteral("mr")),
              columnInfo(*fresh, QStringLiteral("t_rc"), QStringLiteral("mr")));
}

TEST_F(UpgradeTest, FailedStepLeavesTheFileAndItsVersionAsTheyWere)
{
    openOld({OldVersion::Empty, false, /*withoutSaleTable=*/true});
    EXPECT_THROW(UpgradeSchema(*old), DbError);
    EXPECT_EQ(SchemaVersion(*old), QString());
    EXPECT_FALSE(old->hasTable(QStringLiteral("t_buy_tj")));
    EXPECT_FALSE(old->hasColumn(QStringLiteral("t_jxc"), QStringLiteral("totaltj")));
    EXPECT_FALSE(old->inTransaction());
    // Once the cause is gone the next run does the whole upgrade.
    old->execScript(QStringLiteral("create table t_sale(ID integer primary key autoincrement, goodsid integer)"));
    UpgradeSchema(*old);
    EXPECT_EQ(SchemaVersion(*old), QStringLiteral("235"));
    EXPECT_TRUE(old->hasTable(QStringLiteral("t_buy_tj")));
}

TEST_F(UpgradeTest, VersionColumnIsAddedWhenMissing)
{
    openOld({OldVersion::Missing});
    ASSERT_FALSE(old->hasColumn(QStringLiteral("t_jbsz"), QStringLiteral("BBH")));
    EnsureVersionColumn(*old);
    EXPECT_EQ(columnInfo(*old, QStringLiteral("t_jbsz"), QStringLiteral("BBH")),
              columnInfo(*fresh, QStringLiteral("t_jbsz"), QStringLiteral("BBH")));
    EXPECT_EQ(SchemaVersion(*old), QString());
    EnsureVersionColumn(*old);  // present now: nothing to do
}

TEST_F(UpgradeTest, SettingsTableWithoutRowReadsEmpty)
{
    fresh->exec(QStringLiteral("delete from t_jbsz"));
    EXPECT_EQ(SchemaVersion(*fresh), QString());
    UpgradeSchema(*fresh);  // nothing to record, nothing fails
    EXPECT_EQ(SchemaVersion(*fresh), QString());
}

TEST(SchemaNeedsUpgrade, Versions)
{
    const struct {
        const char* version;
        bool needs;
    } cases[] = {{"", true}, {"  ", true}, {"100", true}, {"234", true}, {"235", false}, {" 235 ", false}, {"236", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SchemaNeedsUpgrade(QString::fromLatin1(c.version)), c.needs) << c.version;
    EXPECT_THROW(SchemaNeedsUpgrade(QStringLiteral("abc")), DbError);
    EXPECT_THROW(SchemaNeedsUpgrade(QStringLiteral("2.35")), DbError);
}

// A file at this version made by an earlier build keeps that build's views until a login
// makes them anew; a current file is left alone.
TEST_F(UpgradeTest, ViewsOfAnEarlierBuildAreMadeAnewOnce)
{
    Db& db = *fresh;
    const auto schemaVersion = [&db] { return db.scalar(QStringLiteral("pragma schema_version")).toLongLong(); };
    const qint64 current = schemaVersion();
    EXPECT_FALSE(EnsureSchemaViews(db));
    EXPECT_EQ(schemaVersion(), current);

    // The cash book's row source as an earlier build had it: the cash book alone.
    db.execScript(QStringLiteral("drop view t_sz_detail_detail"));
    db.execScript(QStringLiteral("create view t_sz_detail_detail as select sz.*, null as companyinfo, null as pym, "
                                 "null as \"t_jbr.name\", null as jbrname from t_sz_detail sz"));
    db.execScript(QStringLiteral("drop view t_header"));
    db.exec(QStringLiteral("insert into t_company_info(companyid, companyinfo) values(7, '华南陶瓷厂')"));
    db.exec(QStringLiteral("insert into t_sz_detail(szlb, szxm, companyid, sr, srzh) values('收入', '收销售款', 7, 120, '现金')"));
    EXPECT_TRUE(db.scalar(QStringLiteral("select companyinfo from t_sz_detail_detail")).isNull());
    EXPECT_TRUE(EnsureSchemaViews(db));
    EXPECT_EQ(db.scalar(QStringLiteral("select companyinfo from t_sz_detail_detail")).toString(), QStringLiteral("华南陶瓷厂"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t_header")).toInt(), 0);  // a missing view is made too
    const qint64 mended = schemaVersion();
    EXPECT_FALSE(EnsureSchemaViews(db));
    EXPECT_EQ(schemaVersion(), mended);
}

// A shop of an earlier build has the plain index on member and day: the step puts the member
// summary's covering index, of the members' lines only, in its place once.
TEST(MemberFiguresIndex, TakesThePlaceOfThePlainIndexOnce)
{
    TempShop shop;
    Db& db = shop.db();
    db.exec(QStringLiteral("drop index ix_detail_member_sums"));
    db.exec(QStringLiteral("create index ix_detail_member on t_bill_detail(memberid, fsrq)"));

    EXPECT_TRUE(EnsureMemberFiguresIndex(db));
    EXPECT_FALSE(db.hasIndex(QStringLiteral("ix_detail_member")));
    ASSERT_TRUE(db.hasIndex(QStringLiteral("ix_detail_member_sums")));
    EXPECT_FALSE(EnsureMemberFiguresIndex(db));

    // The members' lines only, on either engine (the server writes the predicate in brackets).
    const QString def = db.scalar(shop.onServer() ? QStringLiteral("select indexdef from pg_indexes where indexname='ix_detail_member_sums'")
                                                  : QStringLiteral("select sql from sqlite_master where name='ix_detail_member_sums'"))
                            .toString()
                            .toLower()
                            .remove(u'(')
                            .remove(u')');
    EXPECT_TRUE(def.endsWith(QStringLiteral("memberid, fsrq, total, amount, ml, cb, jjtc where memberid is not null"))) << def.toStdString();
}

// A server's shop of an earlier build compares the buckets' kinds without letter case: the
// step makes them plain text once, the buckets keep their figures, and a line posted after it
// adds to its month's bucket rather than making a second one. A file keeps what it has.
TEST(BillSumsKindsPlain, AServersCaselessKindsBecomePlainTextOnce)
{
    TempShop shop;
    Db& db = shop.db();
    const QString line = QStringLiteral("insert into t_bill_detail(bseqid, ywlx, goodsid, total, amount, fsrq) "
                                        "values(1, '零售出库', 7, 1, :a, '2024-03-02 10:00:00')");
    db.exec(line, {{QStringLiteral(":a"), 12.5}});
    const QString bucket = QStringLiteral("select count(*), sum(amount) from t_bill_sums where ywlx='零售出库' and dim='g' and grain='m' and k=7");
    const QString type = QStringLiteral("select udt_name from information_schema.columns where table_schema=current_schema() "
                                        "and table_name='t_bill_sums' and column_name='ywlx'");
    if (!shop.onServer()) {
        EXPECT_FALSE(EnsureBillSumsKindsPlain(db));
        return;
    }
    EXPECT_EQ(db.scalar(type).toString(), QStringLiteral("text"));
    db.exec(QStringLiteral("alter table t_bill_sums alter column ywlx type citext"));

    EXPECT_TRUE(EnsureBillSumsKindsPlain(db));
    EXPECT_EQ(db.scalar(type).toString(), QStringLiteral("text"));
    EXPECT_FALSE(EnsureBillSumsKindsPlain(db));
    db.exec(line, {{QStringLiteral(":a"), 2.25}});
    Query q(db, bucket);
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 14.75);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select amount from bill_sums('零售出库', 'g', '2024-03-01 00:00:00', '2024-03-31 23:59:59')"))
                         .toDouble(),
                     14.75);
}

namespace {

LoginStatus LogIn(const TempShop& shop)
{
    return RunLoginSequence(Db::main(), shop.dbPath(), QStringLiteral("001"), QStringLiteral("666")).status;
}

}  // namespace

// A shop of an earlier build lacks page indexes that came since, on either engine (a kind's
// lines of a new kind on a server, the lines by amount), whatever steps it has applied: every
// login builds them, a server's concurrently while programs go on posting, and builds anew
// one that such a build left unfinished; a login that finds them all builds nothing.
TEST(PageIndexes, EveryLoginBuildsThoseTheDatabaseLacks)
{
    TempShop shop;
    Db& db = shop.db();
    ASSERT_EQ(LogIn(shop), LoginStatus::LoggedIn);  // every step recorded
    // A new shop has every page index of the build (on a server the lines of every kind of
    // the table of kinds, of none and of every day, the kinds' lines by amount and the goods;
    // on a file the lines by amount), however many a later schema adds.
    const int all = int(PageIndexes(db).size());
    const QString valid = shop.onServer() ? QStringLiteral("select count(*) from pg_index i join pg_class c on c.oid = i.indexrelid "
                                                           "where c.relname like 'ix_page_%' and i.indisvalid")
                                          : QStringLiteral("select count(*) from sqlite_master where type='index' and name like 'ix_page_%'");
    ASSERT_EQ(db.scalar(valid).toInt(), all);
    EXPECT_TRUE(MissingPageIndexes(db).isEmpty());
    EXPECT_EQ(EnsurePageIndexes(db), IndexBuild::Current);
    const QString definition = shop.onServer() ? QStringLiteral("select indexdef from pg_indexes where indexname=:i")
                                               : QStringLiteral("select sql from sqlite_master where name=:i");
    const auto made = [&db, &definition](const char* index) {
        return db.scalar(definition, {{QStringLiteral(":i"), QString::fromLatin1(index)}}).toString();
    };
    const QString byAmount = made("ix_page_kind_amount"), retail = made("ix_page_lines_retail_sale");
    EXPECT_TRUE(byAmount.toLower().contains(shop.onServer() ? QStringLiteral("(ywlx, amount nulls first, id nulls first) include (fsrq)")
                                                            : QStringLiteral("(ywlx, amount, id, fsrq)")))
        << byAmount.toStdString();

    db.exec(QStringLiteral("insert into t_bill_detail(bseqid, ywlx, goodsid, total, amount, fsrq) "
                           "values(1, '零售出库', 7, 1, 2, '2024-03-02 10:00:00'), (2, '零售出库', 8, 1, 2, '2024-03-02 10:00:00')"));
    db.exec(QStringLiteral("drop index ix_page_kind_amount"));
    if (shop.onServer()) {
        db.exec(QStringLiteral("drop index ix_page_lines"));
        // A concurrent build that failed (a key found twice) leaves an invalid index of its name.
        db.exec(QStringLiteral("drop index ix_page_lines_retail_sale"));
        EXPECT_THROW(db.exec(QStringLiteral("create unique index concurrently ix_page_lines_retail_sale on t_bill_detail(ywlx)")),
                     DbError);
        ASSERT_EQ(db.scalar(valid).toInt(), all - 3);
    }
    QStringList missing;
    for (const PageIndex& i : MissingPageIndexes(db))
        missing << i.name;
    EXPECT_EQ(missing.join(u' ').toStdString(),
              shop.onServer() ? "ix_page_lines ix_page_lines_retail_sale ix_page_kind_amount" : "ix_page_kind_amount");

    ASSERT_EQ(LogIn(shop), LoginStatus::LoggedIn);
    EXPECT_EQ(db.scalar(valid).toInt(), all);
    EXPECT_EQ(made("ix_page_kind_amount"), byAmount);
    EXPECT_EQ(made("ix_page_lines_retail_sale"), retail);
    EXPECT_TRUE(MissingPageIndexes(db).isEmpty());
}

namespace {

// A file lacking the index by amount, over more lines than a build may hold the write lock
// for while another program has the file open (the limit scaled down to the shop's lines).
class LongIndexBuildTest : public FileShopTest {
protected:
    void SetUp() override
    {
        FileShopTest::SetUp();
        AddWarehouse(db(), QStringLiteral("一号仓"));
        for (int i = 1; i <= 3; ++i)
            AddGoods(db(), QStringLiteral("瓷砖%1号").arg(i));
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
        ASSERT_EQ(LogIn(*shop), LoginStatus::LoggedIn);  // a new file's first login records every step
        db().execScript(QStringLiteral("insert into t_bill_detail(bseqid, ywlx, goodsid, total, amount, fsrq) values "
                                       "(1, '购进入库', 1, 2, 20, '2026-03-01 00:00:00'), (1, '购进入库', 2, 1, 15, '2026-03-01 00:00:00'); "
                                       "drop index ix_page_kind_amount"));
    }
    bool built() { return db().hasIndex(QStringLiteral("ix_page_kind_amount")); }
};

}  // namespace

// The index holds the write lock for seconds at millions of lines, past a till's wait for it:
// with a till on the file (the posting driver, ready at its gate) the login leaves it for a
// later one; the till then posts, and the next login, alone on the file, builds it. Few lines
// are built at once, till or no till.
TEST_F(LongIndexBuildTest, WaitsForALoginWithNoOtherProgramOnTheFile)
{
    const ScopedHook<int> oneLine(&SetIndexAtOnceRows, 1);
    const std::unique_ptr<QProcess> till = StartDriverAtGate(shop->dbPath(), QStringLiteral("buy_rk"), 5, QStringLiteral("4p"));
    EXPECT_EQ(EnsurePageIndexes(db()), IndexBuild::PutOff);
    ASSERT_EQ(LogIn(*shop), LoginStatus::LoggedIn);
    EXPECT_FALSE(built());

    OpenGate(*till);
    EXPECT_TRUE(EndedCleanly(*till));
    ASSERT_EQ(LogIn(*shop), LoginStatus::LoggedIn);
    EXPECT_TRUE(built());
}

TEST_F(LongIndexBuildTest, FewLinesAreBuiltAtOnceBesideATill)
{
    const ScopedHook<int> twoLines(&SetIndexAtOnceRows, 2);
    const std::unique_ptr<QProcess> till = StartDriverAtGate(shop->dbPath(), QStringLiteral("buy_rk"), 6, QStringLiteral("1p"));
    ASSERT_EQ(LogIn(*shop), LoginStatus::LoggedIn);
    EXPECT_TRUE(built());
    OpenGate(*till);
    EXPECT_TRUE(EndedCleanly(*till));
}

// A goods trigger made anew at a login (another build's, or one taken away) has its table
// counted anew from the lines at that login, the quarters from the months: whatever the
// buckets held, they then count the lines. Lines of one goods on 02-10 (30) and 03-05 (20),
// another on 05-20 (7).
TEST(GoodsQuarters, FollowAGoodsTriggerMadeAnew)
{
    TempShop shop;
    Db& db = shop.db();
    db.execScript(QStringLiteral("insert into t_bill_detail(ywlx, goodsid, total, amount, price, fsrq) values "
                                 "('销售出库', 1, 3, 30, 10, '2025-02-10 00:00:00'), ('销售出库', 1, 2, 20, 10, '2025-03-05 00:00:00'), "
                                 "('销售出库', 2, 1, 7, 7, '2025-05-20 00:00:00')"));
    const auto quarter = [&db](int goodsid, const char* yf) {
        return db.scalar(QStringLiteral("select amount from t_bill_sums where ywlx='销售出库' and dim='g' and grain='q' and yf=:q and k=:g"),
                         {{QStringLiteral(":q"), QString::fromLatin1(yf)}, {QStringLiteral(":g"), goodsid}});
    };
    const std::optional<SchemaObject> trigger = SchemaTrigger(db, QStringLiteral("tr_sums_g_ins"));
    ASSERT_TRUE(trigger);
    const auto remakeAndCount = [&db, &trigger] {
        DropSchemaObject(db, *trigger);
        EXPECT_TRUE(EnsureSchemaObjects(db));
        EXPECT_EQ(KeptTablesToCount(db), QStringList{QStringLiteral("t_bill_sums")});
        EXPECT_TRUE(RunKeptCounts(db, 1, QDateTime(QDate(2025, 6, 1), QTime(9, 0))).failed.isEmpty());
        EXPECT_TRUE(KeptTablesToCount(db).isEmpty());
    };

    // A figure written by hand stands for one another build's trigger kept otherwise; lines
    // added while no trigger kept quarters leave the months with them and the quarters without.
    db.exec(QStringLiteral("update t_bill_sums set amount=999 where dim='g' and grain='q' and yf='2025-Q1' and k=1"));
    db.exec(QStringLiteral("delete from t_bill_sums where dim='g' and grain='q' and yf='2025-Q2'"));
    db.exec(QStringLiteral("insert into t_bill_sums(ywlx, dim, grain, yf, k, n, amount) values('销售出库', 'g', 'q', '2025-Q2', 1, 1, 5)"));
    remakeAndCount();
    EXPECT_EQ(quarter(1, "2025-Q1").toDouble(), 50.0);
    EXPECT_EQ(quarter(2, "2025-Q2").toDouble(), 7.0);
    EXPECT_FALSE(quarter(1, "2025-Q2").isValid());
}
