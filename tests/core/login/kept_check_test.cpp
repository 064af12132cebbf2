// The kept tables checked against their documents by the administrator's upkeep (优化): a
// bucket changed by hand, a table emptied, a bucket of a dimension or grain no rule keeps, one
// of no document. Each is found, counted anew from the documents (the buckets of what no rule
// keeps gone), and the next check finds nothing; a sound shop is read and nothing written.
#include "core/admin/backup.h"
#include "core/login/keptcheck.h"
#include "core/login/kepttotals.h"
#include "core/documents/rows.h"
#include "support/fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

// A fixed check time after both documents' dates, passed to each count anew.
const QDateTime kCheckedAt(QDate(2025, 3, 20), QTime(9, 30));

// A purchase from partner 7 on 2025-03-10 (10 of goods 1 for 100, 5 of goods 2 for 50, none
// of it paid) and a till's sale on 2025-03-11 (2 of goods 1 for 20), as postings write them.
class KeptCheckTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        LogInAs(1);
        Transaction t(db());
        line(1, "购进入库", "2025-03-10 00:00:00", 1, 10, 100);
        line(1, "购进入库", "2025-03-10 00:00:00", 2, 5, 50);
        // Header amount 150 is the two lines' 100 + 50, all of it unpaid (wjs 150).
        db().exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, fsrq, companyid, userid, jbrid, amount, yjs, wjs, yhje) "
                                 "values(1, '购进入库', '2025-03-10 00:00:00', 7, 1, 1, 150, 0, 150, 0)"));
        line(2, "零售出库", "2025-03-11 10:00:00", 1, 2, 20);
        db().exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, fsrq, companyid, userid, amount, xjje, ssje, kdsl) "
                                 "values(2, '零售出库', '2025-03-11 10:00:00', 0, 1, 20, 20, 20, 1)"));
        t.commit();
    }
    // Writes one detail line; price is derived as amount / total, e.g. 100 / 10 = 10.
    void line(int bseqid, const char* ywlx, const char* fsrq, int goodsid, double total, double amount)
    {
        db().exec(QStringLiteral("insert into t_bill_detail(bseqid, ywlx, fsrq, goodsid, companyid, userid, jbrid, total, amount, price, "
                                 "cb, ml, jjtc) values(:b, :y, :f, :g, 7, 1, 1, :t, :a, :p, 0, 0, 0)"),
                  {{QStringLiteral(":b"), bseqid},
                   {QStringLiteral(":y"), QString::fromUtf8(ywlx)},
                   {QStringLiteral(":f"), QString::fromLatin1(fsrq)},
                   {QStringLiteral(":g"), goodsid},
                   {QStringLiteral(":t"), total},
                   {QStringLiteral(":a"), amount},
                   {QStringLiteral(":p"), amount / total}});
    }
    // Rows returns each row as its columns joined by "|", the form the expected strings use.
    QStringList rows(const QString& sql) { return Rows(db(), sql); }
    // Counts t_log lines, to show whether a check wrote a log entry.
    int logLines() { return db().scalar(QStringLiteral("select count(*) from t_log")).toInt(); }
};

}  // namespace

