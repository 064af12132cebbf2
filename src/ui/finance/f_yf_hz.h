#pragma once
// Tt_yf_hz 应付汇总: per supplier over the period, the purchase-side documents' totals,
// settled and open amounts and discounts; a double click lists the supplier's payables.

#include "core/reports/finance_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_yf_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_yf_hz(QWidget* parent = nullptr) : ReportWindow(reports::YfHzDef(), {}, parent) {}
};

}  // namespace syt::ui
