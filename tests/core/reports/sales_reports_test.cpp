// The wholesale sales and category reports' statements over the hand-computed trade shop.
#include "core/documents/purchase_receipt.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/posting/worktable.h"
#include "core/reports/price_adjust_reports.h"
#include "core/reports/purchase_reports.h"
#include "core/reports/retail_reports.h"
#include "core/reports/sales_reports.h"
#include "core/shell/session.h"
#include "core/util/numbers.h"
#include "support/trading.h"
#include "trade_shop.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

QStringList Rows(Db& db, const ReportDef& def, const ReportRequest& r, const QStringList& fields)
{
    return ReportRows(db, def.statement(r), fields);
}

ReportRequest Grouped(int group, const Period& p = TradeMarch())
{
    ReportRequest r = TradeRequest(Trigger::Query, p);
    r.extra.insert(CategoryGroupKey(), group);
    return r;
}

}  // namespace

// Goods 2's delivery and full return cancel: no ranking row. Goods 9 is deleted.
TEST_F(TradeShopTest, SalesRankingPerGoods)
{
    EXPECT_EQ(Rows(db(), SaleHzDef(), TradeRequest(Trigger::Open),
                   {"goodsid", "company", "unit", "sl", "je", "xsml", "xsmll", "zdjj", "zgjj"}),
              (QStringList{"1|马可抛光|箱|8|480|240|50|60|60", "9|-|-|1|30|20|66.6667|30|30"}));
}

// Customers and handlers with a zero sum still show; the class tree narrows the customers.
TEST_F(TradeShopTest, SalesPerCustomerAndHandler)
{
    const QStringList f = {"companyid", "companyinfo", "xssl", "xsje", "xsml", "xscb"};
    EXPECT_EQ(Rows(db(), CompanyXsDef(), TradeRequest(Trigger::Open), f),
              (QStringList{"1|佛山马可|9|510|260|250", "2|东鹏总代|0|0|0|0"}));
    ReportRequest cls = TradeRequest(Trigger::ClassClick);
    cls.className = "厂家";
    EXPECT_EQ(Rows(db(), CompanyXsDef(), cls, f), QStringList{"1|佛山马可|9|510|260|250"});
    cls.className = "经销商";
    EXPECT_EQ(Rows(db(), CompanyXsDef(), cls, f), QStringList{"2|东鹏总代|0|0|0|0"});
    EXPECT_EQ(CompanyXsDef().drillDown->screen, "Tt_kcfb");
    EXPECT_EQ(CompanyXsDef().drillDown->mode, 4);

    EXPECT_EQ(Rows(db(), JbDetailDef(), TradeRequest(Trigger::Open), {"userid", "name", "cgsl", "cgje", "xsml"}),
              (QStringList{"3|李四|0|0|0", "4|王五|9|510|260"}));
}

// 03-05 nets to zero and is left out; the last second of March is a day of its own.
TEST_F(TradeShopTest, SalesPerDay)
{
    EXPECT_EQ(Rows(db(), RxsDetailDef(), TradeRequest(Trigger::Open), {"fsrq", "xssl", "xsje", "xsml", "xsmll", "xscb", "xstc"}),
              (QStringList{"2024-03-01 00:00:00|10|600|300|50|300|0", "2024-03-06 00:00:00|-10|-120|-20|16.6667|-100|0",
                           "2024-03-31 23:59:59|1|30|20|66.6667|10|0"}));
    EXPECT_EQ(RxsDetailDef().openingDays, 7);
    EXPECT_EQ(DesignEntryText(RxsDetailDef().templateName), "<日销售统计汇总>设计");
}

