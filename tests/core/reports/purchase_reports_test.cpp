// The purchase reports' statements over a small shop whose sums are worked out by hand.
#include "core/reports/purchase_reports.h"
#include "support/fixtures.h"
#include "support/report_rows.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

Period March()
{
    return WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31));
}

ReportRequest Request(Trigger trigger, const Period& p, int mode = 1)
{
    ReportRequest r;
    r.trigger = trigger;
    r.period = p;
    r.open.mode = mode;
    return r;
}

ReportRequest Search(int key, MatchMode match, const QString& text, const Period& p = March())
{
    ReportRequest r = Request(Trigger::Query, p);
    r.search = {key, match, text};
    return r;
}

ReportRequest Opened(PurchaseDetailMode mode, const QVariant& key, const Period& p = March(), int entry = -1)
{
    ReportRequest r = Request(Trigger::Open, p, int(mode));
    r.open.key = key;
    r.open.callerEntry = entry;
    return r;
}

}  // namespace

// Goods classes 全部 > 瓷砖 > 抛光砖 > 800抛光, 全部 > 石材; partner classes 全部 > 厂家 > 佛山厂家,
// 全部 > 经销商; handlers 张三 (2) and 李四 (3). The lines, by document number:
//   1 购进入库 g1 c1 10 x 100 = 1000  张三 03-01 00:00:00
//   2 购进入库 g1 c1 12 x  50 =  600  张三 03-10
//   3 购进退货 g1 c1 11 x -10 = -110  李四 03-15
//   4 购进入库 g2 c2 20 x  30 =  600  李四 03-31 23:59:59 (last second of March)
//   5 购进入库 g3 c3 100 x  5 =  500  张三 04-01 00:00:00 (after March)
//   6 销售出库 g1 c2, 7 购进调价 g1 c1, 8 采购订单 g2 c2: not purchase lines
//   9 购进入库 g15 c3 8 x 12.5 = 100  李四 02-29 23:59:59 (before March)
//  10 购进入库 g3 c3 90 x   2 =  180  张三 03-20
class PurchaseReportsTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        db().execScript(R"(
insert into t_user_info(userid,userbh,name) values(2,'002','张三'),(3,'003','李四');
insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('石材','全部',0),('抛光砖','瓷砖',0),('800抛光','抛光砖',0);
insert into t_kh_class(khmc,parentname,IsBase) values('厂家','全部',0),('经销商','全部',0),('佛山厂家','厂家',0);
insert into t_goods_info(goodsid,company,spec,cc,unit,jj,color,class,tm,zbtm,pym) values
  (1,'马可抛光','佛山','800x800','箱','A1','优等品','800抛光','6901','Z1','mkpg'),
  (2,'东鹏瓷片','清远','300x600','片','B2','一等品','抛光砖','6902',null,'dpcp'),
  (3,'大理石板','云浮','600x600','件','C3','合格品','石材','6903','','dlsb'),
  (15,'木纹砖','肇庆','200x1200','箱','D4','优等品','瓷砖','6915','Z15','mwz');
insert into t_company_info(companyid,companyinfo,khmc) values(1,'佛山马可','佛山厂家'),(2,'东鹏总代','经销商'),(3,'石材行','厂家');
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,jbrid,userid,store,fsrq,bz) values
  (1,'购进入库',1,1,10,100,1000,2,1,'总仓','2024-03-01 00:00:00','首批'),
  (2,'购进入库',1,1,12,50,600,2,1,'总仓','2024-03-10 00:00:00',null),
  (3,'购进退货',1,1,11,-10,-110,3,1,'总仓','2024-03-15 00:00:00',null),
  (4,'购进入库',2,2,20,30,600,3,1,'一号库','2024-03-31 23:59:59',null),
  (5,'购进入库',3,3,100,5,500,2,1,'总仓','2024-04-01 00:00:00',null),
  (6,'销售出库',1,2,15,20,300,2,1,'总仓','2024-03-05 00:00:00',null),
  (7,'购进调价',1,1,2,100,200,2,1,'总仓','2024-03-06 00:00:00',null),
  (8,'采购订单',2,2,20,10,200,3,1,'总仓','2024-03-07 00:00:00',null),
  (9,'购进入库',15,3,8,12.5,100,3,1,'二号库','2024-02-29 23:59:59',null),
  (10,'购进入库',3,3,90,2,180,2,1,'二号库','2024-03-20 00:00:00',null);
