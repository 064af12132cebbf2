/*
 * Supplier purchase summary: the report window on CompanyGzDef() with default open arguments.
 */
#include "ui/reports/f_company_gz.h"

#include "core/reports/purchase_reports.h"

namespace syt::ui {

Tt_company_gz::Tt_company_gz(QWidget* parent) : ReportWindow(reports::CompanyGzDef(), {}, parent) {}

}  // namespace syt::ui
