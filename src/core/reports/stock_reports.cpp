/*
 * Builds a summary and a detail ReportDef for each of five stock movements from one table of
 * per-movement strings and flags, kPairs. Each def's statement lambda keeps only the Movement and
 * looks its row up again when run. Both statements filter lines by the period and by the
 * movement's business kinds. The summary's drill-down passes the row's goodsid to the detail in
 * FromSummary mode, which narrows the detail to that goods.
 */
#include "core/reports/stock_reports.h"

#include "core/posting/kinds.h"

namespace syt::reports {

namespace {

// The :a and :b it names are bound through PeriodParams in both statements.
const QString kPeriod = QStringLiteral("(fsrq between :a and :b)");

// What sets the five pairs apart.
struct MovementPair {
    Movement movement;
    posting::BusinessKind kind;  // with the other kinds of its trade (a transfer's two halves)
    const char* summaryScreen;
    const char* summaryTitle;
    const char* summaryTemplate;
    const char* detailScreen;
    const char* detailTitle;  // also its right, its template and the summary's drill-down right
    const char* detailTemplate;
    const char* iniKey;
    bool writeFirstKeyBack;
    const char* storeCaption;
    const char* totalCaption;
    const char* priceCaption;
    const char* amountCaption;
};

// The rows are in Movement order. MovementSummaryDef and MovementDetailDef index their vectors by
// the enum value, so reordering or inserting a row shifts which report each movement gets.
const MovementPair kPairs[] = {
    {Movement::Stocktake, posting::BusinessKind::StockCount, "Tt_check_ck_hz", "盈亏汇总", "盈亏汇总", "Tt_check_ck_detail",
     "库存盘点明细", "盘点明细", "CHECKCKDETAILCHAXUN", true, "盘点仓库", "数量", "盘点成本", "盈亏金额"},
    {Movement::Surplus, posting::BusinessKind::StockSurplus, "Tt_check_rk_hz", "报溢汇总", "报溢汇总", "Tt_check_rk_detail",
     "库存报溢明细", "报溢明细", "CHECKRKDETAILCHAXUN", true, "仓库", "数量", "报溢成本", "报溢金额"},
    {Movement::Transfer, posting::BusinessKind::TransferIn, "Tt_store_yd_hz", "移库调拨汇总", "移库调拨汇总",
     "Tt_store_yd_detail", "移库调拨明细", "移库调拨明细", "STOREYDDETAILCHAXUN", true, "仓库", "数量", "移库成本",
     "金额"},
    {Movement::OtherStockIn, posting::BusinessKind::OtherStockIn, "Tt_yd_rk_hz", "其它方式入库汇总", "其它方式入库汇总", "Tt_yd_rk_detail",
     "其它方式入库明细", "其它方式入库明细", "YDRKDETAILCHAXUN", true, "仓库", "入库数量", "入库成本", "入库金额"},
    {Movement::OtherStockOut, posting::BusinessKind::OtherStockOut, "Tt_yd_ck_hz", "其它方式出库汇总", "其它方式出库汇总", "Tt_yd_ck_detail",
     "其它方式出库明细", "其它方式出库明细", "YDCKDETAILCHAXUN", false, "出库仓库", "数量", "出库价", "出库金额"},
};

// A movement with no row falls back to the stocktake row.
const MovementPair& pairOf(Movement m)
{
    for (const MovementPair& p : kPairs)
        if (p.movement == m)
            return p;
    return kPairs[0];
}

// The table's strings are UTF-8 literals and are decoded here.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The condition over the pair's kinds.
QString kindsOf(const MovementPair& p)
{
    // A kind with no trade matches only itself. A kind with a trade matches every kind of that
    // trade, so the transfer row's TransferIn also brings in the other half.
    const posting::KindEntry& k = posting::KindOf(p.kind);
    const QStringList kinds = k.trade == posting::Trade::None ? QStringList{k.ywlx} : posting::KindsOf(k.trade);
    return QLatin1Char('(') + posting::YwlxIn(kinds) + QLatin1Char(')');
}

// The lines of the kind are added up per goods first and the goods named per group: the
// rows of grouping the joined view by goods and names, without joining every line. No
// having: a goods whose lines cancel shows with zeros (every goods of a transfer does).
ReportStatement summaryStatement(const MovementPair& p, const ReportRequest& r)
{
    return {QStringLiteral("select s.goodsid, g.goods, g.spec, g.unit, g.company, g.color, g.jj, g.cc, s.sl, s.je from ("
                           "select goodsid, sum(total) as sl, sum(amount) as je from t_bill_detail where ") +
                kPeriod + QStringLiteral(" and ") + kindsOf(p) +
                QStringLiteral(" group by goodsid) s left join t_goods_info g on g.goodsid=s.goodsid order by s.goodsid"),
            PeriodParams(r.period)};
}

ReportStatement detailStatement(const MovementPair& p, const ReportDef& def, const ReportRequest& r)
{
    // The period parameters are bound up front because both branches add the period condition.
    ReportStatement st{QStringLiteral("select * from t_detail where "), PeriodParams(r.period)};
    if (r.trigger == Trigger::Open) {
        st.sql += kPeriod + QStringLiteral(" and ") + kindsOf(p);
        // From a summary, the row's goodsid narrows the lines within the summary's period, as
        // periodFromOpener lists.
        if (MovementDetailMode(r.open.mode) == MovementDetailMode::FromSummary) {
            st.sql += QStringLiteral(" and goodsid=:c");
            st.params.append({QStringLiteral(":c"), r.open.key.toInt()});
        }
        return st;
    }
    // An out-of-range search key yields an invalid statement instead of indexing past searchKeys.
    if (r.search.key < 0 || r.search.key >= def.searchKeys.size())
        return {QString(), {}, false};
    const Condition search = SearchCondition(def.searchKeys[r.search.key], r.search.match, r.search.text);
    if (r.trigger == Trigger::ClassClick) {
        // A goods-class click puts the class condition first and binds :cls.
        st.sql += ClassCondition(ClassTreeKind::Goods, QStringLiteral("class")) + QStringLiteral(" and ");
        st.params.append({QStringLiteral(":cls"), r.className});
    }
    st.sql += kPeriod + QStringLiteral(" and ") + kindsOf(p) + search.sql;
    st.params += search.params;
    return st;
}

ReportDef makeSummary(const MovementPair& p)
{
    ReportDef d;
    d.screen = u(p.summaryScreen);
    d.title = u(p.summaryTitle);
    // Stocktake and surplus summaries check rights of their own; the other summaries use their
    // title as the right.
    d.right = p.movement == Movement::Stocktake ? QStringLiteral("库存盘点汇总")
              : p.movement == Movement::Surplus ? QStringLiteral("库存报溢汇总")
                                                : u(p.summaryTitle);
    d.kind = ReportKind::Summary;
    d.templateName = u(p.summaryTemplate);
    d.columns = GoodsColumns();
    d.columns += {MoneyColumn(QStringLiteral("数量"), QStringLiteral("sl"), 70),
                  MoneyColumn(QStringLiteral("金额"), QStringLiteral("je"))};
    d.footer = FooterSums({"sl", "je"});
    d.drillDown = DrillDown{u(p.detailScreen), u(p.detailTitle), RefusalWording::A, int(MovementDetailMode::FromSummary),
                            QStringLiteral("goodsid")};
    const Movement m = p.movement;
    // Captures the Movement rather than a reference to the pair, and resolves the row each time
    // the statement runs.
    d.statement = [m](const ReportRequest& r) { return summaryStatement(pairOf(m), r); };
    return d;
}

ReportDef makeDetail(const MovementPair& p)
{
    ReportDef d;
    d.screen = u(p.detailScreen);
    d.title = p.movement == Movement::Stocktake ? QStringLiteral("盘点明细")
              : p.movement == Movement::Surplus ? QStringLiteral("报溢明细")
                                                : u(p.detailTitle);
    d.right = u(p.detailTitle);
    d.kind = ReportKind::Detail;
    d.templateName = u(p.detailTemplate);
    d.classTree = ClassTreeKind::Goods;
    d.searchKeys = GoodsSearchKeys();
    d.searchLabel = QStringLiteral("查询方式:");
    d.searchIniKey = u(p.iniKey);
    d.writeFirstKeyBack = p.writeFirstKeyBack;
    d.periodFromOpener = {int(MovementDetailMode::FromSummary)};
    d.columns = GoodsColumns();
    d.columns += {
        {u(p.storeCaption), QStringLiteral("store"), 70},
        {u(p.totalCaption), QStringLiteral("total"), 70, QStringLiteral("0.00")},
        {u(p.priceCaption), QStringLiteral("price"), 70, QStringLiteral("0.00")},
        {u(p.amountCaption), QStringLiteral("amount"), 80, QStringLiteral("0.00")},
        {QStringLiteral("备注"), QStringLiteral("bz"), 120},
    };
    d.footer = FooterSums({"total", "amount"});
    const Movement m = p.movement;
    // MovementDetailDef(m) is reached only when the statement runs, after the static vector is
    // built. It supplies the searchKeys the search index is checked against.
    d.statement = [m](const ReportRequest& r) { return detailStatement(pairOf(m), MovementDetailDef(m), r); };
    return d;
}

}  // namespace

const ReportDef& MovementSummaryDef(Movement m)
{
    static const QVector<ReportDef> defs = [] {
        QVector<ReportDef> v;
        for (const MovementPair& p : kPairs)
            v.push_back(makeSummary(p));
        return v;
    }();
    return defs[int(m)];
}

const ReportDef& MovementDetailDef(Movement m)
{
    static const QVector<ReportDef> defs = [] {
        QVector<ReportDef> v;
        for (const MovementPair& p : kPairs)
            v.push_back(makeDetail(p));
        return v;
    }();
    return defs[int(m)];
}

}  // namespace syt::reports
