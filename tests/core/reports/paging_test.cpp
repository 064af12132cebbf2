// Long report lists a page at a time: the totals and the pages of a statement give what the
// statement gives read whole.
#include "core/reports/goods_reports.h"
#include "core/data/keptsql.h"
#include "core/login/kepttotals.h"
#include "core/login/migrations.h"
#include "core/reports/paging.h"
#include "core/util/numbers.h"
#include "support/fixtures.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

QVector<QVector<QVariant>> Whole(Db& db, const ReportStatement& st)
{
    Query q(db, st.sql);
    q.bind(st.params).exec();
    QVector<QVector<QVariant>> rows;
    const int n = q.record().count();
    while (q.next()) {
        QVector<QVariant> r(n);
        for (int c = 0; c < n; ++c)
            r[c] = q.value(c);
        rows << r;
    }
    return rows;
}

// Goods tracking's kinds counted in whole cents by this build's rules, as the login counts a
// kept table whose rules differ: 单据明细 and 商品跟踪 then read whole months from them.
void KindsInCents(Db& db)
{
    ASSERT_TRUE(RunKeptCounts(db, 1, QDateTime(QDate(2026, 6, 20), QTime(9, 0))).failed.isEmpty());
    ASSERT_TRUE(KeptTablesToCount(db).isEmpty());
}

}  // namespace

// 1,000 goods, one in three with figures; 2 lines a day over March.
class PagingTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        db().execScript(R"(
insert into t_goods_info(goodsid,company,pym,class)
  with recursive n(i) as (select 1 union all select i+1 from n where i<1000)
  select i, '砖' || i, 'z' || i, '全部' from n;
insert into t_jxc(goodsid,total,amount,lsml,amountls)
  with recursive n(i) as (select 3 union all select i+3 from n where i<998)
  select i, i * 0.5, i * 1.25, 1, 10 from n;
insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,fsrq)
  with recursive n(i) as (select 0 union all select i+1 from n where i<61)
  select i, '购进入库', i + 1, 2, i, i * 2, '2024-03-' || (case when i < 18 then '0' else '' end) || (1 + i / 2) || ' 10:00:00'
  from n;
)");
    }
};

TEST_F(PagingTest, TotalsAndPagesAgreeWithTheWholeStatement)
{
    const ReportStatement st = JxcDef().statement(ReportRequest{});
    const PagedStatement p = Paged(JxcDef(), st);
    EXPECT_TRUE(p.sumFields.contains("total"));
    EXPECT_TRUE(p.sumFields.contains("lsml"));
    const PagedTotals t = ReadTotals(db(), p);
    EXPECT_EQ(t.rows, 1000);
    EXPECT_DOUBLE_EQ(t.sums.value("total").toDouble(), 166833 * 0.5);  // 3 + 6 + ... + 999 = 3 x 333 x 334 / 2
    EXPECT_DOUBLE_EQ(t.sums.value("amount").toDouble(), 166833 * 1.25);
    EXPECT_DOUBLE_EQ(t.sums.value("lsml").toDouble(), 333);

    const QVector<QVector<QVariant>> whole = Whole(db(), st);
    QStringList fields;
    QVector<QVector<QVariant>> paged;
    for (int first = 0; first < 1000; first += 300)
        paged += ReadPage(db(), p, {}, first, 300, 1000, first == 0 ? &fields : nullptr);
    EXPECT_EQ(paged, whole);
    EXPECT_TRUE(fields.contains("goodsid"));
    EXPECT_TRUE(ReadPage(db(), p, {}, 1000, 128, 1000).isEmpty());

    // A search without rows still names the columns; its sums are empty.
    ReportRequest none;
    none.trigger = Trigger::Query;
    none.search = {1, MatchMode::Exact, QString()};
    const PagedStatement empty = Paged(JxcDef(), JxcDef().statement(none));
    EXPECT_EQ(ReadTotals(db(), empty).rows, 0);
    EXPECT_FALSE(ReadTotals(db(), empty).sums.value("total").isValid());
    QStringList emptyFields;
    EXPECT_TRUE(ReadPage(db(), empty, {}, 0, 128, 0, &emptyFields).isEmpty());
    EXPECT_TRUE(emptyFields.contains("goodsid"));
}

