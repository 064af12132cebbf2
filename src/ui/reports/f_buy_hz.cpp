/*
 * Purchase ranking: the report window run on BuyHzDef() with default open arguments.
 */
#include "ui/reports/f_buy_hz.h"

#include "core/reports/purchase_reports.h"

namespace syt::ui {

Tt_buy_hz::Tt_buy_hz(QWidget* parent) : ReportWindow(reports::BuyHzDef(), {}, parent) {}

}  // namespace syt::ui
