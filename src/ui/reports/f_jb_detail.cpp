/*
 * Handler sales summary: the report window on JbDetailDef() with default open arguments.
 */
#include "ui/reports/f_jb_detail.h"

#include "core/reports/sales_reports.h"

namespace syt::ui {

Tt_jb_detail::Tt_jb_detail(QWidget* parent) : ReportWindow(reports::JbDetailDef(), {}, parent) {}

}  // namespace syt::ui