TEST_F(TradeShopTest, SalesDetailByOpenModeAndSearch)
{
    const ReportDef& def = SaleDetailDef();
    auto open = [&](SalesDetailMode m, const QVariant& key) {
        const Period elsewhere = m >= SalesDetailMode::FromRxsDetail ? WholeDays(QDate(2030, 1, 1), QDate(2030, 1, 1)) : TradeMarch();
        return ReportSeqs(db(), def.statement(TradeRequest(Trigger::Open, elsewhere, int(m), key)));
    };
    using M = SalesDetailMode;
    EXPECT_EQ(open(M::Menu, QVariant()), (QList<int>{11, 12, 13, 14, 15}));
    EXPECT_EQ(open(M::FromSaleHz, 1), (QList<int>{11, 12}));
    EXPECT_EQ(open(M::FromJbDetail, 3), (QList<int>{13, 14}));
    EXPECT_EQ(open(M::FromRxsDetail, "2024-03-05 00:00:00"), (QList<int>{12, 13}));
    // The document screens: the customer's lines of every date, by the box's text as it stands.
    EXPECT_EQ(open(M::FromSaleCk, "佛山马可"), (QList<int>{11, 12, 15}));
    EXPECT_EQ(open(M::FromSaleTh, "东鹏总代"), (QList<int>{13, 14, 16}));
    EXPECT_EQ(open(M::FromSaleDd, " 佛山马可"), QList<int>{});
    EXPECT_EQ(SalesHistoryPartyMissingText(M::FromSaleTh), "请选择输入退回单位");
    EXPECT_EQ(SalesHistoryPartyMissingText(M::FromSaleCk), "请选择输入采购单位");

    auto seqs = [&](const ReportRequest& r) { return ReportSeqs(db(), def.statement(r)); };
    const MatchMode F = MatchMode::Fuzzy, E = MatchMode::Exact;
    EXPECT_EQ(seqs(TradeSearch(2, F, "马可")), (QList<int>{11, 12}));
    EXPECT_EQ(seqs(TradeSearch(0, E, "DPCP")), (QList<int>{13, 14}));
    EXPECT_EQ(seqs(TradeSearch(1, E, "")), QList<int>{});
    ReportRequest cls = TradeSearch(1, E, "");
    cls.trigger = Trigger::ClassClick;
    cls.className = "瓷砖";
    EXPECT_EQ(seqs(cls), QList<int>{});
    cls.search = {1, F, ""};
    EXPECT_EQ(seqs(cls), (QList<int>{11, 12, 13, 14}));
    EXPECT_EQ(def.searchIniKey, "SALEDETAILCHAXUN");
}

// Retail lines per goods attribute: goods 1 and 2 share the grade 优等品; the deleted goods
// falls into the empty group.
TEST_F(TradeShopTest, CategorySummariesPerGrouping)
{
    const QStringList f = {"saleclass", "unit", "sl", "je", "xsml", "xsmll", "zdjj", "zgjj"};
    EXPECT_EQ(Rows(db(), SaleLsClassDef(), Grouped(0), f),
              (QStringList{"-|-|1|20|15|75|20|20", "东鹏瓷片|片|5|50|10|20|10|10", "大理石板|件|2|160|60|37.5|80|80",
                           "马可抛光|箱|2|100|40|40|45|50"}));
    const QStringList grades = Rows(db(), SaleLsClassDef(), Grouped(2), f);
    ASSERT_EQ(grades.size(), 3);
    EXPECT_EQ(grades[0], "-|-|1|20|15|75|20|20");
    // Units in order.
    EXPECT_EQ(grades[1], "优等品|片/箱|7|150|50|33.3333|10|50");
    EXPECT_EQ(grades[2], "合格品|件|2|160|60|37.5|80|80");
    EXPECT_EQ(Rows(db(), SaleLsClassDef(), Grouped(5), {"saleclass", "je"}),
              (QStringList{"-|20", "800抛光|100", "抛光砖|50", "石材|160"}));
    EXPECT_EQ(Rows(db(), SaleLsClassDef(), Grouped(1), {"saleclass", "je"}),
              (QStringList{"-|20", "300x600|50", "600x600|160", "800x800|100"}));
    EXPECT_EQ(Rows(db(), SaleLsClassDef(), Grouped(3), {"saleclass", "je"}), (QStringList{"-|20", "A05|100", "B2|50", "C3|160"}));
    EXPECT_EQ(Rows(db(), SaleLsClassDef(), Grouped(4), {"saleclass", "je"}),
              (QStringList{"-|20", "云浮|160", "佛山|100", "清远|50"}));
    // No grouping given: brand or product name.
    EXPECT_EQ(Rows(db(), SaleLsClassDef(), TradeRequest(Trigger::Open), {"saleclass"}).size(), 4);

    // Wholesale: goods 2's delivery and return cancel and leave no 东鹏瓷片 row.
    EXPECT_EQ(Rows(db(), SaleClassDef(), Grouped(0), f),
              (QStringList{"-|-|1|30|20|66.6667|30|30", "马可抛光|箱|8|480|240|50|60|60"}));
    EXPECT_EQ(CategoryGroupings()[5].heading, "分类");
}

