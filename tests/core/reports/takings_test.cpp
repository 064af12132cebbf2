// The till's takings summaries (收银日汇总, 收银员收银汇总) from the buckets of t_header_sums:
// by hand over a period with partial months at both ends, against grouping the headers
// themselves as headers are handed over, changed and deleted, and the buckets an old file
// gets.
#include "core/admin/initialise.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/pos/cashbox.h"
#include "core/reports/retail_reports.h"
#include "trade_shop.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

const QStringList kTakings = {"xsje", "xsxj", "xsyl", "xscz", "mlhj", "zkhj", "xsss", "xszl", "kdhj"};

// Besides the shop's March: a sale on the first second of 2024-02-29 and a return on the last
// second of 2024-04-01, one just outside either day, a sale without a cashier, and headers
// around the turn of the years.
class TakingsTest : public TradeShopTest {
protected:
    void SetUp() override
    {
        TradeShopTest::SetUp();
        db().execScript(R"(
insert into t_bill_header(bseqid,ywlx,companyid,userid,amount,mlje,zkje,xjje,ylje,czje,ssje,zlje,kdsl,fsrq) values
  (30,'零售出库',3,2,30,0,0,30,0,0,50,20,1,'2024-02-29 00:00:00'),
  (31,'零售退回',3,3,-10,0,null,-10,0,null,-10,0,null,'2024-04-01 23:59:59'),
  (32,'零售出库',3,2,999,0,0,999,0,0,999,0,1,'2024-02-28 23:59:59'),
  (33,'零售出库',3,3,999,0,0,999,0,0,999,0,1,'2024-04-02 00:00:00'),
  (34,'零售出库',3,null,8,0,0,8,0,0,10,2,1,'2024-03-10 00:00:00'),
  (40,'零售出库',3,2,70,0.3,0,70,0,0,70,0,1,'2023-12-31 23:59:59'),
  (41,'零售出库',3,3,30,0,1,0,30,0,30,0,1,'2024-01-01 00:00:00'),
  (42,'零售退回',3,3,-15,0,null,-15,0,null,-15,0,null,'2024-12-31 23:59:59'),
  (43,'零售出库',3,4,12.5,0.5,0,12.5,0,0,20,7.5,1,'2023-11-30 00:00:00'),
  (44,'销售出库',2,2,500,0,0,0,0,0,0,0,null,'2024-06-01 00:00:00');
)");
    }
    QStringList rows(const ReportDef& def, const Period& p, const QStringList& key)
    {
        return ReportRows(db(), def.statement(TradeRequest(Trigger::Query, p)), key + kTakings);
    }
};

// The summaries as they were written over the headers alone.
const QString kHeaderSums = QStringLiteral(
    "sum(amount) as xsje, sum(mlje) as mlhj, sum(zkje) as zkhj, sum(xjje) as xsxj, sum(ylje) as xsyl, sum(czje) as xscz, "
    "sum(ssje) as xsss, sum(zlje) as xszl, sum(kdsl) as kdhj from t_bill_header "
    "where ywlx in ('零售出库','零售退回') and (fsrq between :a and :b) group by ");

}  // namespace

// 2024-02-29 and 2024-04-01 are read from the headers, March from its buckets: the bills on
// the period's first and last second count, those a second outside do not. The return
// leaves its discount, card and customer count empty.
TEST_F(TakingsTest, PartialMonthsAtBothEnds)
{
    const Period p = WholeDays(QDate(2024, 2, 29), QDate(2024, 4, 1));
    EXPECT_EQ(rows(SyyHzDef(), p, {"userid", "name"}),
              (QStringList{"-|-|8|8|0|0|0|0|10|2|1", "2|张三|300|230|49.5|20|0.5|2|250|20|4",
                           "3|李四|250|250|0|0|0|0|295|45|3"}));
    EXPECT_EQ(rows(SyRhzDef(), p, {"fsrq"}),
              (QStringList{"2024-02-29 00:00:00|30|30|0|0|0|0|50|20|1", "2024-02-29 23:59:59|100|100|0|0|0|0|100|0|1",
                           "2024-03-01 00:00:00|150|100|49.5|0|0.5|2|100|0|1", "2024-03-10 00:00:00|8|8|0|0|0|0|10|2|1",
                           "2024-03-15 00:00:00|0|0|0|0|0|0|5|5|1", "2024-03-20 00:00:00|160|160|0|0|0|0|200|40|1",
                           "2024-03-31 23:59:59|20|0|0|20|0|0|0|0|1", "2024-04-01 00:00:00|100|100|0|0|0|0|100|0|1",
                           "2024-04-01 23:59:59|-10|-10|0|-|0|-|-10|0|-"}));
}

