#pragma once
// The retail reports: the six summaries of the till's business, sales and returns netted
// (per cashier Tt_sy_detail, per promoter Tt_cx_detail, per day from the headers Tt_sy_rhz,
// per cashier from the headers Tt_syy_hz, per goods Tt_sale_ls_hz, per day from the lines
// Tt_rxs_ls_detail), and the retail lines themselves (Tt_sale_ls_detail), which each
// summary drills into in a mode of its own.

#include "core/reportdef/reportdef.h"

namespace syt::reports {

// Open modes of Tt_sale_ls_detail, by their callers.
enum class RetailDetailMode {
    Menu = 1,
    FromSaleLsHz = 2,   // 零售出库排行: key goodsid
    FromRxsLs = 3,      // 零售日汇总: key the row's fsrq, the period that day
    FromSyDetail = 4,   // 收银员汇总: key the cashier's userid
    FromCxDetail = 5,   // 促销员汇总: key the promoter's userid
    FromSyRhz = 6,      // 收银日汇总: as 3
    FromSyyHz = 7,      // 收银员收银汇总: as 4
};

const ReportDef& SyDetailDef();     // 收银员汇总
const ReportDef& CxDetailDef();     // 促销员汇总
const ReportDef& SyRhzDef();        // 收银日汇总
const ReportDef& SyyHzDef();        // 收银员收银汇总
const ReportDef& SaleLsHzDef();     // 零售出库排行
const ReportDef& RxsLsDetailDef();  // 零售日汇总
const ReportDef& SaleLsDetailDef(); // 零售出库明细

// The footer positions "综合毛利率" reads in the retail detail: the amount and margin sums.
inline constexpr int kRetailAmountFooter = 3;
inline constexpr int kRetailMarginFooter = 4;

}  // namespace syt::reports
