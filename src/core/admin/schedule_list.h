#pragma once
// The schedule list (Tt_rc) as a report definition: the notes of the period bar (mode 1),
// or the notes a reminder names (mode 2: those due after the opener's period start up to
// its end).

#include "core/reportdef/reportdef.h"

namespace syt::admin {

enum class ScheduleMode { List = 1, Reminder = 2 };
enum class ScheduleEditMode { Add = 1, Modify = 2 };

// The request's extra value that lists every note (after an addition).
inline constexpr const char* kScheduleShowAll = "all";

const reports::ReportDef& ScheduleListDef();

QString ScheduleDeleteQuestion();  // "确定删除日程吗？"
QString ScheduleSavedText();       // "操作成功"

}  // namespace syt::admin
