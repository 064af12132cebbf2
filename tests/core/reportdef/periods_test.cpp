/*
 * Tests the period presets of the report definitions. Each preset is applied to a fixed "today"
 * and must give whole days, starting at 00:00:00 and ending at 23:59:59. The custom preset and any
 * out-of-range index must keep the dates they are given and reset only their times. The combo
 * entry names must keep their order.
 */
#include "core/reportdef/periods.h"

#include <gtest/gtest.h>

using namespace syt::reports;

namespace {

// One table row: the preset index applied on date today, and the expected first and last day as
// yyyy-MM-dd.
struct PresetCase {
    const char* today;
    int preset;
    const char* first;
    const char* last;
};

// Parses a strict yyyy-MM-dd string; a malformed string gives an invalid QDate, so the comparisons
// below would fail.
QDate d(const char* s)
{
    return QDate::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// The name list is compared in full, so its order and count must match the preset enumeration used
// for the combo.
TEST(PeriodPresets, EntriesInComboOrder)
{
    const QStringList expected = {"指定时间段", "昨天", "前天", "7天", "30天", "本月", "上月",
                                  "前月",       "本年", "去年", "前年"};
    EXPECT_EQ(PeriodPresetNames(), expected);
}

TEST(PeriodPresets, FixedDays)
{
    // The ranges include today: 7 days on 2024-03-15 starts 6 days back, on 03-09, and 30 days
    // starts 29 days back, on 02-15 across a 29-day February.
    const PresetCase cases[] = {
        // The worked examples.
        {"2024-03-15", PresetDays7, "2024-03-09", "2024-03-15"},
        {"2024-03-15", PresetDays30, "2024-02-15", "2024-03-15"},
        {"2024-03-15", PresetLastMonth, "2024-02-01", "2024-02-29"},
        {"2024-03-15", PresetMonthBefore, "2024-01-01", "2024-01-31"},
        {"2024-03-15", PresetLastYear, "2023-01-01", "2023-12-31"},
        {"2024-03-15", PresetYearBefore, "2022-01-01", "2022-12-31"},
        {"2024-01-10", PresetLastMonth, "2023-12-01", "2023-12-31"},
        {"2024-01-10", PresetMonthBefore, "2023-11-01", "2023-11-30"},
        // Single days across month and year ends.
        {"2024-03-15", PresetYesterday, "2024-03-14", "2024-03-14"},
        {"2024-03-01", PresetYesterday, "2024-02-29", "2024-02-29"},
        {"2023-03-01", PresetDayBefore, "2023-02-27", "2023-02-27"},
        {"2024-03-01", PresetDayBefore, "2024-02-28", "2024-02-28"},
        {"2024-01-01", PresetYesterday, "2023-12-31", "2023-12-31"},
        {"2024-01-02", PresetDayBefore, "2023-12-31", "2023-12-31"},
        {"2024-01-03", PresetDays7, "2023-12-28", "2024-01-03"},
        {"2024-03-01", PresetDays30, "2024-02-01", "2024-03-01"},
        {"2023-03-01", PresetDays30, "2023-01-31", "2023-03-01"},
        // Months: this month up to today, the two before in whole.
        {"2024-03-31", PresetThisMonth, "2024-03-01", "2024-03-31"},
        {"2024-03-01", PresetThisMonth, "2024-03-01", "2024-03-01"},
        {"2024-03-31", PresetLastMonth, "2024-02-01", "2024-02-29"},
        {"2023-03-31", PresetLastMonth, "2023-02-01", "2023-02-28"},
        {"2024-04-30", PresetMonthBefore, "2024-02-01", "2024-02-29"},
        {"2023-04-30", PresetMonthBefore, "2023-02-01", "2023-02-28"},
        {"2024-05-31", PresetMonthBefore, "2024-03-01", "2024-03-31"},
        {"2024-02-29", PresetMonthBefore, "2023-12-01", "2023-12-31"},
        {"2024-01-31", PresetLastMonth, "2023-12-01", "2023-12-31"},
        {"2024-12-31", PresetLastMonth, "2024-11-01", "2024-11-30"},
        // Years: the leap year 2024 and the common years around it.
        {"2024-12-31", PresetThisYear, "2024-01-01", "2024-12-31"},
        {"2024-01-01", PresetThisYear, "2024-01-01", "2024-01-01"},
        {"2025-01-01", PresetLastYear, "2024-01-01", "2024-12-31"},
        {"2026-06-30", PresetYearBefore, "2024-01-01", "2024-12-31"},
        {"2025-02-28", PresetYearBefore, "2023-01-01", "2023-12-31"},
        {"2024-02-29", PresetLastYear, "2023-01-01", "2023-12-31"},
        {"2000-02-29", PresetYearBefore, "1998-01-01", "1998-12-31"},
        {"2002-12-31", PresetYearBefore, "2000-01-01", "2000-12-31"},
    };
    for (const PresetCase& c : cases) {
        // A non-midnight time checks that the time of now never reaches the result.
        const QDateTime now(d(c.today), QTime(14, 25, 36));
        // Fixed presets must ignore this period, since no expected value depends on it.
        const Period keep{QDateTime(d("2020-05-05"), QTime(8, 0)), QDateTime(d("2020-05-06"), QTime(9, 0))};
        const Period p = ApplyPeriodPreset(c.preset, now, keep);
        // Tags each failure with its row's date and preset.
        SCOPED_TRACE(std::string(c.today) + " preset " + std::to_string(c.preset));
        EXPECT_EQ(p.start.toString(Qt::ISODate), QString::fromLatin1(c.first) + "T00:00:00");
        EXPECT_EQ(p.end.toString(Qt::ISODate), QString::fromLatin1(c.last) + "T23:59:59");
    }
}

TEST(PeriodPresets, CustomAndUnknownKeepTheDatesAndResetTheTimes)
{
    const QDateTime now(d("2024-03-15"), QTime(10, 0));
    const Period typed{QDateTime(d("2023-07-08"), QTime(13, 14, 15)), QDateTime(d("2023-09-10"), QTime(1, 2, 3))};
    // Out-of-range indices, negative or at least PresetCount, behave like PresetCustom.
    for (int index : {int(PresetCustom), -1, int(PresetCount), 99}) {
        const Period p = ApplyPeriodPreset(index, now, typed);
        EXPECT_EQ(p.start, QDateTime(d("2023-07-08"), QTime(0, 0, 0))) << index;
        EXPECT_EQ(p.end, QDateTime(d("2023-09-10"), QTime(23, 59, 59))) << index;
    }
    // Today's period is one whole day, built the same way as any WholeDays range.
    EXPECT_EQ(TodayPeriod(now), WholeDays(d("2024-03-15"), d("2024-03-15")));
}
