/*
 * Daily sales summary: the report window on RxsDetailDef() with default open arguments.
 */
#include "ui/reports/f_rxs_detail.h"

#include "core/reports/sales_reports.h"

namespace syt::ui {

Tt_rxs_detail::Tt_rxs_detail(QWidget* parent) : ReportWindow(reports::RxsDetailDef(), {}, parent) {}

}  // namespace syt::ui
