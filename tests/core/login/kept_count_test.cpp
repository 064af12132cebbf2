// The count anew of the kept tables, slice by slice: the percent the login window is told
// follows the work the count has done, and each slice rewrites a share of a large month's or
// year's buckets, not the whole of them, so that a till waits for no more than a share.
#include "core/login/kepttotals.h"
#include "core/login/migrations.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>

using namespace syt;
using namespace syt::test;

// Named, as the folder's tests are built in batches.
namespace kept_count {

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30));

// A retail sale of one line per goods in goods, at time, posted as the engine writes it: the
// lines, then the header, in one transaction (the kept tables' triggers count them).
void sell(Db& db, int bseqid, const char* time, const std::vector<int>& goods)
{
    Transaction t(db);
    for (const int g : goods)
        db.exec(QStringLiteral("insert into t_bill_detail(bseqid, ywlx, fsrq, goodsid, companyid, jbrid, userid, cxyid, total, "
                               "amount, ml, cb, jjtc, price) values(:b, '零售出库', :f, :g, 0, 3, 1, 4, 2, 10, 2.5, 7.5, 0, 5)"),
                {{QStringLiteral(":b"), bseqid}, {QStringLiteral(":f"), QString::fromLatin1(time)}, {QStringLiteral(":g"), g}});
    db.exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, fsrq, companyid, userid, amount, mlje, zkje, xjje, ssje, zlje, "
                           "kdsl) values(:b, '零售出库', :f, 0, 1, :a, 0, 0, :a, :a, 0, 1)"),
            {{QStringLiteral(":b"), bseqid}, {QStringLiteral(":f"), QString::fromLatin1(time)}, {QStringLiteral(":a"), 10.0 * double(goods.size())}});
    t.commit();
}

std::vector<int> goodsFrom(int first, int count)
{
    std::vector<int> out;
    for (int g = first; g < first + count; ++g)
        out.push_back(g);
    return out;
}

// The rows of t_bill_sums by their key (its first five columns), their figures to the
// millionth.
std::map<QString, QString> rowsOf(Db& db)
{
    std::map<QString, QString> out;
    const int keys = 5;
    Query q(db, QStringLiteral("select * from t_bill_sums"));
    q.exec();
    while (q.next()) {
        QStringList key, values;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            const QString text = v.isNull() ? QStringLiteral("null") : QString::number(v.toDouble(), 'f', 6);
            (i < keys ? key : values) << (i < keys ? v.toString() : text);
        }
        out[key.join(u'|')] = values.join(u'|');
    }
    return out;
}

// The buckets whose row one of two readings has and the other has not, or has otherwise.
int changed(const std::map<QString, QString>& before, const std::map<QString, QString>& after)
{
    int n = 0;
    for (const auto& [key, row] : after) {
        const auto it = before.find(key);
        n += it == before.end() || it->second != row;
    }
    for (const auto& [key, row] : before)
        n += after.find(key) == after.end();
    return n;
}

int percentOf(const QString& told)
{
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    const QRegularExpressionMatch m = percent.match(told);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class KeptCountTest : public ShopTest {
protected:
    // Counted by other rules: the table records none.
    void forget(const QString& table)
    {
        db().exec(QStringLiteral("delete from t_schema_state where name=:n"), {{QStringLiteral(":n"), QStringLiteral("kept:") + table}});
    }
    bool recorded(const QString& table) { return !KeptTablesToCount(db()).contains(table); }
};

// The goods' lines are ten to each takings' header, so that counting the goods' buckets is
// nearly all of the work: the percent has passed 80 when the goods' table is done (a share of
// the tables each would have said 50), and it grows a few points a slice, never back.
TEST_F(KeptCountTest, ThePercentIsOfTheWorkDone)
{
    int bseqid = 0;
    for (const char* time : {"2025-01-10 09:00:00", "2025-02-10 09:00:00", "2025-03-10 09:00:00"})
        for (int i = 0; i < 10; ++i)
            sell(db(), ++bseqid, time, goodsFrom(1 + i, 10));
    forget(QStringLiteral("t_bill_sums"));
    forget(QStringLiteral("t_header_sums"));
    ASSERT_EQ(KeptTablesToCount(db()), (QStringList{QStringLiteral("t_bill_sums"), QStringLiteral("t_header_sums")}));

    ScopedHook<int> slice{&SetKeptTotalsSliceRows, 20};
    std::vector<int> percents;
    int whenGoodsDone = -1;
    const MigrationRun r = RunKeptCounts(db(), 1, kNow, [&](const QString& text) {
        const int p = percentOf(text);
        if (p < 0)
            return;
        percents.push_back(p);
        if (whenGoodsDone < 0 && recorded(QStringLiteral("t_bill_sums")))
            whenGoodsDone = p;
    });
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    EXPECT_TRUE(KeptTablesToCount(db()).isEmpty());
    ASSERT_GE(percents.size(), 20u);
    EXPECT_GE(whenGoodsDone, 80);
    EXPECT_LT(whenGoodsDone, 100);
    for (size_t i = 1; i < percents.size(); ++i) {
        EXPECT_GE(percents[i], percents[i - 1]) << "slice " << i;
        EXPECT_LE(percents[i] - percents[i - 1], 10) << "slice " << i;
    }
}

// A month of forty goods sold, its buckets all counted wrong: with slices of eight lines a
// share holds two buckets, so the goods' month and their quarter and year are rewritten two
// goods a slice (and the month's other dims, a bucket or two, a unit a slice), and the
// count ends with every bucket as the documents give it.
TEST_F(KeptCountTest, EachSliceRewritesAShareOfTheBuckets)
{
    sell(db(), 1, "2025-02-10 09:00:00", goodsFrom(1, 20));
    sell(db(), 2, "2025-02-11 09:00:00", goodsFrom(21, 20));
    const std::map<QString, QString> right = rowsOf(db());
    ASSERT_EQ(right.count(QStringLiteral("零售出库|g|m|2025-02|40")), 1u);
    db().exec(QStringLiteral("update t_bill_sums set n=n+7, amount=amount+1"));
    forget(QStringLiteral("t_bill_sums"));
    ASSERT_EQ(KeptTablesToCount(db()), QStringList{QStringLiteral("t_bill_sums")});

    ScopedHook<int> slice{&SetKeptTotalsSliceRows, 8};
    std::map<QString, QString> last = rowsOf(db());
    int slices = 0, most = 0;
    const MigrationRun r = RunKeptCounts(db(), 1, kNow, [&](const QString& text) {
        if (percentOf(text) < 0)
            return;
        const std::map<QString, QString> now = rowsOf(db());
        most = std::max(most, changed(last, now));
        last = now;
        ++slices;
    });
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    EXPECT_LE(most, 4);
    // 20 shares of the goods' month, 20 of their quarter and 20 of their year at least.
    EXPECT_GE(slices, 60);
    EXPECT_EQ(rowsOf(db()), right);
    EXPECT_TRUE(recorded(QStringLiteral("t_bill_sums")));
}

}  // namespace kept_count
