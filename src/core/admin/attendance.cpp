/*
 * Keeps staff attendance: shift times read from and written to config.ini's USERKQ section,
 * clock-ins and clock-outs in t_ygkq, approved overtime and leave in t_jbkq and t_qjkq, list
 * queries over those tables, and logged deletes. Every function that needs a shift's columns,
 * config keys or texts looks them up in the Shifts() table through ShiftInfoOf. Clock and
 * DeleteAttendanceRecord each do their reads and writes inside one Transaction. Approve writes its
 * row without a transaction of its own.
 */
#include "core/admin/attendance.h"

#include "core/admin/initialise.h"
#include "core/data/inifile.h"
#include "core/login/login.h"
#include "core/shell/oplog.h"
#include "core/util/numbers.h"

namespace syt::admin {

namespace {

const QString kSection = QStringLiteral("USERKQ");

// Zero-padded hh:mm:ss, so Clock can compare these strings as times: "08:05:00" > "08:00:00".
QString hms(const QTime& t)
{
    return t.toString(QStringLiteral("hh:mm:ss"));
}

// Daily, and any value not matched by the cases, maps to the daily table t_ygkq.
QString tableOf(AttendanceList list)
{
    switch (list) {
    case AttendanceList::Overtime:
        return QStringLiteral("t_jbkq");
    case AttendanceList::Leave:
        return QStringLiteral("t_qjkq");
    case AttendanceList::Daily:
        break;
    }
    return QStringLiteral("t_ygkq");
}

}  // namespace

const QVector<ShiftInfo>& Shifts()
{
    // Built once on first call. Early and Middle share the default 8:00 to 14:00, and Late runs
    // 14:00 to 22:00; these defaults apply only when config.ini holds no readable time.
    static const QVector<ShiftInfo> shifts = {
        {Shift::Early, QStringLiteral("swsb"), QStringLiteral("swxb"), QStringLiteral("SWSB"), QStringLiteral("SWXB"),
         QTime(8, 0), QTime(14, 0), QStringLiteral("早班上班"), QStringLiteral("早班下班")},
        {Shift::Middle, QStringLiteral("zwsb"), QStringLiteral("zwxb"), QStringLiteral("ZWSB"), QStringLiteral("ZWXB"),
         QTime(8, 0), QTime(14, 0), QStringLiteral("中班上班"), QStringLiteral("中班下班")},
        {Shift::Late, QStringLiteral("xwsb"), QStringLiteral("xwxb"), QStringLiteral("XWSB"), QStringLiteral("XWXB"),
         QTime(14, 0), QTime(22, 0), QStringLiteral("晚班上班"), QStringLiteral("晚班下班")},
    };
    return shifts;
}

const ShiftInfo& ShiftInfoOf(Shift shift)
{
    // Indexes the table by the enum's integer value with no range check, so each Shift's value
    // must equal its row's position: Early 0, Middle 1, Late 2.
    return Shifts()[int(shift)];
}

ClockTexts ClockTextsOf(Shift shift, ClockDirection direction)
{
    const ShiftInfo& s = ShiftInfoOf(shift);
    const bool in = direction == ClockDirection::In;
    ClockTexts t;
    t.confirm = QStringLiteral("确认进行") + (in ? s.inButton : s.outButton) + QStringLiteral("登记吗？");
    // The shift's name is the first two characters of its in-button text, e.g. 早班上班 gives 早班.
    const QString name = s.inButton.left(2);  // 早班, 中班, 晚班
    // Only Late's clock-in names the direction (晚班上班考勤已经登记); Early and Middle clock-ins read e.g.
    // 早班考勤已经登记.
    if (in)
        t.recorded = name + (shift == Shift::Late ? QStringLiteral("上班") : QString()) + QStringLiteral("考勤已经登记");
    else
        t.recorded = name + QStringLiteral("下班考勤已经登记");
    // The success text is set only for an Early clock-in and stays empty otherwise.
    if (shift == Shift::Early && in)
        t.success = QStringLiteral("登记成功！");
    return t;
}

QString WrongPasswordText()
{
    return QStringLiteral("密码错误,请重新输入");
}

ShiftTimes LoadShiftTimes(Shift shift)
{
    const ShiftInfo& s = ShiftInfoOf(shift);
    const IniFile ini = Config();
    auto read = [&](const QString& key, const QTime& fallback) {
        const QString v = ini.exists() ? ini.ReadString(kSection, key).trimmed() : QString();
        // Formats are tried in order, each first as a date-time and then as a bare time, and the
        // first valid parse wins: "8:30" fails H:mm:ss and then parses as H:mm to 08:30. An empty
        // or unparsable value, or a missing file, falls through to the fallback.
        for (const char* f : {"H:mm:ss", "H:mm", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm", "yyyy/M/d H:mm:ss"}) {
            const QDateTime d = QDateTime::fromString(v, QLatin1String(f));
            if (d.isValid())
                return d.time();
            const QTime t = QTime::fromString(v, QLatin1String(f));
            if (t.isValid())
                return t;
        }
        // Never set (config.ini is written at the first login): the usual shift.
        return fallback;
    };
    return {read(s.startKey, s.defaultStart), read(s.endKey, s.defaultEnd)};
}

void StoreShiftTime(Shift shift, ClockDirection end, const QTime& time)
{
    const ShiftInfo& s = ShiftInfoOf(shift);
    // In writes the shift's start key and Out its end key, as hh:mm:ss, which LoadShiftTimes reads
    // back with its first format.
    Config().WriteString(kSection, end == ClockDirection::In ? s.startKey : s.endKey, hms(time));
}

std::optional<AttendanceUser> CheckAttendanceUser(Db& db, const QString& userbh, const QString& password)
{
    const std::optional<LoginUser> u = CheckUser(db, userbh, password);
    if (!u)
        return std::nullopt;
    // The returned number is trimmed, so later lookups and inserts match stored numbers without
    // stray spaces.
    return AttendanceUser{userbh.trimmed(), u->name};
}

ClockResult Clock(Db& db, const AttendanceUser& user, Shift shift, ClockDirection direction, const ShiftTimes& times,
                  const QDateTime& now)
{
    const ShiftInfo& s = ShiftInfoOf(shift);
    const bool in = direction == ClockDirection::In;
    // Column names come from the fixed shift table.
    const QString column = in ? s.inColumn : s.outColumn;
    // cd counts late arrivals and zt counts early departures.
    const QString counter = in ? QStringLiteral("cd") : QStringLiteral("zt");
    const QString at = hms(now.time());
    // A clock-in later than the start is late, and a clock-out earlier than the end is early:
    // start 08:00, clock-in 08:05:00 counts, 08:00:00 does not.
    const bool counts = in ? at > hms(times.start) : at < hms(times.end);
    const QDate today = now.date();

    Transaction t(db);
    // Only the day's lowest-ID row is read, so any duplicate rows for the same day are ignored.
    Query q(db, QStringLiteral("select ID, %1 as v, %2 as n from t_ygkq where userbh=:a and gzrq=:b order by ID limit 1")
                    .arg(column, counter));
    q.bind(QStringLiteral(":a"), user.userbh).bind(QStringLiteral(":b"), today).exec();
    ClockResult result = ClockResult::Recorded;
    // No row yet for the day: one is inserted with the time and a counter of 1, or NULL when not
    // late or early.
    if (!q.next()) {
        db.exec(QStringLiteral("insert into t_ygkq(userbh, name, gzrq, %1, %2) values(:a, :n, :b, :t, :c)").arg(column, counter),
                {{QStringLiteral(":a"), user.userbh},
                 {QStringLiteral(":n"), user.name},
                 {QStringLiteral(":b"), today},
                 {QStringLiteral(":t"), at},
                 {QStringLiteral(":c"), counts ? QVariant(1) : QVariant()}});
        result = ClockResult::Created;
    } else if (!q.str(QStringLiteral("v")).isEmpty()) {
        return ClockResult::AlreadyRecorded;
    } else {
        const qint64 id = q.toInt64(QStringLiteral("ID"));
        const QVariant n = q.value(QStringLiteral("n"));
        // A NULL counter reads as 0 through toInt, so a first late or early mark becomes 1.
        const QVariant count = counts ? QVariant(n.toInt() + 1) : n;
        db.exec(QStringLiteral("update t_ygkq set %1=:t, %2=:c where ID=:id").arg(column, counter),
                {{QStringLiteral(":t"), at}, {QStringLiteral(":c"), count}, {QStringLiteral(":id"), id}});
    }
    t.commit();
    return result;
}

ApprovalResult Approve(Db& db, const Approval& a)
{
    const bool overtime = a.kind == ApprovalKind::Overtime;
    const QString what = overtime ? QStringLiteral("加班时间") : QStringLiteral("请假时间");
    // Checked in order: approver, then hours, then employee; the first failure's message is
    // returned.
    if (a.approver.trimmed().isEmpty())
        return {ApprovalResult::MissingApprover, QStringLiteral("请输入批准人")};
    const QString hoursText = a.hours.trimmed();
    if (hoursText.isEmpty())
        return {ApprovalResult::BadHours, QStringLiteral("请输入") + what};
    bool ok = false;
    const double hours = StrToFloat(hoursText, &ok);
    // The negated comparison also rejects NaN, which fails hours > 0.
    if (!ok || !(hours > 0))
        return {ApprovalResult::BadHours, what + QStringLiteral("必须是大于0的小时数，请重新输入")};
    const QString userbh = a.userbh.trimmed();
    Query u(db, QStringLiteral("select name from t_user_info where userbh=:a order by userid limit 1"));
    u.bind(QStringLiteral(":a"), userbh).exec();
    // A blank number is refused even though the query has already run with it; otherwise the name
    // comes from the lowest-userid user with that number.
    if (userbh.isEmpty() || !u.next())
        return {ApprovalResult::UnknownEmployee, QStringLiteral("请输入有效员工编号")};
    const QString name = u.str(QStringLiteral("name"));
    // The hours and reason columns are chosen by kind: jbsj and jbyy for overtime, qjsj and qjyy
    // for leave.
    db.exec(QStringLiteral("insert into %1(userbh, name, gzrq, %2, %3, pzr) values(:a, :n, :d, :h, :r, :p)")
                .arg(tableOf(overtime ? AttendanceList::Overtime : AttendanceList::Leave),
                     overtime ? QStringLiteral("jbsj") : QStringLiteral("qjsj"),
                     overtime ? QStringLiteral("jbyy") : QStringLiteral("qjyy")),
            {{QStringLiteral(":a"), userbh},
             {QStringLiteral(":n"), name},
             {QStringLiteral(":d"), a.day},
             {QStringLiteral(":h"), hours},
             {QStringLiteral(":r"), a.reason.trimmed()},
             {QStringLiteral(":p"), a.approver.trimmed()}});
    return {};
}

ListSql AttendanceListSql(AttendanceList list, const QDateTime& start, const QDateTime& end, const QString& userbh)
{
    // BETWEEN includes both ends.
    ListSql s{QStringLiteral("select * from %1 where gzrq between :a and :b").arg(tableOf(list)),
              {{QStringLiteral(":a"), start}, {QStringLiteral(":b"), end}}};
    // The employee filter is added only for a non-blank number, so an empty one lists everyone.
    if (!userbh.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" and userbh=:c");
        s.params << std::pair{QStringLiteral(":c"), QVariant(userbh.trimmed())};
    }
    s.sql += QStringLiteral(" order by gzrq, ID");
    return s;
}

ListSql AttendanceListAll(AttendanceList list)
{
    return {QStringLiteral("select * from %1 order by gzrq, ID").arg(tableOf(list)), {}};
}

QString DeleteQuestion(AttendanceList list)
{
    switch (list) {
    case AttendanceList::Overtime:
        return QStringLiteral("确定删除本条加班记录吗？");
    case AttendanceList::Leave:
        return QStringLiteral("确定删除本条请假记录吗？");
    case AttendanceList::Daily:
        break;
    }
    return QStringLiteral("确定删除本条考勤记录吗？");
}

QString DeleteLogText(AttendanceList list, const QString& name, const QDate& day, int late, int early)
{
    // The day is shown at midnight through DateTimeText.
    const QString head = QStringLiteral("删除员工") + name + DateTimeText(QDateTime(day, QTime(0, 0)));
    switch (list) {
    case AttendanceList::Overtime:
        return head + QStringLiteral("的加班记录");
    case AttendanceList::Leave:
        return head + QStringLiteral("的请假记录");
    case AttendanceList::Daily:
        break;
    }
    return head + QStringLiteral("的考勤记录(迟到:%1次,早退:%2)").arg(late).arg(early);
}

bool DeleteAttendanceRecord(Db& db, AttendanceList list, qint64 id, int operatorId, const QDateTime& now)
{
    const QString table = tableOf(list);
    Transaction t(db);
    Query q(db, QStringLiteral("select * from %1 where ID=:id").arg(table));
    q.bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return false;
    // gzrq is read as text and its first ten characters parsed as yyyy-MM-dd; any other form gives
    // an invalid date.
    const QDate day = QDate::fromString(q.str(QStringLiteral("gzrq")).left(10), QStringLiteral("yyyy-MM-dd"));
    const bool daily = list == AttendanceList::Daily;
    // Late and early counts exist only in daily records; overtime and leave pass 0, which their
    // texts do not use.
    const QString text = DeleteLogText(list, q.str(QStringLiteral("name")), day,
                                       daily ? q.toInt(QStringLiteral("cd")) : 0, daily ? q.toInt(QStringLiteral("zt")) : 0);
    // The log entry is written before the delete, and both are committed together; an unknown ID
    // returns false with nothing written.
    AppendLog(db, operatorId, text, now);
    db.exec(QStringLiteral("delete from %1 where ID=:id").arg(table), {{QStringLiteral(":id"), id}});
    t.commit();
    return true;
}

}  // namespace syt::admin
