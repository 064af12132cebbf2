// The schedule: notes of a period, the daily roll-forward and the reminder watch of the
// till's timer.
#include "core/admin/schedule.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::admin;
using syt::test::ShopTest;

namespace {

// Parses "yyyy-MM-dd hh:mm:ss" text into a QDateTime; text in any other form gives an invalid one.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

class ScheduleTest : public ShopTest {
protected:
    QStringList texts(const ListSql& list)
    {
        QStringList v;
        for (const ScheduleNote& n : ReadScheduleNotes(db(), list))
            v << n.bz;
        return v;
    }
    // Reads a note's time back at whole seconds, the same form as the cases' expected text.
    QString timeOf(qint64 id) { return FindScheduleNote(db(), id)->txtime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
};

}  // namespace

TEST_F(ScheduleTest, NotesAreWrittenReadAndListedByTheirDayMidnightIncluded)
{
    // Both ends of 2026-03-31 are listed under that day, while 23:59:59 of the day before is not.
    const qint64 id = AddScheduleNote(db(), at("2026-03-31 00:00:00"), QStringLiteral("午夜"), false);
    AddScheduleNote(db(), at("2026-03-31 23:59:59"), QStringLiteral("最后一秒"), true);
    AddScheduleNote(db(), at("2026-03-30 23:59:59"), QStringLiteral("前一天"), false);
    AddScheduleNote(db(), at("2026-04-01 00:00:00"), QString(), false);  // an empty text is kept
    EXPECT_EQ(texts(TodaySchedule(QDate(2026, 3, 31))), QStringList({"午夜", "最后一秒"}));
    EXPECT_EQ(texts(TodaySchedule(QDate(2026, 4, 1))), QStringList({""}));

    // Milliseconds never reach the stored text.
    ModifyScheduleNote(db(), id, at("2026-03-31 08:30:00").addMSecs(999), QStringLiteral("改过"), true);
    const ScheduleNote n = *FindScheduleNote(db(), id);
    EXPECT_EQ(timeOf(id), QStringLiteral("2026-03-31 08:30:00"));
    EXPECT_EQ(n.bz, QStringLiteral("改过"));
    EXPECT_TRUE(n.mr);
    EXPECT_EQ(db().scalar(QStringLiteral("select txtime from t_rc where ID=:i"), {{QStringLiteral(":i"), id}}).toString(),
              QStringLiteral("2026-03-31 08:30:00"));
    DeleteScheduleNote(db(), id);
    EXPECT_FALSE(FindScheduleNote(db(), id).has_value());
}

TEST_F(ScheduleTest, DailyNotesRollToTheirNextTimeOneOffNotesStay)
{
    struct Case {
        const char* what;
        const char* txtime;
        bool daily;
        const char* now;
        const char* expected;
    };
    // A daily note due at or before now moves to its time of day on the first date after now. For
    // example, 03-30 18:00 at now 03-31 10:00 lands on 03-31 18:00, because today's 18:00 is still
    // ahead. The midnight note lands on 04-01, because 03-31 00:00 passed a second before now.
    const Case cases[] = {
        {"passed this morning", "2026-03-31 09:00:00", true, "2026-03-31 20:00:00", "2026-04-01 09:00:00"},
        {"last day of the year", "2026-12-31 09:00:00", true, "2026-12-31 21:00:00", "2027-01-01 09:00:00"},
        {"fell due long ago", "2025-06-01 07:15:30", true, "2026-02-28 10:00:00", "2026-03-01 07:15:30"},
        // Its time today is still ahead: today, not tomorrow.
        {"yesterday, later time of day", "2026-03-30 18:00:00", true, "2026-03-31 10:00:00", "2026-03-31 18:00:00"},
        {"exactly now stays", "2026-03-31 10:00:00", true, "2026-03-31 10:00:00", "2026-03-31 10:00:00"},
        {"midnight note", "2026-03-30 00:00:00", true, "2026-03-31 00:00:01", "2026-04-01 00:00:00"},
        {"one-off", "2026-03-01 09:00:00", false, "2026-03-31 20:00:00", "2026-03-01 09:00:00"},
        {"future daily", "2026-04-05 09:00:00", true, "2026-03-31 20:00:00", "2026-04-05 09:00:00"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty t_rc, so the roll sees only that case's note.
        db().exec(QStringLiteral("delete from t_rc"));
        const qint64 id = AddScheduleNote(db(), at(c.txtime), QLatin1String(c.what), c.daily);
        RollDailyNotes(db(), at(c.now));
        EXPECT_EQ(timeOf(id), QLatin1String(c.expected)) << c.what;
    }
    // A second close changes nothing more.
    db().exec(QStringLiteral("delete from t_rc"));
    AddScheduleNote(db(), at("2026-03-31 09:00:00"), QStringLiteral("每日"), true);
    // RollDailyNotes returns how many notes it moved: here one, to 04-01 09:00, which is still in
    // the future five seconds later, so nothing moves then.
    EXPECT_EQ(RollDailyNotes(db(), at("2026-03-31 20:00:00")), 1);
    EXPECT_EQ(RollDailyNotes(db(), at("2026-03-31 20:00:05")), 0);
}

TEST_F(ScheduleTest, TheWatchReportsEverythingDueSinceItsLastPollOnce)
{
    // The note at 08:59:59 falls before the watch's start and is never reported; the one at
    // exactly 09:00:00 is.
    AddScheduleNote(db(), at("2026-03-31 09:00:00"), QStringLiteral("开始那一秒"), false);
    AddScheduleNote(db(), at("2026-03-31 09:00:05"), QStringLiteral("第五秒"), false);
    AddScheduleNote(db(), at("2026-03-31 09:00:06"), QStringLiteral("第六秒"), true);
    AddScheduleNote(db(), at("2026-03-31 09:00:30"), QStringLiteral("打开时到期"), false);
    AddScheduleNote(db(), at("2026-03-31 08:59:59"), QStringLiteral("开始前"), false);

    // The watch starts at 09:00:00, and each poll reports the notes due since the point it last
    // reported up to, wrapped in an optional that is empty when nothing is reported.
    ReminderWatch watch(at("2026-03-31 09:00:00"));
    auto poll = [&](const char* now) {
        QStringList v;
        if (const auto due = watch.poll(db(), at(now)))
            for (const ScheduleNote& n : due->notes)
                v << n.bz;
        return v;
    };
    EXPECT_EQ(poll("2026-03-31 09:00:00"), QStringList{"开始那一秒"});
    // A reminder is open: nothing more until it closes, and no second of the wait is lost.
    EXPECT_TRUE(watch.showing());
    EXPECT_EQ(poll("2026-03-31 09:00:05"), QStringList());
    watch.done();
    // A clock that reads earlier than the last poll (09:00:04 after 09:00:05) reports nothing and
    // loses nothing.
    EXPECT_EQ(poll("2026-03-31 09:00:04"), QStringList());
    // The ticks of 09:00:05 and 09:00:06 were missed: both come with the next one.
    EXPECT_EQ(poll("2026-03-31 09:00:07"), QStringList({"第五秒", "第六秒"}));
    watch.done();
    EXPECT_EQ(poll("2026-03-31 09:00:07"), QStringList());  // the same second again
    EXPECT_FALSE(watch.showing());
    // The note due at 09:00:30 comes with the first poll after it, at 09:00:31.
    EXPECT_EQ(poll("2026-03-31 09:00:31"), QStringList{"打开时到期"});
    watch.done();
    // A failing query is thrown and the window stays: the note comes once it works again.
    AddScheduleNote(db(), at("2026-03-31 09:01:00"), QStringLiteral("查询失败时"), false);
    // Without the view t_rc_cx the poll's query fails and throws; the next working poll still
    // covers 09:01:00, so the failed poll did not move the watch's start point.
    db().exec(QStringLiteral("drop view t_rc_cx"));
    EXPECT_ANY_THROW(watch.poll(db(), at("2026-03-31 09:01:00")));
    db().exec(QStringLiteral("create view t_rc_cx as select ID, txtime, bz, mr from t_rc"));
    EXPECT_EQ(poll("2026-03-31 09:01:01"), QStringList{"查询失败时"});
}