TEST_F(PagingTest, LineQueryOfAMonth)
{
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31));
    r.search = {1, MatchMode::Fuzzy, QString()};
    const ReportStatement st = BillDetailDef().statement(r);
    const PagedStatement p = Paged(BillDetailDef(), st);
    const PagedTotals t = ReadTotals(db(), p);
    EXPECT_EQ(t.rows, 62);
    EXPECT_DOUBLE_EQ(t.sums.value("total").toDouble(), 61 * 62 / 2);
    EXPECT_DOUBLE_EQ(t.sums.value("amount").toDouble(), 61 * 62);
    EXPECT_EQ(ReadPage(db(), p, {}, 0, 40, 62) + ReadPage(db(), p, {}, 40, 40, 62), Whole(db(), st));
}

// The line query's count and sums come from the lines alone, or with the one record whose
// column is searched (the goods, the partner, the handler); either way they are the rows'
// own.
TEST_F(PagingTest, LineQueryTotalsReadNoMoreThanTheSearchedColumnNeeds)
{
    // A retail line in 二号库 whose goods record is gone, one purchase line moved there; lines
    // 0-2 of the partner 佛山马可, lines 10 and 11 handled by 李四.
    db().execScript(QStringLiteral(
        "insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,store,fsrq) "
        "values(100,'零售出库',5000,7,1,7,'二号库','2024-03-05 00:00:00');"
        "update t_bill_detail set store='二号库' where bseqid=3;"
        "insert into t_company_info(companyid,companyinfo) values(1,'佛山马可');"
        "update t_bill_detail set companyid=1 where bseqid<3;"
        "insert into t_user_info(userid,userbh,name) values(7,'007','李四');"
        "update t_bill_detail set jbrid=7 where bseqid in (10,11);"));
    int retail = -1;
    for (int i = 0; i < KindBoxes().size(); ++i)
        if (KindBoxes()[i].ywlx == QStringLiteral("零售出库"))
            retail = i;
    ASSERT_GE(retail, 0);
    const struct {
        const char* name;
        int key;  // the search key: 0 拼音码, 1 代号, 2 流水号, 3 往来单位, 4 仓库, 5 经办人, 11 品牌品名
        MatchMode match;
        const char* text;
        QVariantList kinds;
        const char* joined;  // the one record the totals read besides the lines, if any
        int rows;
        double total, amount;
    } cases[] = {
        {"every line", 1, MatchMode::Fuzzy, "", {}, "", 63, 1892, 3789},
        {"a goods", 1, MatchMode::Exact, "5", {}, "", 1, 4, 8},
        {"a document", 2, MatchMode::Exact, "100", {}, "", 1, 1, 7},
        {"a warehouse", 4, MatchMode::Fuzzy, "二号", {}, "", 2, 4, 13},
        {"a kind", 1, MatchMode::Fuzzy, "", {retail}, "", 1, 1, 7},
        // Goods 6, 60, 61 and 62: lines 5, 59, 60 and 61.
        {"a goods name", 11, MatchMode::Fuzzy, "砖6", {}, "t_goods_info", 4, 185, 370},
        // Every line whose goods has a pinyin code: not the line of the goods that is gone.
        {"any pinyin code", 0, MatchMode::Fuzzy, "", {}, "t_goods_info", 62, 1891, 3782},
        {"a partner", 3, MatchMode::Fuzzy, "马可", {}, "t_company_info", 3, 3, 6},
        {"a handler", 5, MatchMode::Exact, "李四", {}, "t_user_info", 2, 21, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r;
        r.trigger = Trigger::Query;
        r.period = WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31));
        r.search = {c.key, c.match, QString::fromUtf8(c.text)};
        r.extra.insert(KindsExtra(), c.kinds);
        const ReportStatement st = BillDetailDef().statement(r);
        const PagedStatement p = Paged(BillDetailDef(), st);
        EXPECT_FALSE(p.totals.sql.contains(QStringLiteral("t_detail")));
        for (const char* record : {"t_goods_info", "t_company_info", "t_user_info"})
            EXPECT_EQ(p.totals.sql.contains(QLatin1String(record)), qstrcmp(record, c.joined) == 0) << record;
        const PagedTotals t = ReadTotals(db(), p);
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(t.rows, Whole(db(), st).size());
        EXPECT_DOUBLE_EQ(t.sums.value("total").toDouble(), c.total);
        EXPECT_DOUBLE_EQ(t.sums.value("amount").toDouble(), c.amount);
    }
}

