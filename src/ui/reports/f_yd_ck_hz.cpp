/*
 * Opens the other stock-out movement summary report with empty open arguments, so it starts from
 * the menu's defaults.
 */
#include "ui/reports/f_yd_ck_hz.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_yd_ck_hz::Tt_yd_ck_hz(QWidget* parent) : ReportWindow(reports::MovementSummaryDef(reports::Movement::OtherStockOut), {}, parent) {}

}  // namespace syt::ui
