/*
 * Defines the retail reports: per cashier, per promoter, till takings per day and per cashier, a
 * per-goods ranking, a daily summary and the retail lines. The summaries over lines call
 * SummedByKey with the margin figures enabled, then join the names and compute a margin rate. The
 * takings summaries start from TakingsByDay and TakingsByCashier. Every summary drills into
 * Tt_sale_ls_detail, where the open mode selects the key column; searches there go through
 * LineSearchStatement. The local helpers summary and drill build the shared parts, and each
 * definition is built once, on its first call.
 */
#include "core/reports/retail_reports.h"

#include "core/reports/trade_statements.h"

namespace syt::reports {

namespace {

const QString kDetailRight = QStringLiteral("零售出库明细");
const QString kDetailScreen = QStringLiteral("Tt_sale_ls_detail");

// Per cashier or promoter: the lines added up by the user, named afterwards.
ReportStatement perUserStatement(const ReportRequest& r, QChar dim)
{
    // The final true makes SummedByKey also return ml and jjtc, which the outer select reads as
    // s.ml and s.jjtc.
    ReportStatement st = SummedByKey(RetailKindList(), dim, r.period, true);
    // RateOf gives margin over amount as xsmll; the cgsl and cgje aliases reuse the purchase
    // summaries' column names.
    st.sql = QStringLiteral("select s.k as userid, u.name, s.total as cgsl, s.amount as cgje, s.ml as xsml, ") +
             RateOf(QStringLiteral("s.ml"), QStringLiteral("s.amount")) + QStringLiteral(" as xsmll, s.jjtc as xsjj from (") +
             st.sql + QStringLiteral(") s left join t_user_info u on u.userid=s.k order by s.k");
    return st;
}

// The till's takings from the retail headers, per day or per cashier; no group is left out.
ReportStatement syRhzStatement(const ReportRequest& r)
{
    ReportStatement st = TakingsByDay(r.period);
    // One row per day, in date order.
    st.sql += QStringLiteral(" order by fsrq");
    return st;
}

ReportStatement syyHzStatement(const ReportRequest& r)
{
    ReportStatement st = TakingsByCashier(r.period);
    // The takings subquery already carries userid; only the cashier's name is joined on.
    st.sql = QStringLiteral("select s.userid, u.name, s.xsje, s.zkhj, s.mlhj, s.xsxj, s.xsyl, s.xscz, s.xsss, s.xszl, s.kdhj "
                            "from (") +
             st.sql + QStringLiteral(") s left join t_user_info u on u.userid=s.userid order by s.userid");
    return st;
}

ReportStatement saleLsHzStatement(const ReportRequest& r)
{
    ReportStatement st = SummedByKey(RetailKindList(), u'g', r.period, true);
    st.sql = QStringLiteral("select s.k as goodsid, ") + GoodsNames() +
             QStringLiteral(", s.total as sl, s.amount as je, s.ml as xsml, ") + RateOf(QStringLiteral("s.ml"), QStringLiteral("s.amount")) +
             QStringLiteral(" as xsmll, s.jjtc as xsjj, s.minprice as zdjj, s.maxprice as zgjj from (") + st.sql +
             QStringLiteral(") s left join t_goods_info g on g.goodsid=s.k order by s.k");
    return st;
}

ReportStatement rxsLsStatement(const ReportRequest& r)
{
    // The daily summary is built over the retail kinds for the requested period.
    return DaySummaryStatement(RetailKinds(), r.period);
}

ReportStatement saleLsDetailStatement(const ReportRequest& r)
{
    // Searches and class clicks use the shared line search with this report's search keys and the
    // retail kinds.
    if (r.trigger != Trigger::Open)
        return LineSearchStatement(SaleLsDetailDef(), r, RetailKinds());
    const QString head = QStringLiteral("select * from t_detail where ");
    const QString kinds = QStringLiteral("(") + RetailKinds() + QStringLiteral(")");
    const QString period = QStringLiteral("(fsrq between :a and :b) and ");
    auto keyed = [&](const QString& column) {
        // The key is bound as :c after the period's :a and :b, unlike buyDetailOpen, which puts
        // the key at :a.
        ReportStatement st{head + column + QStringLiteral("=:c and ") + period + kinds, PeriodParams(r.period)};
        // A null open key binds 0 instead of a null value.
        st.params.append({QStringLiteral(":c"), r.open.key.isNull() ? 0 : r.open.key.toInt()});
        return st;
    };
    switch (RetailDetailMode(r.open.mode)) {
    case RetailDetailMode::FromSaleLsHz:
        return keyed(QStringLiteral("goodsid"));
    case RetailDetailMode::FromSyDetail:
    // Both cashier reports pass the cashier's userid.
    case RetailDetailMode::FromSyyHz:
        return keyed(QStringLiteral("userid"));
    case RetailDetailMode::FromCxDetail:
        // A promoter row's key field is userid, but its value is matched here against the line's
        // cxyid.
        return keyed(QStringLiteral("cxyid"));
    case RetailDetailMode::FromRxsLs:
    case RetailDetailMode::FromSyRhz:
        // The lines of the day row: its fsrq as stored.
        return {head + QStringLiteral("fsrq=:c and ") + kinds, {{QStringLiteral(":c"), r.open.key.toString()}}};
    case RetailDetailMode::Menu:
    default:
        // Menu and any unknown mode: the lines of the period with a retail kind.
        return {head + period + kinds, PeriodParams(r.period)};
    }
}

DrillDown drill(RetailDetailMode mode, const QString& keyField, RefusalWording wording)
{
    DrillDown d{kDetailScreen, kDetailRight, wording, int(mode), keyField};
    // Every key except fsrq is passed as an integer; a day key stays text so it can be compared
    // with fsrq as stored, which is why FromRxsLs and FromSyRhz bind toString.
    d.keyAsInteger = keyField != QStringLiteral("fsrq");
    return d;
}

ReportDef summary(const QString& screen, const QString& title, const QString& right, const QString& templateName)
{
    // Sets wording B on the definition; each drill-down chooses its own wording separately.
    ReportDef d = SummaryDef(screen, title, right, templateName);
    d.wording = RefusalWording::B;
    return d;
}

// The takings columns of both header summaries, 金额 to 客单量, with their footer sums.
void addTakings(ReportDef& d)
{
    // Both takings summaries show these columns in this order, after their own leading columns.
    d.columns += {MoneyColumn(QStringLiteral("金额"), QStringLiteral("xsje")), MoneyColumn(QStringLiteral("现金"), QStringLiteral("xsxj")),
                  MoneyColumn(QStringLiteral("银联"), QStringLiteral("xsyl")), MoneyColumn(QStringLiteral("充值卡"), QStringLiteral("xscz")),
                  MoneyColumn(QStringLiteral("抹零优惠"), QStringLiteral("mlhj")),
                  MoneyColumn(QStringLiteral("折扣金额"), QStringLiteral("zkhj")), MoneyColumn(QStringLiteral("实收"), QStringLiteral("xsss")),
                  MoneyColumn(QStringLiteral("找零"), QStringLiteral("xszl")),
                  {QStringLiteral("客单量"), QStringLiteral("kdhj"), 60}};
    d.footer += FooterSums({"xsje", "xsxj", "xsyl", "xscz", "mlhj", "zkhj", "xsss", "xszl"});
    // kdhj is a count of receipts, so its sum is given "0" as a second argument, which the money
    // sums above do not get.
    d.footer += FooterSums({"kdhj"}, QStringLiteral("0"));
}

}  // namespace

const ReportDef& SyDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d = summary(QStringLiteral("Tt_sy_detail"), QStringLiteral("收银员汇总"), QStringLiteral("收银员零售汇总"),
                              QStringLiteral("收银员汇总"));
        d.columns = {{QStringLiteral("代号"), QStringLiteral("userid"), 50},
                     {QStringLiteral("收银员"), QStringLiteral("name"), 120},
                     MoneyColumn(QStringLiteral("数量"), QStringLiteral("cgsl")),
                     MoneyColumn(QStringLiteral("金额"), QStringLiteral("cgje")),
                     MoneyColumn(QStringLiteral("毛利"), QStringLiteral("xsml")),
                     MarginRateColumn(QStringLiteral("xsmll")),
                     MoneyColumn(QStringLiteral("奖金提成"), QStringLiteral("xsjj"))};
        d.footer = FooterSums({"cgsl", "cgje", "xsml", "xsjj"});
        d.drillDown = drill(RetailDetailMode::FromSyDetail, QStringLiteral("userid"), RefusalWording::B);
        // Dimension 'u' groups the lines by cashier.
        d.statement = [](const ReportRequest& r) { return perUserStatement(r, u'u'); };
        return d;
    }();
    return def;
}