namespace {

// The IDs of rows (ID is the line query's first column).
QVector<int> Ids(const QVector<QVector<QVariant>>& rows)
{
    QVector<int> ids;
    for (const QVector<QVariant>& r : rows)
        ids << r.value(0).toInt();
    return ids;
}

// One list read three ways, a page of two rows at a time: each page by its place (those
// nearer the end from the end); on from the first page, each page after the last row of the
// one before; back from the last page, each page before the first row of the one after.
struct ThreeWays {
    QVector<int> byPlace, onward, backward;
};

using At = std::function<QVector<QVector<QVariant>>(int first, int n)>;
using From = std::function<QVector<QVector<QVariant>>(const QVariantList& anchor, bool backward, int n)>;

ThreeWays ReadThreeWays(int count, const QVector<int>& keyColumns, const At& at, const From& from)
{
    const auto anchor = [&](const QVector<QVariant>& row) {
        QVariantList a;
        for (int c : keyColumns)
            a << row.value(c);
        return a;
    };
    ThreeWays w;
    for (int first = 0; first < count; first += 2)
        w.byPlace += Ids(at(first, 2));
    QVector<QVector<QVariant>> page = at(0, 2);
    for (int guard = 0; !page.isEmpty() && guard < count; ++guard) {
        w.onward += Ids(page);
        page = from(anchor(page.last()), false, 2);
    }
    page = at(count - 2, 2);
    for (int guard = 0; !page.isEmpty() && guard < count; ++guard) {
        w.backward = Ids(page) + w.backward;
        QVector<QVector<QVariant>> before = from(anchor(page.first()), true, 2);
        std::reverse(before.begin(), before.end());  // nearest first
        page = before;
    }
    return w;
}

// Seven lines of May, the sorted pages' fixture (drawn beside the tests that read them).
const char* const kMayLines = R"(
insert into t_bill_detail(ID,bseqid,ywlx,goodsid,total,amount,fsrq) values
  (101, 501, '购进入库', 1, 1, 5, '2024-05-03 00:00:00'),
  (102, 502, '购进入库', 1, 1, null, '2024-05-01 00:00:00'),
  (103, 503, '零售出库', 1, 1, 5, '2024-05-02 00:00:00'),
  (104, 504, '购进入库', 1, 1, 2, '2024-05-01 00:00:00'),
  (105, 505, '零售出库', 1, 1, null, '2024-05-03 00:00:00'),
  (106, 506, '购进入库', 1, 1, 9, '2024-05-02 00:00:00'),
  (107, 507, '零售出库', 1, 1, 2, '2024-05-01 00:00:00');
)";

// As the window finds them: letter case ignored (a server names the columns in lower case).
QVector<int> KeyColumns(const QStringList& fields, const QStringList& orderFields)
{
    QVector<int> keys;
    for (const QString& f : orderFields)
        keys << int(fields.indexOf(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(f)),
                                                      QRegularExpression::CaseInsensitiveOption)));
    return keys;
}

}  // namespace

