/*
 * Opens the transfer movement detail report and passes the caller's open arguments through, so a
 * summary's goods and period reach the window.
 */
#include "ui/reports/f_store_yd_detail.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_store_yd_detail::Tt_store_yd_detail(const reports::ReportOpen& open, QWidget* parent)
    : ReportWindow(reports::MovementDetailDef(reports::Movement::Transfer), open, parent)
{
}

}  // namespace syt::ui
