/*
 * Gain and loss summary: the movement summary definition for Movement::Stocktake, with default
 * arguments.
 */
#include "ui/reports/f_check_ck_hz.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_check_ck_hz::Tt_check_ck_hz(QWidget* parent) : ReportWindow(reports::MovementSummaryDef(reports::Movement::Stocktake), {}, parent) {}

}  // namespace syt::ui
