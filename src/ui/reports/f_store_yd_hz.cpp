/*
 * Opens the transfer movement summary report with empty open arguments, so it starts from the
 * menu's defaults.
 */
#include "ui/reports/f_store_yd_hz.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_store_yd_hz::Tt_store_yd_hz(QWidget* parent) : ReportWindow(reports::MovementSummaryDef(reports::Movement::Transfer), {}, parent) {}

}  // namespace syt::ui