insert into t_bill_header(bseqid,ywlx,companyid,amount,jbrid,userid,fsrq) values
  (1,'购进入库',1,1000,2,1,'2024-03-01 00:00:00'),
  (2,'购进入库',1,600,2,1,'2024-03-10 00:00:00'),
  (3,'购进退货',1,-110,3,1,'2024-03-15 00:00:00'),
  (4,'购进入库',2,600,3,1,'2024-03-31 23:59:59'),
  (5,'购进入库',3,500,2,1,'2024-04-01 00:00:00'),
  (6,'销售出库',2,300,2,1,'2024-03-05 00:00:00'),
  (9,'购进入库',3,100,3,1,'2024-02-29 23:59:59'),
  (10,'购进入库',3,180,2,1,'2024-03-20 00:00:00');
)");
    }
};

TEST_F(PurchaseReportsTest, PurchaseRankingPerGoods)
{
    const ReportStatement st = BuyHzDef().statement(Request(Trigger::Open, March()));
    EXPECT_EQ(ReportRows(db(), st, {"goodsid", "company", "spec", "cc", "unit", "jj", "color", "sl", "je", "zdjj", "zgjj"}),
              (QStringList{"1|马可抛光|佛山|800x800|箱|A1|优等品|140|1490|10|12",
                           "2|东鹏瓷片|清远|300x600|片|B2|一等品|30|600|20|20",
                           "3|大理石板|云浮|600x600|件|C3|合格品|2|180|90|90"}));
    // "查询" runs the same statement.
    EXPECT_EQ(BuyHzDef().statement(Request(Trigger::Query, March())).sql, st.sql);
    // One day: only the last second of March.
    EXPECT_EQ(ReportRows(db(), BuyHzDef().statement(Request(Trigger::Open, WholeDays(QDate(2024, 3, 31), QDate(2024, 3, 31)))),
                         {"goodsid", "sl", "je"}),
              QStringList{"2|30|600"});
}

TEST_F(PurchaseReportsTest, SupplierSummaryWithClassFilter)
{
    const QStringList fields = {"companyid", "companyinfo", "cgsl", "cgje"};
    EXPECT_EQ(ReportRows(db(), CompanyGzDef().statement(Request(Trigger::Open, March())), fields),
              (QStringList{"1|佛山马可|140|1490", "2|东鹏总代|30|600", "3|石材行|2|180"}));
    ReportRequest r = Request(Trigger::ClassClick, March());
    r.className = "厂家";  // with its subclass 佛山厂家
    EXPECT_EQ(ReportRows(db(), CompanyGzDef().statement(r), fields), (QStringList{"1|佛山马可|140|1490", "3|石材行|2|180"}));
    r.className = "佛山厂家";
    EXPECT_EQ(ReportRows(db(), CompanyGzDef().statement(r), fields), QStringList{"1|佛山马可|140|1490"});
    r.className = "经销商";
    EXPECT_EQ(ReportRows(db(), CompanyGzDef().statement(r), fields), QStringList{"2|东鹏总代|30|600"});
    EXPECT_FALSE(CompanyGzDef().statement(r).sql.contains("经销商"));
}

TEST_F(PurchaseReportsTest, HandlerSummary)
{
    // 张三: 1000 + 600 + 180 over 152 pieces; 李四: -110 + 600 over 20.
    EXPECT_EQ(ReportRows(db(), JbCgDetailDef().statement(Request(Trigger::Open, March())), {"userid", "name", "cgsl", "cgje"}),
              (QStringList{"2|张三|152|1780", "3|李四|20|490"}));
}