// Both summaries give what grouping the headers gives, over periods of headers alone,
// whole months, a whole year and all three, also after the cash box is handed over and
// after headers are changed and deleted; emptying the documents empties the buckets.
TEST_F(TakingsTest, BucketsAgreeWithTheHeaders)
{
    struct Case {
        const ReportDef& def;
        QString key;
    };
    const Case cases[] = {{SyyHzDef(), "userid"}, {SyRhzDef(), "fsrq"}};
    const QVector<Period> periods = BucketEdgePeriods();
    auto check = [&](const char* when) {
        for (const Case& c : cases) {
            for (const Period& p : periods) {
                QStringList mine = rows(c.def, p, {c.key});
                QStringList theirs = ReportRows(
                    db(), {"select " + c.key + ", " + kHeaderSums + c.key + " order by " + c.key, PeriodParams(p)},
                    QStringList{c.key} + kTakings);
                EXPECT_EQ(mine, theirs) << when << " " << c.def.screen.toStdString() << " "
                                        << p.start.toString("yyyy-MM-dd hh:mm").toStdString() << " "
                                        << p.end.toString("yyyy-MM-dd").toStdString();
            }
        }
    };
    auto buckets = [&] {
        return ReportRows(db(), {"select * from t_header_sums order by ywlx, dim, grain, yf, k", {}},
                          {"ywlx", "dim", "grain", "yf", "k", "n", "amount", "mlje", "zkje", "xjje", "ylje", "czje", "ssje",
                           "zlje", "kdsl"});
    };
    check("posted");

    // The handover marks the headers; their takings stay where they were.
    const QStringList before = buckets();
    const pos::CashBoxFigures f = pos::ReadCashBox(db());
    ASSERT_GT(f.documents, 0);
    pos::HandOverCashBox(db(), {f, 0, 0, QString()});
    ASSERT_EQ(db().scalar("select count(*) from t_bill_header where qxjb=1").toInt(), f.documents);
    EXPECT_EQ(buckets(), before);

    // A header moved to another cashier and day, one turned from a sale into a return, one
    // from retail into wholesale and back, and the last of a bucket deleted.
    db().exec("update t_bill_header set userid=3, fsrq='2024-03-02 00:00:00', amount=amount+1, zkje=null where bseqid=1");
    db().exec("update t_bill_header set ywlx='零售退回', kdsl=null where bseqid=7");
    db().exec("update t_bill_header set ywlx='销售出库' where bseqid=40");
    db().exec("update t_bill_header set ywlx='零售出库', fsrq='2024-12-31 23:59:59' where bseqid=44");
    db().exec("delete from t_bill_header where bseqid in (4, 43)");
    check("changed");
    EXPECT_EQ(db().scalar("select count(*) from t_header_sums where n<=0").toInt(), 0);

    admin::RunInitOperation(db(), admin::InitOp::System, 1, QDateTime(QDate(2024, 6, 1), QTime(9, 30)));
    EXPECT_EQ(db().scalar("select count(*) from t_header_sums").toInt(), 0);
}

namespace {
// About an older file's own tables and triggers: on a file in both passes.
class TakingsFileTest : public TakingsTest {
protected:
    TakingsFileTest() { place = ShopPlace::File; }
};
}  // namespace

// A file that lacks the bucket tables gets both, filled as the triggers fill them, and
// keeps them growing; a file that has them is left alone; one without the goods quarters
// gets them, by the buckets step or with the goods triggers.
TEST_F(TakingsFileTest, MissingBucketsAreMadeFromThePostedDocuments)
{
    auto all = [&](const QString& table, const QStringList& figures) {
        return ReportRows(db(), {"select * from " + table + " order by ywlx, dim, grain, yf, k", {}},
                          QStringList{"ywlx", "dim", "grain", "yf", "k", "n"} + figures);
    };
    const QStringList lineFigures = {"total", "amount", "ml", "cb", "jjtc", "minprice", "maxprice"};
    const QStringList headerFigures = {"amount", "mlje", "zkje", "xjje", "ylje", "czje", "ssje", "zlje", "kdsl"};
    const QStringList lines = all("t_bill_sums", lineFigures), headers = all("t_header_sums", headerFigures);
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_FALSE(headers.isEmpty());
    EXPECT_FALSE(EnsureSummaryBuckets(db()));

    db().execScript("drop table t_bill_sums; drop table t_header_sums");
    EXPECT_TRUE(EnsureSummaryBuckets(db()));
    EXPECT_EQ(all("t_bill_sums", lineFigures), lines);
    EXPECT_EQ(all("t_header_sums", headerFigures), headers);

    // A file kept before the goods quarters came gets them, added up from its months.
    db().exec("delete from t_bill_sums where grain='q'");
    EXPECT_TRUE(EnsureSummaryBuckets(db()));
    EXPECT_EQ(all("t_bill_sums", lineFigures), lines);
    EXPECT_FALSE(EnsureSummaryBuckets(db()));
    // A goods trigger made anew (another build's, or one taken away) has its table counted
    // anew at that login, the quarters with it: postings must not start a quarter the older
    // lines are missing from.
    db().execScript("delete from t_bill_sums where grain='q'; drop trigger tr_sums_g_ins");
    EXPECT_TRUE(EnsureSchemaTriggers(db()));
    EXPECT_TRUE(RunKeptCounts(db(), 1, QDateTime(QDate(2024, 6, 1), QTime(9, 30))).failed.isEmpty());
    EXPECT_EQ(all("t_bill_sums", lineFigures), lines);

    db().exec("insert into t_bill_header(bseqid,ywlx,userid,amount,fsrq) values(50,'零售出库',2,5,'2024-03-01 00:00:00')");
    EXPECT_EQ(rows(SyRhzDef(), TradeMarch(), {"fsrq"}).first(), "2024-03-01 00:00:00|155|100|49.5|0|0.5|2|100|0|1");
}
