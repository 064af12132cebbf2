#pragma once
// 采购调价明细: the purchase price-adjustment lines, from the menu or for one goods of the
// summary's period (PriceAdjustDetailMode).

#include "core/reports/price_adjust_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_buy_tj_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_buy_tj_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
    explicit Tt_buy_tj_detail(QWidget* parent = nullptr);

    reports::PriceAdjustDetailMode mode() const { return reports::PriceAdjustDetailMode(openArgs().mode); }
};

}  // namespace syt::ui
