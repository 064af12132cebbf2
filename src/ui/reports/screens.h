#pragma once
// Registers the screens of this area with the screen registry (ui/kit/screens.h).

namespace syt::ui {

// The trade and stock report screens, and the report window for every definition of
// AllReports() (core/admin/report_list.h) that no area registers a class for.
void RegisterReportScreens();

}  // namespace syt::ui
