/*
 * Defines the wholesale sales reports and the two category summaries as ReportDefs, each built
 * once in a function-local static. Each def pairs grid columns and footers with a statement
 * function that turns a ReportRequest into SQL and named parameters. The summary statements start
 * from SummedByKey's keyed sums or DaySummaryStatement's day sums, then join goods, customer or
 * user names onto them. Their drill-downs open Tt_sale_detail with a SalesDetailMode and a key
 * column, and saleDetailStatement reads that mode and key back to choose its filter. The modes set
 * in drill and in SaleDetailDef's period lists must therefore agree with its switch.
 */
#include "core/reports/sales_reports.h"

#include "core/reports/trade_statements.h"

namespace syt::reports {

namespace {

// Every sales drill-down and the detail's own def share this right, so the right asked for on
// drilling is the one the detail screen declares.
const QString kDetailRight = QStringLiteral("销售出库明细");
const QString kDetailScreen = QStringLiteral("Tt_sale_detail");

ReportStatement saleHzStatement(const ReportRequest& r)
{
    // nonZero is true here, so a goods whose lines net to an amount of exactly 0 is left out.
    // Dimension 'g' makes s.k the goods id that the join and the goodsid column use.
    ReportStatement st = SummedByKey(SalesKindList(), u'g', r.period, true);
    st.sql = QStringLiteral("select s.k as goodsid, ") + GoodsNames() +
             QStringLiteral(", s.total as sl, s.amount as je, s.ml as xsml, ") + RateOf(QStringLiteral("s.ml"), QStringLiteral("s.amount")) +
             QStringLiteral(" as xsmll, s.minprice as zdjj, s.maxprice as zgjj from (") + st.sql +
             QStringLiteral(") s left join t_goods_info g on g.goodsid=s.k order by s.k");
    return st;
}

// Every customer with lines in the period shows, a zero sum included.
ReportStatement companyXsStatement(const ReportRequest& r)
{
    // nonZero is false here so zero-sum customers stay. Dimension 'c' makes s.k the customer id
    // joined to t_company_info.
    ReportStatement st = SummedByKey(SalesKindList(), u'c', r.period, false);
    st.sql = QStringLiteral("select s.k as companyid, c.companyinfo, s.total as xssl, s.amount as xsje, s.ml as xsml, "
                            "s.cb as xscb from (") +
             st.sql + QStringLiteral(") s left join t_company_info c on c.companyid=s.k");
    // A click on the customer-class tree filters on the joined customer row's khmc through :cls.
    // The where must come before the order by, which is appended after it.
    if (r.trigger == Trigger::ClassClick) {
        st.sql += QStringLiteral(" where ") + ClassCondition(ClassTreeKind::Partner, QStringLiteral("c.khmc"));
        st.params.append({QStringLiteral(":cls"), r.className});
    }
    st.sql += QStringLiteral(" order by s.k");
    return st;
}

// Delegates wholly to the shared day summary over the sales kinds; its fsrq column is the key the
// FromRxsDetail drill passes on.
ReportStatement rxsDetailStatement(const ReportRequest& r)
{
    return DaySummaryStatement(SalesKinds(), r.period);
}

// Every handler with lines in the period shows, a zero sum included.
ReportStatement jbDetailStatement(const ReportRequest& r)
{
    // Dimension 'j' keys the sums by handler, and t_user_info supplies the handler's name.
    ReportStatement st = SummedByKey(SalesKindList(), u'j', r.period, false);
    st.sql = QStringLiteral("select s.k as userid, u.name, s.total as cgsl, s.amount as cgje, s.ml as xsml from (") + st.sql +
             QStringLiteral(") s left join t_user_info u on u.userid=s.k order by s.k");
    return st;
}

ReportStatement saleDetailStatement(const ReportRequest& r)
{
    // Searches and class clicks go through the shared line search; only opening builds its filter
    // from the open mode.
    if (r.trigger != Trigger::Open) {
        ReportStatement st = LineSearchStatement(SaleDetailDef(), r, SalesKinds());
        // LineSearchStatement selects every column. Its leading "select * " is replaced by
        // SalesLineColumns so that returns get their netted cost and margin. An invalid statement
        // has empty sql, fails startsWith and is returned unchanged.
        const QString all = QStringLiteral("select * ");
        if (st.sql.startsWith(all))
            st.sql.replace(0, all.size(), QStringLiteral("select ") + SalesLineColumns() + QStringLiteral(" "));
        return st;
    }
    const QString head = QStringLiteral("select ") + SalesLineColumns() + QStringLiteral(" from t_detail where ");
    const QString kinds = QStringLiteral("(") + SalesKinds() + QStringLiteral(")");
    const QString period = QStringLiteral("(fsrq between :a and :b) and ");
    // Filters one key column to :c within the period and the sales kinds. A null key binds 0, not
    // null, so it matches no real id rather than erroring.
    auto keyed = [&](const QString& column) {
        ReportStatement st{head + column + QStringLiteral("=:c and ") + period + kinds, PeriodParams(r.period)};
        st.params.append({QStringLiteral(":c"), r.open.key.isNull() ? 0 : r.open.key.toInt()});
        return st;
    };
    // The opener's int is cast back to the enum. Any value outside the listed modes falls to
    // default and opens like the menu.
    switch (SalesDetailMode(r.open.mode)) {
    case SalesDetailMode::FromSaleHz:
        return keyed(QStringLiteral("goodsid"));
    case SalesDetailMode::FromJbDetail:
        return keyed(QStringLiteral("jbrid"));
    case SalesDetailMode::FromRxsDetail:
        // The day row's date is bound as text and replaces the period, so only that day's lines
        // show, whatever the period bar holds.
        return {head + QStringLiteral("fsrq=:c and ") + kinds, {{QStringLiteral(":c"), r.open.key.toString()}}};
    case SalesDetailMode::FromSaleCk:
    case SalesDetailMode::FromSaleTh:
    case SalesDetailMode::FromSaleDd:
        // Every date: the customer's whole sales history, by the box's text as it stands.
        return {head + QStringLiteral("companyinfo=:c and ") + kinds, {{QStringLiteral(":c"), r.open.key.toString()}}};
    case SalesDetailMode::Menu:
    default:
        return {head + period + kinds, PeriodParams(r.period)};
    }
}

// A category summary: the lines added up per goods first, then per value of the goods
// column and unit, then per value of the goods column; the unit column shows the group's
// unit, or its units in order joined by "/" (each engine joins them in the order the
// ordered groups reach it).
ReportStatement categoryStatement(const ReportRequest& r, const QStringList& kinds)
{
    const QVector<CategoryGrouping>& groups = CategoryGroupings();
    // The grouping index is read from r.extra under CategoryGroupKey, and is 0 when absent.
    const int g = r.extra.value(CategoryGroupKey(), 0).toInt();
    // An index outside the vector, for example 9 or -1, falls back to the first grouping, company.
    // The g. prefix qualifies it for the goods join.
    const QString k = QStringLiteral("g.") + groups.value(g, groups.first()).column;
    // The per-goods sums keep zero totals. Empty groups are dropped one level up by the having on
    // sum(je).
    ReportStatement st = SummedByKey(kinds, u'g', r.period, false);
    // Example: a brand with goods in units box and kg gives two inner rows, one per unit. The
    // outer group joins them into unit "box/kg" and adds their sl, je and xsml. xsmll is then
    // taken from those added sums, not averaged.
    st.sql = QStringLiteral("select saleclass, unit, sl, je, xsml, ") + RateOf(QStringLiteral("xsml"), QStringLiteral("je")) +
             QStringLiteral(" as xsmll, zdjj, zgjj from (select saleclass, group_concat(unit, '/') as unit, sum(sl) as sl, "
                            "sum(je) as je, sum(xsml) as xsml, min(zdjj) as zdjj, max(zgjj) as zgjj from (select ") +
             k + QStringLiteral(" as saleclass, g.unit as unit, sum(s.total) as sl, sum(s.amount) as je, sum(s.ml) as xsml, "
                                "min(s.minprice) as zdjj, max(s.maxprice) as zgjj from (") +
             st.sql + QStringLiteral(") s left join t_goods_info g on g.goodsid=s.k group by ") + k +
             QStringLiteral(", g.unit order by saleclass, unit) u group by saleclass having ") + NonZero(QStringLiteral("sum(je)")) +
             QStringLiteral(") c order by saleclass");
    return st;
}

DrillDown drill(SalesDetailMode mode, const QString& keyField)
{
    // Every sales drill opens Tt_sale_detail under its right with wording A; only the mode and the
    // key field differ.
    DrillDown d{kDetailScreen, kDetailRight, RefusalWording::A, int(mode), keyField};
    // Only the day key fsrq is passed as text, matching FromRxsDetail's toString. goodsid and
    // userid go as integers, matching keyed()'s toInt.
    d.keyAsInteger = keyField != QStringLiteral("fsrq");
    return d;
}

ReportDef categoryDef(const QString& screen, const QString& title, const QStringList& kinds)
{
    // The title also fills SummaryDef's other three strings.
    ReportDef d = SummaryDef(screen, title, title, title);
    d.wording = RefusalWording::B;
    d.columns = {{QStringLiteral("品牌/品名"), QStringLiteral("saleclass"), 140},
                 {QStringLiteral("单位"), QStringLiteral("unit"), 50},
                 MoneyColumn(QStringLiteral("数量"), QStringLiteral("sl"), 70),
                 MoneyColumn(QStringLiteral("金额"), QStringLiteral("je")),
                 MoneyColumn(QStringLiteral("毛利"), QStringLiteral("xsml")),
                 MarginRateColumn(QStringLiteral("xsmll")),
                 MoneyColumn(QStringLiteral("最低售价"), QStringLiteral("zdjj"), 70),
                 MoneyColumn(QStringLiteral("最高售价"), QStringLiteral("zgjj"), 70)};
    // The count is of group rows, not of goods.
    d.footer = {FooterCount(QStringLiteral("saleclass"))};
    d.footer += FooterSums({"sl", "je", "xsml"});
    // The kinds list is captured by value, so each def keeps its own retail or sales kinds.
    d.statement = [kinds](const ReportRequest& r) { return categoryStatement(r, kinds); };
    return d;
}

}  // namespace

const ReportDef& SaleHzDef()
{
    static const ReportDef def = [] {
        ReportDef d = SummaryDef(QStringLiteral("Tt_sale_hz"), QStringLiteral("销售出库排行"), QStringLiteral("销售出库排行"),
                              QStringLiteral("销售排行"));
        d.columns = GoodsColumns();
        d.columns += {MoneyColumn(QStringLiteral("数量"), QStringLiteral("sl"), 70), MoneyColumn(QStringLiteral("金额"), QStringLiteral("je")),
                      MoneyColumn(QStringLiteral("毛利"), QStringLiteral("xsml")), MarginRateColumn(QStringLiteral("xsmll")),
                      MoneyColumn(QStringLiteral("最低售价"), QStringLiteral("zdjj"), 70),
                      MoneyColumn(QStringLiteral("最高售价"), QStringLiteral("zgjj"), 70)};
        d.footer = FooterSums({"sl", "je", "xsml"});
        // Drills with the row's goodsid in FromSaleHz mode, which SaleDetailDef lists as taking
        // the opener's period.
        d.drillDown = drill(SalesDetailMode::FromSaleHz, QStringLiteral("goodsid"));
        d.statement = saleHzStatement;
        return d;
    }();
    return def;
}

const ReportDef& CompanyXsDef()
{
    static const ReportDef def = [] {
        ReportDef d = SummaryDef(QStringLiteral("Tt_company_xs"), QStringLiteral("客户销售汇总"), QStringLiteral("客户销售汇总"),
                              QStringLiteral("客户销售汇总"));
        // Turns on the customer-class tree; its clicks reach companyXsStatement as
        // Trigger::ClassClick.
        d.classTree = ClassTreeKind::Partner;
        d.columns = {{QStringLiteral("代号"), QStringLiteral("companyid"), 50, QString(), true},
                     {QStringLiteral("客户名称"), QStringLiteral("companyinfo"), 200},
                     MoneyColumn(QStringLiteral("数量"), QStringLiteral("xssl")),
                     MoneyColumn(QStringLiteral("金额"), QStringLiteral("xsje")),
                     MoneyColumn(QStringLiteral("毛利"), QStringLiteral("xsml")),
                     MoneyColumn(QStringLiteral("成本"), QStringLiteral("xscb"))};
        d.footer = {FooterCount(QStringLiteral("companyinfo"))};
        d.footer += FooterSums({"xssl", "xsje", "xsml", "xscb"});
        // Unlike the other sales summaries, this one opens goods tracking rather than the sales
        // detail, keyed by the customer's companyid.
        d.drillDown = DrillDown{QStringLiteral("Tt_kcfb"), QStringLiteral("商品跟踪"), RefusalWording::A,
                                kGoodsTrackingFromCustomerSales, QStringLiteral("companyid")};
        d.statement = companyXsStatement;
        return d;
    }();
    return def;
}

const ReportDef& RxsDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d = SummaryDef(QStringLiteral("Tt_rxs_detail"), QStringLiteral("销售出库日汇总"), QStringLiteral("销售出库日统计"),
                              QStringLiteral("日销售统计汇总"));
        d.templateFile = QStringLiteral("日统计汇总");
        // Sets the shared day columns and footers and a seven-day opening period.
        SetDaySummaryColumns(d);
        // Keyed by the day's fsrq, which drill marks as text.
        d.drillDown = drill(SalesDetailMode::FromRxsDetail, QStringLiteral("fsrq"));
        d.statement = rxsDetailStatement;
        return d;
    }();
    return def;
}

