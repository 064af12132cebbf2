/*
 * Works out the report windows' periods: each preset becomes a first and last date relative to
 * today, and WholeDays stretches them to 00:00:00 and 23:59:59 of those days.
 */
#include "core/reportdef/periods.h"

namespace syt::reports {

const QStringList& PeriodPresetNames()
{
    static const QStringList names = {
        QStringLiteral("指定时间段"), QStringLiteral("昨天"), QStringLiteral("前天"), QStringLiteral("7天"),
        QStringLiteral("30天"),       QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("前月"),
        QStringLiteral("本年"),       QStringLiteral("去年"), QStringLiteral("前年"),
    };
    return names;
}

Period WholeDays(const QDate& first, const QDate& last)
{
    return {QDateTime(first, QTime(0, 0, 0)), QDateTime(last, QTime(23, 59, 59))};
}

Period WholeDays(const Period& p)
{
    return WholeDays(p.start.date(), p.end.date());
}

Period TodayPeriod(const QDateTime& now)
{
    return WholeDays(now.date(), now.date());
}

Period ApplyPeriodPreset(int index, const QDateTime& now, const Period& current)
{
    const QDate t = now.date();
    const QDate m(t.year(), t.month(), 1);  // first day of this month
    const QDate y(t.year(), 1, 1);          // 1 January of this year
    switch (index) {
    case PresetYesterday:
        return WholeDays(t.addDays(-1), t.addDays(-1));
    case PresetDayBefore:
        return WholeDays(t.addDays(-2), t.addDays(-2));
    case PresetDays7:
        // Seven days ending today: with today the 10th, the 4th through the 10th.
        return WholeDays(t.addDays(-6), t);
    case PresetDays30:
        return WholeDays(t.addDays(-29), t);
    case PresetThisMonth:
        return WholeDays(m, t);
    case PresetLastMonth:
        // The day before this month's first is the last day of last month; with today 15 March,
        // that gives 1 February to 28 or 29 February.
        return WholeDays(m.addMonths(-1), m.addDays(-1));
    case PresetMonthBefore: {
        const QDate s = m.addMonths(-2);
        // The start is the first of a month, so adding its length less one gives that month's last
        // day, e.g. 1 January + 30 = 31 January.
        return WholeDays(s, s.addDays(s.daysInMonth() - 1));
    }
    case PresetThisYear:
        return WholeDays(y, t);
    case PresetLastYear:
        return WholeDays(y.addYears(-1), y.addDays(-1));
    case PresetYearBefore: {
        const QDate s = y.addYears(-2);
        // Same for the year: 1 January plus daysInYear() - 1, 364 or 365, gives 31 December.
        return WholeDays(s, s.addDays(s.daysInYear() - 1));
    }
    default:
        // PresetCustom and any out-of-range index keep current's dates.
        return WholeDays(current);
    }
}

}  // namespace syt::reports