// Seven lines of May with equal and missing amounts, in an order of their own by time:
//   ID   101    102    103    104    105    106    107
//   day  05-03  05-01  05-02  05-01  05-03  05-02  05-01
//   kind 购进   购进   零售   购进   零售   购进   零售
//   金额 5      -      5      2      -      9      2
// The database orders them (a missing amount first going up), ties by ID in the sort's
// direction; every way of reading the pages gives that order.
TEST_F(PagingTest, SortedPagesAreTheSameReadFromEitherEndOrOnFromAPage)
{
    db().execScript(kMayLines);
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = WholeDays(QDate(2024, 5, 1), QDate(2024, 5, 31));
    r.search = {1, MatchMode::Fuzzy, QString()};
    const PagedStatement p = Paged(BillDetailDef(), BillDetailDef().statement(r));
    QStringList fields;
    ReadPage(db(), p, {}, 0, 0, 7, &fields);
    // A server names the statement's unquoted columns in lower case.
    ASSERT_EQ(fields.value(0), shop->onServer() ? QStringLiteral("id") : QStringLiteral("ID"));

    // Only the statement's own columns sort, as it spells them.
    EXPECT_EQ(SortBy(fields, QStringLiteral("AMOUNT"), true)->field, QStringLiteral("amount"));
    EXPECT_FALSE(SortBy(fields, QStringLiteral("amount desc, (select 1)"), false));
    EXPECT_FALSE(SortBy(fields, QStringLiteral("pym"), false));  // searched, not shown

    const struct {
        const char* name;
        PageOrder order;
        QVector<int> ids;
    } orders[] = {
        {"its own order: by time", {}, {102, 104, 107, 103, 106, 101, 105}},
        {"金额 going up", {QStringLiteral("amount"), false}, {102, 105, 104, 107, 101, 103, 106}},
        {"金额 going down", {QStringLiteral("amount"), true}, {106, 103, 101, 107, 104, 105, 102}},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.name);
        const ThreeWays w = ReadThreeWays(
            7, KeyColumns(fields, OrderFields(p, o.order)),
            [&](int first, int n) { return ReadPage(db(), p, o.order, first, n, 7); },
            [&](const QVariantList& a, bool back, int n) { return ReadPageFrom(db(), p, o.order, a, back, n); });
        EXPECT_EQ(w.byPlace, o.ids);
        EXPECT_EQ(w.onward, o.ids);
        EXPECT_EQ(w.backward, o.ids);
    }

    // Goods tracking sorts within each kind.
    ReportRequest k = r;
    const GroupedPagedStatement g = GroupedPaged(KcfbDef(), KcfbDef().statement(k));
    const struct {
        const char* kind;
        PageOrder order;
        QVector<int> ids;
    } groups[] = {
        {"购进入库", {}, {102, 104, 106, 101}},
        {"购进入库", {QStringLiteral("amount"), false}, {102, 104, 101, 106}},
        {"零售出库", {QStringLiteral("amount"), true}, {103, 107, 105}},
    };
    for (const auto& c : groups) {
        SCOPED_TRACE(c.kind);
        const QVariant kind = QString::fromUtf8(c.kind);
        const int count = int(c.ids.size());
        const ThreeWays w = ReadThreeWays(
            count, KeyColumns(fields, OrderFields(g.paged, c.order)),
            [&](int first, int n) { return ReadGroupPage(db(), g, kind, c.order, first, n, count); },
            [&](const QVariantList& a, bool back, int n) { return ReadGroupPageFrom(db(), g, kind, c.order, a, back, n); });
        EXPECT_EQ(w.byPlace, c.ids);
        EXPECT_EQ(w.onward, c.ids);
        EXPECT_EQ(w.backward, c.ids);
    }
}