const ReportDef& JbDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d = SummaryDef(QStringLiteral("Tt_jb_detail"), QStringLiteral("经办人销售汇总"), QStringLiteral("经办人销售出库汇总"),
                              QStringLiteral("经办人销售汇总"));
        d.wording = RefusalWording::B;
        d.columns = {{QStringLiteral("代号"), QStringLiteral("userid"), 50},
                     {QStringLiteral("经办人"), QStringLiteral("name"), 120},
                     MoneyColumn(QStringLiteral("数量"), QStringLiteral("cgsl"), 90),
                     MoneyColumn(QStringLiteral("金额"), QStringLiteral("cgje"), 100),
                     MoneyColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), 100)};
        d.footer = FooterSums({"cgsl", "cgje", "xsml"});
        d.drillDown = drill(SalesDetailMode::FromJbDetail, QStringLiteral("userid"));
        d.statement = jbDetailStatement;
        return d;
    }();
    return def;
}

const ReportDef& SaleDetailDef()
{
    static const ReportDef def = [] {
        // Built field by field rather than through SummaryDef because it is a detail with a
        // goods-class tree and a search bar.
        ReportDef d;
        d.screen = kDetailScreen;
        d.title = QStringLiteral("销售出库明细");
        d.right = kDetailRight;
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("销售明细");
        d.classTree = ClassTreeKind::Goods;
        d.searchKeys = GoodsSearchKeys();
        d.searchIniKey = QStringLiteral("SALEDETAILCHAXUN");
        d.writeFirstKeyBack = true;
        // FromSaleHz and FromJbDetail take the opener's period, and FromRxsDetail takes its period
        // from the day key. These match the filters saleDetailStatement builds for those modes.
        d.periodFromOpener = {int(SalesDetailMode::FromSaleHz), int(SalesDetailMode::FromJbDetail)};
        d.periodFromKey = {int(SalesDetailMode::FromRxsDetail)};
        d.columns = {{QStringLiteral("代号"), QStringLiteral("goodsid"), 50, QString(), true},
                     {QStringLiteral("品牌/品名"), QStringLiteral("company"), 120},
                     {QStringLiteral("单位"), QStringLiteral("unit"), 40},
                     {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 90},
                     {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},
                     {QStringLiteral("色号"), QStringLiteral("jj"), 60},
                     {QStringLiteral("等级"), QStringLiteral("color"), 60},
                     MoneyColumn(QStringLiteral("数量"), QStringLiteral("total"), 70),
                     MoneyColumn(QStringLiteral("单价"), QStringLiteral("price"), 70),
                     MoneyColumn(QStringLiteral("金额"), QStringLiteral("amount")),
                     MoneyColumn(QStringLiteral("毛利"), QStringLiteral("ml"), 70),
                     MarginRateColumn(QStringLiteral("mll")),
                     {QStringLiteral("仓库"), QStringLiteral("store"), 70},
                     {QStringLiteral("采购单位"), QStringLiteral("companyinfo"), 120},
                     {QStringLiteral("流水号"), QStringLiteral("bseqid"), 60},
                     {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 130},
                     {QStringLiteral("备注"), QStringLiteral("bz"), 120}};
        // The footer order total, amount, ml puts the amount sum at item 1 and the margin at item
        // 2. kSalesAmountFooter and kSalesMarginFooter name those positions.
        d.footer = FooterSums({"total", "amount", "ml"});
        d.statement = saleDetailStatement;
        return d;
    }();
    return def;
}