namespace {
// SQLite's own plans: on a file in both passes.
class TradeShopFileTest : public TradeShopTest {
protected:
    TradeShopFileTest() { place = ShopPlace::File; }
};
}  // namespace

// Every trade summary adds up the buckets of the period's whole months and years by their
// key and reads the lines of the partial months from the covering index alone.
TEST_F(TradeShopFileTest, SummariesReadBucketsAndTheCoveringIndex)
{
    const ReportDef* lineSummaries[] = {&BuyHzDef(),       &CompanyGzDef(), &JbCgDetailDef(), &BuyTjHzDef(), &SyDetailDef(),
                                        &CxDetailDef(),    &SaleLsHzDef(),  &SaleLsClassDef(), &SaleClassDef(), &SaleHzDef(),
                                        &CompanyXsDef(),   &JbDetailDef()};
    auto planOf = [&](const QString& sql, const Params& params) {
        Query q(db(), "explain query plan " + sql);
        q.bind(params).exec();
        QStringList lines;
        while (q.next())
            lines << q.value("detail").toString();
        return lines.join(" / ");
    };
    auto plan = [&](const ReportDef& def, const Period& p) {
        const ReportStatement st = def.statement(TradeRequest(Trigger::Query, p));
        return planOf(st.sql, st.params);
    };
    const QString lines = "SEARCH t_bill_detail USING COVERING INDEX ix_detail_sums (ywlx=? AND fsrq>? AND fsrq<?)";
    const QString buckets = "SEARCH t_bill_sums USING PRIMARY KEY (ywlx=? AND dim=? AND grain=? AND yf>? AND yf<?)";
    const Period longer = WholeDays(QDate(2023, 11, 15), QDate(2025, 2, 10));  // lines, months and a year
    for (const ReportDef* def : lineSummaries) {
        SCOPED_TRACE(def->screen.toStdString());
        const ReportStatement st = def->statement(TradeRequest(Trigger::Query, longer));
        EXPECT_TRUE(planOf(st.sql, st.params).contains("SCAN bill_sums VIRTUAL TABLE"));
        // What bill_sums runs, per kind: the lines at either end, the months before and after
        // the year, the year.
        QStringList ran;
        sqlite3_trace_v2(
            db().raw(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* stmt, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                if (sql && !QByteArray(sql).contains("bill_sums("))
                    static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sql));
                return 0;
            },
            &ran);
        Query q(db(), st.sql);
        q.bind(st.params).exec();
        while (q.next()) {
        }
        sqlite3_trace_v2(db().raw(), 0, nullptr, nullptr);
        const int kinds = def == &BuyTjHzDef() ? 1 : 2;
        ASSERT_EQ(ran.size(), kinds * 5);
        const QString joined = ran.join(" | ");
        EXPECT_EQ(ran.filter("from t_bill_detail").size(), kinds * 2) << joined.toStdString();
        EXPECT_EQ(ran.filter("from t_bill_sums").size(), kinds * 3) << joined.toStdString();
        for (const QString& sql : ran) {
            // The values do not change the plan; Qt would want them bound by name.
            const QString p = planOf(QString(sql).replace(QRegularExpression("\\?\\d"), "''"), {});
            EXPECT_EQ(p, sql.contains("t_bill_sums") ? buckets : lines) << sql.toStdString();
        }
    }
    for (const ReportDef* def : {&RxsLsDetailDef(), &RxsDetailDef()}) {
        const QString p = plan(*def, longer);
        EXPECT_TRUE(p.contains(buckets)) << def->screen.toStdString() << ": " << p.toStdString();
        EXPECT_FALSE(p.contains("t_bill_detail")) << def->screen.toStdString();
    }
    // The till's takings: the cashiers' buckets and the headers of the partial months; the
    // days from their buckets alone.
    const QString headers = "SEARCH t_bill_header USING COVERING INDEX ix_header_takings (ywlx=? AND fsrq>? AND fsrq<?)";
    const QString takings = "SEARCH t_header_sums USING PRIMARY KEY (ywlx=? AND dim=? AND grain=? AND yf>? AND yf<?)";
    const QString cashiers = plan(SyyHzDef(), longer);
    EXPECT_EQ(cashiers.count(headers), 2) << cashiers.toStdString();
    EXPECT_EQ(cashiers.count(takings), 3) << cashiers.toStdString();
    EXPECT_FALSE(cashiers.contains("SCAN t_")) << cashiers.toStdString();
    const QString days = plan(SyRhzDef(), longer);
    EXPECT_TRUE(days.contains(takings)) << days.toStdString();
    EXPECT_FALSE(days.contains("t_bill_header")) << days.toStdString();
}

