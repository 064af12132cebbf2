/*
 * Stock-taking lines: the shared movement detail definition for Movement::Stocktake, opened with
 * the caller's arguments.
 */
#include "ui/reports/f_check_ck_detail.h"

#include "core/reports/stock_reports.h"

namespace syt::ui {

Tt_check_ck_detail::Tt_check_ck_detail(const reports::ReportOpen& open, QWidget* parent)
    : ReportWindow(reports::MovementDetailDef(reports::Movement::Stocktake), open, parent)
{
}

}  // namespace syt::ui
