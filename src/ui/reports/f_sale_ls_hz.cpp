/*
 * Opens the report window over SaleLsHzDef with empty open arguments.
 */
#include "ui/reports/f_sale_ls_hz.h"

#include "core/reports/retail_reports.h"

namespace syt::ui {

Tt_sale_ls_hz::Tt_sale_ls_hz(QWidget* parent) : ReportWindow(reports::SaleLsHzDef(), {}, parent) {}

}  // namespace syt::ui