const ReportDef& CxDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d = summary(QStringLiteral("Tt_cx_detail"), QStringLiteral("促销员汇总"), QStringLiteral("促销员零售汇总"),
                              QStringLiteral("促销员汇总"));
        d.columns = {{QStringLiteral("代号"), QStringLiteral("userid"), 50},
                     {QStringLiteral("促销员"), QStringLiteral("name"), 120},
                     MoneyColumn(QStringLiteral("数量"), QStringLiteral("cgsl")),
                     MoneyColumn(QStringLiteral("金额"), QStringLiteral("cgje")),
                     MoneyColumn(QStringLiteral("奖金提成"), QStringLiteral("xsjj")),
                     MoneyColumn(QStringLiteral("毛利"), QStringLiteral("xsml")),
                     MarginRateColumn(QStringLiteral("xsmll"))};
        d.footer = FooterSums({"cgsl", "cgje", "xsml", "xsjj"});
        d.drillDown = drill(RetailDetailMode::FromCxDetail, QStringLiteral("userid"), RefusalWording::B);
        // Dimension 'x' groups the lines by promoter; the row's userid is then matched against
        // cxyid in the detail.
        d.statement = [](const ReportRequest& r) { return perUserStatement(r, u'x'); };
        return d;
    }();
    return def;
}

