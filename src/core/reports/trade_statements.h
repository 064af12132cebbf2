#pragma once
// Pieces the trade reports' statements share: the posted lines of some kinds in a period
// added up per key (from the buckets of t_bill_sums and the lines of the partial months),
// the margin rate, the goods columns, and the detail reports' search statement.

#include "core/reportdef/reportdef.h"

namespace syt::reports {

// Kinds conditions over ywlx.
QString RetailKinds();   // 零售出库, 零售退回
QString SalesKinds();    // 销售出库, 销售退回
QString PurchaseAdjustKind();  // 购进调价
// The same kinds as lists, for the summaries.
const QStringList& RetailKindList();
const QStringList& SalesKindList();
const QStringList& PurchaseKindList();  // 购进入库, 购进退货
const QStringList& PurchaseAdjustKindList();

// The lines of some kinds in the period added up per key: "select k, total, amount, ml, cb,
// jjtc, minprice, maxprice" in no order (the caller orders by k), k the key (null for lines
// without one), from bill_sums (core/data/billsums.h): the whole months and years of the
// period from the buckets of t_bill_sums, only the partial months at its ends from the
// lines. dim names the key: 'g' goods, 'c' partner, 'j' handler, 'u' poster, 'x' promoter.
// nonZero: groups whose amount is zero are left out.
ReportStatement SummedByKey(const QStringList& kinds, QChar dim, const Period& p, bool nonZero);
// The same per business time: "select fsrq, total, amount, ml, cb, jjtc", the groups whose
// amount is zero left out.
ReportStatement SummedByDay(const QString& kinds, const Period& p);
// The rows of a day summary (日汇总), by day: "fsrq, xssl, xsje, xsml, xsmll, xscb, xstc".
ReportStatement DaySummaryStatement(const QString& kinds, const Period& p);
// A day summary's columns 销售日期 to 成本 with its count and sums, for the rows above.
void SetDaySummaryColumns(ReportDef& d);

// The till's takings of the retail headers in the period: 金额 xsje, 抹零 mlhj, 折扣 zkhj,
// 现金 xsxj, 银联 xsyl, 充值卡 xscz, 实收 xsss, 找零 xszl, 客单量 kdhj, per cashier
// ("select userid, ... group by" the cashier, null for headers without one) or per business
// time ("select fsrq, ..."); every group with a header in the period shows, also at zero.
// The cashiers' whole months and years and every business time come from the buckets of
// t_header_sums, only the headers of the partial months at the ends from the headers.
ReportStatement TakingsByCashier(const Period& p);
ReportStatement TakingsByDay(const Period& p);

// The rows of the period as one union: the rows of the partial months at either end from
// rows (a select over the posted rows, ending in its condition) and the whole months and
// years from buckets (a select over the buckets, ending in "grain="). Binds :e and :s (the
// ends of the partial months' rows) and the buckets' own, besides the period's.
ReportStatement PeriodUnion(const QString& rows, const QString& buckets, const Period& p);

// A group's amount is zero when it rounds to zero at the stored precision: a sale and its
// return cancel even where the binary sum leaves a trace.
QString NonZero(const QString& sumExpr);
// The columns of t_detail for the sales lines, a sales return's cost, margin and rate netted
// as the summaries net them (its stored ones keep the delivery's sign).
QString SalesLineColumns();

// The margin rate in percent of a margin over an amount, in floating point; null (shown
// empty) when the amount rounds to 0.00.
QString RateOf(const QString& margin, const QString& amount);

// The value a typed code is compared with an integer column by ("goodsid=:a"): the whole
// number the text reads as ("15", "015", "15.0"), as the file's integer column takes a text,
// or null, which matches no row, for a text that reads as none (a server refuses to compare
// such a text with a number at all).
QVariant CodeValue(const QString& text);

// Names looked up for grouped goods: "g.goods, g.spec, ..." from t_goods_info g.
QString GoodsNames();

// A detail report's "查询" and class click: "select * from t_detail where " [class and]
// "(fsrq between :a and :b) and " kinds, then the search condition of the request's key.
// emptyCodeOnClassAddsNothing: a class click with the goods code, exact and an empty text
// adds no search condition (the price adjustment detail). run false for a typed key.
ReportStatement LineSearchStatement(const ReportDef& def, const ReportRequest& r, const QString& kinds,
                                    bool emptyCodeOnClassAddsNothing = false);

// The overall margin message of the detail reports' "综合毛利率", from the period bar's
// dates and the footer sums of amount and margin; word is "零售" or "销售". Empty when the
// list has no rows (nothing is shown).
QString OverallMarginText(const QString& word, const QDate& from, const QDate& to, int rows, double amount,
                          double margin);

}  // namespace syt::reports
