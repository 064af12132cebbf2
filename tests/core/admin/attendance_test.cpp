// Employee attendance: clocking with the late and early counts, shift times, overtime and
// leave, the lists and the logged delete.
#include "core/admin/attendance.h"
#include "core/data/inifile.h"
#include "core/login/login.h"
#include "core/shell/passwords.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::admin;

namespace {

// A fixed day lets the stored gzrq and log dates be compared as literal strings. addDays gives the
// following days.
const QDate kDay(2024, 6, 3);

// Builds a date-time at the given hour, minute and second on kDay unless another day is passed.
QDateTime at(int h, int m, int s, const QDate& day = kDay)
{
    return QDateTime(day, QTime(h, m, s));
}

class AttendanceTest : public syt::test::ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Clears failures from earlier tests so each test's password checks start fresh.
        ResetLoginFailures();
        // Hashing costs tens of milliseconds: once for every test.
        static const QString hash = HashPassword(QStringLiteral("abc"));
        // The clerk has userid 5, userbh 005 and the hash of abc, matching clerk below.
        db().exec(QStringLiteral("insert into t_user_info(userid, userbh, name, pass) values(5, '005', '店员甲', :p)"),
                  {{QStringLiteral(":p"), hash}});
    }
    // Reads the first t_ygkq row of the userbh into a map keyed by field name. With no row the map
    // is empty.
    QVariantMap today(const QString& userbh = QStringLiteral("005"))
    {
        Query q(db(), QStringLiteral("select * from t_ygkq where userbh=:a"));
        q.bind(QStringLiteral(":a"), userbh).exec();
        QVariantMap m;
        if (q.next())
            for (const QString& f : q.fieldNames())
                m.insert(f, q.value(f));
        return m;
    }
    const AttendanceUser clerk{QStringLiteral("005"), QStringLiteral("店员甲")};
    // The early shift runs 8:00 to 14:00 and the late shift 14:00 to 22:00.
    const ShiftTimes early{QTime(8, 0), QTime(14, 0)};
    const ShiftTimes late{QTime(14, 0), QTime(22, 0)};
    // For the fixture's life the login delay becomes a no-op, so failed checks do not wait.
    ScopedHook<LoginDelay> noWait{&SetLoginDelay, [](int) {}};
};

TEST_F(AttendanceTest, ThePasswordIsCheckedAgainstTheStoredHash)
{
    // Both the number and the password are accepted with surrounding spaces.
    const std::optional<AttendanceUser> u = CheckAttendanceUser(db(), QStringLiteral(" 005 "), QStringLiteral(" abc "));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->userbh, QStringLiteral("005"));
    EXPECT_EQ(u->name, QStringLiteral("店员甲"));
    // A wrong password and an unknown number both give no user.
    EXPECT_FALSE(CheckAttendanceUser(db(), QStringLiteral("005"), QStringLiteral("abd")));
    EXPECT_FALSE(CheckAttendanceUser(db(), QStringLiteral("009"), QStringLiteral("abc")));
    // The stored hash is no password.
    const QString hash = db().scalar(QStringLiteral("select pass from t_user_info where userid=5")).toString();
    EXPECT_FALSE(CheckAttendanceUser(db(), QStringLiteral("005"), hash));
}