// The buckets give what the lines give, over periods of lines alone, whole months, whole
// years and all three, also after lines are deleted (a goods' lowest and highest price
// among them).
TEST_F(TradeShopTest, BucketsAgreeWithTheLines)
{
    db().execScript(R"(
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,cb,ml,jjtc,userid,cxyid,jbrid,fsrq) values
  (40,'零售出库',1,3,70,1,70,30,40,1,2,4,null,'2023-12-31 23:59:59'),
  (41,'零售出库',1,3,30,1,30,20,10,0,3,4,null,'2024-01-01 00:00:00'),
  (42,'销售出库',2,2,15,4,60,40,20,0,1,null,3,'2023-11-30 00:00:00'),
  (43,'销售退回',2,2,15,-1,-15,10,5,0,1,null,3,'2024-12-31 23:59:59'),
  (44,'购进入库',3,2,9,10,90,null,null,null,1,null,4,'2024-06-01 00:00:00'),
  (45,'零售出库',null,3,5,1,5,1,4,0,null,null,null,'2024-02-10 00:00:00');
insert into t_bill_header(bseqid,ywlx,companyid,userid,jbrid,amount,fsrq) values
  (40,'零售出库',3,2,null,70,'2023-12-31 23:59:59'),
  (41,'零售出库',3,3,null,30,'2024-01-01 00:00:00'),
  (42,'销售出库',2,1,3,60,'2023-11-30 00:00:00'),
  (43,'销售退回',2,1,3,-15,'2024-12-31 23:59:59'),
  (44,'购进入库',2,1,4,90,'2024-06-01 00:00:00'),
  (45,'零售出库',3,null,null,5,'2024-02-10 00:00:00');
)");
    struct Case {
        const ReportDef& def;
        QString viewSql;  // the summary as grouping the lines' view
        QStringList fields;
    };
    const QString retail = "(ywlx='零售出库' or ywlx='零售退回')", sales = "(ywlx='销售出库' or ywlx='销售退回')";
    const QString period = "(fsrq between :a and :b)";
    // A sales return's line keeps the delivery's sign on its cost and margin.
    auto net = [](const QString& c) { return "(case when ywlx='销售退回' then -" + c + " else " + c + " end)"; };
    const Case cases[] = {
        {SaleLsHzDef(),
         "select goodsid,sum(total) as sl,sum(amount) as je,sum(ml) as xsml,sum(jjtc) as xsjj,min(price) as zdjj,max(price) as zgjj "
         "from t_detail_detail where " + period + " and " + retail + " group by goodsid having round(sum(amount),6)<>0",
         {"goodsid", "sl", "je", "xsml", "xsjj", "zdjj", "zgjj"}},
        {CxDetailDef(),
         "select cxyid as userid,sum(total) as cgsl,sum(amount) as cgje,sum(ml) as xsml from t_detail_detail where " + period +
             " and " + retail + " group by cxyid having round(sum(amount),6)<>0",
         {"userid", "cgsl", "cgje", "xsml"}},
        {SyDetailDef(),
         "select userid,sum(total) as cgsl,sum(amount) as cgje,sum(jjtc) as xsjj from t_detail_detail where " + period + " and " +
             retail + " group by userid having round(sum(amount),6)<>0",
         {"userid", "cgsl", "cgje", "xsjj"}},
        {CompanyXsDef(),
         "select companyid,companyinfo,sum(total) as xssl,sum(amount) as xsje,sum(" + net("ml") + ") as xsml,sum(" + net("cb") +
             ") as xscb from t_detail_detail "
         "where " + period + " and " + sales + " group by companyid,companyinfo",
         {"companyid", "companyinfo", "xssl", "xsje", "xsml", "xscb"}},
        {JbDetailDef(),
         "select userid,name,sum(total) as cgsl,sum(amount) as cgje,sum(" + net("ml") + ") as xsml from t_jbr_detail where " +
             period + " and " +
             sales + " group by userid,name",
         {"userid", "name", "cgsl", "cgje", "xsml"}},
        {RxsDetailDef(),
         "select fsrq,sum(total) as xssl,sum(amount) as xsje,sum(" + net("cb") + ") as xscb from t_detail_detail where " + period +
             " and " +
             sales + " group by fsrq having round(sum(amount),6)<>0",
         {"fsrq", "xssl", "xsje", "xscb"}},
        {BuyHzDef(),
         "select goodsid,sum(total) as sl,sum(amount) as je,min(price) as zdjj,max(price) as zgjj from t_detail_detail where " +
             period + " and (ywlx='购进入库' or ywlx='购进退货') group by goodsid",
         {"goodsid", "sl", "je", "zdjj", "zgjj"}},
        {SaleHzDef(),
         "select goodsid,sum(total) as sl,sum(amount) as je,sum(" + net("ml") +
             ") as xsml,min(price) as zdjj,max(price) as zgjj from t_detail_detail where " + period + " and " + sales +
             " group by goodsid having round(sum(amount),6)<>0",
         {"goodsid", "sl", "je", "xsml", "zdjj", "zgjj"}},
        {CompanyGzDef(),
         "select companyid,sum(total) as cgsl,sum(amount) as cgje from t_detail_detail where " + period +
             " and (ywlx='购进入库' or ywlx='购进退货') group by companyid",
         {"companyid", "cgsl", "cgje"}},
        {JbCgDetailDef(),
         "select jbrid as userid,sum(total) as cgsl,sum(amount) as cgje from t_detail_detail where " + period +
             " and (ywlx='购进入库' or ywlx='购进退货') group by jbrid",
         {"userid", "cgsl", "cgje"}},
        {BuyTjHzDef(),
         "select goodsid,sum(total) as sl,sum(amount) as je from t_detail_detail where " + period +
             " and ywlx='购进调价' group by goodsid",
         {"goodsid", "sl", "je"}},
    };
    const QVector<Period> periods = BucketEdgePeriods();
    auto check = [&](const char* when) {
        for (const Case& c : cases) {
            for (const Period& p : periods) {
                QStringList mine = ReportRows(db(), c.def.statement(TradeRequest(Trigger::Query, p)), c.fields);
                QStringList theirs = ReportRows(db(), {c.viewSql, PeriodParams(p)}, c.fields);
                mine.sort();
                theirs.sort();
                EXPECT_EQ(mine, theirs) << when << " " << c.def.screen.toStdString() << " "
                                        << p.start.toString("yyyy-MM-dd hh:mm:ss").toStdString() << " "
                                        << p.end.toString("yyyy-MM-dd").toStdString();
            }
        }
    };
    check("posted");
    // The dearest and the cheapest retail line of goods 1 go, and a whole bucket.
    db().exec("delete from t_bill_detail where bseqid in (1, 40, 42) and goodsid in (1, 2)");
    check("deleted");
    EXPECT_EQ(db().scalar("select count(*) from t_bill_sums where n<=0").toInt(), 0);
}

