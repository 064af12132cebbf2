/*
 * Surplus summary: the movement summary definition for Movement::Surplus, with default arguments.
 */
#include "ui/reports/f_check_rk_hz.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_check_rk_hz::Tt_check_rk_hz(QWidget* parent) : ReportWindow(reports::MovementSummaryDef(reports::Movement::Surplus), {}, parent) {}

}  // namespace syt::ui