// One kind ticked and sorted by 金额: a page walks the kind's lines by amount and keeps those
// of the period. May's retail lines with equal and missing amounts, beside retail lines of
// April and June and lines of another kind with the same amounts:
//   ID   101    102    103    104    105    106    107    108    109    110
//   day  05-03  05-01  05-02  05-01  05-03  05-02  05-01  06-01  04-30  05-04
//   kind 购进   购进   零售   购进   零售   购进   零售   零售   零售   零售
//   金额 5      -      5      2      -      9      2      2      -      5
TEST_F(PagingTest, OneKindSortedByAmountKeepsThePeriodsLinesOfTheKind)
{
    db().execScript(kMayLines);
    db().execScript(R"(
insert into t_bill_detail(ID,bseqid,ywlx,goodsid,total,amount,fsrq) values
  (108, 508, '零售出库', 1, 1, 2, '2024-06-01 00:00:00'),
  (109, 509, '零售出库', 1, 1, null, '2024-04-30 23:59:59'),
  (110, 510, '零售出库', 1, 1, 5, '2024-05-04 00:00:00');
)");
    int retail = -1;
    for (int i = 0; i < KindBoxes().size(); ++i)
        if (KindBoxes()[i].ywlx == QStringLiteral("零售出库"))
            retail = i;
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = WholeDays(QDate(2024, 5, 1), QDate(2024, 5, 31));
    r.search = {1, MatchMode::Fuzzy, QString()};  // 按[代号], nothing typed: no search
    r.extra.insert(KindsExtra(), QVariantList{retail});

    const struct {
        const char* name;
        PageOrder order;
        QVector<int> ids;
    } orders[] = {
        {"its own order: by time", {}, {107, 103, 105, 110}},
        {"金额 going up", {QStringLiteral("amount"), false}, {105, 107, 103, 110}},
        {"金额 going down", {QStringLiteral("amount"), true}, {110, 103, 107, 105}},
    };
    const PagedStatement p = Paged(BillDetailDef(), BillDetailDef().statement(r));
    const GroupedPagedStatement g = GroupedPaged(KcfbDef(), KcfbDef().statement(r));
    QStringList fields;
    ReadPage(db(), p, {}, 0, 0, 4, &fields);
    const QVariant kind = QStringLiteral("零售出库");
    // And the same rows, only slower, on a shop whose login has not built the kinds' index by
    // amount yet (a file that other programs had open).
    for (const bool index : {true, false}) {
        if (!index)
            db().exec(QStringLiteral("drop index ix_page_kind_amount"));
        SCOPED_TRACE(index ? "with the index by amount" : "without it");
        for (const auto& o : orders) {
            SCOPED_TRACE(o.name);
            const ThreeWays lines = ReadThreeWays(
                4, KeyColumns(fields, OrderFields(p, o.order)),
                [&](int first, int n) { return ReadPage(db(), p, o.order, first, n, 4); },
                [&](const QVariantList& a, bool back, int n) { return ReadPageFrom(db(), p, o.order, a, back, n); });
            EXPECT_EQ(lines.byPlace, o.ids);
            EXPECT_EQ(lines.onward, o.ids);
            EXPECT_EQ(lines.backward, o.ids);
            const ThreeWays tracked = ReadThreeWays(
                4, KeyColumns(fields, OrderFields(g.paged, o.order)),
                [&](int first, int n) { return ReadGroupPage(db(), g, kind, o.order, first, n, 4); },
                [&](const QVariantList& a, bool back, int n) { return ReadGroupPageFrom(db(), g, kind, o.order, a, back, n); });
            EXPECT_EQ(tracked.byPlace, o.ids);
            EXPECT_EQ(tracked.onward, o.ids);
            EXPECT_EQ(tracked.backward, o.ids);
        }
    }
}