// The summaries add up t_bill_detail before naming the groups; on lines of a deleted goods,
// partner or handler, and across several periods, they agree with grouping the views.
TEST_F(PurchaseReportsTest, SummariesAgreeWithGroupingTheViews)
{
    db().execScript(R"(
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,jbrid,fsrq) values
  (11,'购进入库',99,77,5,1,5,55,'2024-03-02 00:00:00'),
  (12,'购进退货',null,null,4,-1,-4,null,'2024-03-03 00:00:00'),
  (13,'购进入库',2,2,null,3,null,3,'2024-03-04 00:00:00');
insert into t_bill_header(bseqid,ywlx,companyid,amount,jbrid,fsrq) values
  (11,'购进入库',77,5,55,'2024-03-02 00:00:00'),
  (12,'购进退货',null,-4,null,'2024-03-03 00:00:00'),
  (13,'购进入库',2,null,3,'2024-03-04 00:00:00');
)");
    const QString kinds = "(ywlx='购进入库' or ywlx='购进退货')";
    struct Pair {
        const ReportDef& def;
        QString viewSql;
        QStringList fields;
    };
    const Pair pairs[] = {
        {BuyHzDef(),
         "select goodsid,goods,spec,jj,cc,unit,company,color,sum(total) as sl,sum(amount) as je,min(price) as zdjj,"
         "max(price) as zgjj from t_detail_detail where (fsrq between :a and :b) and " + kinds +
             " group by goodsid,goods,spec,unit,company,color,jj,cc",
         {"goodsid", "goods", "spec", "jj", "cc", "unit", "company", "color", "sl", "je", "zdjj", "zgjj"}},
        {CompanyGzDef(),
         "select companyid,companyinfo,sum(total) as cgsl,sum(amount) as cgje from t_detail_detail where "
         "(fsrq between :a and :b) and " + kinds + " group by companyid,companyinfo",
         {"companyid", "companyinfo", "cgsl", "cgje"}},
        {JbCgDetailDef(),
         "select userid,name,sum(total) as cgsl,sum(amount) as cgje from t_jbr_detail where "
         "(fsrq between :a and :b) and " + kinds + " group by userid,name",
         {"userid", "name", "cgsl", "cgje"}},
    };
    const Period periods[] = {March(), WholeDays(QDate(2024, 1, 1), QDate(2024, 12, 31)),
                              WholeDays(QDate(2024, 3, 15), QDate(2024, 3, 15))};
    for (const Pair& p : pairs) {
        for (const Period& period : periods) {
            QStringList mine = ReportRows(db(), p.def.statement(Request(Trigger::Query, period)), p.fields);
            QStringList theirs = ReportRows(db(), {p.viewSql, PeriodParams(period)}, p.fields);
            mine.sort();
            theirs.sort();
            EXPECT_EQ(mine, theirs) << p.def.screen.toStdString();
            EXPECT_FALSE(mine.isEmpty());
        }
    }
}

TEST_F(PurchaseReportsTest, DetailOpenModes)
{
    const ReportDef& def = BuyDetailDef();
    auto seqs = [&](const ReportRequest& r) { return ReportSeqs(db(), def.statement(r)); };
    using M = PurchaseDetailMode;
    EXPECT_EQ(seqs(Opened(M::Menu, QVariant())), (QList<int>{1, 2, 3, 4, 10}));
    // Drill-downs: the row's key within the summary's period.
    EXPECT_EQ(seqs(Opened(M::FromBuyHz, 1)), (QList<int>{1, 2, 3}));
    EXPECT_EQ(seqs(Opened(M::FromBuyHz, 3)), QList<int>{10});
    EXPECT_EQ(seqs(Opened(M::FromBuyHz, 0)), QList<int>{});  // a summary without rows hands over 0
    EXPECT_EQ(seqs(Opened(M::FromCompanyGz, 3)), QList<int>{10});
    EXPECT_EQ(seqs(Opened(M::FromCompanyGz, 3, WholeDays(QDate(2024, 2, 1), QDate(2024, 4, 30)))),
              (QList<int>{5, 9, 10}));
    EXPECT_EQ(seqs(Opened(M::FromJbCg, 3)), (QList<int>{3, 4}));
    // The document screens: the supplier's lines of every date, by the box's untrimmed text.
    EXPECT_EQ(seqs(Opened(M::FromBuyRk, "佛山马可")), (QList<int>{1, 2, 3}));
    EXPECT_EQ(seqs(Opened(M::FromBuyTh, "石材行")), (QList<int>{5, 9, 10}));
    EXPECT_EQ(seqs(Opened(M::FromBuyDd, "东鹏总代")), QList<int>{4});
    EXPECT_EQ(seqs(Opened(M::FromBuyRk, " 佛山马可")), QList<int>{});

    const Period today = WholeDays(QDate(2030, 1, 1), QDate(2030, 1, 1));
    EXPECT_EQ(seqs(Opened(M::FromBuyRk, "佛山马可", today)), (QList<int>{1, 2, 3}));  // the period is not used
}

