// The summaries on a server read the period's lines and buckets by index ranges, as they do
// on the file (sales_reports_test.cpp, SummariesReadBucketsAndTheCoveringIndex).
#include "core/reports/finance_reports.h"
#include "core/reports/goods_reports.h"
#include "core/reports/paging.h"
#include "core/reports/member_reports.h"
#include "core/reports/price_adjust_reports.h"
#include "core/reports/purchase_reports.h"
#include "core/reports/retail_reports.h"
#include "core/reports/sales_reports.h"
#include "core/reports/stock_reports.h"
#include "trade_shop.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

// The server's own plans: on the test server in both passes.
class TradeShopServerTest : public TradeShopTest {
protected:
    TradeShopServerTest() { place = ShopPlace::Server; }

    // The planner chooses by the tables' sizes: two years of a shop's lines and buckets
    // besides the hand-made March (in 2022 and 2023, before it), written as they are kept
    // (the triggers switched off meanwhile, as a restore writes them), and the tables analysed.
    void SetUp() override
    {
        TradeShopTest::SetUp();
        if (HasFatalFailure())
            return;
        // One statement at a time: a script's failing statement would go unreported.
        const QStringList statements = QStringLiteral(R"(
alter table t_bill_detail disable trigger user;
alter table t_bill_header disable trigger user;
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,userid,jbrid,cxyid,price,total,amount,ml,cb,jjtc,fsrq)
  select 1000 + k.n * 2000 + i / 5, k.ywlx, 100 + i % 800, i % 40, i % 12, i % 9, i % 7, 10, 1, 10, 2, 8, 0,
         to_char(timestamp '2022-01-01' + (i % 730) * interval '1 day', 'YYYY-MM-DD') || ' 00:00:00'
  from generate_series(0, 5999) as i,
       unnest(array['购进入库','购进退货','购进调价','零售出库','零售退回','销售出库','销售退回','盘点盈亏','异动移出',
                    '异动移入','异动入库','异动出库','库存报溢']) with ordinality as k(ywlx, n);
insert into t_bill_header(bseqid,ywlx,companyid,userid,amount,yjs,wjs,yhje,fsrq)
  select distinct on (bseqid, ywlx) bseqid, ywlx, companyid, userid, 50, 20, 30, 0, fsrq from t_bill_detail where bseqid >= 1000;
insert into t_bill_sums(ywlx,dim,grain,yf,k,n,total,amount,ml,cb,jjtc,minprice,maxprice)
  select k.ywlx, d.dim, 'm', to_char(date '2022-01-01' + m * interval '1 month', 'YYYY-MM'), key, 1, 1, 10, 2, 8, 0, 10, 10
  from unnest(array['购进入库','购进退货','购进调价','零售出库','零售退回','销售出库','销售退回']) as k(ywlx),
       unnest(array['g','c','j','u','x']) as d(dim), generate_series(0, 23) as m, generate_series(100, 899) as key
  where d.dim = 'g' or key < 140;
insert into t_bill_sums(ywlx,dim,grain,yf,k,n,total,amount,ml,cb,jjtc,minprice,maxprice)
  select ywlx, dim, 'y', substr(yf, 1, 4), k, sum(n), sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc), min(minprice),
         max(maxprice)
  from t_bill_sums where grain = 'm' and yf < '2024' group by ywlx, dim, substr(yf, 1, 4), k;
insert into t_bill_sums(ywlx,dim,grain,yf,k,n,total,amount,ml,cb,jjtc,minprice,maxprice)
  select ywlx, dim, 'q', substr(yf, 1, 5) || 'Q' || ((cast(substr(yf, 6, 2) as int) + 2) / 3), k, sum(n), sum(total),
         sum(amount), sum(ml), sum(cb), sum(jjtc), min(minprice), max(maxprice)
  from t_bill_sums where grain = 'm' and dim = 'g' and yf < '2024'
  group by ywlx, dim, substr(yf, 1, 5) || 'Q' || ((cast(substr(yf, 6, 2) as int) + 2) / 3), k;
insert into t_bill_sums(ywlx,dim,grain,yf,k,n,total,amount,ml,cb,jjtc)
  select ywlx, 'd', 'd', fsrq, 0, count(*), sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc)
  from t_bill_detail where bseqid >= 1000 and ywlx in ('零售出库','零售退回','销售出库','销售退回') group by ywlx, fsrq;
insert into t_header_sums(ywlx,dim,grain,yf,k,n,amount)
  select ywlx, 'd', 'd', fsrq, 0, count(*), sum(amount) from t_bill_header
  where bseqid >= 1000 and ywlx in ('零售出库','零售退回') group by ywlx, fsrq;