// 单据明细 and 商品跟踪 count and sum a period's lines from the kinds' monthly totals over its
// whole months and from the lines of the days around them: the same as the lines themselves.
// Besides March's 62 purchase lines (0 + 1 + ... + 61 = 1891 pieces, 3782 yuan): retail lines
// on the last second of February (5 pieces, 50 yuan) and the first of April (7, 70), and lines
// without a kind on 03-15 (1, 10) and 02-10 (2, 20).
TEST_F(PagingTest, LineQueryCountsWholeMonthsFromTheKindsTotals)
{
    db().execScript(QStringLiteral(
        "insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,fsrq) values"
        "(200,'零售出库',1,10,5,50,'2024-02-29 23:59:59'),(201,'零售出库',1,10,7,70,'2024-04-01 00:00:00'),"
        "(202,null,2,10,1,10,'2024-03-15 00:00:00'),(203,null,2,10,2,20,'2024-02-10 00:00:00')"));
    ASSERT_NO_FATAL_FAILURE(KindsInCents(db()));
    const int retail = [] {
        for (int i = 0; i < KindBoxes().size(); ++i)
            if (KindBoxes()[i].ywlx == QStringLiteral("零售出库"))
                return i;
        return -1;
    }();
    const struct {
        const char* name;
        QDate from, to;
        QVariantList kinds;
        int rows;
        double total, amount;
    } cases[] = {
        {"March", QDate(2024, 3, 1), QDate(2024, 3, 31), {}, 63, 1892, 3792},
        {"March and days around it", QDate(2024, 2, 15), QDate(2024, 4, 10), {}, 65, 1904, 3912},
        {"no whole month", QDate(2024, 2, 29), QDate(2024, 3, 1), {}, 3, 6, 52},
        {"February and March", QDate(2024, 2, 1), QDate(2024, 3, 31), {}, 65, 1899, 3862},
        {"one kind over three months", QDate(2024, 2, 1), QDate(2024, 4, 30), {retail}, 2, 12, 120},
        {"a month without lines", QDate(2024, 5, 1), QDate(2024, 5, 31), {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r;
        r.trigger = Trigger::Query;
        r.period = WholeDays(c.from, c.to);
        r.search = {1, MatchMode::Fuzzy, QString()};  // 按[代号], nothing typed: no search
        r.extra.insert(KindsExtra(), c.kinds);
        const ReportStatement st = BillDetailDef().statement(r);
        const PagedStatement p = Paged(BillDetailDef(), st);
        EXPECT_TRUE(p.keptTotals.sql.contains(QStringLiteral("t_kind_sums")));
        const PagedTotals t = ReadTotals(db(), p);
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(t.rows, Whole(db(), st).size());
        EXPECT_DOUBLE_EQ(t.sums.value("total").toDouble(), c.total);
        EXPECT_DOUBLE_EQ(t.sums.value("amount").toDouble(), c.amount);
    }

    // 商品跟踪's kinds over March and the days around it.
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = WholeDays(QDate(2024, 2, 15), QDate(2024, 4, 10));
    r.search = {1, MatchMode::Fuzzy, QString()};
    QStringList groups;
    for (const PagedGroup& g : ReadGroups(db(), GroupedPaged(KcfbDef(), KcfbDef().statement(r))))
        groups << QStringLiteral("%1 %2 %3 %4")
                      .arg(g.value.isNull() ? QStringLiteral("-") : g.value.toString())
                      .arg(g.rows)
                      .arg(g.sums.value("total").toDouble())
                      .arg(g.sums.value("amount").toDouble());
    groups.sort();
    EXPECT_EQ(groups, (QStringList{"- 1 1 10", "购进入库 62 1891 3782", "零售出库 2 12 120"}));
}

// Nothing typed under a goods column (按[拼音码], the window's first key) leaves out the lines
// whose goods has no value there. Where no line's goods lacks one, the lines are read as
// without a search (no goods looked up for each line, the count and sums from the kinds'
// totals); a line whose goods is gone or has no pinyin code keeps the search.
// The footers of 单据明细 and 商品跟踪 are the sums of their lines as the lines show them
// ("0.00"), whichever way they are read: the kinds' monthly totals over a whole month, the
// lines themselves before those are in cents or under a search. Five sales lines, every one
// on a half cent: in March 1.005, 1.005 and 2.675 yuan (0.335, 0.335 and 0.125 pieces), on the
// last second of February 0.125 yuan and on the first of April 0.015 (0.005 pieces each).
// Shown: 1.01 + 1.01 + 2.68 + 0.13 + 0.02 = 4.85 yuan and 0.34 + 0.34 + 0.13 + 0.01 + 0.01
// = 0.83 pieces, where the figures themselves add to 4.825 and 0.805.
TEST_F(PagingTest, LineFootersAddTheLinesAsTheyAreShown)
{
    db().execScript(QStringLiteral(
        "insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,fsrq) values"
        "(300,'销售出库',1,3,0.335,1.005,'2024-03-05 10:00:00'),(301,'销售出库',1,3,0.335,1.005,'2024-03-06 10:00:00'),"
        "(302,'销售出库',1,21.4,0.125,2.675,'2024-03-07 10:00:00'),(303,'销售出库',1,25,0.005,0.125,'2024-02-29 23:59:59'),"
        "(304,'销售出库',1,3,0.005,0.015,'2024-04-01 00:00:00')"));
    const int sales = [] {
        for (int i = 0; i < KindBoxes().size(); ++i)
            if (KindBoxes()[i].ywlx == QStringLiteral("销售出库"))
                return i;
        return -1;
    }();
    const auto request = [sales](int key, const QString& text) {
        ReportRequest r;
        r.trigger = Trigger::Query;
        r.period = WholeDays(QDate(2024, 2, 15), QDate(2024, 4, 10));
        r.search = {key, MatchMode::Fuzzy, text};
        r.extra.insert(KindsExtra(), QVariantList{sales});
        return r;
    };
    const auto expectShown = [this](const ReportRequest& r, bool kept) {
        const PagedStatement p = Paged(BillDetailDef(), BillDetailDef().statement(r));
        EXPECT_EQ(TotalsKept(db(), p), kept);
        const PagedTotals t = ReadTotals(db(), p);
        EXPECT_EQ(t.rows, 5);
        EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), t.sums.value("amount").toDouble()), QStringLiteral("4.85"));
        EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), t.sums.value("total").toDouble()), QStringLiteral("0.83"));
        const QVector<PagedGroup> groups = ReadGroups(db(), GroupedPaged(KcfbDef(), KcfbDef().statement(r)));
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0].rows, 5);
        EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), groups[0].sums.value("amount").toDouble()), QStringLiteral("4.85"));
    };
    {
        SCOPED_TRACE("before the kinds are counted by this build's rules: from the lines");
        db().exec(QStringLiteral("update t_schema_state set value='an earlier build' where name=:n"),
                  {{QStringLiteral(":n"), KeptStateName(QStringLiteral("t_kind_sums"))}});
        expectShown(request(1, QString()), false);
    }
    ASSERT_NO_FATAL_FAILURE(KindsInCents(db()));
    {
        SCOPED_TRACE("March from the kinds' totals");
        expectShown(request(1, QString()), true);
    }
    {
        SCOPED_TRACE("a search reads the lines");
        expectShown(request(0, QStringLiteral("z1")), false);  // 按[拼音码] of goods 1
    }
}

