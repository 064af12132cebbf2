/*
 * Opens the report window over RxsLsDetailDef with empty open arguments.
 */
#include "ui/reports/f_rxs_ls_detail.h"

#include "core/reports/retail_reports.h"

namespace syt::ui {

Tt_rxs_ls_detail::Tt_rxs_ls_detail(QWidget* parent) : ReportWindow(reports::RxsLsDetailDef(), {}, parent) {}

}  // namespace syt::ui
