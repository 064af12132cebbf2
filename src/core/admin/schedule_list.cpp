/*
 * Defines the schedule list screen as a report definition built once. Its statement picks one of
 * three queries: every note, the reminder's due window, or the period bar's range. Each is wrapped
 * by withFlag, which adds a shown column for the daily flag.
 */
#include "core/admin/schedule_list.h"

#include "core/admin/schedule.h"

namespace syt::admin {

using namespace reports;

namespace {

// The daily flag as the list shows it.
QString withFlag(const QString& sql)
{
    // The inner select becomes a subquery t, so any of the three queries keeps its own order and
    // parameters; mrtext is '√' for a nonzero mr and empty otherwise.
    return QStringLiteral("select t.*, case when t.mr<>0 then '√' else '' end as mrtext from (") + sql
           + QStringLiteral(") t");
}

ReportStatement scheduleStatement(const ReportRequest& r)
{
    // The show-all value wins over both the mode and the period.
    if (r.extra.value(QLatin1String(kScheduleShowAll)).toBool())
        return {withFlag(QStringLiteral("select * from t_rc order by txtime, ID")), {}};
    // The reminder window is used only on the opening trigger and only when the opener gave a
    // period; any other trigger falls through to the period bar.
    if (r.open.mode == int(ScheduleMode::Reminder) && r.trigger == Trigger::Open && r.open.period) {
        const ListSql due = ScheduleDue(r.open.period->start, r.open.period->end);
        return {withFlag(due.sql), due.params};
    }
    const ListSql list = ScheduleBetween(r.period.start, r.period.end);
    return {withFlag(list.sql), list.params};
}

}  // namespace

const ReportDef& ScheduleListDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_rc");
        d.title = QStringLiteral("日程安排");
        d.kind = ReportKind::Summary;
        d.templateName = QStringLiteral("日程安排");
        d.columns = {{QStringLiteral("提醒时间"), QStringLiteral("txtime"), 140},
                     {QStringLiteral("日程安排"), QStringLiteral("bz"), 460},
                     {QStringLiteral("每日提醒"), QStringLiteral("mrtext"), 70}};
        d.indicatorWidth = 30;
        d.statement = scheduleStatement;
        return d;
    }();
    return def;
}

QString ScheduleDeleteQuestion()
{
    return QStringLiteral("确定删除日程吗？");
}

QString ScheduleSavedText()
{
    return QStringLiteral("操作成功");
}

}  // namespace syt::admin
