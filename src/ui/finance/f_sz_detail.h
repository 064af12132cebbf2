#pragma once
// Tt_sz_detail 收支明细一览: the cash book grouped into money in and money out with the
// sums of both. The open mode (CashBookMode) names the opener: the menu (today), the account
// list (key: the account's name) or a money voucher (key: its partner box's text). A double
// click opens the document behind a row, or the cash-box history for the till's takings.

#include "core/reports/finance_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_sz_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_sz_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
    void gridDoubleClick() override;
};

}  // namespace syt::ui
