/*
 * Shows document lines in the report window, with a kind panel added under the toolbar. Each
 * request carries the kinds ticked at that moment, and each query runs under a wait window whose
 * text follows the search match mode.
 */
#include "ui/reports/f_bill_detail.h"

#include "ui/kit/waitwindow.h"
#include "ui/reports/kindpanel.h"

#include <QVBoxLayout>

namespace syt::ui {

using namespace reports;

Tt_bill_detail::Tt_bill_detail(const ReportOpen& open, QWidget* parent) : ReportWindow(BillDetailDef(), open, parent)
{
    m_kindPanel = new KindPanel(this);
    // Between the toolbar and the period bar.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_kindPanel);
}

void Tt_bill_detail::extendRequest(ReportRequest& r) const
{
    // The boxes are read when the request is built, so a change takes effect on the next query.
    r.extra.insert(KindsExtra(), m_kindPanel->ticked());
}

void Tt_bill_detail::query()
{
    // The guard is held for the rest of the method, so it covers the whole of
    // ReportWindow::query().
    const WaitGuard wait(LineQueryWaitText(searchState().match));
    ReportWindow::query();
}

}  // namespace syt::ui
