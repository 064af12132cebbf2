// The price-adjustment and retail reports' statements over the hand-computed trade shop.
#include "core/reports/price_adjust_reports.h"
#include "core/reports/retail_reports.h"
#include "core/reports/trade_statements.h"
#include "trade_shop.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

QStringList Rows(Db& db, const ReportDef& def, const ReportRequest& r, const QStringList& fields)
{
    return ReportRows(db, def.statement(r), fields);
}

}  // namespace

// Adjustments per goods: 1 = 200 - 50 over 150 pieces, 2 = 10 over 20, the deleted goods 9
// without names; goods 3's adjustment of April 1st is outside.
TEST_F(TradeShopTest, PriceAdjustSummaryPerGoods)
{
    const QStringList f = {"goodsid", "company", "spec", "cc", "unit", "jj", "color", "sl", "je"};
    EXPECT_EQ(Rows(db(), BuyTjHzDef(), TradeRequest(Trigger::Open), f),
              (QStringList{"1|马可抛光|佛山|800x800|箱|A05|优等品|150|150", "2|东鹏瓷片|清远|300x600|片|B2|优等品|20|10",
                           "9|-|-|-|-|-|-|1|3"}));
    EXPECT_EQ(BuyTjHzDef().title, "采购调价汇总 ");
    // The last second of March alone.
    EXPECT_EQ(Rows(db(), BuyTjHzDef(), TradeRequest(Trigger::Query, WholeDays(QDate(2024, 3, 31), QDate(2024, 3, 31))),
                   {"goodsid", "sl", "je"}),
              QStringList{"1|50|-50"});
}

TEST_F(TradeShopTest, PriceAdjustDetailModesAndSearch)
{
    const ReportDef& def = BuyTjDetailDef();
    auto seqs = [&](const ReportRequest& r) { return ReportSeqs(db(), def.statement(r)); };
    EXPECT_EQ(seqs(TradeRequest(Trigger::Open)), (QList<int>{18, 19, 20, 22}));
    EXPECT_EQ(seqs(TradeRequest(Trigger::Open, TradeMarch(), int(PriceAdjustDetailMode::FromBuyTjHz), 1)),
              (QList<int>{18, 19}));
    EXPECT_EQ(ReportRows(db(), def.statement(TradeRequest(Trigger::Open, TradeMarch(), 2, 1)),
                         {"goodsid", "store", "total", "price", "amount", "bz"}),
              (QStringList{"1|总仓|100|2|200|调高", "1|一号库|50|-1|-50|-"}));
    const MatchMode F = MatchMode::Fuzzy, E = MatchMode::Exact;
    EXPECT_EQ(seqs(TradeSearch(0, F, "dp")), QList<int>{20});
    EXPECT_EQ(seqs(TradeSearch(1, E, "1")), (QList<int>{18, 19}));
    EXPECT_EQ(seqs(TradeSearch(2, E, "东鹏瓷片")), QList<int>{20});
    EXPECT_EQ(seqs(TradeSearch(3, F, "690")), (QList<int>{18, 19, 20}));
    EXPECT_EQ(seqs(TradeSearch(4, E, "Z1")), (QList<int>{18, 19}));

    // 代号, exact, empty: "查询" lists nothing, a class click (and so "全部", which runs 查询
    // in the window) adds no search condition.
    EXPECT_EQ(seqs(TradeSearch(1, E, "")), QList<int>{});
    ReportRequest cls = TradeSearch(1, E, "");
    cls.trigger = Trigger::ClassClick;
    cls.className = "瓷砖";
    EXPECT_EQ(seqs(cls), (QList<int>{18, 19, 20}));
    cls.className = "800抛光";
    EXPECT_EQ(seqs(cls), (QList<int>{18, 19}));
    // 品牌品名 exact: the class "全部" and 查询 agree.
    EXPECT_EQ(seqs(TradeSearch(2, E, "马可抛光")), (QList<int>{18, 19}));
    EXPECT_FALSE(def.statement(TradeSearch(-1, F, "x")).run);
    EXPECT_THROW(def.statement(TradeSearch(1, E, "1a")), ReportInputError);
}

