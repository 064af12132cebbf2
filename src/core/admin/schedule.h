#pragma once
// The schedule (t_rc): dated notes with a reminder time, some repeating daily; the
// start-up reminders of the main window; and the watch through which the till's timer
// learns which notes fell due since it last looked.
//
// Times are stored as "yyyy-MM-dd hh:mm:ss" text, so every comparison here is on text
// and a note at exactly 00:00:00 belongs to its own day.

#include "core/masterdata/listsql.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace syt::admin {

struct ScheduleNote {
    qint64 id = 0;
    QDateTime txtime;
    QString bz;
    bool mr = false;  // 每日提醒: repeats every day
};

// The list's period: notes whose time lies from `from` to `to`, both included, in time
// order.
ListSql ScheduleBetween(const QDateTime& from, const QDateTime& to);
// The reminder pop-up's rows: notes due after `after` up to `upTo` (included).
ListSql ScheduleDue(const QDateTime& after, const QDateTime& upTo);
// Today's notes for the start-up reminders, midnight included.
ListSql TodaySchedule(const QDate& today);
// Goods whose lower stock limit is set and not exceeded by the stock.
ListSql LowStockGoods();

QVector<ScheduleNote> ReadScheduleNotes(Db& db, const ListSql& list);
std::optional<ScheduleNote> FindScheduleNote(Db& db, qint64 id);
// Returns the new note's id. Nothing is validated: an empty text or a past time is kept.
qint64 AddScheduleNote(Db& db, const QDateTime& txtime, const QString& bz, bool mr);
void ModifyScheduleNote(Db& db, qint64 id, const QDateTime& txtime, const QString& bz, bool mr);
void DeleteScheduleNote(Db& db, qint64 id);

// Where a daily note due before `now` moves: today at its own time of day when that is
// still ahead of now, else tomorrow at that time.
QDateTime NextDailyTime(const QDateTime& txtime, const QDateTime& now);
// Moves every daily note whose time has passed (before now) to NextDailyTime, in one
// transaction. Returns how many moved.
int RollDailyNotes(Db& db, const QDateTime& now);

// The window of a reminder: the notes due after `after` up to `upTo`.
struct DueReminders {
    QDateTime after;
    QDateTime upTo;
    QVector<ScheduleNote> notes;
};

// What the till's timer asks every tick. Each poll covers the time since the last one, so
// a tick that came late (or not at all) loses nothing, and no second of it is looked at
// twice. While a reminder it returned is open (until done()), polls return nothing and
// the window stays where it was: the notes falling due meanwhile come with the next poll
// after done(), and a reminder never opens on top of another.
class ReminderWatch {
public:
    // Notes due from `start` on (start included) are reported.
    explicit ReminderWatch(const QDateTime& start);
    // The notes due since the last poll, or none when nothing fell due or a reminder is
    // still open. A failing query is thrown; the window then stays where it was.
    std::optional<DueReminders> poll(Db& db, const QDateTime& now);
    // The reminder poll() returned has closed.
    void done();
    bool showing() const { return m_showing; }

private:
    QDateTime m_last;  // everything up to here has been looked at
    bool m_showing = false;
};

}  // namespace syt::admin
