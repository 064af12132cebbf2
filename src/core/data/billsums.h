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

// Makes bill_sums and micro known to a connection (Db does it for each connection it opens).
void RegisterBillSums(sqlite3* db);

}  // namespace syt
