/*
 * Shared report helpers: the template menu texts, the query wait text, the period a screen opens
 * with, and the binding of a period to two named parameters.
 */
#include "core/reports/reportdef.h"

namespace syt::reports {

QString DesignEntryText(const QString& templateName)
{
    return QStringLiteral("<") + templateName + QStringLiteral(">设计");
}

QString PrintEntryText(const QString& templateName)
{
    return QStringLiteral("<") + templateName + QStringLiteral(">打印");
}

QString QueryWaitText()
{
    return QStringLiteral("正在查询数据！请稍候...");
}

Period OpeningPeriod(const ReportDef& def, const ReportOpen& open, const QDateTime& now)
{
    // The opener's period is used only if one was passed and its mode is in periodFromOpener,
    // extended by WholeDays; otherwise today's period is used.
    if (open.period && def.periodFromOpener.contains(open.mode))
        return WholeDays(*open.period);
    return TodayPeriod(now);
}

Params PeriodParams(const Period& p, const QString& a, const QString& b)
{
    // Binds the start to a and the end to b.
    return {{a, p.start}, {b, p.end}};
}

}  // namespace syt::reports
