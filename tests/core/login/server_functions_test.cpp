// A server's database keeps the functions of schema_pg.sql it was made with: the login
// replaces those an earlier build wrote otherwise (compared by the statement recorded with
// each), and on a current database writes nothing.
#include "core/data/db.h"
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
    for (const char* name : {"bill_sums", "bill_sums_parts", "bill_sums_time", "kept_bill_add", "tr_sums_g_ins"})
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

// A file has no such functions: nothing to compare, nothing written.
TEST(ServerFunctions, NothingOnAFile)
{
    TempShop file(true, ShopPlace::File);
    EXPECT_FALSE(EnsureServerFunctions(Db::main()));
}
