// The schedule list and its note editor as the user drives them, and the reminder the
// till's timer opens.
#include "core/admin/schedule.h"
#include "core/admin/schedule_list.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/admin/f_rc.h"
#include "ui/admin/f_rc_wh.h"
#include "ui/admin/screens.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::admin;
using namespace syt::ui;
using syt::test::child;

namespace {

// Drives the schedule list screen Tt_rc and its note editor by clicking named child widgets, with
// the clock hooked to a fixed evening, 2026-03-31 20:00:00, so today's list and the rolling of
// daily notes come out the same each run. OpenCapture catches each editor the list opens, runs the
// given lambda on it and returns that lambda's result as the dialog's. MsgCapture answers message
// boxes in the order given. The last test builds a reminder period with ReminderWatch::poll and
// opens the same screen by class name, which works only after RegisterAdminScreens.
const QDateTime kNow(QDate(2026, 3, 31), QTime(20, 0, 0));

QDateTime at(const char* text)
{
    // Only the full "yyyy-MM-dd hh:mm:ss" form parses; any other text gives an invalid QDateTime.
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

class ScheduleScreensTest : public test::ShopTest {
protected:
    // Reads the "bz" column of every grid row in display order, so a comparison checks both which
    // notes show and their order.
    QStringList listed(Tt_rc& w)
    {
        QStringList v;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            v << w.grid()->rows()->value(r, QStringLiteral("bz")).toString();
        return v;
    }
    // Lives as long as each test, so every clock read inside the screens and schedule functions
    // returns kNow unless a nested ScopedHook replaces it.
    ScopedHook<ClockHook> clock{&SetClock, ClockHook([] { return kNow; })};
};

}  // namespace

TEST_F(ScheduleScreensTest, TheListAddsEditsAndDeletesNotesAndRollsDailyNotesWhenItCloses)
{
    AddScheduleNote(Db::main(), at("2026-03-31 00:00:00"), QStringLiteral("午夜"), false);
    const qint64 daily = AddScheduleNote(Db::main(), at("2026-03-31 09:00:00"), QStringLiteral("每天九点"), true);
    AddScheduleNote(Db::main(), at("2026-04-02 09:00:00"), QStringLiteral("后天"), false);

    Tt_rc w(reports::ReportOpen{1, {}, {}, -1});
    w.show();
    // At first only the two notes dated 2026-03-31 show; the note of 04-02 is not listed.
    EXPECT_EQ(listed(w), QStringList({"午夜", "每天九点"}));
    EXPECT_EQ(w.grid()->rows()->value(1, QStringLiteral("mrtext")).toString(), QStringLiteral("√"));

    // 新增: the editor starts at the current time; the list then shows every note.
    {
        MsgCapture msgs;
        OpenCapture editor([](QDialog& d) {
            d.show();
            EXPECT_EQ(child<QDateTimeEdit>(d, "dtp1")->dateTime(), kNow);
            child<QDateTimeEdit>(d, "dtp1")->setDateTime(at("2026-03-31 21:30:00"));
            child<QPlainTextEdit>(d, "cxmm1")->setPlainText(QStringLiteral("盘点"));
            child<QCheckBox>(d, "chk1")->setChecked(true);
            child<QPushButton>(d, "btn1")->click();
            return d.result();
        });
        child<QPushButton>(w, "rzbtbtn1")->click();
        EXPECT_EQ(editor.opened(), QStringList{"Tt_rc_wh"});
        EXPECT_EQ(msgs.texts(), QStringList{"操作成功"});
        // After the save every note is listed in time order: 00:00, 09:00 and 21:30 today, then
        // the 04-02 note.
        EXPECT_EQ(listed(w), QStringList({"午夜", "每天九点", "盘点", "后天"}));
    }

    // 修改 on the focused row; 删除 asks, No keeps it, Yes deletes it.
    w.grid()->setCurrentRowIndex(0);
    {
        OpenCapture editor([](QDialog& d) {
            d.show();
            EXPECT_EQ(child<QPlainTextEdit>(d, "cxmm1")->toPlainText(), QStringLiteral("午夜"));
            child<QPlainTextEdit>(d, "cxmm1")->setPlainText(QStringLiteral("午夜改"));
            child<QPushButton>(d, "btn1")->click();
            return d.result();
        });
        MsgCapture msgs;
        child<QPushButton>(w, "rzbtbtn2")->click();
    }
    // The refresh after 修改 lists only today's three notes again; 后天 is no longer shown.
    EXPECT_EQ(listed(w), QStringList({"午夜改", "每天九点", "盘点"}));
    {
        // Answers are used in turn: No to the first delete question keeps three rows, and Yes to
        // the second deletes the focused row.
        MsgCapture msgs({QMessageBox::No, QMessageBox::Yes});
        w.grid()->setCurrentRowIndex(0);
        child<QPushButton>(w, "rzbtbtn3")->click();
        EXPECT_EQ(listed(w).size(), 3);
        child<QPushButton>(w, "rzbtbtn3")->click();
        EXPECT_EQ(listed(w), QStringList({"每天九点", "盘点"}));
        ASSERT_EQ(msgs.count(), 2);
        EXPECT_EQ(msgs.last().text, QStringLiteral("确定删除日程吗？"));
        EXPECT_EQ(msgs.last().caption, QStringLiteral("小提示"));
    }

    // Closing moves the passed daily note to tomorrow; the one of 21:30 is still ahead today.
    w.close();
    EXPECT_EQ(FindScheduleNote(Db::main(), daily)->txtime, at("2026-04-01 09:00:00"));
    // With 午夜改 deleted and the daily note moved to tomorrow, 盘点 is the first of today's notes.
    EXPECT_EQ(ReadScheduleNotes(Db::main(), TodaySchedule(kNow.date())).value(0).bz, QStringLiteral("盘点"));
}

TEST_F(ScheduleScreensTest, AnEmptyListEditsAndDeletesNothing)
{
    Tt_rc w(reports::ReportOpen{1, {}, {}, -1});
    w.show();
    MsgCapture msgs;
    OpenCapture editors;
    child<QPushButton>(w, "rzbtbtn2")->click();
    child<QPushButton>(w, "rzbtbtn3")->click();
    // With no rows there is nothing to edit or delete, so no editor opens and no question is
    // asked.
    EXPECT_TRUE(editors.opened().isEmpty());
    EXPECT_EQ(msgs.count(), 0);
}

TEST_F(ScheduleScreensTest, TheTillsReminderListsWhatFellDueAndOpensByClassName)
{
    AddScheduleNote(Db::main(), at("2026-03-31 19:59:58"), QStringLiteral("漏掉的那一秒"), false);
    AddScheduleNote(Db::main(), at("2026-03-31 20:00:00"), QStringLiteral("现在"), true);
    AddScheduleNote(Db::main(), at("2026-03-31 19:59:00"), QStringLiteral("上一次已提醒"), false);
    RegisterAdminScreens();
    // The watch starts at 19:59:30 and is polled at 20:00:00, so the notes at 19:59:58 and
    // 20:00:00 fall due; the one at 19:59:00 does not.
    ReminderWatch watch(at("2026-03-31 19:59:30"));
    const auto due = watch.poll(Db::main(), kNow);
    ASSERT_TRUE(due.has_value());

    ScreenArgs args;
    args.mode = int(ScheduleMode::Reminder);
    args.period = reports::Period{due->after, due->upTo};
    std::unique_ptr<QDialog> s = CreateScreen(QStringLiteral("Tt_rc"), nullptr, args);
    auto* w = dynamic_cast<Tt_rc*>(s.get());
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(listed(*w), QStringList({"漏掉的那一秒", "现在"}));
    // 查询 lists the period bar: today.
    child<QPushButton>(*w, "btn8")->click();
    // The period bar starts on today, so all three notes of 2026-03-31 are listed.
    EXPECT_EQ(listed(*w).size(), 3);
    // Closed a few seconds later: the daily note that reminded moves to tomorrow.
    const ScopedHook later(&SetClock, ClockHook([] { return kNow.addSecs(5); }));
    w->close();
    watch.done();
    // The daily note keeps its time of day and moves one day on.
    EXPECT_EQ(FindScheduleNote(Db::main(), 2)->txtime, at("2026-04-01 20:00:00"));
}
