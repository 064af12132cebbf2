// The document line query, goods tracking, the purchase-sales-stock summary, the price query
// and the stock-taking and stock-movement reports over a small shop whose lines are listed by
// hand.
#include "core/reports/goods_reports.h"
#include "core/reports/stock_reports.h"
#include "support/fixtures.h"
#include "support/report_rows.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

Period March()
{
    return WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31));
}

// Builds a request as the screen gets it when another screen opens it. Each definition reads mode
// its own way, and key is the value handed over: a goods id, a document number or a partner id. A
// mode a definition does not know yields a statement with run false.
ReportRequest Opened(int mode, const QVariant& key, const Period& p = March())
{
    ReportRequest r;
    r.trigger = Trigger::Open;
    r.period = p;
    r.open.mode = mode;
    r.open.key = key;
    return r;
}

// Builds a typed query. key indexes def.searchKeys, and kinds holds indexes into KindBoxes()
// stored under KindsExtra(). An empty list stands for no box ticked.
ReportRequest Search(int key, MatchMode match, const QString& text, const QVariantList& kinds = {},
                     const Period& p = March())
{
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = p;
    r.search = {key, match, text};
    r.extra.insert(KindsExtra(), kinds);
    return r;
}

// Index of the box that filters the given ywlx, or -1 when no box does.
int BoxOf(const QString& ywlx)
{
    for (int i = 0; i < KindBoxes().size(); ++i)
        if (KindBoxes()[i].ywlx == ywlx)
            return i;
    return -1;
}

// Looks a search key up by its caption instead of by a fixed index. A caption that is missing
// records a non-fatal failure naming it and returns -1.
int KeyOf(const ReportDef& def, const QString& caption)
{
    for (int i = 0; i < def.searchKeys.size(); ++i)
        if (def.searchKeys[i].caption == caption)
            return i;
    ADD_FAILURE() << caption.toStdString();
    return -1;
}

// Takes the list by value and sorts the copy, for rows whose order the statement leaves open.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

const QList<int> kAllMarch = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17};

}  // namespace

