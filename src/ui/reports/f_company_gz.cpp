#include "ui/reports/f_company_gz.h"

#include "core/reports/purchase_reports.h"
#include "ui/reports/f_buy_detail.h"

namespace syt::ui {

Tt_company_gz::Tt_company_gz(QWidget* parent) : ReportWindow(reports::CompanyGzDef(), {}, parent) {}

std::unique_ptr<QDialog> Tt_company_gz::createDrillDown(const reports::ReportOpen& open)
{
    return std::make_unique<Tt_buy_detail>(open, this);
}

}  // namespace syt::ui