const ReportDef& SyRhzDef()
{
    static const ReportDef def = [] {
        ReportDef d = summary(QStringLiteral("Tt_sy_rhz"), QStringLiteral("收银日汇总"), QStringLiteral("收银日汇总"),
                              QStringLiteral("收银日汇总"));
        d.designEntry = QStringLiteral("mniN1");
        d.printEntry = QStringLiteral("mniN3");
        d.columns = {{QStringLiteral("日期"), QStringLiteral("fsrq"), 90, QStringLiteral("yyyy-MM-dd")}};
        // The footer counts the day rows, starting from "0"; addTakings then appends its sums.
        d.footer = {{ReportFooterItem::Count, QString(), QStringLiteral("0"), QStringLiteral("fsrq")}};
        addTakings(d);
        // The key field fsrq makes drill set keyAsInteger to false, so the day reaches the detail
        // as text.
        d.drillDown = drill(RetailDetailMode::FromSyRhz, QStringLiteral("fsrq"), RefusalWording::B);
        d.statement = syRhzStatement;
        return d;
    }();
    return def;
}

const ReportDef& SyyHzDef()
{
    static const ReportDef def = [] {
        ReportDef d = summary(QStringLiteral("Tt_syy_hz"), QStringLiteral("收银员收银汇总"), QStringLiteral("收银员收银汇总"),
                              QStringLiteral("收银员收银汇总"));
        d.columns = {{QStringLiteral("代号"), QStringLiteral("userid"), 50}, {QStringLiteral("收银员"), QStringLiteral("name"), 100}};
        addTakings(d);
        d.drillDown = drill(RetailDetailMode::FromSyyHz, QStringLiteral("userid"), RefusalWording::B);
        d.statement = syyHzStatement;
        return d;
    }();
    return def;
}

const ReportDef& SaleLsHzDef()
{
    static const ReportDef def = [] {
        ReportDef d = summary(QStringLiteral("Tt_sale_ls_hz"), QStringLiteral("零售出库排行"), QStringLiteral("零售汇总排行"),
                              QStringLiteral("零售出库排行"));
        d.columns = GoodsColumns();
        d.columns += {MoneyColumn(QStringLiteral("数量"), QStringLiteral("sl"), 70), MoneyColumn(QStringLiteral("金额"), QStringLiteral("je")),
                      MoneyColumn(QStringLiteral("毛利"), QStringLiteral("xsml")), MarginRateColumn(QStringLiteral("xsmll")),
                      MoneyColumn(QStringLiteral("奖金提成"), QStringLiteral("xsjj"), 70),
                      MoneyColumn(QStringLiteral("最低售价"), QStringLiteral("zdjj"), 70),
                      MoneyColumn(QStringLiteral("最高售价"), QStringLiteral("zgjj"), 70)};
        d.footer = FooterSums({"sl", "je", "xsml", "xsjj"});
        // Of the summaries here, this one and the daily summary use wording A for the drill-down;
        // the others use B.
        d.drillDown = drill(RetailDetailMode::FromSaleLsHz, QStringLiteral("goodsid"), RefusalWording::A);
        d.statement = saleLsHzStatement;
        return d;
    }();
    return def;
}