// Goods 1 马可抛光 (class 800抛光 under 抛光砖 under 瓷砖), 2 东鹏瓷片 (抛光砖), 12 木纹砖 (瓷砖),
// 112 大理石 (石材), 120 花岗岩 (石材); partners 1 佛山马可, 2 东鹏总代; handlers 张三, 李四.
// One line per document, except document 20 (two lines, in February). Lines by number:
//   1 购进入库 g1 c1   10 x 100 = 1000 总仓  张三 03-01 00:00:00
//   2 购进退货 g1 c1   10 x -10 = -100 总仓  李四 03-15
//   3 销售出库 g2 c2   20 x   5 =  100 一号库 张三 03-31 23:59:59
//   4 零售出库 g12     15 x   2 =   30 总仓        03-10
//   5 期初入库 g112     4 x  50 =  200 总仓        03-02
//   6 盘点盈亏 g1      10 x  -2 =  -20 总仓        03-05
//   7 库存报溢 g2      10 x   3 =   30 一号库       03-06
//   8 异动移出 g1      10 x  -5 =  -50 总仓        03-07
//   9 异动移入 g1      10 x   5 =   50 一号库       03-07
//  10 异动入库 g120     2 x   8 =   16 二号库       03-08
//  11 异动出库 g120     2 x  -4 =   -8 二号库       03-09
//  12 购进入库 g1 c1   11 x  10 =  110 总仓        04-01 00:00:00 (after March)
//  13 采购订单 g2 c1, 14 购进调价 g1 c1, 15 销售退回 g2 c2 (-20), 16 零售退回 g12 (-15),
//  17 销售订单 g2 c2: in March
//  20 购进入库 g1 and g2, c1: 02-01
class GoodsReportsTest : public ShopTest {
protected:
    // The base fixture must run first, so the shop's tables exist before the rows below are added.
    void SetUp() override
    {
        ShopTest::SetUp();
        // Goods 112 has an empty own code and goods 2 a null one, which the own-code search tells
        // apart. Document 20 is the only one with two rows under one bseqid.
        db().execScript(R"(
insert into t_user_info(userid,userbh,name) values(2,'002','张三'),(3,'003','李四');
insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('石材','全部',0),('抛光砖','瓷砖',0),('800抛光','抛光砖',0);
insert into t_goods_info(goodsid,company,spec,cc,unit,jj,color,class,tm,zbtm,pym) values
  (1,'马可抛光','佛山','800x800','箱','A1','优等品','800抛光','6901','Z1','mkpg'),
  (2,'东鹏瓷片','清远','300x600','片','B2','一等品','抛光砖','6902',null,'dpcp'),
  (12,'木纹砖','肇庆','200x1200','箱','D4','优等品','瓷砖','6912','Z12','mwz'),
  (112,'大理石','云浮','600x600','件','C3','合格品','石材','6112','','dls'),
  (120,'花岗岩','云浮','600x900','件','C5','合格品','石材','6120','Z120','hgy');
insert into t_company_info(companyid,companyinfo,khmc) values(1,'佛山马可','厂家'),(2,'东鹏总代','经销商');
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,jbrid,userid,store,fsrq,bz) values
  (1,'购进入库',1,1,100,10,1000,2,1,'总仓','2024-03-01 00:00:00','首批'),
  (2,'购进退货',1,1,10,-10,-100,3,1,'总仓','2024-03-15 00:00:00',null),
  (3,'销售出库',2,2,5,20,100,2,1,'一号库','2024-03-31 23:59:59',null),
  (4,'零售出库',12,null,2,15,30,null,1,'总仓','2024-03-10 10:00:00',null),
  (5,'期初入库',112,null,50,4,200,null,1,'总仓','2024-03-02 00:00:00',null),
  (6,'盘点盈亏',1,null,10,-2,-20,null,1,'总仓','2024-03-05 00:00:00',null),
  (7,'库存报溢',2,null,10,3,30,null,1,'一号库','2024-03-06 00:00:00',null),
  (8,'异动移出',1,null,10,-5,-50,null,1,'总仓','2024-03-07 00:00:00',null),
  (9,'异动移入',1,null,10,5,50,null,1,'一号库','2024-03-07 00:00:00',null),
  (10,'异动入库',120,null,8,2,16,null,1,'二号库','2024-03-08 00:00:00',null),
  (11,'异动出库',120,null,4,-2,-8,null,1,'二号库','2024-03-09 00:00:00',null),
  (12,'购进入库',1,1,10,11,110,2,1,'总仓','2024-04-01 00:00:00',null),
  (13,'采购订单',2,1,20,10,200,2,1,'总仓','2024-03-12 00:00:00',null),
  (14,'购进调价',1,1,2,100,200,2,1,'总仓','2024-03-13 00:00:00',null),
  (15,'销售退回',2,2,5,-4,-20,2,1,'一号库','2024-03-20 00:00:00',null),
  (16,'零售退回',12,null,2,-7.5,-15,null,1,'总仓','2024-03-21 00:00:00',null),
  (17,'销售订单',2,2,5,8,40,3,1,'一号库','2024-03-22 00:00:00',null),
  (20,'购进入库',1,1,100,1,100,2,1,'总仓','2024-02-01 00:00:00',null),
  (20,'购进入库',2,1,20,1,20,2,1,'总仓','2024-02-01 00:00:00',null);
)");
    }
};

