// A server's database keeps the functions of schema_pg.sql it was made with: the login
// replaces those an earlier build wrote otherwise (compared by the statement recorded with
// each), and on a current database writes nothing.
#include "core/data/db.h"
#include "core/data/foreignobjects.h"
#include "core/data/pgschema.h"
#include "core/login/login.h"
#include "core/login/upgrade.h"
#include "support/fixtures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

// On the test server in both passes.
class ServerFunctionsTest : public ShopTest {
protected:
    ServerFunctionsTest() { place = ShopPlace::Server; }

    // Runs one statement as it is, not through the program's rewriting.
    void raw(const QString& statement)
    {
        QSqlQuery q(db().handle());
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Each function's and comment's row version: a rewrite of either gives another.
    QString versions()
    {
        return db()
            .scalar(QStringLiteral("select string_agg(cast(p.proname as text) || ':' || cast(p.xmin as text) || ':' || "
                                   "coalesce(cast(d.xmin as text), '-'), ',' order by p.proname) from pg_proc p "
                                   "join pg_namespace s on s.oid = p.pronamespace and s.nspname = current_schema() "
                                   "left join pg_description d on d.objoid = p.oid and d.classoid = cast('pg_proc' as regclass)"))
            .toString();
    }
    LoginStatus login()
    {
        return RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666")).status;
    }
};

}  // namespace

TEST_F(ServerFunctionsTest, ANewDatabaseHasEveryFunctionRecordedAndALoginWritesNothing)
{
    const QVector<PostgresFunction> functions = PostgresFunctions();
    ASSERT_FALSE(functions.isEmpty());
    for (const char* name : {"bill_sums", "bill_sums_parts", "bill_sums_time", "kept_quarter", "tr_sums_g_ins"})
        EXPECT_TRUE(std::any_of(functions.begin(), functions.end(), [name](const PostgresFunction& f) { return f.name == QLatin1String(name); }))
            << name;
    for (const PostgresFunction& f : functions)
        EXPECT_EQ(StoredSql(db(), QStringLiteral("function"), f.name), NormalisedSql(f.create)) << f.name.toStdString();
    const QString before = versions();
    ASSERT_EQ(login(), LoginStatus::LoggedIn);
    EXPECT_EQ(versions(), before) << "the login rewrote a current function";
    EXPECT_FALSE(EnsureServerFunctions(db()));
}

// An earlier build's bill_sums_parts (another body, another statement recorded) and a
// function recorded without its statement: the login puts this build's in place, the sums
// are right again, and the next login finds them current.
TEST_F(ServerFunctionsTest, FunctionsOfAnEarlierBuildAreReplacedAtLogin)
{
    raw(QStringLiteral("insert into t_bill_detail(ywlx, goodsid, amount, fsrq) values('销售出库', 1, 30.25, '2024-03-02 10:00:00')"));
    raw(QStringLiteral("create or replace function bill_sums_parts(dim text, fromtime text, totime text) "
                       "returns table(grain text, first text, last text) language plpgsql immutable rows 5 as "
                       "$$ begin return; end $$"));
    raw(QStringLiteral("comment on function bill_sums_parts(text, text, text) is 'create function bill_sums_parts() earlier'"));
    raw(QStringLiteral("comment on function kept_quarter(text) is null"));
    const QString sums = QStringLiteral("select amount from bill_sums('销售出库', 'g', '2024-03-01 00:00:00', '2024-03-05 23:59:59')");
    ASSERT_EQ(db().scalar(sums).toDouble(), 0.0);

    ASSERT_EQ(login(), LoginStatus::LoggedIn);
    EXPECT_EQ(db().scalar(sums).toDouble(), 30.25);
    for (const PostgresFunction& f : PostgresFunctions())
        EXPECT_EQ(StoredSql(db(), QStringLiteral("function"), f.name), NormalisedSql(f.create)) << f.name.toStdString();
    const QString after = versions();
    ASSERT_EQ(login(), LoginStatus::LoggedIn);
    EXPECT_EQ(versions(), after);
}

