/*
 * Opens the category report window over SaleClassDef, with its second grouping captioned 规格型号.
 */
#include "ui/reports/f_sale_class.h"

#include "core/reports/sales_reports.h"

namespace syt::ui {

Tt_sale_class::Tt_sale_class(QWidget* parent) : CategoryReportWindow(reports::SaleClassDef(), QStringLiteral("规格型号"), parent) {}

}  // namespace syt::ui
