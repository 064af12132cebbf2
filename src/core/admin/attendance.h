#pragma once
// Employee attendance: clocking in and out of three shifts (one t_ygkq row per employee and
// work day, each time written once), approved overtime (t_jbkq) and leave (t_qjkq), the
// lists by period, and the logged delete of a record. Shift times are per workstation in
// config.ini [USERKQ].

#include "core/data/db.h"
#include "core/masterdata/listsql.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVector>
#include <optional>

namespace syt::admin {

enum class Shift { Early, Middle, Late };
enum class ClockDirection { In, Out };

struct ShiftInfo {
    Shift shift;
    QString inColumn, outColumn;    // swsb/swxb, zwsb/zwxb, xwsb/xwxb
    QString startKey, endKey;       // [USERKQ] SWSB/SWXB, ZWSB/ZWXB, XWSB/XWXB
    QTime defaultStart, defaultEnd; // when none is set
    QString inButton, outButton;    // "早班上班", "早班下班"
};
const QVector<ShiftInfo>& Shifts();
const ShiftInfo& ShiftInfoOf(Shift shift);

// The texts of one clock button.
struct ClockTexts {
    QString confirm;   // "确认进行早班上班登记吗？"
    QString recorded;  // "早班考勤已经登记"
    QString success;   // "登记成功！" (early clock-in only), else empty
};
ClockTexts ClockTextsOf(Shift shift, ClockDirection direction);
QString WrongPasswordText();  // "密码错误,请重新输入"

struct ShiftTimes {
    QTime start;
    QTime end;
};
// The shift's times from config.ini; a key that is missing, empty or no time gives the
// shift's usual time (defaultStart, defaultEnd). A key may hold a date-time; its time counts.
ShiftTimes LoadShiftTimes(Shift shift);
// Writes one end of the shift as "hh:mm:ss" (config.ini is created when missing).
void StoreShiftTime(Shift shift, ClockDirection end, const QTime& time);

struct AttendanceUser {
    QString userbh;
    QString name;
};
// The employee whose number (trimmed) and password (trimmed) the login accepts.
std::optional<AttendanceUser> CheckAttendanceUser(Db& db, const QString& userbh, const QString& password);

enum class ClockResult { Created, Recorded, AlreadyRecorded };
// Clocks the employee in or out of the shift at now: finds (or makes) the day's row, and
// writes the time into an empty column: a clock-in after the shift's start counts one more
// late arrival (cd), a clock-out before its end one more early departure (zt); the same
// second is on time. A filled column is left as it is. One transaction.
ClockResult Clock(Db& db, const AttendanceUser& user, Shift shift, ClockDirection direction, const ShiftTimes& times,
                  const QDateTime& now);

enum class ApprovalKind { Overtime, Leave };

struct Approval {
    ApprovalKind kind = ApprovalKind::Overtime;
    QString userbh;
    QDate day;
    QString hours;  // as typed
    QString reason;
    QString approver;
};

struct ApprovalResult {
    enum Status { Saved, MissingApprover, BadHours, UnknownEmployee };
    Status status = Saved;
    QString message;  // the box to show; empty when saved
    bool ok() const { return status == Saved; }
};
// Records approved overtime or leave, checked in this order: an approver, hours that are a
// number above 0, an employee with that number.
ApprovalResult Approve(Db& db, const Approval& a);

enum class AttendanceList { Daily, Overtime, Leave };
// The rows of the list whose work day lies in the period, of one employee when userbh
// (trimmed) is not empty.
ListSql AttendanceListSql(AttendanceList list, const QDateTime& start, const QDateTime& end, const QString& userbh);
// Every row of the list, as it shows after an approval (the new row whatever its day).
ListSql AttendanceListAll(AttendanceList list);

// "确定删除本条考勤记录吗？" and the overtime and leave forms.
QString DeleteQuestion(AttendanceList list);
// Deletes the record ID of the list with its t_log row, in one transaction. Returns false
// when there was no such record. Throws DbError (nothing removed).
bool DeleteAttendanceRecord(Db& db, AttendanceList list, qint64 id, int operatorId, const QDateTime& now);
// The log text of a deleted record.
QString DeleteLogText(AttendanceList list, const QString& name, const QDate& day, int late, int early);

}  // namespace syt::admin
