#include "ui/reports/f_jb_cg_detail.h"

#include "core/reports/purchase_reports.h"
#include "ui/reports/f_buy_detail.h"

namespace syt::ui {

Tt_jb_cg_detail::Tt_jb_cg_detail(QWidget* parent) : ReportWindow(reports::JbCgDetailDef(), {}, parent) {}

std::unique_ptr<QDialog> Tt_jb_cg_detail::createDrillDown(const reports::ReportOpen& open)
{
    return std::make_unique<Tt_buy_detail>(open, this);
}

}  // namespace syt::ui