const ReportDef& RxsLsDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d = summary(QStringLiteral("Tt_rxs_ls_detail"), QStringLiteral("零售日汇总"), QStringLiteral("零售日统计"),
                              QStringLiteral("零售日汇总"));
        SetDaySummaryColumns(d);
        // The daily summary adds a commission column and its footer sum after the columns
        // SetDaySummaryColumns sets.
        d.columns += MoneyColumn(QStringLiteral("奖金提成"), QStringLiteral("xstc"));
        d.footer += FooterSums({"xstc"});
        d.drillDown = drill(RetailDetailMode::FromRxsLs, QStringLiteral("fsrq"), RefusalWording::A);
        d.statement = rxsLsStatement;
        return d;
    }();
    return def;
}

const ReportDef& SaleLsDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = kDetailScreen;
        d.title = QStringLiteral("零售出库明细");
        d.right = kDetailRight;
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("零售出库明细");
        d.classTree = ClassTreeKind::Goods;
        d.searchKeys = {
            {QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
            {QStringLiteral("按[代号]"), QStringLiteral("goodsid"), true},
            {QStringLiteral("按[条码]"), QStringLiteral("tm")},
            {QStringLiteral("按[自编码]"), QStringLiteral("zbtm")},
            {QStringLiteral("按[厂家/产地]"), QStringLiteral("spec")},
            {QStringLiteral("按[规格/型号]"), QStringLiteral("cc")},
            {QStringLiteral("按[等级]"), QStringLiteral("color")},
            {QStringLiteral("按[色号]"), QStringLiteral("jj")},
            {QStringLiteral("按[品牌品名]"), QStringLiteral("company")},
        };
        d.searchIniKey = QStringLiteral("SALELSDETAILCHAXUN");
        d.writeFirstKeyBack = true;
        // The four drill-downs keyed by id take the opener's period.
        d.periodFromOpener = {int(RetailDetailMode::FromSaleLsHz), int(RetailDetailMode::FromSyDetail),
                              int(RetailDetailMode::FromCxDetail), int(RetailDetailMode::FromSyyHz)};
        // The two day drill-downs are listed in periodFromKey instead, so they take their period
        // from the key and not from the opener.
        d.periodFromKey = {int(RetailDetailMode::FromRxsLs), int(RetailDetailMode::FromSyRhz)};
        d.columns = GoodsColumns();
        d.columns += {MoneyColumn(QStringLiteral("数量"), QStringLiteral("total"), 70),
                      MoneyColumn(QStringLiteral("单价"), QStringLiteral("price"), 70),
                      MoneyColumn(QStringLiteral("金额"), QStringLiteral("amount")),
                      MoneyColumn(QStringLiteral("毛利"), QStringLiteral("ml"), 70),
                      MarginRateColumn(QStringLiteral("mll")),
                      {QStringLiteral("奖金提成"), QStringLiteral("jjtc"), 70},
                      {QStringLiteral("仓库"), QStringLiteral("store"), 70},
                      {QStringLiteral("采购单位"), QStringLiteral("companyinfo"), 120},
                      {QStringLiteral("流水号"), QStringLiteral("bseqid"), 60},
                      {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 130},
                      {QStringLiteral("备注"), QStringLiteral("bz"), 120}};
        // By position: "综合毛利率" reads 3 (amount) and 4 (margin).
        d.footer = {{ReportFooterItem::Count, QString(), QStringLiteral("记录:0"), QString()},
                    {ReportFooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
                    {ReportFooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QString()},
                    {ReportFooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
                    {ReportFooterItem::Sum, QStringLiteral("ml"), QStringLiteral("0.00"), QStringLiteral("ml")},
                    {ReportFooterItem::Sum, QStringLiteral("jjtc"), QStringLiteral("0.00"), QStringLiteral("jjtc")}};
        // When the screen is opened, saleLsDetailStatement uses the open mode; searches and class
        // clicks go to LineSearchStatement.
        d.statement = saleLsDetailStatement;
        return d;
    }();
    return def;
}

}  // namespace syt::reports
