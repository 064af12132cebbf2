// The statement translator for PostgreSQL: each rewrite on its own, text in quotes and
// comments left alone, and statements that need nothing left as they are.
#include "core/data/dialect.h"

#include <gtest/gtest.h>

using namespace syt;

// Each case pairs a SQLite statement with the exact PostgreSQL text ToPostgres must return.
// Comparing whole strings also pins the spacing and where added words such as nulls first land.
TEST(Dialect, EachRewriteOfAStatementForPostgres)
{
    // Ascending keys gain nulls first and descending keys nulls last, inside subqueries and window
    // clauses too, while a key that already says nulls last is left alone. max and min become
    // greatest and least only with two or more arguments.
    const struct {
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"select ifnull(a, 0) from t", "select coalesce(a, 0) from t"},
        {"select substr(bz, 1, instr(bz, '-')) from t", "select substr(bz, 1, strpos(bz, '-')) from t"},
        {"select * from t where name=? collate nocase", "select * from t where name=cast(? as citext)"},
        {"select n from sub where n=:node collate nocase order by c.name collate nocase",
         "select n from sub where n=cast(:node as citext) order by cast(c.name as citext) nulls first"},
        {"where lower(x) collate nocase = 'a'", "where cast(lower(x) as citext) = 'a'"},
        {"select * from t where pym like ? escape '\\'", "select * from t where pym ilike ? escape '\\'"},
        {"select * from t where pym not like ?", "select * from t where pym not ilike ?"},
        {"select max(a, b), min(a, b, c), max(a) from t", "select greatest(a, b), least(a, b, c), max(a) from t"},
        {"select cast(x as real), cast(y as integer) from t", "select cast(x as double precision), cast(y as bigint) from t"},
        {"select round(sum(a), 6), round(b) from t", "select round(cast(sum(a) as numeric), 6), round(b) from t"},
        {"select * from t where goodsid is ? and a is not ? and b is null and c is not null",
         "select * from t where goodsid is not distinct from ? and a is distinct from ? and b is null and c is not null"},
        {"select group_concat(store, '、'), group_concat(distinct unit) from t",
         "select string_agg(cast(store as text), '、'), string_agg(distinct cast(unit as text), ',') from t"},
        {"select * from t order by a, b desc limit 10",
         "select * from t order by a nulls first, b desc nulls last limit 10"},
        {"select * from (select * from t order by fsrq, ID) x order by x.k desc",
         "select * from (select * from t order by fsrq nulls first, ID nulls first) x order by x.k desc nulls last"},
        {"select row_number() over (order by a) from t order by a nulls last",
         "select row_number() over (order by a nulls first) from t order by a nulls last"},
        // Quotes and comments are text, whatever they hold.
        {"select 'ifnull(a, b) like x' as \"like\" -- order by a\nfrom t",
         "select 'ifnull(a, b) like x' as \"like\" -- order by a\nfrom t"},
        {"select a from t where b=1", "select a from t where b=1"},
    };
    // The SQLite text is streamed after a failure so the failing case is named.
    for (const auto& c : cases)
        EXPECT_EQ(ToPostgres(QString::fromUtf8(c.sqlite)).toStdString(), c.postgres) << c.sqlite;
}

TEST(Dialect, UnbalancedParenthesesPassThrough)
{
    // An extra closing parenthesis leaves the whole statement untouched.
    EXPECT_EQ(ToPostgres(QStringLiteral("select (a from t) )")).toStdString(), "select (a from t) )");
    // Two parentheses opened and none closed: both closers are appended at the end.
    EXPECT_EQ(ToPostgres(QStringLiteral("select ((a")).toStdString(), "select ((a))");
}
