#pragma once
// Tt_yf_detail 应付明细: the payables ledger rows. The open mode (PayableDetailMode) names the
// opener: the menu, the summary (its period and supplier), the settlement screen (one bill,
// every settlement of it) or a document screen (the supplier's whole history). A double
// click opens the document behind a row in the register.

#include "core/reports/finance_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_yf_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_yf_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
    void gridDoubleClick() override;
};

}  // namespace syt::ui
