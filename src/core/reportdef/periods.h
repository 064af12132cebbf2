#pragma once
// The period bar of the report windows: a period runs from 00:00:00 of its first day to
// 23:59:59 of its last day, and the period combo's presets move both ends.

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace syt::reports {

struct Period {
    QDateTime start;
    QDateTime end;
    bool operator==(const Period&) const = default;
};

// The entries of the period combo, by index.
enum PeriodPreset {
    PresetCustom = 0,   // 指定时间段: the dates stay, only the times are reset
    PresetYesterday,    // 昨天
    PresetDayBefore,    // 前天
    PresetDays7,        // 7天
    PresetDays30,       // 30天
    PresetThisMonth,    // 本月
    PresetLastMonth,    // 上月
    PresetMonthBefore,  // 前月
    PresetThisYear,     // 本年
    PresetLastYear,     // 去年
    PresetYearBefore,   // 前年
    PresetCount
};

const QStringList& PeriodPresetNames();

// first 00:00:00 .. last 23:59:59.
Period WholeDays(const QDate& first, const QDate& last);
// Puts the times of a period's ends at 00:00:00 and 23:59:59, keeping the dates.
Period WholeDays(const Period& p);
// Today, as a report window opens.
Period TodayPeriod(const QDateTime& now);

// The period after choosing preset index on the day of now. The custom entry and any
// index out of range keep current's dates. The times are reset in every case.
Period ApplyPeriodPreset(int index, const QDateTime& now, const Period& current);

}  // namespace syt::reports