TEST_F(PurchaseReportsTest, PriceAdjustPickerListsReceiptLinesOfEveryDate)
{
    const ReportDef& def = BuyDetailDef();
    const Period today = WholeDays(QDate(2030, 1, 1), QDate(2030, 1, 1));
    auto seqs = [&](int entry, const QString& code) {
        return ReportSeqs(db(), def.statement(Opened(PurchaseDetailMode::PriceAdjustPick, code, today, entry)));
    };
    EXPECT_EQ(seqs(0, " 6901 "), (QList<int>{1, 2}));   // barcode, exact, trimmed
    EXPECT_EQ(seqs(0, "690"), QList<int>{});
    EXPECT_EQ(seqs(1, "mk"), (QList<int>{1, 2}));        // pinyin, fuzzy: the return line 3 is left out
    EXPECT_EQ(seqs(2, "纹"), QList<int>{9});             // goods name, fuzzy
    EXPECT_EQ(seqs(3, "Z1"), (QList<int>{1, 2}));        // own code, exact
    EXPECT_EQ(seqs(4, "15"), QList<int>{9});             // goods code
    EXPECT_EQ(seqs(4, ""), (QList<int>{1, 2, 4, 5, 9, 10}));
    EXPECT_EQ(seqs(4, "x1"), QList<int>{});
    EXPECT_EQ(seqs(4, "015"), QList<int>{9});            // the number the text reads as
    EXPECT_EQ(seqs(4, "15.0"), QList<int>{9});
    EXPECT_EQ(seqs(4, "15.5"), QList<int>{});
    EXPECT_FALSE(def.statement(Opened(PurchaseDetailMode::PriceAdjustPick, "15", today, -1)).run);

    PriceAdjustPick pick{15, "二号库", "木纹砖", 12.5};
    EXPECT_EQ(pick.statusText(), "正在调整仓库[二号库]的商品：木纹砖...");
    EXPECT_EQ(pick.quantityText(), "12.50");
    EXPECT_EQ(pick.goodsidText(), "15");
    EXPECT_EQ(PriceAdjustSearchEntries().size(), 5);
}

