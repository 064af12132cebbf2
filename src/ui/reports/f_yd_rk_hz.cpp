/*
 * Opens the other stock-in movement summary report with empty open arguments, so it starts from
 * the menu's defaults.
 */
#include "ui/reports/f_yd_rk_hz.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_yd_rk_hz::Tt_yd_rk_hz(QWidget* parent) : ReportWindow(reports::MovementSummaryDef(reports::Movement::OtherStockIn), {}, parent) {}

}  // namespace syt::ui