TEST_F(GoodsReportsTest, KindBoxesStandForSixteenKinds)
{
    const QVector<KindBox>& boxes = KindBoxes();
    ASSERT_EQ(boxes.size(), 16);
    QSet<QString> names, kinds;
    QSet<int> places;
    for (const KindBox& b : boxes) {
        names << b.name;
        kinds << b.ywlx;
        // Folds row and column into one number so that a duplicate grid place shows up as a
        // smaller set. Because columns stay below 100, row 1 column 8 gives 108 and can't collide
        // with row 2.
        places << b.row * 100 + b.column;
        EXPECT_TRUE(b.row == 1 || b.row == 2);
        EXPECT_TRUE(b.column >= 1 && b.column <= 8);
    }
    EXPECT_EQ(names.size(), 16);
    EXPECT_EQ(kinds.size(), 16);
    // Sixteen distinct places in a grid of 2 rows by 8 columns means the boxes fill it exactly.
    EXPECT_EQ(places.size(), 16);
    // The transfer boxes are captioned otherwise than the kinds they filter.
    EXPECT_EQ(boxes[BoxOf("异动移入")].caption, "移库移入");
    EXPECT_EQ(boxes[BoxOf("异动移出")].caption, "移库移出");
    EXPECT_EQ(boxes[BoxOf("期初入库")].name, "cxchckbx3");

    // No ticked box, or an index past the last box such as 99, adds no condition at all.
    EXPECT_TRUE(KindCondition({}).sql.isEmpty());
    EXPECT_TRUE(KindCondition({99}).sql.isEmpty());
    const Condition two = KindCondition({BoxOf("购进入库"), BoxOf("购进退货")});
    // Each ticked kind gets a placeholder numbered in tick order. The placeholders are OR-ed
    // inside parentheses, and the leading " and" lets the text be appended to a where clause.
    EXPECT_EQ(two.sql, " and (ywlx=:k0 or ywlx=:k1)");
    EXPECT_FALSE(two.sql.contains("购进"));  // the kinds are bound
}

TEST_F(GoodsReportsTest, LineQueryOpensOnTodayOrOnOneDocument)
{
    const ReportDef& def = BillDetailDef();
    // Mode 1 lists the lines of the request's own period. On 03-07 that is the two transfer rows 8
    // and 9.
    EXPECT_EQ(ReportSeqs(db(), def.statement(Opened(1, {}, WholeDays(QDate(2024, 3, 7), QDate(2024, 3, 7))))),
              (QList<int>{8, 9}));
    // From the register: every line of the document, outside the dates shown too.
    EXPECT_EQ(ReportRows(db(), def.statement(Opened(2, 20)), {"bseqid", "goodsid", "company", "companyinfo", "total"}),
              (QStringList{"20|1|马可抛光|佛山马可|1", "20|2|东鹏瓷片|佛山马可|1"}));
    // Mode 7 is not an opener of this screen, so the statement comes back marked not to run.
    EXPECT_FALSE(def.statement(Opened(7, {})).run);
}