// The partner, handler, poster and day buckets are the document's: its header adds up the
// lines written before it, once per key; a line written after its header, or of no
// document, adds itself.
TEST_F(TradeShopTest, DocumentKeyedBucketsFollowTheHeader)
{
    auto bucket = [&](const char* dim, const char* grain, const char* yf) {
        return ReportRows(db(), {"select n, total, amount from t_bill_sums where ywlx='销售出库' and dim=:d and grain=:g and yf=:y",
                                 {{":d", dim}, {":g", grain}, {":y", yf}}},
                          {"n", "total", "amount"});
    };
    db().execScript(R"(
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,jbrid,fsrq) values
  (60,'销售出库',1,2,10,1,10,3,'2030-05-02 00:00:00'),
  (60,'销售出库',2,2,20,2,40,3,'2030-05-02 00:00:00');
)");
    EXPECT_EQ(bucket("c", "m", "2030-05"), QStringList{});
    // The goods' buckets are the lines' own: there at once.
    EXPECT_EQ(ReportRows(db(), {"select count(*) as n from t_bill_sums where dim='g' and yf='2030-05'", {}}, {"n"}),
              QStringList{"2"});
    db().exec("insert into t_bill_header(bseqid,ywlx,companyid,jbrid,amount,fsrq) values(60,'销售出库',2,3,50,'2030-05-02 00:00:00')");
    EXPECT_EQ(bucket("c", "m", "2030-05"), QStringList{"2|3|50"});
    EXPECT_EQ(bucket("j", "y", "2030"), QStringList{"2|3|50"});
    EXPECT_EQ(bucket("d", "d", "2030-05-02 00:00:00"), QStringList{"2|3|50"});
    db().execScript(R"(
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,jbrid,fsrq) values
  (60,'销售出库',3,2,5,4,20,3,'2030-05-02 00:00:00'),
  (null,'销售出库',3,2,5,1,5,3,'2030-05-02 00:00:00');
)");
    EXPECT_EQ(bucket("c", "m", "2030-05"), QStringList{"4|8|75"});
    EXPECT_EQ(bucket("j", "m", "2030-05"), QStringList{"4|8|75"});
    EXPECT_EQ(bucket("d", "d", "2030-05-02 00:00:00"), QStringList{"4|8|75"});
}

