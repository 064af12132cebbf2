/*
 * Shows the settlement ledger report. A double click opens the row's document in the register,
 * except on voucher rows.
 */
#include "ui/finance/f_company_js_detail.h"

#include "core/finance/vouchers.h"
#include "ui/finance/finance_ui.h"
#include "ui/kit/grid.h"

namespace syt::ui {

using namespace reports;

Tt_company_js_detail::Tt_company_js_detail(const ReportOpen& open, QWidget* parent)
    : ReportWindow(CompanyJsDetailDef(), open, parent)
{
}

void Tt_company_js_detail::gridDoubleClick()
{
    // The row's ywlx decides which case applies.
    if (finance::IsVoucherBusinessType(grid()->currentValue(QStringLiteral("ywlx")).toString()))
        return;  // a voucher names no document
    // This mode tells the register that it was opened from the settlement detail.
    OpenRowDocument(*grid(), int(DocumentRegisterMode::FromSettlementDetail), this);
}

}  // namespace syt::ui
