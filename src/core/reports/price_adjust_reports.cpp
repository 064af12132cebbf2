/*
 * Builds the two purchase price-adjustment report definitions as function-local statics, each
 * pairing columns, footer sums and a drill-down with a function that turns a ReportRequest into
 * SQL and bound parameters. The summary sums adjustment lines per goods with SummedByKey and joins
 * the goods names onto the sums. A row of the summary opens the detail screen in FromBuyTjHz mode
 * with that row's goodsid as the open key. Opened that way, the detail filters t_detail by
 * goodsid, period and adjustment kind; opened otherwise, it filters by period and kind only, and
 * searches and class clicks go to LineSearchStatement.
 */
#include "core/reports/price_adjust_reports.h"

#include "core/reports/trade_statements.h"

namespace syt::reports {

namespace {

ReportStatement buyTjHzStatement(const ReportRequest& r)
{
    // Only st.sql is rewrapped below, so the parameters SummedByKey bound stay valid inside the
    // subquery s; its key column k is joined to goodsid.
    ReportStatement st = SummedByKey(PurchaseAdjustKindList(), u'g', r.period, false);
    // The left join keeps every summed key even when no goods row matches; the name columns are
    // then null.
    st.sql = QStringLiteral("select s.k as goodsid, ") + GoodsNames() + QStringLiteral(", s.total as sl, s.amount as je from (") +
             st.sql + QStringLiteral(") s left join t_goods_info g on g.goodsid=s.k order by s.k");
    return st;
}

ReportStatement buyTjDetailStatement(const ReportRequest& r)
{
    // Searches and class clicks share the generic line search with this report's own search keys
    // and the adjustment kind.
    if (r.trigger != Trigger::Open)
        return LineSearchStatement(BuyTjDetailDef(), r, PurchaseAdjustKind(), true);
    // PeriodParams binds the period's start and end as :a and :b, the names used in the between
    // clause below.
    ReportStatement st{QStringLiteral("select * from t_detail where "), PeriodParams(r.period)};
    if (PriceAdjustDetailMode(r.open.mode) == PriceAdjustDetailMode::FromBuyTjHz) {
        st.sql += QStringLiteral("goodsid=:c and ");
        // A null open key binds 0 instead of a null value, so the goodsid comparison always gets
        // an integer.
        st.params.append({QStringLiteral(":c"), r.open.key.isNull() ? 0 : r.open.key.toInt()});
    }
    // The period and kind conditions always follow, so the trailing "and " left by the optional
    // goodsid condition is always completed.
    st.sql += QStringLiteral("(fsrq between :a and :b) and (") + PurchaseAdjustKind() + QStringLiteral(")");
    return st;
}

// Shared by the summary's drill-down and the detail screen's own right, so both always check the
// same right.
const QString kDetailRight = QStringLiteral("采购调价明细");

}  // namespace

const ReportDef& BuyTjHzDef()
{
    // Built once on the first call; every caller then gets a reference to the same definition.
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_buy_tj_hz");
        d.title = QStringLiteral("采购调价汇总 ");
        d.right = QStringLiteral("采购调价汇总");
        d.wording = RefusalWording::B;
        d.kind = ReportKind::Summary;
        d.templateName = QStringLiteral("采购调价汇总");
        d.columns = GoodsColumns();
        d.columns += {
            MoneyColumn(QStringLiteral("数量"), QStringLiteral("sl"), 70),
            MoneyColumn(QStringLiteral("金额"), QStringLiteral("je")),
        };
        d.footer = FooterSums({"sl", "je"});
        // The drill-down's mode and key field are the ones buyTjDetailStatement reads back as
        // r.open.mode and r.open.key.
        d.drillDown = DrillDown{QStringLiteral("Tt_buy_tj_detail"), kDetailRight, RefusalWording::B,
                                int(PriceAdjustDetailMode::FromBuyTjHz), QStringLiteral("goodsid")};
        d.statement = buyTjHzStatement;
        return d;
    }();
    return def;
}

const ReportDef& BuyTjDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_buy_tj_detail");
        d.title = QStringLiteral("采购调价明细");
        d.right = kDetailRight;
        d.wording = RefusalWording::B;
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("采购调价明细");
        d.classTree = ClassTreeKind::Goods;
        d.searchKeys = GoodsSearchKeys();
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("BUYTJDETAILCHAXUN");
        // Only a detail opened from the summary takes the opener's period; OpeningPeriod gives
        // every other open today's period.
        d.periodFromOpener = {int(PriceAdjustDetailMode::FromBuyTjHz)};
        d.columns = {
            {QStringLiteral("代号"), QStringLiteral("goodsid"), 50, QString(), true},
            {QStringLiteral("品牌/品名"), QStringLiteral("company"), 120},
            {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 90},
            {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},
            {QStringLiteral("色号"), QStringLiteral("jj"), 60},
            {QStringLiteral("等级"), QStringLiteral("color"), 60},
            {QStringLiteral("单位"), QStringLiteral("unit"), 40},
            {QStringLiteral("仓库"), QStringLiteral("store"), 70},
            MoneyColumn(QStringLiteral("数量"), QStringLiteral("total"), 70),
            MoneyColumn(QStringLiteral("差价"), QStringLiteral("price"), 70),
            MoneyColumn(QStringLiteral("金额"), QStringLiteral("amount")),
            {QStringLiteral("备注"), QStringLiteral("bz"), 120},
        };
        d.footer = FooterSums({"total", "amount"});
        d.statement = buyTjDetailStatement;
        return d;
    }();
    return def;
}

}  // namespace syt::reports
