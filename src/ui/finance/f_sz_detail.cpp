/*
 * Shows the cash book report. A double click on a data row either opens the row's document in the
 * register by bseqid or, for the till takings item, opens the cash-box history for the row's fsrq.
 */
#include "ui/finance/f_sz_detail.h"

#include "core/pos/cashbox.h"
#include "ui/finance/finance_ui.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"

namespace syt::ui {

using namespace reports;

Tt_sz_detail::Tt_sz_detail(const ReportOpen& open, QWidget* parent) : ReportWindow(SzDetailDef(), open, parent) {}

void Tt_sz_detail::gridDoubleClick()
{
    if (grid()->currentRowIndex() < 0)
        return;  // no rows, or a group row
    const QString item = grid()->currentValue(QStringLiteral("szxm")).toString();
    Guarded(this, [&] {
        // Any other item opens nothing. Both opens run inside Guarded.
        if (CashBookItemOpensDocument(item))
            OpenDocumentRegister(int(DocumentRegisterMode::FromCashBook),
                                 grid()->currentValue(QStringLiteral("bseqid")).toLongLong(), this);
        else if (item == pos::TillTakingsItem())
            OpenCashBoxHistory(grid()->currentValue(QStringLiteral("fsrq")), this);
    });
}

}  // namespace syt::ui