// Cashiers: 张三 lines 1, 1 and 4 (the deleted goods on the last second); 李四 the sale 2
// and its full return 3 and line 7. The promoter 李四's sale and return cancel: no row.
TEST_F(TradeShopTest, RetailPerCashierAndPromoter)
{
    const QStringList f = {"userid", "name", "cgsl", "cgje", "xsml", "xsmll", "xsjj"};
    EXPECT_EQ(Rows(db(), SyDetailDef(), TradeRequest(Trigger::Open), f),
              (QStringList{"2|张三|8|170|65|38.2353|3", "3|李四|2|160|60|37.5|3"}));
    EXPECT_EQ(Rows(db(), CxDetailDef(), TradeRequest(Trigger::Open), f),
              (QStringList{"-|-|1|20|15|75|0", "4|王五|9|310|110|35.4839|6"}));
}

// Header takings: the day and the cashier of a sale and its full return stay, at zero.
TEST_F(TradeShopTest, RetailTakingsPerDayAndCashier)
{
    const QStringList f = {"xsje", "xsxj", "xsyl", "xscz", "mlhj", "zkhj", "xsss", "xszl", "kdhj"};
    EXPECT_EQ(Rows(db(), SyRhzDef(), TradeRequest(Trigger::Open), QStringList{"fsrq"} + f),
              (QStringList{"2024-03-01 00:00:00|150|100|49.5|0|0.5|2|100|0|1",
                           "2024-03-15 00:00:00|0|0|0|0|0|0|5|5|1",
                           "2024-03-20 00:00:00|160|160|0|0|0|0|200|40|1",
                           "2024-03-31 23:59:59|20|0|0|20|0|0|0|0|1"}));
    EXPECT_EQ(Rows(db(), SyyHzDef(), TradeRequest(Trigger::Open), QStringList{"userid", "name"} + f),
              (QStringList{"2|张三|170|100|49.5|20|0.5|2|100|0|2", "3|李四|160|160|0|0|0|0|205|45|2"}));
}

TEST_F(TradeShopTest, RetailRankingAndDays)
{
    EXPECT_EQ(Rows(db(), SaleLsHzDef(), TradeRequest(Trigger::Open),
                   {"goodsid", "company", "unit", "sl", "je", "xsml", "xsmll", "xsjj", "zdjj", "zgjj"}),
              (QStringList{"1|马可抛光|箱|2|100|40|40|2|45|50", "2|东鹏瓷片|片|5|50|10|20|1|10|10",
                           "3|大理石板|件|2|160|60|37.5|3|80|80", "9|-|-|1|20|15|75|0|20|20"}));
    // 03-15 nets to zero and is left out.
    EXPECT_EQ(Rows(db(), RxsLsDetailDef(), TradeRequest(Trigger::Open), {"fsrq", "xssl", "xsje", "xsml", "xsmll", "xscb", "xstc"}),
              (QStringList{"2024-03-01 00:00:00|7|150|50|33.3333|100|3", "2024-03-20 00:00:00|2|160|60|37.5|100|3",
                           "2024-03-31 23:59:59|1|20|15|75|5|0"}));
    // It opens on the seven days up to today.
    const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));
    EXPECT_EQ(OpeningPeriod(RxsLsDetailDef(), {}, now), WholeDays(QDate(2024, 3, 9), QDate(2024, 3, 15)));
    EXPECT_EQ(OpeningPeriod(SyDetailDef(), {}, now), WholeDays(QDate(2024, 3, 15), QDate(2024, 3, 15)));
}

