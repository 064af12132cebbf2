#pragma once
// Pieces the trade reports' statements share: the posted lines of some kinds in a period,
// read through the one covering index that holds every column a summary adds up, the margin
// rate, the goods columns, and the detail reports' search statement.

#include "core/reports/reportdef.h"

namespace syt::reports {

// Kinds conditions over ywlx.
QString RetailKinds();   // 零售出库, 零售退回
QString SalesKinds();    // 销售出库, 销售退回
QString PurchaseAdjustKind();  // 购进调价

// "t_bill_detail ... where <period :a..:b> and <kinds>": the lines a summary adds up, read
// from the covering index ix_detail_sums (kind, day, keys, figures), so that a summary
// visits the period's lines of its kinds and nothing else.
QString SummedLines(const QString& kinds);

// A group's amount is zero when it rounds to zero at the stored precision: a sale and its
// return cancel even where the binary sum leaves a trace.
QString NonZero(const QString& sumExpr);

// The margin rate in percent of a margin over an amount, in floating point; null (shown
// empty) when the amount is zero.
QString RateOf(const QString& margin, const QString& amount);

// The goods report columns 代号 (merged), 品牌/品名, 规格/型号, 单位, 厂家/产地, 色号, 等级.
QVector<ReportColumn> GoodsReportColumns();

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
