#pragma once
// The trade summaries' buckets read back. t_bill_sums holds the posted lines of the traded
// kinds added up per month and per year by key, the goods also per quarter (the triggers of
// schema.sql keep it); a period is read as the whole years, quarters (of goods) and months it
// covers, from the buckets, and the lines of its partial months at either end, from
// t_bill_detail.
//
// Every connection of Db has the table-valued function
//     bill_sums(kinds, dim, fromtime, totime)
// with one row per key (in the order of the keys on a file, in none on a server: a caller
// orders them): k (null for the lines without one), total, amount, ml, cb, jjtc, minprice,
// maxprice, each the sum (the lowest, the highest price) of the lines of the kinds in the
// period, in whole millionths, null where no line has a value. kinds is
// a list of ywlx joined by ","; dim names the key: 'g' goods, 'c' partner, 'j' handler,
// 'u' poster, 'x' promoter; fromtime and totime are the period's ends
// ("yyyy-MM-dd hh:mm:ss"). A sales return's ml and cb are taken with the opposite sign
// (the return keeps the delivery's; turnsMargin of core/data/kindsql.h). The rows are added up in compiled code: SQLite would
// sort every bucket row to group them, five times the cost of reading them.
//
// And the scalar function
//     micro(v)
// v in whole millionths, rounded half away from zero (null for null), as bill_sums adds each
// figure: sum(micro(x)) / 1000000.0 is the exact sum of figures held to six decimals, the
// same on a server (schema_pg.sql has micro() too), where a sum of doubles can round a half
// cent the other way, and differently on each engine.
//
// And the scalar function
//     shown(v, n)
// v as a pattern of n decimals shows it (0 <= n <= 6), in whole units of the last decimal,
// rounded as the grids round it (ShownUnits, core/util/numbers.h: shown(-487.645, 2) is
// -48765), null for null: sum(shown(x, 2)) / 100.0 is the sum of the figures as a list of
// "0.00" shows them, the footer that agrees with its rows. The same on a server
// (schema_pg.sql), whose conversion to numeric reads a double's 15 significant digits as the
// grids do.

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

struct sqlite3;

namespace syt {

// A period as the buckets cover it: whole years, whole months around them, and the lines of
// the partial months at either end (start .. linesEnd, linesStart .. end).
struct BucketSplit {
    QDateTime linesEnd;
    QDateTime linesStart;
    QVector<std::pair<QString, QString>> months;  // 'yyyy-MM' ranges
    std::optional<std::pair<QString, QString>> years;
};
BucketSplit SplitIntoBuckets(const QDateTime& start, const QDateTime& end);

// Makes bill_sums, micro and shown known to a connection (Db does it for each connection it opens).
void RegisterBillSums(sqlite3* db);

}  // namespace syt