TEST_F(GoodsReportsTest, LineQuerySearchesByKeyKindAndPeriod)
{
    const ReportDef& def = BillDetailDef();
    auto key = [&](const char* c) { return KeyOf(def, QString::fromUtf8(c)); };
    const auto F = MatchMode::Fuzzy;
    const auto E = MatchMode::Exact;
    struct Case {
        const char* name;
        ReportRequest r;
        QList<int> seqs;
    };
    const Case cases[] = {
        {"no box ticked: every kind", Search(key("按[代号]"), F, ""), kAllMarch},
        {"all sixteen ticked", Search(key("按[代号]"), F, "", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
         kAllMarch},
        {"期初入库 box", Search(key("按[代号]"), F, "", {BoxOf("期初入库")}), {5}},
        {"two boxes", Search(key("按[代号]"), F, "", {BoxOf("购进入库"), BoxOf("购进退货")}), {1, 2}},
        {"transfer boxes", Search(key("按[代号]"), E, "", {BoxOf("异动移入")}), {9}},
        {"code 12 fuzzy: not 112 or 120", Search(key("按[代号]"), F, " 12 "), {4, 16}},
        {"code exact, empty: every line", Search(key("按[代号]"), E, ""), kAllMarch},
        {"document number exact, empty: none", Search(key("按[流水号]"), E, ""), {}},
        {"document number fuzzy, empty: every line", Search(key("按[流水号]"), F, ""), kAllMarch},
        {"document number", Search(key("按[流水号]"), E, "7"), {7}},
        {"partner name", Search(key("按[往来单位]"), F, "东鹏"), {3, 15, 17}},
        {"partner fuzzy, empty: lines with a partner", Search(key("按[往来单位]"), F, ""), {1, 2, 3, 13, 14, 15, 17}},
        {"brand exact", Search(key("按[品牌品名]"), E, "马可抛光"), {1, 2, 6, 8, 9, 14}},
        {"warehouse and kinds", Search(key("按[仓库]"), E, "一号库", {BoxOf("销售出库"), BoxOf("销售退回")}), {3, 15}},
        {"handler", Search(key("按[经办人]"), F, "李"), {2, 17}},
        {"barcode", Search(key("按[条码]"), E, "6120"), {10, 11}},
        {"own code exact, empty text: only empty codes", Search(key("按[自编码]"), E, ""), {5}},
        {"grade", Search(key("按[等级]"), E, "合格品"), {5, 10, 11}},
        {"colour", Search(key("按[色号]"), F, "b2"), {3, 7, 13, 15, 17}},
        {"size", Search(key("按[规格型号]"), F, "1200"), {4, 16}},
        {"pinyin", Search(key("按[拼音码]"), F, "hg"), {10, 11}},
        {"the last second of the last day", Search(key("按[代号]"), F, "2", {},
                                                   WholeDays(QDate(2024, 3, 31), QDate(2024, 3, 31))),
         {3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportSeqs(db(), def.statement(c.r)), c.seqs) << c.name;
    // The goods code must be numeric even when matching fuzzily: "12a" is rejected with
    // ReportInputError instead of matching nothing.
    EXPECT_THROW(def.statement(Search(key("按[代号]"), F, "12a")), ReportInputError);
    // A document number too large for the field is rejected rather than searched.
    EXPECT_THROW(def.statement(Search(key("按[流水号]"), E, "99999999999")), ReportInputError);
    ReportRequest typed = Search(-1, F, "x");
    // A key index outside searchKeys gives a statement that is not run.
    EXPECT_FALSE(def.statement(typed).run);
}

TEST_F(GoodsReportsTest, GoodsTrackingModes)
{
    const ReportDef& def = KcfbDef();
    // Stock list and summary: every line of the goods since the data began.
    const QList<int> goods1 = {1, 2, 6, 8, 9, 12, 14, 20};
    EXPECT_EQ(ReportSeqs(db(), def.statement(Opened(int(GoodsTrackingMode::StockList), 1))), goods1);
    EXPECT_EQ(ReportSeqs(db(), def.statement(Opened(int(GoodsTrackingMode::Jxc), 1))), goods1);
    // Goods id 0 has no lines, so the Jxc opener lists nothing.
    EXPECT_TRUE(ReportSeqs(db(), def.statement(Opened(int(GoodsTrackingMode::Jxc), 0))).isEmpty());
    // The menu: every posted line of the shop, whatever day the period bar shows: March's,
    // 12 of April and the two lines of 20 in February.
    EXPECT_EQ(ReportSeqs(db(), def.statement(Opened(int(GoodsTrackingMode::Menu), {},
                                             WholeDays(QDate(2024, 3, 31), QDate(2024, 3, 31))))),
              (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 20}));
    // A customer's retail and sales lines and their returns in the summary's period.
    EXPECT_EQ(ReportSeqs(db(), def.statement(Opened(int(GoodsTrackingMode::CustomerSales), 2))), (QList<int>{3, 15}));
    EXPECT_FALSE(def.statement(Opened(9, 1)).run);
    // For this mode the period is taken from the opening screen instead of the period bar.
    EXPECT_TRUE(def.periodFromOpener.contains(int(GoodsTrackingMode::CustomerSales)));

    // Queries: the goods code with an empty text matches nothing when exact.
    auto key = [&](const char* c) { return KeyOf(def, QString::fromUtf8(c)); };
    EXPECT_EQ(ReportSeqs(db(), def.statement(Search(key("按[代号]"), MatchMode::Exact, ""))), QList<int>{});
    EXPECT_EQ(ReportSeqs(db(), def.statement(Search(key("按[代号]"), MatchMode::Fuzzy, ""))), kAllMarch);
    EXPECT_EQ(ReportSeqs(db(), def.statement(Search(key("按[流水号]"), MatchMode::Exact, ""))), QList<int>{});
    EXPECT_EQ(ReportSeqs(db(), def.statement(Search(key("按[品牌品名]"), MatchMode::Fuzzy, "东鹏",
                                              {BoxOf("销售退回"), BoxOf("库存报溢")}))),
              (QList<int>{7, 15}));
    EXPECT_EQ(def.searchKeys.size(), 9);
}

// t_jxc rows as the postings keep them: goods 1 and 2 with figures, the others none.
TEST_F(GoodsReportsTest, PurchaseSalesStockSummary)
{
    // Figures only for goods 1 and 2, so the other three goods test the rows without t_jxc
    // figures.
    db().execScript(R"(
insert into t_jxc(goodsid,total,amount,totalqc,amountqc,totalcg,amountcg,totalxs,amountxs,totalls,amountls,
  totalyk,amountyk,totalby,amountby,totalyd,amountyd,ml,mll,lsml,lsmll) values
  (1,5,500,1,10,10,1000,0,0,4,200,-2,-20,0,0,0,0,0,0,25,12.5),
  (2,7,70,0,0,0,0,2,40,0,0,0,0,3,30,0,0,10,25,0,0);
)");
    const ReportDef& def = JxcDef();
    const QStringList fields = {"goodsid", "company", "total", "amount", "totalqc", "totalcg", "totalls", "totalyk",
                                "lsml", "lsmll", "totalxs", "ml", "mll", "totalby"};
    // Opening lists all five goods in goodsid order, whether or not they have a t_jxc row.
    const QStringList all = ReportRows(db(), def.statement(Opened(1, {})), fields);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0], "1|马可抛光|5|500|1|10|4|-2|25|12.5|0|0|0|0");
    EXPECT_EQ(all[1], "2|东鹏瓷片|7|70|0|0|0|0|0|0|2|10|25|3");
    EXPECT_EQ(all[2], "12|木纹砖|0|0|0|0|0|0|0|0|0|0|0|0");  // never moved: zeros

    auto ids = [&](const ReportRequest& r) {
        QStringList out = ReportRows(db(), def.statement(r), {"goodsid"});
        return out.join(',');
    };
    const int pinyin = 0, code = 1, brand = 2;
    // Pinyin codes mkpg and dpcp contain p, while mwz, dls and hgy do not.
    EXPECT_EQ(ids(Search(pinyin, MatchMode::Fuzzy, "p")), "1,2");
    EXPECT_EQ(ids(Search(code, MatchMode::Fuzzy, "")), "1,2,12,112,120");
    EXPECT_EQ(ids(Search(code, MatchMode::Exact, "")), "");
    // The code matches as a number here too, so 112 and 120 are not hit by 12.
    EXPECT_EQ(ids(Search(code, MatchMode::Fuzzy, "12")), "12");
    EXPECT_EQ(ids(Search(brand, MatchMode::Exact, "大理石")), "112");
    // A class click: the class and every class below it, with the search.
    ReportRequest r = Search(code, MatchMode::Fuzzy, "");
    // A class click keeps the typed search and narrows it to the clicked class. 瓷砖 reaches goods 1
    // through 抛光砖 and 800抛光, so nested classes count at any depth.
    r.trigger = Trigger::ClassClick;
    r.className = "瓷砖";
    EXPECT_EQ(ids(r), "1,2,12");
    r.className = "800抛光";
    EXPECT_EQ(ids(r), "1");
    r.search = {code, MatchMode::Exact, ""};
    r.className = "瓷砖";
    // An exact search on an empty code still matches nothing, even inside a class.
    EXPECT_EQ(ids(r), "");
    r.search = {pinyin, MatchMode::Fuzzy, "d"};
    r.className = "石材";
    // Within 石材 only dls contains d; hgy does not.
    EXPECT_EQ(ids(r), "112");

    // The margin-rate messages.
    EXPECT_EQ(*MarginRateMessage(MarginButton::Retail, 2, 25, 200),
              "当前零售总毛利统计：25.00\n\n当前零售总金额统计：200.00\n\n当前零售总毛利率统计：12.50%");
    // -10 / 40 = -25.00%, so a negative margin keeps its sign in the rate.
    EXPECT_EQ(*MarginRateMessage(MarginButton::Sales, 1, -10, 40),
              "当前销售总毛利统计：-10.00\n\n当前销售总金额统计：40.00\n\n当前销售总毛利率统计：-25.00%");
    // No message comes back for these three calls: an amount of 0, an amount of 4.4e-16, or a
    // second argument of 0.
    EXPECT_FALSE(MarginRateMessage(MarginButton::Retail, 3, 25, 0));
    EXPECT_FALSE(MarginRateMessage(MarginButton::Sales, 3, 1e-16, 4.4e-16));
    EXPECT_FALSE(MarginRateMessage(MarginButton::Sales, 0, 25, 200));
}

