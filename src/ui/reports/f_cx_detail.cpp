/*
 * Promoter summary: the report window run on CxDetailDef() with default open arguments.
 */
#include "ui/reports/f_cx_detail.h"

#include "core/reports/retail_reports.h"

namespace syt::ui {

Tt_cx_detail::Tt_cx_detail(QWidget* parent) : ReportWindow(reports::CxDetailDef(), {}, parent) {}

}  // namespace syt::ui
