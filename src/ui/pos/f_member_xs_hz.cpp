/*
 * Opens the report window on the member purchase-summary definition, using the given open request.
 */
#include "ui/pos/f_member_xs_hz.h"

#include "core/reports/member_reports.h"

namespace syt::ui {

Tt_member_xs_hz::Tt_member_xs_hz(const reports::ReportOpen& open, QWidget* parent)
    : ReportWindow(reports::MemberXsHzDef(), open, parent)
{
}

}  // namespace syt::ui