insert into t_header_sums(ywlx,dim,grain,yf,k,n,amount)
  select ywlx, 'u', g.grain, case g.grain when 'm' then substr(fsrq, 1, 7) else substr(fsrq, 1, 4) end, userid, count(*),
         sum(amount)
  from t_bill_header, (values ('m'), ('y')) as g(grain)
  where bseqid >= 1000 and ywlx in ('零售出库','零售退回')
  group by ywlx, g.grain, case g.grain when 'm' then substr(fsrq, 1, 7) else substr(fsrq, 1, 4) end, userid;
analyze
)").split(u';');
        for (const QString& sql : statements)
            db().execScript(sql);
        // The triggers back as the program makes them, firing in every session.
        db().execScript(QStringLiteral("do $$ declare r record; begin for r in select c.relname, t.tgname from pg_trigger t "
                                       "join pg_class c on c.oid=t.tgrelid where c.relname in ('t_bill_detail', 't_bill_header') "
                                       "and not t.tgisinternal loop execute format('alter table %I enable always trigger %I', "
                                       "r.relname, r.tgname); end loop; end $$"));
    }

    // What a statement read of the large tables: the counters of the server's statistics
    // before and after it, each table's sequential scans and the index entries it read.
    struct Counts {
        QMap<QString, qint64> seqScans, indexEntries, rows;
    };
    Counts counts()
    {
        QSqlQuery q(db().handle());
        // The connection's own counts reach the statistics once it is idle, and a read of them
        // is a snapshot until cleared.
        EXPECT_TRUE(q.exec(QStringLiteral("select pg_stat_force_next_flush()"))) << q.lastError().text().toStdString();
        EXPECT_TRUE(q.exec(QStringLiteral("select pg_stat_clear_snapshot()"))) << q.lastError().text().toStdString();
        EXPECT_TRUE(q.exec(QStringLiteral("select relname, seq_scan, (select reltuples from pg_class c where c.oid = t.relid), "
                                          "(select coalesce(sum(idx_tup_read), 0) from pg_stat_user_indexes i "
                                          "where i.relid = t.relid) as entries from pg_stat_user_tables t "
                                          "where relname in ('t_bill_detail', 't_bill_sums', 't_bill_header', 't_header_sums')")))
            << q.lastError().text().toStdString();
        Counts c;
        while (q.next()) {
            const QString t = q.value(0).toString();
            c.seqScans[t] = q.value(1).toLongLong();
            c.rows[t] = q.value(2).toLongLong();
            c.indexEntries[t] = q.value(3).toLongLong();
        }
        return c;
    }
};

}  // namespace

// Every summary reads the large tables through their indexes only, and over a month or 30
// days only a small part of them: the lines of its kinds and the buckets of that month
// (reading every bucket of a kind would be a fifth of them).
TEST_F(TradeShopServerTest, SummariesReadTheLargeTablesThroughIndexRanges)
{
    ASSERT_TRUE(shop->onServer());
    const ReportDef* defs[] = {&BuyHzDef(),      &CompanyGzDef(),  &JbCgDetailDef(),  &BuyTjHzDef(),     &SyDetailDef(),
                               &CxDetailDef(),   &SyRhzDef(),      &SyyHzDef(),       &SaleLsHzDef(),    &RxsLsDetailDef(),
                               &SaleHzDef(),     &CompanyXsDef(),  &RxsDetailDef(),   &JbDetailDef(),    &YfHzDef(),
                               &YsHzDef(),       &MemberXsHzDef(), &SaleLsClassDef(), &SaleClassDef(),
                               &MovementSummaryDef(Movement::Stocktake), &MovementSummaryDef(Movement::Transfer)};
    const Period periods[] = {WholeDays(QDate(2023, 3, 1), QDate(2023, 3, 31)), WholeDays(QDate(2023, 2, 10), QDate(2023, 3, 9))};
    for (const Period& p : periods) {
        for (const ReportDef* def : defs) {
            SCOPED_TRACE(def->screen.toStdString() + " " + p.start.toString("yyyy-MM-dd").toStdString());
            const Counts before = counts();
            const ReportStatement st = def->statement(TradeRequest(Trigger::Query, p));
            {
                Query q(db(), st.sql);
                q.bind(st.params).exec();
                while (q.next()) {
                }
            }
            const Counts after = counts();
            ASSERT_EQ(after.seqScans.size(), 4);
            for (auto it = after.seqScans.cbegin(); it != after.seqScans.cend(); ++it) {
                const QString& t = it.key();
                EXPECT_EQ(it.value(), before.seqScans.value(t)) << t.toStdString() << " read from end to end";
                EXPECT_LE(after.indexEntries.value(t) - before.indexEntries.value(t), after.rows.value(t) / 10)
                    << t.toStdString() << " of " << after.rows.value(t) << " rows";
            }
        }
    }
}

