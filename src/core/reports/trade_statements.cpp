#include "core/reports/trade_statements.h"

#include "core/util/numbers.h"

namespace syt::reports {

QString RetailKinds()
{
    return QStringLiteral("ywlx in ('零售出库','零售退回')");
}

QString SalesKinds()
{
    return QStringLiteral("ywlx in ('销售出库','销售退回')");
}

QString PurchaseAdjustKind()
{
    return QStringLiteral("ywlx='购进调价'");
}

QString SummedLines(const QString& kinds)
{
    return QStringLiteral("t_bill_detail where ") + kinds +
           QStringLiteral(" and (fsrq between :a and :b)");
}

QString NonZero(const QString& sumExpr)
{
    return QStringLiteral("round(") + sumExpr + QStringLiteral(", 6)<>0");
}

QString RateOf(const QString& margin, const QString& amount)
{
    return QStringLiteral("(case when round(") + amount + QStringLiteral(", 6)<>0 then ") + margin +
           QStringLiteral("*100.0/") + amount + QStringLiteral(" end)");
}

QVector<ReportColumn> GoodsReportColumns()
{
    return {
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 50, QString(), true},
        {QStringLiteral("品牌/品名"), QStringLiteral("company"), 120},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},
        {QStringLiteral("单位"), QStringLiteral("unit"), 40},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 90},
        {QStringLiteral("色号"), QStringLiteral("jj"), 60},
        {QStringLiteral("等级"), QStringLiteral("color"), 60},
    };
}

QString GoodsNames()
{
    return QStringLiteral("g.goods, g.spec, g.unit, g.color, g.jj, g.cc, g.company");
}

ReportStatement LineSearchStatement(const ReportDef& def, const ReportRequest& r, const QString& kinds,
                                    bool emptyCodeOnClassAddsNothing)
{
    if (r.search.key < 0 || r.search.key >= def.searchKeys.size())
        return {QString(), {}, false};  // a typed search key names no column
    const SearchKey& key = def.searchKeys[r.search.key];
    const bool classClick = r.trigger == Trigger::ClassClick;
    Condition search;
    if (!(classClick && emptyCodeOnClassAddsNothing && key.goodsCode && r.search.text.trimmed().isEmpty()))
        search = SearchCondition(key, r.search.match, r.search.text);
    ReportStatement st{QStringLiteral("select * from t_detail where "), {}};
    if (classClick) {
        st.sql += ClassCondition(ClassTreeKind::Goods, QStringLiteral("class")) + QStringLiteral(" and ");
        st.params.append({QStringLiteral(":cls"), r.className});
    }
    st.sql += QStringLiteral("(fsrq between :a and :b) and (") + kinds + QStringLiteral(")") + search.sql;
    st.params += PeriodParams(r.period);
    st.params += search.params;
    return st;
}

QString OverallMarginText(const QString& word, const QDate& from, const QDate& to, int rows, double amount,
                          double margin)
{
    if (rows <= 0)
        return {};
    const QString head = QStringLiteral("当前毛利率统计：");
    if (amount == 0)
        // No amount to take a rate of: the rate is unknown, not 100%.
        return margin == 0 ? head + QStringLiteral("0.00%") : head + QStringLiteral("—");
    if (margin == 0)
        return head + QStringLiteral("0.00%");
    const QString day = QStringLiteral("yyyy-MM-dd");
    const QString br = QStringLiteral("\n\n");
    return QStringLiteral("从") + from.toString(day) + QStringLiteral("至") + to.toString(day) + QStringLiteral(":") + br +
           word + QStringLiteral("总金额:") + FormatFloat(QStringLiteral("0.00"), amount) + br + word +
           QStringLiteral("总毛利:") + FormatFloat(QStringLiteral("0.00"), margin) + br + head +
           QString::asprintf("%.2f", margin / amount * 100) + QStringLiteral("%");
}

}  // namespace syt::reports
