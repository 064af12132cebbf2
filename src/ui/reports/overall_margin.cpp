/*
 * Passes the period's dates, the grid's row count and the footer sums at the amount and margin
 * items to OverallMarginText, then shows the text it returns as a message.
 */
#include "ui/reports/overall_margin.h"

#include "core/reports/trade_statements.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"

namespace syt::ui {

void ShowOverallMargin(const QString& word, const reports::Period& period, const Grid& grid, int amountItem,
                       int marginItem, QWidget* parent)
{
    const QString text =
        reports::OverallMarginText(word, period.start.date(), period.end.date(), grid.rowCount(),
                                   grid.footerValue(amountItem).toDouble(), grid.footerValue(marginItem).toDouble());
    // An empty text shows nothing.
    if (!text.isEmpty())
        ShowMessage(text, parent);
}

}  // namespace syt::ui
