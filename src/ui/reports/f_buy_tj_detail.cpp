/*
 * Purchase price-adjustment lines on BuyTjDetailDef(); the parameterless constructor passes a
 * default ReportOpen.
 */
#include "ui/reports/f_buy_tj_detail.h"

namespace syt::ui {

using namespace reports;

Tt_buy_tj_detail::Tt_buy_tj_detail(const ReportOpen& open, QWidget* parent) : ReportWindow(BuyTjDetailDef(), open, parent) {}

Tt_buy_tj_detail::Tt_buy_tj_detail(QWidget* parent) : Tt_buy_tj_detail(ReportOpen{}, parent) {}

}  // namespace syt::ui