TEST_F(GoodsReportsTest, PriceQueryByKeyAndStrategy)
{
    db().execScript(R"(
insert into t_goods_price(goodsid,jgclid,jgcl,price) values
  (1,1,'零售价',150),(1,2,'会员价',140),(12,1,'零售价',30),(112,1,'零售价',80),(112,2,'会员价',75),(120,2,'会员价',90);
)");
    const ReportDef& def = GoodsPriceDetailDef();
    // Sets the price strategy under StrategyExtra() and sorts rows by numeric goodsid, then by
    // text. This puts goods 12 before 112, where plain text order would not.
    auto rows = [&](int key, MatchMode m, const QString& text, const QString& strategy = QString()) {
        ReportRequest r = Search(key, m, text);
        r.extra.insert(StrategyExtra(), strategy);
        QStringList out = ReportRows(db(), def.statement(r), {"goodsid", "jgcl", "price"});
        std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
            const int ga = a.section('|', 0, 0).toInt(), gb = b.section('|', 0, 0).toInt();
            return ga != gb ? ga < gb : a < b;
        });
        return out.join(',');
    };
    // Opening lists all six price rows.
    EXPECT_EQ(ReportRows(db(), def.statement(Opened(1, {})), {"goodsid"}).size(), 6);
    const int barcode = 0, pinyin = 1, brand = 2, code = 4;
    EXPECT_EQ(rows(pinyin, MatchMode::Fuzzy, "m"), "1|会员价|140,1|零售价|150,12|零售价|30");
    // The strategy text is trimmed before matching.
    EXPECT_EQ(rows(pinyin, MatchMode::Fuzzy, "m", " 会员价 "), "1|会员价|140");
    EXPECT_EQ(rows(barcode, MatchMode::Exact, "6112"), "112|会员价|75,112|零售价|80");
    // Goods 120 has only a 会员价 row, so filtering on 零售价 leaves nothing.
    EXPECT_EQ(rows(brand, MatchMode::Exact, "花岗岩", "零售价"), "");
    // The code is matched as text.
    EXPECT_EQ(rows(code, MatchMode::Fuzzy, "12", "零售价"), "12|零售价|30,112|零售价|80");
    EXPECT_EQ(rows(code, MatchMode::Exact, "12"), "12|零售价|30");
    EXPECT_EQ(rows(code, MatchMode::Exact, "012"), "12|零售价|30");  // exactly: as a number
    // A non-numeric exact code gives no rows instead of raising ReportInputError.
    EXPECT_EQ(rows(code, MatchMode::Exact, "1x"), "");
    EXPECT_EQ(rows(code, MatchMode::Fuzzy, "", "会员价"), "1|会员价|140,112|会员价|75,120|会员价|90");
    EXPECT_EQ(rows(code, MatchMode::Exact, ""), "");
    EXPECT_EQ(rows(code, MatchMode::Exact, "", "会员价"), "");
    EXPECT_EQ(PriceStrategyNames(db()), (QStringList{"零售价", "会员价"}));
}