// A hand edit, or a database restored by hand from another build's dump, can change an
// object in place under the comment this build recorded with it (create or replace keeps the
// comment): the login reads the object as the server holds it, makes this build's anew, and
// what the object does is right again; the next login finds it current.
TEST_F(ServerFunctionsTest, AnObjectChangedUnderItsCommentIsMadeAnewAtLogin)
{
    const auto goodsBucket = [this](int goodsid) {
        return db()
            .scalar(QStringLiteral("select amount from t_bill_sums where ywlx='销售出库' and dim='g' and grain='m' and yf='2024-03' and k=:g"),
                    {{QStringLiteral(":g"), goodsid}})
            .toDouble();
    };
    const auto delivered = [this](int goodsid, double amount) {
        raw(QStringLiteral("insert into t_bill_detail(ywlx, goodsid, amount, fsrq) values('销售出库', %1, %2, '2024-03-02 10:00:00')")
                .arg(goodsid)
                .arg(amount));
    };
    const auto listed = [this] {
        return db().scalar(QStringLiteral("select count(*) from t_js_detail_hz where bseqid=9001")).toInt();
    };
    raw(QStringLiteral("insert into t_bill_header(bseqid, ywlx, amount, fsrq) values(9001, '销售出库', 40, '2024-03-02 00:00:00')"));
    ASSERT_EQ(listed(), 1);
    const QString view = db().scalar(QStringLiteral("select pg_get_viewdef('t_js_detail_hz')")).toString().trimmed().chopped(1);
    const struct {
        const char* what;
        QString replace;
    } cases[] = {
        {"a function's body", QStringLiteral("create or replace function tr_sums_g_ins() returns trigger language plpgsql as "
                                             "$$ begin return null; end $$")},
        {"a trigger's condition", QStringLiteral("create or replace trigger tr_sums_g_ins after insert on t_bill_detail "
                                                 "for each row when (false) execute function tr_sums_g_ins()")},
        {"a view's query", QStringLiteral("create or replace view t_js_detail_hz as select * from (%1) v where false").arg(view)},
    };
    int goodsid = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString comments = db().scalar(QStringLiteral("select string_agg(description, '|' order by objoid) from pg_description")).toString();
        raw(c.replace);
        // Under the same comments, it no longer does what this build's does.
        ASSERT_EQ(db().scalar(QStringLiteral("select string_agg(description, '|' order by objoid) from pg_description")).toString(),
                  comments);
        ++goodsid;
        delivered(goodsid, 10 + goodsid);
        const bool broken = goodsBucket(goodsid) == 0.0 || listed() == 0;
        ASSERT_TRUE(broken);

        ASSERT_EQ(login(), LoginStatus::LoggedIn);
        delivered(++goodsid, 20.25);
        EXPECT_EQ(goodsBucket(goodsid), 20.25);
        EXPECT_EQ(listed(), 1);
        EXPECT_FALSE(EnsureSchemaObjects(db())) << "the next login finds it current";
    }
}

// What earlier releases made on a server and this build does not: a trigger that goes on firing
// on every line posted (a bucket helper's, say), its function, a helper function of theirs, an
// overload of one of this build's names and a view. One login and they are gone, the trigger
// fires no more, and the next login finds nothing to drop.
TEST_F(ServerFunctionsTest, WhatAnEarlierReleaseMadeAndThisBuildDoesNotIsGoneAfterALogin)
{
    raw(QStringLiteral("create function tr_sums_old() returns trigger language plpgsql as "
                       "$$ begin insert into t_log(czzy) values('旧触发器'); return null; end $$"));
    raw(QStringLiteral("comment on function tr_sums_old() is 'create function tr_sums_old() returns trigger'"));
    raw(QStringLiteral("create trigger tr_sums_old_ins after insert on t_bill_detail for each row execute function tr_sums_old()"));
    raw(QStringLiteral("comment on trigger tr_sums_old_ins on t_bill_detail is 'create trigger tr_sums_old_ins after insert on t_bill_detail'"));
    raw(QStringLiteral("create function kept_line_alone(p_bseqid bigint) returns boolean language sql stable as "
                       "$$ select p_bseqid is null or exists (select 1 from t_bill_header where bseqid=p_bseqid) $$"));
    raw(QStringLiteral("create function bill_sums_time(t text, f text) returns timestamp language sql immutable as $$ select null::timestamp $$"));
    raw(QStringLiteral("create view t_old_sums as select ywlx, count(*) as n from t_bill_detail group by ywlx"));
    const auto fired = [this] {
        return db().scalar(QStringLiteral("select count(*) from t_log where czzy='旧触发器'")).toInt();
    };
    const auto post = [this] {
        raw(QStringLiteral("insert into t_bill_detail(ywlx, goodsid, amount, fsrq) values('销售出库', 1, 30.25, '2024-03-02 10:00:00')"));
    };
    post();
    ASSERT_EQ(fired(), 1);

    ASSERT_EQ(login(), LoginStatus::LoggedIn);
    post();
    EXPECT_EQ(fired(), 1) << "the earlier release's trigger fired";
    const QString left = db().scalar(QStringLiteral(
                                         "select coalesce(string_agg(x, ', ' order by x), '') from ("
                                         "select cast(tgname as text) as x from pg_trigger where tgname='tr_sums_old_ins' "
                                         "union all select cast(cast(p.oid as regprocedure) as text) from pg_proc p join pg_namespace n on "
                                         "n.oid=p.pronamespace where n.nspname=current_schema() and (p.proname in ('tr_sums_old', "
                                         "'kept_line_alone') or (p.proname='bill_sums_time' and p.pronargs=2)) "
                                         "union all select cast(relname as text) from pg_class where relname='t_old_sums') o"))
                             .toString();
    EXPECT_EQ(left.toStdString(), "");
    // This build's own are as they were, and nothing is left to make or drop.
    for (const PostgresFunction& f : PostgresFunctions())
        EXPECT_EQ(StoredSql(db(), QStringLiteral("function"), f.name), NormalisedSql(f.create)) << f.name.toStdString();
    EXPECT_TRUE(ForeignSchemaObjects(db()).isEmpty()) << ForeignSchemaObjects(db()).join(u' ').toStdString();
    EXPECT_FALSE(EnsureSchemaObjects(db()));
}

// A file has no such functions: nothing to compare, nothing written.
TEST(ServerFunctions, NothingOnAFile)
{
    TempShop file(true, ShopPlace::File);
    EXPECT_FALSE(EnsureServerFunctions(Db::main()));
}
