/*
 * Handler purchase summary: the report window on JbCgDetailDef() with default open arguments.
 */
#include "ui/reports/f_jb_cg_detail.h"

#include "core/reports/purchase_reports.h"

namespace syt::ui {

Tt_jb_cg_detail::Tt_jb_cg_detail(QWidget* parent) : ReportWindow(reports::JbCgDetailDef(), {}, parent) {}

}  // namespace syt::ui