// A sales return posted by the engine keeps the delivery's sign on its cost and margin: the
// wholesale reports take them back, so that a delivery of 5 at 60 (cost 40) and a return of
// 2 leave 3 sold, 180, margin 60 and cost 120 everywhere, the return's line showing -40.
class PostedSalesReturnTest : public ShopTest {};

TEST_F(PostedSalesReturnTest, ReportsTakeTheMarginBack)
{
    Session::current().userid = 1;
    AddWarehouse(db(), "总仓");
    AddEmployee(db(), "李四");
    AddPartner(db(), "佛山供应", "供货商");
    AddPartner(db(), "马可装饰", "装修公司");
    const int goods = AddGoods(db(), "马可抛光");
    const QDate day(2024, 3, 5);
    auto post = [&](posting::WorkTable t, double price, double q, const QString& partner, auto fn) {
        posting::NewWorkLine l;
        l.goodsid = goods;
        l.store = "总仓";
        l.price = price;
        l.quantity = q;
        posting::AddWorkLine(db(), t, l);
        posting::DocumentEntry e;
        e.partner = partner;
        e.handler = "李四";
        e.warehouse = "总仓";
        e.date = day;
        e.settled = "0";
        fn(db(), e, posting::LineProgress());
    };
    post(posting::WorkTable::BuyRk, 40, 10, "佛山供应", documents::PostPurchaseReceipt);
    post(posting::WorkTable::SaleCk, 60, 5, "马可装饰", documents::PostSalesDelivery);
    post(posting::WorkTable::SaleTh, 60, 2, "马可装饰", documents::PostSalesReturn);

    const Period p = WholeDays(day, day);
    auto rows = [&](const ReportDef& def, const QStringList& f, const ReportRequest& r) {
        return ReportRows(db(), def.statement(r), f);
    };
    const ReportRequest q = TradeRequest(Trigger::Query, p);
    EXPECT_EQ(rows(SaleHzDef(), {"sl", "je", "xsml", "xsmll"}, q), QStringList{"3|180|60|33.3333"});
    EXPECT_EQ(rows(CompanyXsDef(), {"xssl", "xsje", "xsml", "xscb"}, q), QStringList{"3|180|60|120"});
    EXPECT_EQ(rows(RxsDetailDef(), {"xsje", "xsml", "xsmll", "xscb"}, q), QStringList{"180|60|33.3333|120"});
    EXPECT_EQ(rows(JbDetailDef(), {"cgje", "xsml"}, q), QStringList{"180|60"});
    EXPECT_EQ(rows(SaleClassDef(), {"je", "xsml"}, Grouped(0, p)), QStringList{"180|60"});
    // Whole months come from the buckets.
    const ReportRequest month = TradeRequest(Trigger::Query, WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(rows(SaleHzDef(), {"xsml"}, month), QStringList{"60"});
    EXPECT_EQ(rows(RxsDetailDef(), {"xscb"}, month), QStringList{"120"});

    const QStringList lines = {"ywlx", "amount", "cb", "ml", "mll"};
    EXPECT_EQ(rows(SaleDetailDef(), lines, TradeRequest(Trigger::Open, p)),
              (QStringList{"销售出库|300|200|100|33.3333", "销售退回|-120|-80|-40|33.3333"}));
    ReportRequest search = TradeSearch(2, MatchMode::Fuzzy, "马可");
    search.period = p;
    EXPECT_EQ(rows(SaleDetailDef(), lines, search),
              (QStringList{"销售出库|300|200|100|33.3333", "销售退回|-120|-80|-40|33.3333"}));
}

// A goods summary's rows come in the order of their keys, the lines without goods first,
// whether a goods id is small or far beyond the shop's others, from the buckets (a whole
// month) and from the lines (days inside it) alike.
TEST_F(TradeShopTest, SummedKeysComeInOrder)
{
    db().execScript(R"(
insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,fsrq) values
  (60,'零售出库',200000,7,1,7,'2021-05-12 10:00:00'),
  (61,'零售出库',5,2,1,2,'2021-05-12 10:00:00'),
  (62,'零售出库',131072,2,1,2,'2021-05-13 10:00:00'),
  (63,'零售出库',null,4,1,4,'2021-05-14 10:00:00'),
  (64,'零售出库',131071,1,1,1,'2021-05-15 10:00:00'),
  (65,'零售出库',5,1,1,1,'2021-05-16 10:00:00'),
  (66,'零售退回',5,1,-1,-1,'2021-05-17 10:00:00');
)");
    const QStringList expected = {"-|1|4|4|4", "5|1|2|1|2", "131071|1|1|1|1", "131072|1|2|2|2", "200000|1|7|7|7"};
    const QStringList fields = {"goodsid", "sl", "je", "zdjj", "zgjj"};
    for (const auto& [from, to] : {std::pair{QDate(2021, 5, 1), QDate(2021, 5, 31)}, std::pair{QDate(2021, 5, 10), QDate(2021, 5, 20)}})
        EXPECT_EQ(Rows(db(), SaleLsHzDef(), TradeRequest(Trigger::Query, WholeDays(from, to)), fields), expected)
            << from.toString(Qt::ISODate).toStdString();
}

