/*
 * Receivables detail report over YsDetailDef; a double click opens the focused row's document in
 * the register.
 */
#include "ui/finance/f_ys_detail.h"

#include "ui/finance/finance_ui.h"

namespace syt::ui {

using namespace reports;

Tt_ys_detail::Tt_ys_detail(const ReportOpen& open, QWidget* parent) : ReportWindow(YsDetailDef(), open, parent) {}

void Tt_ys_detail::gridDoubleClick()
{
    OpenRowDocument(*grid(), int(DocumentRegisterMode::FromReceivableDetail), this);
}

}  // namespace syt::ui
