/*
 * Surplus lines: the shared movement detail definition for Movement::Surplus, opened with the
 * caller's arguments.
 */
#include "ui/reports/f_check_rk_detail.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_check_rk_detail::Tt_check_rk_detail(const reports::ReportOpen& open, QWidget* parent)
    : ReportWindow(reports::MovementDetailDef(reports::Movement::Surplus), open, parent)
{
}

}  // namespace syt::ui
