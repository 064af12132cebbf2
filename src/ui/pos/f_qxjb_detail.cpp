/*
 * Opens the cash-box history report. A cash-book opening without a period first gets a one-day
 * period taken from its timestamp key. A double click on a row opens the document register in mode
 * 10 for that row's fsrq time.
 */
#include "ui/pos/f_qxjb_detail.h"

#include "core/pos/cashbox.h"
#include "ui/kit/grid.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"

namespace syt::ui {

namespace {

// From a cash-book row the period bar shows the day of the handover.
reports::ReportOpen withDay(reports::ReportOpen open)
{
    // A key that does not parse as "yyyy-MM-dd hh:mm:ss" gives an invalid date and leaves the
    // period unset. A valid key spans its whole day, from 00:00:00 to 23:59:59.
    if (open.mode == int(pos::CashBoxHistoryMode::CashBook) && !open.period) {
        const QDate day = QDateTime::fromString(open.key.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).date();
        if (day.isValid())
            open.period = reports::Period{QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59))};
    }
    return open;
}

}  // namespace

Tt_qxjb_detail::Tt_qxjb_detail(const reports::ReportOpen& open, QWidget* parent)
    : ReportWindow(pos::CashBoxHistoryDef(), withDay(open), parent)
{
}

void Tt_qxjb_detail::gridDoubleClick()
{
    if (grid()->rowCount() == 0 || grid()->currentRowIndex() < 0)
        return;
    if (!RightCheck(QStringLiteral("单据目录"), RefusalWording::A, this))
        return;
    ScreenArgs args;
    args.mode = 10;  // the documents of one handover
    args.key = grid()->currentValue(QStringLiteral("fsrq")).toString();
    if (const std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_store_info"), this, args))
        OpenModal(*screen);
}

}  // namespace syt::ui
