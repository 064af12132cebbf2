/*
 * Customer sales summary: the report window on CompanyXsDef() with default open arguments.
 */
#include "ui/reports/f_company_xs.h"

#include "core/reports/sales_reports.h"

namespace syt::ui {

Tt_company_xs::Tt_company_xs(QWidget* parent) : ReportWindow(reports::CompanyXsDef(), {}, parent) {}

}  // namespace syt::ui