// Sums that cancel only up to the binary representation still count as zero.
TEST_F(TradeShopTest, RetailGroupsThatCancelAreLeftOut)
{
    db().execScript(R"(
insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,ml,userid,cxyid,fsrq) values
  (30,'零售出库',3,0.1,1,0.1,0.1,5,5,'2024-03-10 00:00:00'),
  (30,'零售出库',3,0.2,1,0.2,0.1,5,5,'2024-03-10 00:00:00'),
  (31,'零售退回',3,0.3,-1,-0.3,-0.2,5,5,'2024-03-10 00:00:00');
)");
    EXPECT_EQ(Rows(db(), SyDetailDef(), TradeRequest(Trigger::Open), {"userid"}), (QStringList{"2", "3"}));
    EXPECT_EQ(Rows(db(), RxsLsDetailDef(), TradeRequest(Trigger::Open), {"fsrq"}).size(), 3);
}

TEST_F(TradeShopTest, RetailDetailByOpenMode)
{
    const ReportDef& def = SaleLsDetailDef();
    auto seqs = [&](RetailDetailMode m, const QVariant& key, const Period& p = TradeMarch()) {
        return ReportSeqs(db(), def.statement(TradeRequest(Trigger::Open, p, int(m), key)));
    };
    using M = RetailDetailMode;
    EXPECT_EQ(seqs(M::Menu, QVariant()), (QList<int>{1, 1, 2, 3, 4, 7}));
    EXPECT_EQ(seqs(M::FromSaleLsHz, 1), (QList<int>{1, 2, 3}));
    EXPECT_EQ(seqs(M::FromSaleLsHz, 9), QList<int>{4});
    EXPECT_EQ(seqs(M::FromSyDetail, 2), (QList<int>{1, 1, 4}));
    EXPECT_EQ(seqs(M::FromSyyHz, 3), (QList<int>{2, 3, 7}));
    EXPECT_EQ(seqs(M::FromCxDetail, 4), (QList<int>{1, 1, 7}));
    // A day row: its lines, whatever the period bar says.
    const Period elsewhere = WholeDays(QDate(2030, 1, 1), QDate(2030, 1, 1));
    EXPECT_EQ(seqs(M::FromRxsLs, "2024-03-31 23:59:59", elsewhere), QList<int>{4});
    EXPECT_EQ(seqs(M::FromSyRhz, "2024-03-15 00:00:00", elsewhere), (QList<int>{2, 3}));
    EXPECT_EQ(seqs(M::FromSyRhz, QVariant(), elsewhere), QList<int>{});
    // The day row's period: that day.
    ReportOpen o{int(M::FromRxsLs), TradeMarch(), QStringLiteral("2024-03-20 00:00:00"), -1};
    EXPECT_EQ(OpeningPeriod(def, o, QDateTime(QDate(2026, 1, 1), QTime(8, 0))), WholeDays(QDate(2024, 3, 20), QDate(2024, 3, 20)));
    o.mode = int(M::FromSyDetail);
    EXPECT_EQ(OpeningPeriod(def, o, QDateTime(QDate(2026, 1, 1), QTime(8, 0))), TradeMarch());
}

