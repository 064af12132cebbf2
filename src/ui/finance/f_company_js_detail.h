#pragma once
// Tt_company_js_detail 客户结算明细: the settlement ledger rows of every kind, for the period
// (menu) or for one partner of any date (a double click in 客户结算汇总). A double click on
// a row of a document opens it in the register; voucher rows open nothing.

#include "core/reports/finance_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_company_js_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_company_js_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
    void gridDoubleClick() override;
};

}  // namespace syt::ui