TEST_F(PagingTest, NothingTypedSearchesOnlyWhereAGoodsLacksTheColumn)
{
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31));
    r.search = {0, MatchMode::Fuzzy, QStringLiteral("  ")};
    const ReportStatement st = BillDetailDef().statement(r);
    ASSERT_TRUE(st.plain);
    EXPECT_TRUE(st.sql.contains(QStringLiteral("pym")));
    EXPECT_FALSE(st.plain->sql.contains(QStringLiteral("pym")));

    const ReportStatement& settled = Settled(db(), st);
    EXPECT_EQ(&settled, st.plain.get());
    EXPECT_EQ(Whole(db(), settled), Whole(db(), st));
    EXPECT_EQ(ReadTotals(db(), Paged(BillDetailDef(), settled)).rows, 62);
    // A goods without a pinyin code and without lines changes nothing.
    db().execScript(QStringLiteral("update t_goods_info set pym=null where goodsid=900"));
    EXPECT_EQ(&Settled(db(), st), st.plain.get());

    // Each of these keeps the search; undone before the next.
    const struct {
        const char* name;
        const char* change;
        int rows;  // of the search
    } cases[] = {
        {"a line without a goods", "insert into t_bill_detail(bseqid,ywlx,goodsid,total,amount,fsrq) "
                                   "values(300,'购进入库',null,1,1,'2024-03-05 00:00:00')", 62},
        {"a goods code below every goods", "insert into t_bill_detail(bseqid,ywlx,goodsid,total,amount,fsrq) "
                                           "values(300,'购进入库',0,1,1,'2024-03-05 00:00:00')", 62},
        {"a goods code above every goods", "insert into t_bill_detail(bseqid,ywlx,goodsid,total,amount,fsrq) "
                                           "values(300,'购进入库',1001,1,1,'2024-03-05 00:00:00')", 62},
        {"a goods that is gone", "delete from t_goods_info where goodsid=5", 61},
        {"a goods whose codes around it are gone", "delete from t_goods_info where goodsid in (4,5,6)", 59},
        {"a goods without a pinyin code", "update t_goods_info set pym=null where goodsid=7", 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction undone(db());
        db().execScript(QString::fromUtf8(c.change));
        const ReportStatement& kept = Settled(db(), st);
        EXPECT_EQ(&kept, &st);
        EXPECT_EQ(ReadTotals(db(), Paged(BillDetailDef(), kept)).rows, c.rows);
    }
    EXPECT_EQ(&Settled(db(), st), st.plain.get());
}