TEST_F(KeptCheckTest, WhatDiffersFromTheDocumentsIsFoundAndCountedAnew)
{
    // Each case changes one kept table, then expects the note to name it and the touched rows to
    // match the documents again.
    const struct {
        const char* what;
        QString table;
        QString change;
        QString title;  // as the note names the table
        QString look;   // the rows the change touched
        QStringList byHand;
    } cases[] = {
        {"a goods bucket changed by hand", QStringLiteral("t_bill_sums"),
         QStringLiteral("update t_bill_sums set amount=amount+0.01 where ywlx='购进入库' and dim='g' and grain='m' and k=1"),
         QStringLiteral("进销汇总"),
         QStringLiteral("select n, total, amount from t_bill_sums where ywlx='购进入库' and dim='g' and grain='m' and k=1"),
         {QStringLiteral("1|10|100")}},
        {"goods tracking's table emptied", QStringLiteral("t_kind_sums"), QStringLiteral("delete from t_kind_sums"),
         QStringLiteral("商品跟踪汇总"), QStringLiteral("select ywlx, yf, n, total, amount from t_kind_sums order by ywlx"),
         {QStringLiteral("购进入库|2025-03|2|1500|15000"), QStringLiteral("零售出库|2025-03|1|200|2000")}},
        {"a bucket of a dimension no rule keeps", QStringLiteral("t_bill_sums"),
         QStringLiteral("insert into t_bill_sums(ywlx, dim, grain, yf, k, n, total, amount, ml, cb, jjtc) "
                        "values('购进入库', 'z', 'm', '2025-03', 1, 1, 10, 100, 0, 0, 0)"),
         QStringLiteral("进销汇总"), QStringLiteral("select count(*) from t_bill_sums where dim='z'"), {QStringLiteral("0")}},
        {"a partners' quarter no rule keeps", QStringLiteral("t_bill_sums"),
         QStringLiteral("insert into t_bill_sums(ywlx, dim, grain, yf, k, n, total, amount, ml, cb, jjtc) "
                        "values('购进入库', 'c', 'q', '2025-Q1', 7, 2, 15, 150, 0, 0, 0)"),
         QStringLiteral("进销汇总"), QStringLiteral("select count(*) from t_bill_sums where dim='c' and grain='q'"), {QStringLiteral("0")}},
        {"a partner's bucket of no document", QStringLiteral("t_ledger_sums"),
         QStringLiteral("insert into t_ledger_sums(ywlx, grain, yf, k, n, amount, yjs, wjs, yhje) "
                        "values('购进入库', 'm', '2025-03', 99, 1, 5000000, 0, 5000000, 0)"),
         QStringLiteral("应收应付汇总"), QStringLiteral("select ywlx, grain, yf, k, n, amount, yjs, wjs from t_ledger_sums order by grain"),
         {QStringLiteral("购进入库|m|2025-03|7|1|150000000|0|150000000"), QStringLiteral("购进入库|y|2025|7|1|150000000|0|150000000")}},
    };
    // Cases run in order on one shop, each starting from the state the previous case's count
    // restored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole table ordered by its first five columns, so before and after compare row for
        // row.
        const QString whole = QStringLiteral("select * from %1 order by 1, 2, 3, 4, 5").arg(c.table);
        const QStringList before = rows(whole);
        db().execScript(c.change);
        // The check finds exactly the changed table; ASSERT stops the case if it finds anything
        // else.
        ASSERT_EQ(KeptTablesOffTheirRows(db()), QStringList{c.table});

        const MigrationRun r = CountAnewWhatDiffers(db(), 1, kCheckedAt);
        EXPECT_TRUE(r.failed.isEmpty()) << r.failure.toStdString();
        EXPECT_EQ(r.notes, QStringList{QStringLiteral("汇总数据已按本版的规则重算：") + c.title});
        EXPECT_EQ(rows(c.look).join(u'\n').toStdString(), c.byHand.join(u'\n').toStdString());
        // The whole table is back to what it held before the change, so the count rebuilds exactly
        // what the documents give.
        EXPECT_EQ(rows(whole).join(u'\n').toStdString(), before.join(u'\n').toStdString());
        EXPECT_TRUE(KeptTablesOffTheirRows(db()).isEmpty());
        // Nothing is left for a later count to do.
        EXPECT_TRUE(KeptTablesToCount(db()).isEmpty());
    }
}

// A sound shop: every table read and counted aside, nothing written, nothing said.
TEST_F(KeptCheckTest, ASoundShopIsReadAndLeftAsItIs)
{
    const QString whole = QStringLiteral("select * from t_bill_sums order by 1, 2, 3, 4, 5");
    const QStringList kept = rows(whole);
    const int lines = logLines();
    EXPECT_TRUE(KeptTablesOffTheirRows(db()).isEmpty());
    const MigrationRun r = CountAnewWhatDiffers(db(), 1, kCheckedAt);
    EXPECT_TRUE(r.failed.isEmpty()) << r.failure.toStdString();
    EXPECT_TRUE(r.notes.isEmpty());
    EXPECT_EQ(logLines(), lines);
    EXPECT_EQ(rows(whole), kept);
}

// 优化 checks and counts anew before it compacts, and says what it counted.
TEST_F(KeptCheckTest, CompactingCountsAnewWhatDiffers)
{
    // Removes the retail sale's tracking row, so compacting finds one table to count anew.
    db().execScript(QStringLiteral("delete from t_kind_sums where ywlx='零售出库'"));
    const QString folder = shop->file(QStringLiteral("backups"));
    QDir().mkpath(folder);
    // CompactDatabase is given a backup file in the shop's backups folder, and returns the notes
    // it wrote.
    const QStringList said = admin::CompactDatabase(db(), admin::BackupFileIn(folder, admin::BackupTimeStamp(), QStringLiteral("优化前的备份")));
    EXPECT_EQ(said, QStringList{QStringLiteral("汇总数据已按本版的规则重算：商品跟踪汇总")});
    EXPECT_EQ(rows(QStringLiteral("select ywlx, yf, n, total, amount from t_kind_sums order by ywlx")),
              (QStringList{QStringLiteral("购进入库|2025-03|2|1500|15000"), QStringLiteral("零售出库|2025-03|1|200|2000")}));
    // The count is logged exactly once, under the [数据维护] prefix.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where czzy like '[数据维护]汇总数据已按本版的规则重算%'")).toInt(), 1);
}
