/*
 * Shows the payables ledger report; a double click opens the row's document in the register.
 */
#include "ui/finance/f_yf_detail.h"

#include "ui/finance/finance_ui.h"

namespace syt::ui {

using namespace reports;

Tt_yf_detail::Tt_yf_detail(const ReportOpen& open, QWidget* parent) : ReportWindow(YfDetailDef(), open, parent) {}

void Tt_yf_detail::gridDoubleClick()
{
    OpenRowDocument(*grid(), int(DocumentRegisterMode::FromPayableDetail), this);
}

}  // namespace syt::ui
