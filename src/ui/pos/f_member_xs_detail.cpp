/*
 * Opens the report window on the member retail-lines report definition and passes the open request
 * through unchanged.
 */
#include "ui/pos/f_member_xs_detail.h"

#include "core/reports/member_reports.h"

namespace syt::ui {

Tt_member_xs_detail::Tt_member_xs_detail(const reports::ReportOpen& open, QWidget* parent)
    : ReportWindow(reports::MemberXsDetailDef(), open, parent)
{
}

}  // namespace syt::ui