TEST_F(GoodsReportsTest, DefinitionsNameTheirScreens)
{
    EXPECT_EQ(BillDetailDef().screen, "Tt_bill_detail");
    EXPECT_EQ(BillDetailDef().searchKeys.size(), 12);
    EXPECT_EQ(BillDetailDef().searchIniKey, "BILLDETAILCHAXUN");
    EXPECT_EQ(KcfbDef().searchIniKey, "KCFBCHAXUN");
    EXPECT_EQ(JxcDef().searchIniKey, "JXCCHAXUN");
    EXPECT_EQ(GoodsPriceDetailDef().searchIniKey, "GOODSPRICEDETAILCHAXUN");
    EXPECT_FALSE(GoodsPriceDetailDef().writeFirstKeyBack);
    EXPECT_EQ(GoodsPriceDetailDef().searchKeys.first().caption, "按[条码]");
    EXPECT_EQ(LineQueryWaitText(MatchMode::Fuzzy), "正在模糊查询,请稍候...");
    EXPECT_EQ(LineQueryWaitText(MatchMode::Exact), "正在精确查询,请稍候...");
    // Every screen prints through a template shipped with the program.
    QVector<const ReportDef*> defs = {&BillDetailDef(), &KcfbDef(), &JxcDef(), &GoodsPriceDetailDef()};
    for (Movement m : {Movement::Stocktake, Movement::Surplus, Movement::Transfer, Movement::OtherStockIn,
                       Movement::OtherStockOut})
        defs << &MovementSummaryDef(m) << &MovementDetailDef(m);
    for (const ReportDef* d : defs)
        EXPECT_TRUE(QFile::exists(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/%1.frf").arg(d->templateName)))
            << d->screen.toStdString();
}

TEST_F(GoodsReportsTest, MovementSummariesPerGoods)
{
    // sl and je are the goods' summed quantity and amount for the movement's kind.
    const QStringList fields = {"goodsid", "company", "cc", "jj", "sl", "je"};
    struct Case {
        Movement m;
        QStringList rows;
    };
    const Case cases[] = {
        {Movement::Stocktake, {"1|马可抛光|800x800|A1|-2|-20"}},
        {Movement::Surplus, {"2|东鹏瓷片|300x600|B2|3|30"}},
        // The two rows of each transfer line cancel: the goods shows with zeros.
        {Movement::Transfer, {"1|马可抛光|800x800|A1|0|0"}},
        {Movement::OtherStockIn, {"120|花岗岩|600x900|C5|2|16"}},
        {Movement::OtherStockOut, {"120|花岗岩|600x900|C5|-2|-8"}},
    };
    for (const Case& c : cases) {
        const ReportDef& def = MovementSummaryDef(c.m);
        EXPECT_EQ(ReportRows(db(), def.statement(Opened(1, {})), fields), c.rows) << def.screen.toStdString();
        // Summaries ignore the typed search: even key -1 produces the same SQL as opening.
        EXPECT_EQ(def.statement(Search(-1, MatchMode::Fuzzy, "")).sql, def.statement(Opened(1, {})).sql);
        EXPECT_TRUE(ReportRows(db(), def.statement(Opened(1, {}, WholeDays(QDate(2024, 4, 1), QDate(2024, 4, 30)))), fields)
                        .isEmpty());
        ASSERT_TRUE(def.drillDown);
        EXPECT_EQ(def.drillDown->screen, MovementDetailDef(c.m).screen);
        EXPECT_EQ(def.drillDown->right, MovementDetailDef(c.m).right);
        // Each summary drills into its own detail screen with the FromSummary mode, which the
        // details read as mode 2 with a goods id.
        EXPECT_EQ(def.drillDown->mode, int(MovementDetailMode::FromSummary));
    }
    EXPECT_EQ(MovementSummaryDef(Movement::Stocktake).right, "库存盘点汇总");
    EXPECT_EQ(MovementSummaryDef(Movement::Stocktake).title, "盈亏汇总");
    EXPECT_EQ(MovementDetailDef(Movement::Surplus).right, "库存报溢明细");
    EXPECT_EQ(MovementDetailDef(Movement::Surplus).title, "报溢明细");
    EXPECT_FALSE(MovementDetailDef(Movement::OtherStockOut).writeFirstKeyBack);
    EXPECT_TRUE(MovementDetailDef(Movement::Transfer).writeFirstKeyBack);
}

TEST_F(GoodsReportsTest, MovementDetails)
{
    const ReportDef& transfer = MovementDetailDef(Movement::Transfer);
    // Each transfer line twice: issuing row negative, receiving row positive, one cost.
    EXPECT_EQ(sorted(ReportRows(db(), transfer.statement(Opened(1, {})), {"bseqid", "ywlx", "store", "total", "price", "amount"})),
              (QStringList{"8|异动移出|总仓|-5|10|-50", "9|异动移入|一号库|5|10|50"}));
    // Drilling with goods 1 gives both rows of its transfer.
    EXPECT_EQ(ReportSeqs(db(), transfer.statement(Opened(2, 1))), (QList<int>{8, 9}));
    EXPECT_TRUE(ReportSeqs(db(), transfer.statement(Opened(2, 0))).isEmpty());  // drilled from an empty summary

    const ReportDef& out = MovementDetailDef(Movement::OtherStockOut);
    EXPECT_EQ(ReportRows(db(), out.statement(Opened(1, {})), {"goodsid", "total", "price", "amount"}),
              QStringList{"120|-2|4|-8"});
    const ReportDef& stocktake = MovementDetailDef(Movement::Stocktake);
    const int code = 1;
    // Exact matching on an empty code finds nothing, while fuzzy matching on an empty code keeps
    // every stocktake line.
    EXPECT_EQ(ReportSeqs(db(), stocktake.statement(Search(code, MatchMode::Exact, ""))), QList<int>{});
    EXPECT_EQ(ReportSeqs(db(), stocktake.statement(Search(code, MatchMode::Fuzzy, ""))), QList<int>{6});
    EXPECT_EQ(ReportSeqs(db(), stocktake.statement(Search(0, MatchMode::Fuzzy, "mk"))), QList<int>{6});
    // As in the line query, a non-numeric code is rejected even when matching fuzzily.
    EXPECT_THROW(stocktake.statement(Search(code, MatchMode::Fuzzy, "x")), ReportInputError);

    // The class tree: a class with its subclasses, a leaf alone.
    const ReportDef& in = MovementDetailDef(Movement::OtherStockIn);
    ReportRequest r = Search(code, MatchMode::Fuzzy, "");
    r.trigger = Trigger::ClassClick;
    r.className = "石材";
    EXPECT_EQ(ReportSeqs(db(), in.statement(r)), QList<int>{10});
    r.className = "瓷砖";
    EXPECT_TRUE(ReportSeqs(db(), in.statement(r)).isEmpty());
    r.className = "瓷砖";
    // Goods 1 sits three classes below 瓷砖 and is still found from it.
    EXPECT_EQ(ReportSeqs(db(), stocktake.statement(r)), QList<int>{6});
    r.className = "抛光砖";
    EXPECT_EQ(ReportSeqs(db(), MovementDetailDef(Movement::Surplus).statement(r)), QList<int>{7});
    // The class click keeps this search, so an exact empty code empties the result.
    r.search = {code, MatchMode::Exact, ""};
    EXPECT_TRUE(ReportSeqs(db(), MovementDetailDef(Movement::Surplus).statement(r)).isEmpty());
}
