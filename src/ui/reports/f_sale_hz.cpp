/*
 * Opens the report window over SaleHzDef with empty open arguments.
 */
#include "ui/reports/f_sale_hz.h"

#include "core/reports/sales_reports.h"

namespace syt::ui {

Tt_sale_hz::Tt_sale_hz(QWidget* parent) : ReportWindow(reports::SaleHzDef(), {}, parent) {}

}  // namespace syt::ui