TEST_F(TradeShopTest, RetailDetailSearchKeysAndClasses)
{
    const ReportDef& def = SaleLsDetailDef();
    auto seqs = [&](const ReportRequest& r) { return ReportSeqs(db(), def.statement(r)); };
    const MatchMode F = MatchMode::Fuzzy, E = MatchMode::Exact;
    // 0 拼音码 1 代号 2 条码 3 自编码 4 厂家/产地 5 规格/型号 6 等级 7 色号 8 品牌品名
    EXPECT_EQ(seqs(TradeSearch(0, F, "")), (QList<int>{1, 1, 2, 3, 7}));  // the deleted goods has no pinyin
    EXPECT_EQ(seqs(TradeSearch(1, F, "")), (QList<int>{1, 1, 2, 3, 4, 7}));
    EXPECT_EQ(seqs(TradeSearch(1, E, "")), QList<int>{});
    EXPECT_EQ(seqs(TradeSearch(1, E, "3")), QList<int>{7});
    EXPECT_EQ(seqs(TradeSearch(2, E, "6902")), QList<int>{1});
    EXPECT_EQ(seqs(TradeSearch(3, E, "")), QList<int>{7});
    EXPECT_EQ(seqs(TradeSearch(4, F, "佛")), (QList<int>{1, 2, 3}));
    EXPECT_EQ(seqs(TradeSearch(5, E, "600x600")), QList<int>{7});
    EXPECT_EQ(seqs(TradeSearch(6, E, "优等品")), (QList<int>{1, 1, 2, 3}));
    EXPECT_EQ(seqs(TradeSearch(7, F, "05")), (QList<int>{1, 2, 3}));
    EXPECT_EQ(seqs(TradeSearch(8, F, "石")), QList<int>{7});
    // After a drill-down, 查询 lists the period's lines of every cashier.
    ReportRequest r = TradeSearch(1, F, "");
    r.open = {int(RetailDetailMode::FromSyDetail), TradeMarch(), 2, -1};
    EXPECT_EQ(seqs(r), (QList<int>{1, 1, 2, 3, 4, 7}));
    // Class clicks keep the search condition, an exact empty code included.
    ReportRequest cls = TradeSearch(0, F, "");
    cls.trigger = Trigger::ClassClick;
    cls.className = "瓷砖";
    EXPECT_EQ(seqs(cls), (QList<int>{1, 1, 2, 3}));
    cls.className = "石材";
    EXPECT_EQ(seqs(cls), QList<int>{7});
    cls.search = {1, E, ""};
    EXPECT_EQ(seqs(cls), QList<int>{});
    EXPECT_TRUE(def.writeFirstKeyBack);
}

// A summary's rate is empty over an amount that rounds to 0.00.
TEST_F(TradeShopTest, RateOfAnAmountThatRoundsToZeroIsEmpty)
{
    const struct {
        double margin, amount;
        const char* rate;
    } cases[] = {{50, 200, "25"}, {2.2e-16, 4.4e-16, "-"}, {0.004, 0.004, "-"}, {-3, -0.004, "-"}, {0.5, 0.01, "5000"}};
    for (const auto& c : cases) {
        const QVariant v = db().scalar(QStringLiteral("select ") + RateOf(QStringLiteral("m"), QStringLiteral("a")) +
                                           QStringLiteral(" from (select cast(:m as real) as m, cast(:a as real) as a) t"),
                                       {{QStringLiteral(":m"), c.margin}, {QStringLiteral(":a"), c.amount}});
        EXPECT_EQ(v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble()), QString::fromUtf8(c.rate))
            << c.margin << "/" << c.amount;
    }
}

TEST_F(TradeShopTest, OverallMarginMessage)
{
    const QDate a(2024, 3, 1), b(2024, 3, 31);
    EXPECT_EQ(OverallMarginText("零售", a, b, 3, 200, 50),
              "从2024-03-01至2024-03-31:\n\n零售总金额:200.00\n\n零售总毛利:50.00\n\n当前毛利率统计：25.00%");
    EXPECT_EQ(OverallMarginText("零售", a, b, 2, 200, 0), "当前毛利率统计：0.00%");
    EXPECT_EQ(OverallMarginText("零售", a, b, 2, 0, 0), "当前毛利率统计：0.00%");
    // No amount: the rate is unknown, not 100%.
    EXPECT_EQ(OverallMarginText("零售", a, b, 2, 0, 15), "当前毛利率统计：—");
    // Sums that cancelled to a trace are shown as 0.00 and taken as 0.
    EXPECT_EQ(OverallMarginText("零售", a, b, 3, 4.4e-16, 2.2e-16), "当前毛利率统计：0.00%");
    EXPECT_EQ(OverallMarginText("零售", a, b, 3, -7.1e-15, 15), "当前毛利率统计：—");
    EXPECT_EQ(OverallMarginText("零售", a, b, 3, 200, 1e-16), "当前毛利率统计：0.00%");
    EXPECT_EQ(OverallMarginText("零售", a, b, 0, 200, 50), QString());
    EXPECT_EQ(OverallMarginText("销售", a, a, 1, 3, 1),
              "从2024-03-01至2024-03-01:\n\n销售总金额:3.00\n\n销售总毛利:1.00\n\n当前毛利率统计：33.33%");
}