// The paged lists read a page of lines through an index in their own order (by day and key,
// nulls first as on the file), from either end and on from a page, within a kind too: a page
// costs its own lines, not the month's or the kind's lines before it.
TEST_F(TradeShopServerTest, APageReadsItsOwnLines)
{
    ASSERT_TRUE(shop->onServer());
    int retail = -1;
    for (int i = 0; i < KindBoxes().size(); ++i)
        if (KindBoxes()[i].ywlx == QStringLiteral("零售出库"))
            retail = i;
    const auto query = [](const QVariantList& kinds, const Period& p) {
        ReportRequest r;
        r.trigger = Trigger::Query;
        r.period = p;
        r.search = {1, MatchMode::Fuzzy, QString()};  // 按[代号], nothing typed
        r.extra.insert(KindsExtra(), kinds);
        return r;
    };
    const Period march = WholeDays(QDate(2023, 3, 1), QDate(2023, 3, 31));
    const Period twoYears = WholeDays(QDate(2022, 1, 1), QDate(2023, 12, 31));
    const QString retailLines = QStringLiteral("select count(*) from t_bill_detail where ywlx='零售出库' and fsrq between "
                                               "'2022-01-01 00:00:00' and '2023-12-31 23:59:59'");
    const QString marchLines = QStringLiteral("select count(*) from t_bill_detail where fsrq between '2023-03-01 00:00:00' "
                                              "and '2023-03-31 23:59:59'");
    const int inKind = db().scalar(retailLines).toInt();
    const int inMonth = db().scalar(marchLines).toInt();
    ASSERT_GT(inKind, 5000);
    ASSERT_GT(inMonth, 2000);

    const GroupedPagedStatement kind = GroupedPaged(KcfbDef(), Settled(db(), KcfbDef().statement(query({retail}, twoYears))));
    const PagedStatement month = Paged(BillDetailDef(), Settled(db(), BillDetailDef().statement(query({}, march))));
    const QVariant group = QStringLiteral("零售出库");
    QStringList fields;
    ReadPage(db(), month, {}, 0, 0, inMonth, &fields);
    const auto anchorOf = [&](const QVector<QVariant>& row, const QStringList& orderFields) {
        QVariantList a;
        for (const QString& f : orderFields)
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].compare(f, Qt::CaseInsensitive) == 0)
                    a << row.value(i);
        return a;
    };
    const QStringList order = OrderFields(month, {});
    const struct {
        const char* what;
        std::function<QVector<QVector<QVariant>>()> read;
    } reads[] = {
        {"the month's first page", [&] { return ReadPage(db(), month, {}, 0, 50, inMonth); }},
        {"the month's last page", [&] { return ReadPage(db(), month, {}, inMonth - 50, 50, inMonth); }},
        {"the month on from its first page",
         [&] {
             const QVector<QVector<QVariant>> first = ReadPage(db(), month, {}, 0, 50, inMonth);
             return ReadPageFrom(db(), month, {}, anchorOf(first.value(49), order), false, 50);
         }},
        {"the kind's first page", [&] { return ReadGroupPage(db(), kind, group, {}, 0, 50, inKind); }},
        {"the kind's last page", [&] { return ReadGroupPage(db(), kind, group, {}, inKind - 50, 50, inKind); }},
        {"the kind back from its last page",
         [&] {
             const QVector<QVector<QVariant>> last = ReadGroupPage(db(), kind, group, {}, inKind - 50, 50, inKind);
             return ReadGroupPageFrom(db(), kind, group, {}, anchorOf(last.value(0), order), true, 50);
         }},
        {"the kind's first page by 金额",
         [&] { return ReadGroupPage(db(), kind, group, {QStringLiteral("amount"), false}, 0, 50, inKind); }},
        {"the kind's last page by 金额",
         [&] { return ReadGroupPage(db(), kind, group, {QStringLiteral("amount"), false}, inKind - 50, 50, inKind); }},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.what);
        const Counts before = counts();
        EXPECT_EQ(r.read().size(), 50);
        const Counts after = counts();
        const QString lines = QStringLiteral("t_bill_detail");
        EXPECT_EQ(after.seqScans.value(lines), before.seqScans.value(lines)) << "the lines read from end to end";
        EXPECT_LE(after.indexEntries.value(lines) - before.indexEntries.value(lines), 400);
    }
}
