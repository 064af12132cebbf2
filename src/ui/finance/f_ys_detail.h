#pragma once
// Tt_ys_detail 应收明细: the receivables ledger rows, with the handler and the document
// number. Open modes (ReceivableDetailMode) as the payables twin's; a double click opens the
// document behind a row in the register.

#include "core/reports/finance_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_ys_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_ys_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
    void gridDoubleClick() override;
};

}  // namespace syt::ui
