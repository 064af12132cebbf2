/*
 * Reads and writes the schedule table t_rc and builds the list queries over it and t_rc_cx. Every
 * time that is bound or written is first cut to whole seconds by whole(), and times read back are
 * parsed from their first 19 characters. RollDailyNotes moves passed daily notes forward through
 * NextDailyTime inside one transaction. ReminderWatch keeps the last second it looked at and a
 * showing flag, so after poll returns notes, done() must be called before another poll can return
 * any.
 */
#include "core/admin/schedule.h"

#include "core/data/db.h"

#include <QTime>

namespace syt::admin {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QDateTime parseTime(const QString& text)
{
    // 19 is the length of "yyyy-MM-dd hh:mm:ss"; text that does not parse gives an invalid
    // QDateTime, which RollDailyNotes leaves alone.
    return QDateTime::fromString(text.left(19), kFormat);
}

// Seconds only: the stored text has none finer.
QDateTime whole(const QDateTime& t)
{
    // This drops milliseconds, so 10:15:30.750 becomes 10:15:30, and a bound of that second then
    // matches a note stored at 10:15:30.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

ScheduleNote noteOf(const Query& q)
{
    ScheduleNote n;
    n.id = q.toInt64(QStringLiteral("ID"));
    n.txtime = parseTime(q.str(QStringLiteral("txtime")));
    n.bz = q.str(QStringLiteral("bz"));
    n.mr = q.flag(QStringLiteral("mr"));
    return n;
}

}  // namespace

ListSql ScheduleBetween(const QDateTime& from, const QDateTime& to)
{
    return {QStringLiteral("select * from t_rc where txtime between :a and :b order by txtime, ID"),
            {{QStringLiteral(":a"), whole(from)}, {QStringLiteral(":b"), whole(to)}}};
}

ListSql ScheduleDue(const QDateTime& after, const QDateTime& upTo)
{
    // The lower bound is strict and the upper one inclusive, so back-to-back windows (08:59:59,
    // 09:00:05] and (09:00:05, 09:00:10] cover each second exactly once.
    return {QStringLiteral("select * from t_rc_cx where txtime>:a and txtime<=:b order by txtime, ID"),
            {{QStringLiteral(":a"), whole(after)}, {QStringLiteral(":b"), whole(upTo)}}};
}

ListSql TodaySchedule(const QDate& today)
{
    // Because times are whole seconds, 23:59:59 is the last possible time of the day, and a note
    // at that second is still listed.
    return ScheduleBetween(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
}

ListSql LowStockGoods()
{
    // Here kcxx<>0 leaves out goods with no limit set. With a limit of 5, a stock of 5 is listed
    // and a stock of 6 is not.
    return {QStringLiteral("select * from t_stock_detail where kcxx>=total and kcxx<>0"), {}};
}

QVector<ScheduleNote> ReadScheduleNotes(Db& db, const ListSql& list)
{
    QVector<ScheduleNote> v;
    Query q(db, list.sql);
    q.bind(list.params).exec();
    while (q.next())
        v << noteOf(q);
    return v;
}

std::optional<ScheduleNote> FindScheduleNote(Db& db, qint64 id)
{
    const QVector<ScheduleNote> v =
        ReadScheduleNotes(db, {QStringLiteral("select * from t_rc where ID=:id"), {{QStringLiteral(":id"), id}}});
    // When no row has that ID the result is empty; otherwise the first row read is returned.
    if (v.isEmpty())
        return std::nullopt;
    return v.first();
}

qint64 AddScheduleNote(Db& db, const QDateTime& txtime, const QString& bz, bool mr)
{
    Query q(db, QStringLiteral("insert into t_rc(txtime,bz,mr) values(:t,:b,:m)"));
    q.bind(QStringLiteral(":t"), whole(txtime)).bind(QStringLiteral(":b"), bz).bind(QStringLiteral(":m"), mr).exec();
    return q.lastInsertId().toLongLong();
}

void ModifyScheduleNote(Db& db, qint64 id, const QDateTime& txtime, const QString& bz, bool mr)
{
    // The number of rows changed is not checked, so an id with no row changes nothing and raises
    // no error.
    db.exec(QStringLiteral("update t_rc set txtime=:t, bz=:b, mr=:m where ID=:id"),
            {{QStringLiteral(":t"), whole(txtime)},
             {QStringLiteral(":b"), bz},
             {QStringLiteral(":m"), mr},
             {QStringLiteral(":id"), id}});
}

void DeleteScheduleNote(Db& db, qint64 id)
{
    db.exec(QStringLiteral("delete from t_rc where ID=:id"), {{QStringLiteral(":id"), id}});
}

QDateTime NextDailyTime(const QDateTime& txtime, const QDateTime& now)
{
    const QDateTime today(now.date(), txtime.time());
    // Only the time of day of txtime is used. For a note at 08:00: if now is 07:30 it moves to
    // today at 08:00, and if now is 09:00 or exactly 08:00 it moves to tomorrow at 08:00, because
    // today > now must hold strictly.
    return today > now ? today : QDateTime(now.date().addDays(1), txtime.time());
}

int RollDailyNotes(Db& db, const QDateTime& now)
{
    // The same cut second serves as the query bound and as now for NextDailyTime, so the new time
    // is always later than the bound the note was found by.
    const QDateTime at = whole(now);
    Transaction t(db);
    const QVector<ScheduleNote> due = ReadScheduleNotes(
        db, {QStringLiteral("select * from t_rc where txtime<:a and mr<>0 order by ID"), {{QStringLiteral(":a"), at}}});
    int moved = 0;
    for (const ScheduleNote& n : due) {
        if (!n.txtime.isValid())
            continue;  // a time this program did not write stays as it is
        moved += db.exec(QStringLiteral("update t_rc set txtime=:t where ID=:id"),
                {{QStringLiteral(":t"), NextDailyTime(n.txtime, at)}, {QStringLiteral(":id"), n.id}});
    }
    // The read and every update happen inside t, which is committed only after the whole loop.
    t.commit();
    return moved;
}

// Starting one second early lets the first poll's strict lower bound still take notes due exactly
// at start: with a start of 09:00:00, m_last is 08:59:59.
ReminderWatch::ReminderWatch(const QDateTime& start) : m_last(whole(start).addSecs(-1)) {}

std::optional<DueReminders> ReminderWatch::poll(Db& db, const QDateTime& now)
{
    const QDateTime upTo = whole(now);
    // Nothing is queried and m_last stays put while a reminder is open, or when the clock has not
    // moved past m_last (the same second, or a clock set back).
    if (m_showing || upTo <= m_last)
        return std::nullopt;
    // The query runs before m_last moves, so if it throws, the next poll asks for the same window
    // again.
    DueReminders due{m_last, upTo, ReadScheduleNotes(db, ScheduleDue(m_last, upTo))};
    // m_last advances even when nothing was due, so seconds without notes are never queried twice.
    m_last = upTo;
    if (due.notes.isEmpty())
        return std::nullopt;
    m_showing = true;
    return due;
}

void ReminderWatch::done()
{
    m_showing = false;
}

}  // namespace syt::admin