TEST_F(PurchaseReportsTest, DetailSearchModes)
{
    const ReportDef& def = BuyDetailDef();
    auto seqs = [&](const ReportRequest& r) { return ReportSeqs(db(), def.statement(r)); };
    const MatchMode F = MatchMode::Fuzzy, E = MatchMode::Exact;
    // 0 拼音码, 1 代号, 2 品牌品名, 3 条码, 4 自编码
    EXPECT_EQ(seqs(Search(0, F, "")), (QList<int>{1, 2, 3, 4, 10}));  // the whole period
    EXPECT_EQ(seqs(Search(0, F, " mk ")), (QList<int>{1, 2, 3}));
    EXPECT_EQ(seqs(Search(0, E, "mk")), QList<int>{});
    EXPECT_EQ(seqs(Search(0, E, "MKPG")), (QList<int>{1, 2, 3}));      // letter case ignored
    EXPECT_EQ(seqs(Search(1, F, "1")), (QList<int>{1, 2, 3}));         // goods 15 is not goods 1
    EXPECT_EQ(seqs(Search(1, E, "2")), QList<int>{4});
    EXPECT_EQ(seqs(Search(1, F, "")), (QList<int>{1, 2, 3, 4, 10}));
    EXPECT_EQ(seqs(Search(1, E, "")), QList<int>{});
    EXPECT_EQ(seqs(Search(2, F, "石")), QList<int>{10});
    EXPECT_EQ(seqs(Search(2, E, "东鹏瓷片")), QList<int>{4});
    EXPECT_EQ(seqs(Search(3, E, "6903")), QList<int>{10});
    EXPECT_EQ(seqs(Search(3, F, "690")), (QList<int>{1, 2, 3, 4, 10}));
    // Empty text: fuzzy skips the null own code of goods 2, exact finds the empty one of goods 3.
    EXPECT_EQ(seqs(Search(4, F, "")), (QList<int>{1, 2, 3, 10}));
    EXPECT_EQ(seqs(Search(4, E, "")), QList<int>{10});
    // Percent signs and quotes are data, never SQL.
    EXPECT_EQ(seqs(Search(2, E, "x' or '1'='1")), QList<int>{});
    // A typed search key runs nothing; a goods code that is no integer is refused.
    EXPECT_FALSE(def.statement(Search(-1, F, "mk")).run);
    EXPECT_THROW(def.statement(Search(1, E, "abc")), ReportInputError);
    // "查询" in any mode lists the period's lines.
    ReportRequest r = Search(0, F, "");
    r.open.mode = int(PurchaseDetailMode::FromBuyHz);
    r.open.key = 3;
    EXPECT_EQ(seqs(r), (QList<int>{1, 2, 3, 4, 10}));
}

TEST_F(PurchaseReportsTest, DetailClassFilterOverThreeLevels)
{
    const ReportDef& def = BuyDetailDef();
    const Period febMarch = WholeDays(QDate(2024, 2, 1), QDate(2024, 3, 31));
    auto seqs = [&](const QString& cls, int key = 0, const QString& text = QString()) {
        ReportRequest r = Search(key, MatchMode::Fuzzy, text, febMarch);
        r.trigger = Trigger::ClassClick;
        r.className = cls;
        return ReportSeqs(db(), def.statement(r));
    };
    EXPECT_EQ(seqs("瓷砖"), (QList<int>{1, 2, 3, 4, 9}));
    EXPECT_EQ(seqs("抛光砖"), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(seqs("800抛光"), (QList<int>{1, 2, 3}));
    EXPECT_EQ(seqs("石材"), QList<int>{10});
    EXPECT_EQ(seqs("瓷砖", 0, "dp"), QList<int>{4});  // with the search mode
    EXPECT_EQ(seqs("瓷砖", 1, ""), (QList<int>{1, 2, 3, 4, 9}));
    // The search mode still refuses bad codes with a class.
    ReportRequest bad = Search(1, MatchMode::Exact, "1x", febMarch);
    bad.trigger = Trigger::ClassClick;
    bad.className = "瓷砖";
    EXPECT_THROW(def.statement(bad), ReportInputError);
}

TEST_F(PurchaseReportsTest, DefinitionsNameTheirScreens)
{
    EXPECT_EQ(BuyHzDef().drillDown->mode, int(PurchaseDetailMode::FromBuyHz));
    EXPECT_EQ(CompanyGzDef().drillDown->keyField, "companyid");
    EXPECT_EQ(JbCgDetailDef().drillDown->keyField, "userid");
    EXPECT_EQ(JbCgDetailDef().wording, RefusalWording::B);
    EXPECT_EQ(BuyDetailDef().titleFor(8), "调价商品");
    EXPECT_EQ(BuyDetailDef().titleFor(1), "采购明细");
    EXPECT_EQ(DesignEntryText(BuyHzDef().templateName), "<采购排行>设计");
    EXPECT_EQ(PrintEntryText(BuyHzDef().templateName), "<采购排行>打印");
    const QDateTime now(QDate(2024, 5, 6), QTime(9, 30));
    ReportOpen drill{2, WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 9)), 1, -1};
    EXPECT_EQ(OpeningPeriod(BuyDetailDef(), drill, now), WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 9)));
    drill.mode = 6;
    EXPECT_EQ(OpeningPeriod(BuyDetailDef(), drill, now), TodayPeriod(now));
}