TEST_F(AttendanceTest, ClockingInAtTheStartSecondIsOnTimeAndOneSecondLaterIsLate)
{
    // The first clock of the day creates the row. An arrival at exactly 8:00:00 leaves cd null,
    // and gzrq is the day at midnight.
    EXPECT_EQ(Clock(db(), clerk, Shift::Early, ClockDirection::In, early, at(8, 0, 0)), ClockResult::Created);
    QVariantMap r = today();
    EXPECT_EQ(r["swsb"].toString(), QStringLiteral("08:00:00"));
    EXPECT_EQ(r["name"].toString(), QStringLiteral("店员甲"));
    EXPECT_EQ(r["gzrq"].toString(), QStringLiteral("2024-06-03 00:00:00"));
    EXPECT_TRUE(r["cd"].isNull());

    db().exec(QStringLiteral("delete from t_ygkq"));
    // Arriving one second after the start counts one late.
    Clock(db(), clerk, Shift::Early, ClockDirection::In, early, at(8, 0, 1));
    EXPECT_EQ(today()["cd"].toInt(), 1);

    // Late for the late shift too: two on that day's row.
    EXPECT_EQ(Clock(db(), clerk, Shift::Late, ClockDirection::In, late, at(14, 5, 0)), ClockResult::Recorded);
    EXPECT_EQ(today()["cd"].toInt(), 2);
    EXPECT_EQ(today()["xwsb"].toString(), QStringLiteral("14:05:00"));

    // Leaving before the end counts as early, at the end second it does not.
    Clock(db(), clerk, Shift::Early, ClockDirection::Out, early, at(13, 59, 59));
    // 13:59:59 is before the early end and counts one early leave in zt. 22:00:00 equals the late
    // end and adds none, and all of it stays on one row.
    Clock(db(), clerk, Shift::Late, ClockDirection::Out, late, at(22, 0, 0));
    r = today();
    EXPECT_EQ(r["zt"].toInt(), 1);
    EXPECT_EQ(r["swxb"].toString(), QStringLiteral("13:59:59"));
    EXPECT_EQ(r["xwxb"].toString(), QStringLiteral("22:00:00"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_ygkq")).toInt(), 1);
}

TEST_F(AttendanceTest, ATimeIsWrittenOnceAndAClockOutAloneMakesTheDaysRow)
{
    // A clock-out with no row yet still creates the day's row, with the clock-in time left null.
    EXPECT_EQ(Clock(db(), clerk, Shift::Middle, ClockDirection::Out, early, at(15, 0, 0)), ClockResult::Created);
    QVariantMap r = today();
    EXPECT_EQ(r["zwxb"].toString(), QStringLiteral("15:00:00"));
    EXPECT_TRUE(r["zwsb"].isNull());
    // A second clock-out of the same shift and day keeps the first time and reports
    // AlreadyRecorded.
    EXPECT_EQ(Clock(db(), clerk, Shift::Middle, ClockDirection::Out, early, at(16, 0, 0)), ClockResult::AlreadyRecorded);
    EXPECT_EQ(today()["zwxb"].toString(), QStringLiteral("15:00:00"));
    // The next day has a row of its own.
    Clock(db(), clerk, Shift::Middle, ClockDirection::Out, early, at(15, 0, 0, kDay.addDays(1)));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_ygkq")).toInt(), 2);
}

TEST_F(AttendanceTest, ClockTextsOfTheSixButtons)
{
    // Confirm, recorded and success texts depend on shift and direction. The late clock-out has no
    // success text.
    EXPECT_EQ(ClockTextsOf(Shift::Early, ClockDirection::In).confirm, QStringLiteral("确认进行早班上班登记吗？"));
    EXPECT_EQ(ClockTextsOf(Shift::Early, ClockDirection::In).recorded, QStringLiteral("早班考勤已经登记"));
    EXPECT_EQ(ClockTextsOf(Shift::Early, ClockDirection::In).success, QStringLiteral("登记成功！"));
    EXPECT_EQ(ClockTextsOf(Shift::Early, ClockDirection::Out).recorded, QStringLiteral("早班下班考勤已经登记"));
    EXPECT_EQ(ClockTextsOf(Shift::Middle, ClockDirection::In).recorded, QStringLiteral("中班考勤已经登记"));
    EXPECT_EQ(ClockTextsOf(Shift::Late, ClockDirection::In).recorded, QStringLiteral("晚班上班考勤已经登记"));
    EXPECT_EQ(ClockTextsOf(Shift::Late, ClockDirection::Out).confirm, QStringLiteral("确认进行晚班下班登记吗？"));
    EXPECT_TRUE(ClockTextsOf(Shift::Late, ClockDirection::Out).success.isEmpty());
}

TEST_F(AttendanceTest, ShiftTimesComeFromConfigOrTheirDefaults)
{
    // Without stored keys, the late shift starts at 14:00 and the middle shift ends at 14:00.
    EXPECT_EQ(LoadShiftTimes(Shift::Late).start, QTime(14, 0));
    EXPECT_EQ(LoadShiftTimes(Shift::Middle).end, QTime(14, 0));
    // StoreShiftTime writes the late start as an HH:mm:ss text under USERKQ/XWSB.
    StoreShiftTime(Shift::Late, ClockDirection::In, QTime(13, 30, 5));
    Config().WriteString(QStringLiteral("USERKQ"), QStringLiteral("XWXB"), QStringLiteral("2024-01-01 21:45:00"));
    Config().WriteString(QStringLiteral("USERKQ"), QStringLiteral("SWSB"), QStringLiteral("早上"));
    EXPECT_EQ(Config().ReadString(QStringLiteral("USERKQ"), QStringLiteral("XWSB")), QStringLiteral("13:30:05"));
    const ShiftTimes t = LoadShiftTimes(Shift::Late);
    EXPECT_EQ(t.start, QTime(13, 30, 5));
    // A full date-time text in XWXB is read for its time, 21:45.
    EXPECT_EQ(t.end, QTime(21, 45));
    // With config.ini there, a key never set or not a time is the usual shift, never the
    // moment the screen opened.
    EXPECT_EQ(LoadShiftTimes(Shift::Early).start, QTime(8, 0));
    EXPECT_EQ(LoadShiftTimes(Shift::Early).end, QTime(14, 0));
}

TEST_F(AttendanceTest, OvertimeAndLeaveAreCheckedThenRecorded)
{
    // Each case gives the expected status and message. Saved cases expect an empty message.
    struct Case {
        ApprovalKind kind;
        QString userbh, hours, approver;
        ApprovalResult::Status status;
        QString message;
    };
    const QVector<Case> cases = {
        {ApprovalKind::Overtime, QStringLiteral("005"), QStringLiteral("2"), QStringLiteral(" "), ApprovalResult::MissingApprover, QStringLiteral("请输入批准人")},
        {ApprovalKind::Overtime, QStringLiteral("005"), QStringLiteral(""), QStringLiteral("王"), ApprovalResult::BadHours, QStringLiteral("请输入加班时间")},
        {ApprovalKind::Leave, QStringLiteral("005"), QStringLiteral(" "), QStringLiteral("王"), ApprovalResult::BadHours, QStringLiteral("请输入请假时间")},
        {ApprovalKind::Overtime, QStringLiteral("005"), QStringLiteral("0"), QStringLiteral("王"), ApprovalResult::BadHours, QStringLiteral("加班时间必须是大于0的小时数，请重新输入")},
        {ApprovalKind::Overtime, QStringLiteral("005"), QStringLiteral("-2"), QStringLiteral("王"), ApprovalResult::BadHours, QStringLiteral("加班时间必须是大于0的小时数，请重新输入")},
        {ApprovalKind::Leave, QStringLiteral("005"), QStringLiteral("两"), QStringLiteral("王"), ApprovalResult::BadHours, QStringLiteral("请假时间必须是大于0的小时数，请重新输入")},
        {ApprovalKind::Leave, QStringLiteral("404"), QStringLiteral("2"), QStringLiteral("王"), ApprovalResult::UnknownEmployee, QStringLiteral("请输入有效员工编号")},
        {ApprovalKind::Overtime, QStringLiteral(" 005 "), QStringLiteral("2.5"), QStringLiteral(" 王 "), ApprovalResult::Saved, QString()},
        {ApprovalKind::Leave, QStringLiteral("005"), QStringLiteral("4"), QStringLiteral("李"), ApprovalResult::Saved, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The reason is passed with spaces and stored trimmed, as checked below.
        const ApprovalResult r = Approve(db(), {c.kind, c.userbh, kDay, c.hours, QStringLiteral(" 调休 "), c.approver});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
    }
    Query o(db(), QStringLiteral("select * from t_jbkq"));
    o.exec();
    // Only the saved overtime case wrote t_jbkq, with trimmed userbh and approver and 2.5 hours.
    ASSERT_TRUE(o.next());
    EXPECT_EQ(o.str(QStringLiteral("userbh")), QStringLiteral("005"));
    EXPECT_EQ(o.str(QStringLiteral("name")), QStringLiteral("店员甲"));
    EXPECT_EQ(o.str(QStringLiteral("gzrq")), QStringLiteral("2024-06-03 00:00:00"));
    EXPECT_DOUBLE_EQ(o.dbl(QStringLiteral("jbsj")), 2.5);
    EXPECT_EQ(o.str(QStringLiteral("jbyy")), QStringLiteral("调休"));
    EXPECT_EQ(o.str(QStringLiteral("pzr")), QStringLiteral("王"));
    EXPECT_FALSE(o.next());
    // The saved leave case wrote 4 hours to t_qjkq.
    EXPECT_EQ(db().scalar(QStringLiteral("select qjsj from t_qjkq")).toDouble(), 4);
}

TEST_F(AttendanceTest, ListsTakeThePeriodAndTheEmployee)
{
    // A second employee, without a password, gives the employee filter something to exclude.
    db().exec(QStringLiteral("insert into t_user_info(userid, userbh, name) values(6, '006', '店员乙')"));
    for (const char* who : {"005", "006"})
        for (int d = 0; d < 3; ++d)
            Approve(db(), {ApprovalKind::Leave, QString::fromLatin1(who), kDay.addDays(d), QStringLiteral("1"), {}, QStringLiteral("王")});
    // Counts the rows the list query returns with its bound parameters.
    auto rows = [&](const ListSql& s) {
        Query q(db(), s.sql);
        q.bind(s.params).exec();
        int n = 0;
        while (q.next())
            ++n;
        return n;
    };
    const QDateTime from(kDay, QTime(0, 0));
    const QDateTime to(kDay.addDays(1), QTime(23, 59, 59));
    // The period covers kDay and the next day: 2 leave rows for each of the 2 employees make 4.
    // The trimmed 006 filter keeps 2, and no overtime was entered.
    EXPECT_EQ(rows(AttendanceListSql(AttendanceList::Leave, from, to, QString())), 4);
    EXPECT_EQ(rows(AttendanceListSql(AttendanceList::Leave, from, to, QStringLiteral(" 006 "))), 2);
    EXPECT_EQ(rows(AttendanceListSql(AttendanceList::Overtime, from, to, QString())), 0);
}

TEST_F(AttendanceTest, ADeleteGoesWithItsLogRow)
{
    // Clocking in at 9:00 is late and out at 12:00 is early, which gives the 1 and 1 in the log
    // text.
    Clock(db(), clerk, Shift::Early, ClockDirection::In, early, at(9, 0, 0));
    Clock(db(), clerk, Shift::Early, ClockDirection::Out, early, at(12, 0, 0));
    Approve(db(), {ApprovalKind::Leave, QStringLiteral("005"), kDay, QStringLiteral("3"), {}, QStringLiteral("王")});
    const qint64 day = db().scalar(QStringLiteral("select ID from t_ygkq")).toLongLong();
    const qint64 leave = db().scalar(QStringLiteral("select ID from t_qjkq")).toLongLong();
    const QDateTime now = at(18, 0, 0);
    // The operator id 1 becomes the log's userid, and now becomes its czrq.
    EXPECT_TRUE(DeleteAttendanceRecord(db(), AttendanceList::Daily, day, 1, now));
    EXPECT_TRUE(DeleteAttendanceRecord(db(), AttendanceList::Leave, leave, 1, now));
    // A record already deleted returns false and logs nothing, so the log holds exactly two rows.
    EXPECT_FALSE(DeleteAttendanceRecord(db(), AttendanceList::Leave, leave, 1, now));
    Query log(db(), QStringLiteral("select czzy, userid, czrq from t_log order by ID"));
    log.exec();
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.str(QStringLiteral("czzy")), QStringLiteral("删除员工店员甲2024-06-03的考勤记录(迟到:1次,早退:1)"));
    EXPECT_EQ(log.toInt(QStringLiteral("userid")), 1);
    EXPECT_EQ(log.str(QStringLiteral("czrq")), QStringLiteral("2024-06-03 18:00:00"));
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.str(QStringLiteral("czzy")), QStringLiteral("删除员工店员甲2024-06-03的请假记录"));
    EXPECT_FALSE(log.next());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_ygkq")).toInt(), 0);
    EXPECT_EQ(DeleteQuestion(AttendanceList::Overtime), QStringLiteral("确定删除本条加班记录吗？"));
}

}  // namespace
