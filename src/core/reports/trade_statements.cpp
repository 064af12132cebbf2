/*
 * Supplies the SQL pieces and statements that the sales, retail and stock reports share. These
 * cover kind lists and conditions, netted line columns, zero and rate tests, sums keyed by a
 * dimension or by day, cashier and daily takings, the line search, code parsing and the
 * margin-rate text. PeriodUnion reads a period partly from lines at its edges and partly from
 * pre-summed month and year buckets, joined with union all; the cashier takings rely on it. Every
 * statement binds its period as :a and :b through PeriodParams, plus its own named parameters.
 */
#include "core/reports/trade_statements.h"

#include "core/data/billsums.h"
#include "core/posting/kinds.h"
#include "core/util/numbers.h"

#include <cmath>
#include <optional>

namespace syt::reports {

namespace {

// Header rows without a userid are given this key so they form one group. nullif in the outer
// select turns the key back into a null userid.
const QString kNoKey = QStringLiteral("-2147483648");

// A sales return keeps its cost and margin as the delivery would have them (positive for a
// line sold above cost) while its quantity and amount are negative; every other kind signs
// them with the amount. The sums turn the return's round, so that it takes its margin back.
QString Netted(const QString& column)
{
    // Example: a return line with ml 5 contributes -5, while a delivery line with ml 5 contributes
    // 5.
    return QStringLiteral("(case when ywlx='") + posting::ywlx::SalesReturn() + QStringLiteral("' then -") + column +
           QStringLiteral(" else ") + column + QStringLiteral(" end)");
}

// The takings of a retail header, as its columns and its buckets' columns are named.
const QString kTakingsFigures = QStringLiteral("amount, mlje, zkje, xjje, ylje, czje, ssje, zlje, kdsl");
// Their sums as the takings summaries name them.
// Amounts are held to six decimals and buckets are their sums: a sum of buckets taken to the
// millionth is the documents' own sum, which a double sum can round a half cent the other way.
const QString kTakingsSums = QStringLiteral(
    "round(sum(amount), 6) as xsje, round(sum(mlje), 6) as mlhj, round(sum(zkje), 6) as zkhj, round(sum(xjje), 6) as xsxj, "
    "round(sum(ylje), 6) as xsyl, round(sum(czje), 6) as xscz, round(sum(ssje), 6) as xsss, round(sum(zlje), 6) as xszl, "
    "sum(kdsl) as kdhj");

}  // namespace

// rows reads lines from :a to :e and from :s to :b, the split's line edges. buckets ends on
// "grain=" and is completed with 'm' or 'y' and a yf range. Each month takes its own parameter
// pair: :m0 and :m1 for the first, :m2 and :m3 for the second, and so on.
ReportStatement PeriodUnion(const QString& rows, const QString& buckets, const Period& p)
{
    const BucketSplit split = SplitIntoBuckets(p.start, p.end);
    ReportStatement st{QString(), PeriodParams(p)};
    QStringList parts;
    parts << rows + QStringLiteral(" and (fsrq between :a and :e)");
    parts << rows + QStringLiteral(" and (fsrq between :s and :b)");
    st.params.append({QStringLiteral(":e"), split.linesEnd});
    st.params.append({QStringLiteral(":s"), split.linesStart});
    for (int i = 0; i < split.months.size(); ++i) {
        const QString from = QStringLiteral(":m%1").arg(2 * i), to = QStringLiteral(":m%1").arg(2 * i + 1);
        parts << buckets + QStringLiteral("'m' and (yf between ") + from + QStringLiteral(" and ") + to + QStringLiteral(")");
        st.params.append({from, split.months[i].first});
        st.params.append({to, split.months[i].second});
    }
    // A years part is added only when the split holds a year range.
    if (split.years) {
        parts << buckets + QStringLiteral("'y' and (yf between :y0 and :y1)");
        st.params.append({QStringLiteral(":y0"), split.years->first});
        st.params.append({QStringLiteral(":y1"), split.years->second});
    }
    // union all keeps rows that happen to be equal, since each must count in the outer sums.
    st.sql = parts.join(QStringLiteral(" union all "));
    return st;
}

const QStringList& RetailKindList()
{
    // Built once on first use and fixed from then on.
    static const QStringList kinds = posting::KindsOf(posting::Trade::Retail);
    return kinds;
}

const QStringList& SalesKindList()
{
    static const QStringList kinds = posting::KindsOf(posting::Trade::Sales);
    return kinds;
}

const QStringList& PurchaseKindList()
{
    static const QStringList kinds = posting::KindsOf(posting::Trade::Purchase);
    return kinds;
}

const QStringList& PurchaseAdjustKindList()
{
    static const QStringList kinds = {posting::ywlx::PriceAdjustment()};
    return kinds;
}

QString RetailKinds()
{
    return posting::YwlxIn(RetailKindList());
}

QString SalesKinds()
{
    return posting::YwlxIn(SalesKindList());
}

QString PurchaseAdjustKind()
{
    return posting::YwlxIn(PurchaseAdjustKindList());
}

QString SalesLineColumns()
{
    // Cost, margin and margin rate are netted, so a return's figures carry the sign of its amount;
    // every other column is taken as stored.
    return QStringLiteral("ID, bseqid, ywlx, goodsid, goods, company, spec, cc, unit, jj, color, class, tm, zbtm, pym, "
                          "companyid, companyinfo, khmc, store, price, total, amount, ") +
           Netted(QStringLiteral("cb")) + QStringLiteral(" as cb, ") + Netted(QStringLiteral("ml")) + QStringLiteral(" as ml, ") +
           Netted(QStringLiteral("mll")) +
           QStringLiteral(" as mll, jjtc, userid, jbrid, cxyid, memberid, jf, jfbs, tjyf, fsrq, czrq, bz, pdqtotal, byqtotal, name");
}

QString NonZero(const QString& sumExpr)
{
    // Rounds to six decimals first, so a trace such as 0.0000001 left by cancelling lines counts
    // as zero.
    return QStringLiteral("round(") + sumExpr + QStringLiteral(", 6)<>0");
}

QString RateOf(const QString& margin, const QString& amount)
{
    // The rate is in percent and null when the amount rounds to 0 at two decimals. Example: margin
    // 25 on amount 200 gives 12.5, while any margin on amount 0.004 gives null.
    return QStringLiteral("(case when round(") + amount + QStringLiteral(", 2)<>0 then ") + margin +
           QStringLiteral("*100.0/") + amount + QStringLiteral(" end)");
}

ReportStatement SummedByKey(const QStringList& kinds, QChar dim, const Period& p, bool nonZero)
{
    // bill_sums is given the kinds as one comma-joined string and the dimension letter as
    // one-character text.
    ReportStatement st{QStringLiteral("select k, total, amount, ml, cb, jjtc, minprice, maxprice "
                                      "from bill_sums(:kinds, :dim, :a, :b)"),
                       PeriodParams(p)};
    st.params.append({QStringLiteral(":kinds"), kinds.join(u',')});
    st.params.append({QStringLiteral(":dim"), QString(dim)});
    // The sums are whole millionths: one that would show as 0.000000 is 0.
    if (nonZero)
        st.sql += QStringLiteral(" where amount<>0");
    return st;
}

ReportStatement TakingsByCashier(const Period& p)
{
    // Header rows and bucket rows expose the same figures under the same names, so their union can
    // be grouped by k.
    const QString headers = QStringLiteral("select coalesce(userid, ") + kNoKey + QStringLiteral(") as k, ") +
                            kTakingsFigures + QStringLiteral(" from t_bill_header where ") + RetailKinds();
    const QString buckets = QStringLiteral("select k, ") + kTakingsFigures + QStringLiteral(" from t_header_sums where ") +
                            RetailKinds() + QStringLiteral(" and dim='u' and grain=");
    ReportStatement st = PeriodUnion(headers, buckets, p);
    // Gives one row per cashier key, adding line rows and bucket rows alike.
    st.sql = QStringLiteral("select nullif(k, ") + kNoKey + QStringLiteral(") as userid, ") + kTakingsSums +
             QStringLiteral(" from (") + st.sql + QStringLiteral(") t group by k");
    return st;
}

ReportStatement TakingsByDay(const Period& p)
{
    // Reads day buckets only (dim and grain 'd', yf within the period), giving one row per day.
    return {QStringLiteral("select yf as fsrq, ") + kTakingsSums + QStringLiteral(" from t_header_sums where ") + RetailKinds() +
                QStringLiteral(" and dim='d' and grain='d' and (yf between :a and :b) group by yf"),
            PeriodParams(p)};
}

ReportStatement SummedByDay(const QString& kinds, const Period& p)
{
    // Cost and margin are netted inside the sums, as SalesLineColumns nets them per line. Days
    // whose amount rounds to zero are dropped.
    return {QStringLiteral("select yf as fsrq, round(sum(total), 6) as total, round(sum(amount), 6) as amount, round(sum(") +
                Netted(QStringLiteral("ml")) + QStringLiteral("), 6) as ml, round(sum(") + Netted(QStringLiteral("cb")) +
                QStringLiteral("), 6) as cb, round(sum(jjtc), 6) as jjtc from t_bill_sums where ") +
                kinds + QStringLiteral(" and dim='d' and grain='d' and (yf between :a and :b) group by yf having ") +
                NonZero(QStringLiteral("sum(amount)")),
            PeriodParams(p)};
}

ReportStatement DaySummaryStatement(const QString& kinds, const Period& p)
{
    ReportStatement st = SummedByDay(kinds, p);
    // Renames the figures to the day-summary columns and adds the margin rate taken from the day's
    // netted sums.
    st.sql = QStringLiteral("select fsrq, total as xssl, amount as xsje, ml as xsml, ") +
             RateOf(QStringLiteral("ml"), QStringLiteral("amount")) + QStringLiteral(" as xsmll, cb as xscb, jjtc as xstc from (") +
             st.sql + QStringLiteral(") d order by fsrq");
    return st;
}

void SetDaySummaryColumns(ReportDef& d)
{
    // Reports using these columns open on a seven-day period.
    d.openingDays = 7;
    d.columns = {{QStringLiteral("销售日期"), QStringLiteral("fsrq"), 90, QStringLiteral("yyyy-MM-dd")},
                 MoneyColumn(QStringLiteral("数量"), QStringLiteral("xssl")),
                 MoneyColumn(QStringLiteral("金额"), QStringLiteral("xsje")),
                 MoneyColumn(QStringLiteral("毛利"), QStringLiteral("xsml")),
                 MarginRateColumn(QStringLiteral("xsmll")),
                 MoneyColumn(QStringLiteral("成本"), QStringLiteral("xscb"))};
    d.footer = {FooterCount(QStringLiteral("fsrq"))};
    d.footer += FooterSums({"xssl", "xsje", "xsml", "xscb"});
}

QVariant CodeValue(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Example: " 42 " gives 42. "4.5", "abc", infinity and any value of 9e18 or more in size give
    // a null LongLong, which keeps the cast within qint64.
    if (!ok || !std::isfinite(v) || v != std::trunc(v) || std::fabs(v) >= 9.0e18)
        return QVariant(QMetaType(QMetaType::LongLong));
    return qint64(v);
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
    // With the flag set, a class click with an empty goods code adds no search condition, so every
    // line of the class shows.
    if (!(classClick && emptyCodeOnClassAddsNothing && key.goodsCode && r.search.text.trimmed().isEmpty()))
        search = SearchCondition(key, r.search.match, r.search.text);
    ReportStatement st{QStringLiteral("select * from t_detail where "), {}};
    if (classClick) {
        st.sql += ClassCondition(ClassTreeKind::Goods, QStringLiteral("class")) + QStringLiteral(" and ");
        st.params.append({QStringLiteral(":cls"), r.className});
    }
    // The kinds are parenthesised so the and chain binds around them whatever they hold.
    st.sql += QStringLiteral("(fsrq between :a and :b) and (") + kinds + QStringLiteral(")") + search.sql;
    st.params += PeriodParams(r.period);
    st.params += search.params;
    return st;
}

QString OverallMarginText(const QString& word, const QDate& from, const QDate& to, int rows, double amount,
                          double margin)
{
    // No rows gives empty text.
    if (rows <= 0)
        return {};
    const QString head = QStringLiteral("当前毛利率统计：");
    // Sums shown as 0.00 are 0: sales and their returns cancel to a binary trace.
    amount = Round2(amount) == 0 ? 0 : amount;
    margin = Round2(margin) == 0 ? 0 : margin;
    if (amount == 0)
        // No amount to take a rate of: the rate is unknown, not 100%.
        return margin == 0 ? head + QStringLiteral("0.00%") : head + QStringLiteral("—");
    // A zero margin on a real amount reads 0.00% without the period and totals.
    if (margin == 0)
        return head + QStringLiteral("0.00%");
    const QString day = QStringLiteral("yyyy-MM-dd");
    const QString br = QStringLiteral("\n\n");
    // Otherwise the text gives the period, the amount and margin totals, and the rate; amount 200
    // with margin 50 reads 25.00%.
    return QStringLiteral("从") + from.toString(day) + QStringLiteral("至") + to.toString(day) + QStringLiteral(":") + br +
           word + QStringLiteral("总金额:") + FormatFloat(QStringLiteral("0.00"), amount) + br + word +
           QStringLiteral("总毛利:") + FormatFloat(QStringLiteral("0.00"), margin) + br + head +
           QString::asprintf("%.2f", margin / amount * 100) + QStringLiteral("%");
}

}  // namespace syt::reports