// Each figure is added in whole millionths, rounded half away from zero, from the lines (days
// inside the month) and from the month's bucket alike: 0.0000025 is 2.5 millionths, so 3
// (to the even it would be 2), -0.0000045 is -5, 12.3456785 is 12345679; a sales return's
// ml counts against the delivery's. Two lines of 0.0000025 make 6 millionths from the lines
// (their exact sum would be 5); the bucket holds their sum, one figure of 5.
TEST_F(TradeShopTest, SummedFiguresAreRoundedToTheMillionthHalfAwayFromZero)
{
    db().execScript(R"(
insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,ml,fsrq) values
  (70,'销售出库',1,1,1,0.0000025,0.0000025,'2021-07-12 10:00:00'),
  (71,'销售出库',2,1,1,-0.0000045,0,'2021-07-13 10:00:00'),
  (72,'销售出库',3,1,1,12.3456785,1,'2021-07-14 10:00:00'),
  (73,'销售退回',3,1,-1,0,0.0000025,'2021-07-15 10:00:00'),
  (74,'销售出库',4,1,1,0.0000025,0,'2021-07-16 10:00:00'),
  (75,'销售出库',4,1,1,0.0000025,0,'2021-07-17 10:00:00');
)");
    const QString sql = "select k, amount, ml from bill_sums('销售出库,销售退回', 'g', :a, :b) order by k";
    struct Expected {
        qint64 k;
        double amount;
        double ml;
    };
    const auto check = [&](const char* from, const char* to, const QVector<Expected>& expected) {
        Query q(db(), sql);
        q.bind({{":a", QString(from)}, {":b", QString(to)}}).exec();
        for (const Expected& e : expected) {
            ASSERT_TRUE(q.next()) << from;
            EXPECT_EQ(q.value(0).toLongLong(), e.k) << from;
            EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amount")), e.amount) << from << " goods " << e.k;
            EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("ml")), e.ml) << from << " goods " << e.k;
        }
        EXPECT_FALSE(q.next()) << from;
    };
    check("2021-07-02 00:00:00", "2021-07-30 23:59:59",
          {{1, 0.000003, 0.000003}, {2, -0.000005, 0}, {3, 12.345679, 0.999997}, {4, 0.000006, 0}});
    check("2021-07-01 00:00:00", "2021-07-31 23:59:59",
          {{1, 0.000003, 0.000003}, {2, -0.000005, 0}, {3, 12.345679, 0.999997}, {4, 0.000005, 0}});
}

