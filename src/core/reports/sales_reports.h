#pragma once
// The wholesale sales reports: per goods (Tt_sale_hz), per customer with the customer-class
// tree (Tt_company_xs), per day (Tt_rxs_detail), per handler (Tt_jb_detail) and the sales
// lines themselves (Tt_sale_detail); and the category summaries of retail (Tt_sale_ls_class)
// and wholesale sales (Tt_sale_class), grouped by one goods attribute.

#include "core/reportdef/reportdef.h"

namespace syt::reports {

// Open modes of Tt_sale_detail, by their callers.
enum class SalesDetailMode {
    Menu = 1,
    FromSaleHz = 2,     // 销售出库排行: key goodsid
    FromJbDetail = 3,   // 经办人销售汇总: key the handler's userid
    FromRxsDetail = 4,  // 销售出库日汇总: key the row's fsrq, the period that day
    FromSaleCk = 5,     // sales delivery: key the party box's text, every date
    FromSaleTh = 6,     // sales return: the same
    FromSaleDd = 7,     // sales order: the same
};

// Goods tracking's open mode for a customer of 客户销售汇总.
inline constexpr int kGoodsTrackingFromCustomerSales = 4;

const ReportDef& SaleHzDef();      // 销售出库排行
const ReportDef& CompanyXsDef();   // 客户销售汇总
const ReportDef& RxsDetailDef();   // 销售出库日汇总
const ReportDef& JbDetailDef();    // 经办人销售汇总
const ReportDef& SaleDetailDef();  // 销售出库明细

// The footer items of 销售出库明细 "综合毛利率" reads: the amount and margin sums.
inline constexpr int kSalesAmountFooter = 1;
inline constexpr int kSalesMarginFooter = 2;

// The message a sales-history button shows when its party box is blank (modes 5-7).
QString SalesHistoryPartyMissingText(SalesDetailMode mode);

// The category summaries. The grouping is ReportRequest::extra["group"], an index into
// CategoryGroupings() (0, brand or product name, when missing).
struct CategoryGrouping {
    QString radio;    // rb1..rb6
    QString caption;  // the radio button's caption in the retail report
    QString column;   // the goods column grouped by
    QString heading;  // the caption the first grid column takes
};
const QVector<CategoryGrouping>& CategoryGroupings();
QString CategoryGroupKey();  // "group"

const ReportDef& SaleLsClassDef();  // 零售分类汇总
const ReportDef& SaleClassDef();    // 销售分类汇总

}  // namespace syt::reports