QString SalesHistoryPartyMissingText(SalesDetailMode mode)
{
    // Only the sales-return mode asks for the returning party; deliveries, orders and any other
    // mode ask for the purchasing party.
    return mode == SalesDetailMode::FromSaleTh ? QStringLiteral("请选择输入退回单位") : QStringLiteral("请选择输入采购单位");
}

const QVector<CategoryGrouping>& CategoryGroupings()
{
    // The order fixes which goods column each index groups by, and the first entry is the fallback
    // for any index outside the list.
    static const QVector<CategoryGrouping> groups = {
        {QStringLiteral("rb1"), QStringLiteral("品牌/品名"), QStringLiteral("company"), QStringLiteral("品牌/品名")},
        {QStringLiteral("rb2"), QStringLiteral("规格/型号"), QStringLiteral("cc"), QStringLiteral("规格/型号")},
        {QStringLiteral("rb3"), QStringLiteral("等级"), QStringLiteral("color"), QStringLiteral("等级")},
        {QStringLiteral("rb4"), QStringLiteral("色号"), QStringLiteral("jj"), QStringLiteral("色号")},
        {QStringLiteral("rb5"), QStringLiteral("厂家/产地"), QStringLiteral("spec"), QStringLiteral("厂家/产地")},
        {QStringLiteral("rb6"), QStringLiteral("分类"), QStringLiteral("class"), QStringLiteral("分类")},
    };
    return groups;
}

QString CategoryGroupKey()
{
    return QStringLiteral("group");
}

const ReportDef& SaleLsClassDef()
{
    // Uses the same builder as the wholesale category report; only the screen, the title and the
    // retail kinds differ.
    static const ReportDef def = categoryDef(QStringLiteral("Tt_sale_ls_class"), QStringLiteral("零售分类汇总"), RetailKindList());
    return def;
}

const ReportDef& SaleClassDef()
{
    static const ReportDef def = categoryDef(QStringLiteral("Tt_sale_class"), QStringLiteral("销售分类汇总"), SalesKindList());
    return def;
}

}  // namespace syt::reports
