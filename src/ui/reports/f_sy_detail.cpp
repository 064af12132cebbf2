/*
 * Opens the report window over SyDetailDef with empty open arguments.
 */
#include "ui/reports/f_sy_detail.h"

#include "core/reports/retail_reports.h"

namespace syt::ui {

Tt_sy_detail::Tt_sy_detail(QWidget* parent) : ReportWindow(reports::SyDetailDef(), {}, parent) {}

}  // namespace syt::ui
