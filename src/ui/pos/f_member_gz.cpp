/*
 * Adds a row of kind check boxes to the member tracking report and follows a retail row into its
 * bill detail. The boxes are built in the order of MemberTrackingKindBoxes, and extendRequest
 * relies on that same order to turn ticked boxes into kind values under TrackingKindsKey. A double
 * click opens Tt_member_xs_detail on the row's bill after a rights check.
 */
#include "ui/pos/f_member_gz.h"

#include "ui/kit/grid.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/pos/f_member_xs_detail.h"
#include "ui/pos/member_ui.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace syt::ui {

using namespace reports;

Tt_member_gz::Tt_member_gz(const ReportOpen& open, QWidget* parent) : ReportWindow(MemberGzDef(), open, parent)
{
    auto* pnl4 = new QFrame(this);
    pnl4->setObjectName(QStringLiteral("pnl4"));
    auto* row = new QHBoxLayout(pnl4);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(new QLabel(QStringLiteral("业务类型:"), pnl4));
    for (const MemberKindBox& b : MemberTrackingKindBoxes()) {
        auto* box = new QCheckBox(b.caption, pnl4);
        // The size is read before the box is appended, so the names run chk1, chk2 and so on.
        box->setObjectName(QStringLiteral("chk") + QString::number(m_kinds.size() + 1));
        row->addWidget(box);
        m_kinds << box;
    }
    row->addStretch(1);
    // Below the title bar, above the period bar.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->insertWidget(1, pnl4);
}

void Tt_member_gz::extendRequest(ReportRequest& r) const
{
    QStringList ticked;
    for (int i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i]->isChecked())
            ticked << MemberTrackingKindBoxes()[i].kind;
    r.extra.insert(TrackingKindsKey(), ticked);
}

void Tt_member_gz::gridDoubleClick()
{
    if (grid()->rowCount() == 0 || grid()->currentRowIndex() < 0)
        return;
    // Only rows whose cznr text passes TrackingRowHasBill open a detail; the detail gets the
    // report's period and the row's bseqid.
    if (!TrackingRowHasBill(grid()->currentValue(QStringLiteral("cznr")).toString()))
        return;
    if (!RightCheck(QStringLiteral("会员消费明细"), RefusalWording::B, this))
        return;
    ReportOpen o;
    o.mode = int(MemberSalesDetailMode::FromTracking);
    o.period = period();
    o.key = grid()->currentValue(QStringLiteral("bseqid")).toInt();
    Tt_member_xs_detail f(o, this);
    OpenModal(f);
}

}  // namespace syt::ui
