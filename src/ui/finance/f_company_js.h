#pragma once
// Tt_company_js 客户结算汇总: every partner with its payable and receivable totals, settled
// and open, searchable by the partner's attributes, without a period. It always starts with
// the first search key; a double click lists the partner's ledger rows of every date.

#include "core/reports/finance_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_company_js : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_company_js(QWidget* parent = nullptr);

protected:
    void FormShow() override;
};

}  // namespace syt::ui
