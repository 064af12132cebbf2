/*
 * Opens the category report window over SaleLsClassDef, with its second grouping captioned 规格/型号
 * (with the slash).
 */
#include "ui/reports/f_sale_ls_class.h"

#include "core/reports/sales_reports.h"

namespace syt::ui {

Tt_sale_ls_class::Tt_sale_ls_class(QWidget* parent) : CategoryReportWindow(reports::SaleLsClassDef(), QStringLiteral("规格/型号"), parent) {}

}  // namespace syt::ui
