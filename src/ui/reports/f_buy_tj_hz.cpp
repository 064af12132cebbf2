/*
 * Price-adjustment summary: the report window run on BuyTjHzDef() with default open arguments.
 */
#include "ui/reports/f_buy_tj_hz.h"

#include "core/reports/price_adjust_reports.h"

namespace syt::ui {

Tt_buy_tj_hz::Tt_buy_tj_hz(QWidget* parent) : ReportWindow(reports::BuyTjHzDef(), {}, parent) {}

}  // namespace syt::ui
