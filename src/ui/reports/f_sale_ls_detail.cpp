/*
 * Opens the retail detail report with the caller's open arguments and adds toolbar button btn1,
 * which reports the overall margin of the listed lines through ShowOverallMargin.
 */
#include "ui/reports/f_sale_ls_detail.h"

#include "ui/reports/overall_margin.h"

#include <QPushButton>

namespace syt::ui {

using namespace reports;

Tt_sale_ls_detail::Tt_sale_ls_detail(const ReportOpen& open, QWidget* parent) : ReportWindow(SaleLsDetailDef(), open, parent)
{
    m_marginButton = addToolButton(QStringLiteral("btn1"), QStringLiteral("综合毛利率"));
    connect(m_marginButton, &QPushButton::clicked, this, [this] { showOverallMargin(); });
}

// The parentless form delegates with default open arguments, so the margin button exists either
// way.
Tt_sale_ls_detail::Tt_sale_ls_detail(QWidget* parent) : Tt_sale_ls_detail(ReportOpen{}, parent) {}

void Tt_sale_ls_detail::showOverallMargin()
{
    // The rate comes from the grid's current row count and its retail amount and margin footer
    // sums.
    ShowOverallMargin(QStringLiteral("零售"), period(), *m_grid, kRetailAmountFooter, kRetailMarginFooter, this);
}

}  // namespace syt::ui
