// The wholesale sales and category reports' statements over the hand-computed trade shop.
#include "core/reports/price_adjust_reports.h"
#include "core/reports/purchase_reports.h"
#include "core/reports/retail_reports.h"
#include "core/reports/sales_reports.h"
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
    EXPECT_TRUE(grades[1] == "优等品|箱/片|7|150|50|33.3333|10|50" || grades[1] == "优等品|片/箱|7|150|50|33.3333|10|50")
        << grades[1].toStdString();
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

// Every trade summary reads the period's lines of its kinds from the covering index alone.
TEST_F(TradeShopTest, SummariesReadOnlyTheCoveringIndex)
{
    const ReportDef* lineSummaries[] = {&BuyHzDef(),      &CompanyGzDef(),  &JbCgDetailDef(), &BuyTjHzDef(),
                                        &SyDetailDef(),   &CxDetailDef(),   &SaleLsHzDef(),   &RxsLsDetailDef(),
                                        &SaleLsClassDef(), &SaleClassDef(), &SaleHzDef(),     &CompanyXsDef(),
                                        &RxsDetailDef(),  &JbDetailDef()};
    auto plan = [&](const ReportDef& def) {
        const ReportStatement st = def.statement(TradeRequest(Trigger::Query));
        Query q(db(), "explain query plan " + st.sql);
        q.bind(st.params).exec();
        QStringList lines;
        while (q.next())
            lines << q.value("detail").toString();
        return lines.join(" / ");
    };
    for (const ReportDef* def : lineSummaries) {
        const QString p = plan(*def);
        EXPECT_TRUE(p.contains("SEARCH t_bill_detail USING COVERING INDEX ix_detail_sums (ywlx=? AND fsrq>? AND fsrq<?)"))
            << def->screen.toStdString() << ": " << p.toStdString();
        EXPECT_FALSE(p.contains("SCAN t_bill_detail")) << def->screen.toStdString();
    }
    for (const ReportDef* def : {&SyRhzDef(), &SyyHzDef()})
        EXPECT_TRUE(plan(*def).contains("COVERING INDEX ix_header_takings (ywlx=? AND fsrq>? AND fsrq<?)"))
            << def->screen.toStdString() << ": " << plan(*def).toStdString();
}
