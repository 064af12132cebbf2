#pragma once
// The one place where the two engines' SQL differs. Statements are written once, in the
// SQL the shop's file speaks (SQLite); on a PostgreSQL server each statement is rewritten
// once, when it is prepared, into PostgreSQL's form of the same meaning:
//   ifnull(a, b)              coalesce(a, b)
//   instr(a, b)               strpos(a, b)
//   x collate nocase          x              (the columns that ignore letter case are citext)
//   a like b                  a ilike b      (SQLite's LIKE ignores the case of ASCII letters)
//   max(a, b) / min(a, b)     greatest(a, b) / least(a, b)    (two or more arguments)
//   cast(x as real|integer)   cast(x as double precision|bigint)
//   round(x, n)               round(cast(x as numeric), n)
//   a is b / a is not b       a is not distinct from b / a is distinct from b   (b not null)
//   group_concat(x[, s])      string_agg(cast(x as text), s or ',')
//   order by x [desc]         order by x nulls first [desc nulls last]  (SQLite sorts nulls
//                             lowest)
// What cannot be rewritten from the text alone (a LIKE over a number column, a table's rowid,
// string literals in double quotes) is written in the common form by the statement itself.

#include <QString>

#include <utility>

namespace syt {

enum class Engine { Sqlite, Postgres };

// The statement in PostgreSQL's SQL. Text inside quotes and comments is left as it is.
QString ToPostgres(const QString& sql);

// Small pieces a statement builds itself when the engines need different text.
namespace sql {
// A column or expression as text, for LIKE over a number ("cast(x as text)" on PostgreSQL,
// x on SQLite).
QString AsText(Engine e, const QString& expr);
// The quarter of a business time or month ("2025-Q1" of "2025-02..."): the server's
// kept_quarter() (schema_pg.sql), which its planner folds into the statement, and SQLite's
// arithmetic on the month's digits on a file.
QString QuarterOf(Engine e, const QString& time);
// The first and last month of that quarter, each as 'yyyy-MM'.
std::pair<QString, QString> QuarterMonths(Engine e, const QString& time);
}  // namespace sql

}  // namespace syt
