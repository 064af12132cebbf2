/*
 * Opens the other stock-out movement detail report and passes the caller's open arguments through,
 * so a summary's goods and period reach it.
 */
#include "ui/reports/f_yd_ck_detail.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_yd_ck_detail::Tt_yd_ck_detail(const reports::ReportOpen& open, QWidget* parent)
    : ReportWindow(reports::MovementDetailDef(reports::Movement::OtherStockOut), open, parent)
{
}

}  // namespace syt::ui
