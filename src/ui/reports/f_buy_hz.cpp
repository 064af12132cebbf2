#include "ui/reports/f_buy_hz.h"

#include "core/reports/purchase_reports.h"
#include "ui/reports/f_buy_detail.h"

namespace syt::ui {

Tt_buy_hz::Tt_buy_hz(QWidget* parent) : ReportWindow(reports::BuyHzDef(), {}, parent) {}

std::unique_ptr<QDialog> Tt_buy_hz::createDrillDown(const reports::ReportOpen& open)
{
    return std::make_unique<Tt_buy_detail>(open, this);
}

}  // namespace syt::ui
