#pragma once
// Tt_ys_hz 应收汇总: per customer over the period, the sales documents' totals, settled and
// open amounts and discounts; a double click lists the customer's receivables.

#include "core/reports/finance_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_ys_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_ys_hz(QWidget* parent = nullptr) : ReportWindow(reports::YsHzDef(), {}, parent) {}
};

}  // namespace syt::ui