// Sixty lines of 0.10 and one of 0.005 to one handler in a month the year's bucket covers:
// the lines add up to 6.005, which shows 6.01. Added up as doubles, one line after the other
// into the bucket, they make 6.004999999999995, which shows 6.00: the report sums to the
// millionth, as the lines are held.
TEST_F(TradeShopTest, KeptSumsAreTheLinesSumToTheCent)
{
    db().exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, companyid, jbrid, amount, fsrq) "
                             "values(900, '销售出库', 1, 4, 6.005, '2023-05-10 00:00:00')"));
    const QString line = QStringLiteral("insert into t_bill_detail(bseqid, ywlx, goodsid, companyid, jbrid, total, amount, fsrq) "
                                        "values(900, '销售出库', 1, 1, 4, 1, :a, '2023-05-10 00:00:00')");
    for (int i = 0; i < 60; ++i)
        db().exec(line, {{QStringLiteral(":a"), 0.1}});
    db().exec(line, {{QStringLiteral(":a"), 0.005}});
    const Period year{QDateTime(QDate(2023, 1, 1), QTime(0, 0)), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))};
    const ReportStatement st = JbDetailDef().statement(TradeRequest(Trigger::Query, year));
    Query q(db(), st.sql);
    q.bind(st.params).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.toInt(QStringLiteral("userid")), 4);
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), q.dbl(QStringLiteral("cgje"))), QStringLiteral("6.01"));
    EXPECT_FALSE(q.next());
}
