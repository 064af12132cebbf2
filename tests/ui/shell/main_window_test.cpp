// The main window: caption and reminder panel from config.ini, close question, clock,
// status panels, menu entries and the desktop helpers.
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/shellrun.h"
#include "ui/pos/f_jcsz.h"
#include "ui/pos/till.h"
#include "ui/shell/f_gyxt.h"
#include "ui/shell/f_main.h"
#include "support/waits.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

// Each test gets its own TempShop, which TearDown drops. config() builds a new IniFile on each
// call, so every read or write sees config.ini as it stands at that moment.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { shop = std::make_unique<test::TempShop>(false); }
    void TearDown() override { shop.reset(); }
    IniFile config() { return IniFile(AppPaths::configIni()); }
    // Uses isHidden rather than isVisible, so it reports the panel's own hidden flag even before
    // the window is on screen. The findChild result is dereferenced directly, so a panel name the
    // window lacks crashes the test instead of failing it.
    static bool shown(Tt_main& w, const char* panel) { return !w.findChild<QWidget*>(QLatin1String(panel))->isHidden(); }
    static bool ticked(Tt_main& w) { return w.findChild<QCheckBox*>(QStringLiteral("chk1"))->isChecked(); }

    std::unique_ptr<test::TempShop> shop;
};

}  // namespace

TEST_F(MainWindowTest, CaptionAndReminderPanelFollowConfigAtEveryShow)
{
    // what labels failure output; prepare edits config.ini before the next login; the rest is what
    // the login must produce: the caption, whether pnl4 and pnl5 both show, and whether chk1 is
    // ticked.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString caption;
        bool panels;
        bool tick;
    };
    // The suffix every expected caption ends with, whether the firm comes from config.ini or is
    // the default.
    const QString product = QStringLiteral("-澄岫石韵通");
    // All writes go to the DATAZORN section, where the caption's firm (POSBIAOTI) and the reminder
    // switch (KAIJITIXING) live.
    auto write = [this](const char* key, const QString& v) {
        config().WriteString(QStringLiteral("DATAZORN"), QLatin1String(key), v);
    };
    // The cases share one window and build on each other's writes. For example, "switch on again"
    // keeps the firm written by the case before it, and "blank firm" keeps KAIJITIXING=1. Once
    // config.ini exists, a missing switch counts as on. A firm of only spaces falls back to the
    // default name, as an empty one does.
    const QVector<Case> cases = {
        // Without config.ini: the default firm; the panel keeps its design state (shown,
        // switch unticked).
        {"no config", [] {}, QStringLiteral("您的单位名称") + product, true, false},
        {"empty firm, switch missing", [&] { write("POSBIAOTI", QString()); }, QStringLiteral("您的单位名称") + product,
         true, true},
        {"firm and switch off", [&] { write("POSBIAOTI", QStringLiteral("鑫源瓷砖")); write("KAIJITIXING", QStringLiteral("0")); },
         QStringLiteral("鑫源瓷砖") + product, false, false},
        {"switch on again", [&] { write("KAIJITIXING", QStringLiteral("1")); }, QStringLiteral("鑫源瓷砖") + product, true,
         true},
        {"blank firm", [&] { write("POSBIAOTI", QStringLiteral("   ")); }, QStringLiteral("您的单位名称") + product, true,
         true},
    };
    Tt_main w;
    for (const Case& c : cases) {
        c.prepare();
        // logIn re-reads config.ini on the same window, so each case checks what a later show
        // applies, not what construction applied.
        w.logIn();  // re-login shows the window again
        EXPECT_EQ(w.windowTitle(), c.caption) << c.what;
        EXPECT_EQ(shown(w, "pnl4"), c.panels) << c.what;
        EXPECT_EQ(shown(w, "pnl5"), c.panels) << c.what;
        EXPECT_EQ(ticked(w), c.tick) << c.what;
    }
    // Hidden by the setting, then config.ini goes away: the panels keep their state.
    write("KAIJITIXING", QStringLiteral("0"));
    w.logIn();
    ASSERT_FALSE(shown(w, "pnl4"));
    // After the setting has hidden pnl4, deleting the file does not bring the panel back, yet the
    // caption still falls back to the default firm.
    QFile::remove(AppPaths::configIni());
    w.logIn();
    EXPECT_FALSE(shown(w, "pnl4"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("您的单位名称") + product);
    // A fresh window on a fresh folder.
    Tt_main fresh;
    // Only show(), with no explicit logIn, is enough to set the caption.
    fresh.show();
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("您的单位名称-澄岫石韵通"));
}

// A second workstation whose folder holds no firm name: once the login has opened the shop,
// the caption names the shop as its printouts do (基础设置's 单位名称); the folder's own comes first.
TEST_F(MainWindowTest, ASecondWorkstationsCaptionNamesTheShop)
{
    // The hook runs at each login and points Db::main at the shop. Without it the window would
    // have no shop database to read DANWEIMINGCHEN from.
    ScopedHook login(&Tt_main::setLoginHook, [this](Tt_main&) { Db::main().ConnectDatabase(shop->dbPath()); });
    // DATA/DATAONE names the shop's database in config.ini, while DATAZORN/POSBIAOTI is still
    // unset.
    config().WriteString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), shop->dbPath());
    {
        // The firm name is written through its own named connection, which is closed before the
        // window opens, so the window sees only committed data.
        Db setUp(QStringLiteral("set-up"));
        setUp.ConnectDatabase(shop->dbPath());
        setUp.exec(QStringLiteral("update t_jbsz set DANWEIMINGCHEN='石韵建材总店'"));
        setUp.close();
    }
    Tt_main w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("石韵建材总店-澄岫石韵通"));
    // Once the folder names a firm, that name wins over the shop's at the next login.
    config().WriteString(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI"), QStringLiteral("鑫源瓷砖"));
    w.logIn();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("鑫源瓷砖-澄岫石韵通"));
    Db::main().close();
}

// 基础设置 saves a firm name: the caption and the open till's title take it at once, and the
// save says what it saved.
TEST_F(MainWindowTest, ASavedFirmNameReachesTheOpenWindowsAtOnce)
{
    ScopedHook login(&Tt_main::setLoginHook, [this](Tt_main&) { Db::main().ConnectDatabase(shop->dbPath()); });
    Tt_main w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("您的单位名称-澄岫石韵通"));
    // The till's lbl1 joins the firm name and "-零售出库单", so it shows the default firm before the
    // save.
    TillScreen till;
    till.show();
    EXPECT_EQ(test::text(till, "lbl1"), QStringLiteral("您的单位名称-零售出库单"));

    Tt_jcsz settings;
    settings.show();
    // The firm field edt11 sits on tab 2 of pgc1; the tab is selected before the text is set. The
    // surrounding spaces are trimmed on save, as the message and the caption show.
    test::child<QTabWidget>(settings, "pgc1")->setCurrentIndex(2);
    test::setText(settings, "edt11", QStringLiteral(" 石韵建材 "));
    MsgCapture msgs;
    test::click(settings, "btn1");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("单位信息保存成功！\n单位名称：石韵建材")});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("石韵建材-澄岫石韵通"));
    // After the save, lbl1 holds only the firm name, with no suffix.
    EXPECT_EQ(test::text(till, "lbl1"), QStringLiteral("石韵建材"));
    Db::main().close();
}

TEST_F(MainWindowTest, TheSwitchWritesTheSettingWhenTheUserClicksIt)
{
    Tt_main w;
    w.show();
    auto* chk1 = w.findChild<QCheckBox*>(QStringLiteral("chk1"));
    chk1->click();
    // Each read passes the default opposite to the expected value, so a pass proves the key was
    // actually written and not just defaulted.
    EXPECT_TRUE(config().ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), false));
    chk1->click();
    EXPECT_FALSE(config().ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true));
    // The panel changes only at the next show.
    EXPECT_TRUE(shown(w, "pnl4"));
    w.logIn();
    EXPECT_FALSE(shown(w, "pnl4"));
}

TEST_F(MainWindowTest, CloseAsksAndCancelKeepsTheProgramRunning)
{
    Tt_main w;
    w.show();
    {
        // MsgCapture answers the close question with Cancel, so close() returns false.
        MsgCapture msgs({QMessageBox::Cancel});
        // No screen may open when the user cancels; the exit dialog comes only after OK.
        OpenCapture screens;
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.last().text, QStringLiteral("您确认退出本软件吗?"));
        EXPECT_EQ(msgs.last().caption, QStringLiteral("退出软件"));
        EXPECT_EQ(msgs.last().icon, QMessageBox::Question);
        EXPECT_EQ(msgs.last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_TRUE(screens.opened().isEmpty());
    }
    // OK opens the exit dialog; the window closes after it whatever the dialog did:
    // "直接退出", or its window closed without a button.
    for (bool clickDirect : {true, false}) {
        Tt_main m;
        m.show();
        MsgCapture msgs({QMessageBox::Ok});
        // The callback drives the exit dialog instead of exec: it either clicks rzbtbtn2 or
        // rejects, and returns d.result(). The window closes in both cases.
        OpenCapture screens([clickDirect](QDialog& d) {
            d.show();
            if (clickDirect)
                d.findChild<QPushButton*>(QStringLiteral("rzbtbtn2"))->click();
            else
                d.reject();
            return d.result();
        });
        EXPECT_TRUE(m.close());
        EXPECT_FALSE(m.isVisible());
        EXPECT_EQ(screens.opened(), QStringList{QStringLiteral("Tt_tcxt")});
    }
    // The menu entry and the tool bar button only ask the window to close.
    MsgCapture msgs({QMessageBox::Cancel, QMessageBox::Cancel});
    w.entryAction(QStringLiteral("N607Click"))->trigger();
    w.findChild<QAction*>(QStringLiteral("btn9"))->trigger();
    EXPECT_EQ(msgs.count(), 2);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, ClockRunsFromCreationAndStatusShowsTheSession)
{
    Tt_main w;
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    // Panel 2 already holds a timestamp right after construction and before any show, which shows
    // the clock starts when the window is created.
    const QString first = w.panelText(2);
    EXPECT_TRUE(stamp.match(first).hasMatch()) << first.toStdString();
    // With no session set, panel 0 shows "1" and panel 1 is empty.
    EXPECT_EQ(w.panelText(0), QStringLiteral("1"));
    EXPECT_TRUE(w.panelText(1).isEmpty());
    // Waits at most kHangGuardMs for the clock to tick to a different second.
    QTRY_VERIFY_WITH_TIMEOUT(w.panelText(2) != first, syt::test::kHangGuardMs);
    EXPECT_TRUE(stamp.match(w.panelText(2)).hasMatch());

    Session::current().userid = 7;
    Session::current().name = QStringLiteral("张三");
    // The two trailing spaces must not reach panel 3, which shows the trimmed path.
    Session::current().dbPath = shop->dbPath() + QStringLiteral("  ");
    w.showSession();
    EXPECT_EQ(w.panelText(0), QStringLiteral("7"));
    EXPECT_EQ(w.panelText(1), QStringLiteral("操作员:张三"));
    EXPECT_EQ(w.panelText(3), shop->dbPath());
    EXPECT_EQ(w.panelText(4), Tt_main::supportLine());
}

TEST_F(MainWindowTest, StartUpErrorIsReportedAndTheWindowStays)
{
    // A hook that throws at login: the window catches the error, shows one box, stays open, and
    // keeps the default caption.
    ScopedHook failing(&Tt_main::setLoginHook, [](Tt_main&) { throw std::runtime_error("boom"); });
    MsgCapture msgs;
    Tt_main w;
    w.show();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("软件启动错误,请重新打开试试,或联系开发商!"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("您的单位名称-澄岫石韵通"));
}

TEST_F(MainWindowTest, EntriesComeFromATableAndRunBehindTheRightCheck)
{
    Tt_main w;
    QStringList ran, checked;
    // One top menu gets three rows: an entry with a right, a separator row (empty caption,
    // handler, right and function), and an entry with no right. The action's objectName is the
    // handler minus "Click".
    w.addMenuEntries({{QStringLiteral("[D]仓储业务"), QStringLiteral("库存查询"), QStringLiteral("N400Click"),
                       QStringLiteral("库存查询"), [&] { ran << QStringLiteral("N400"); }},
                      {QStringLiteral("[D]仓储业务"), QString(), QString(), QString(), {}},
                      {QStringLiteral("[D]仓储业务"), QStringLiteral("移库调拨"), QStringLiteral("N408Click"), QString(),
                       [&] { ran << QStringLiteral("N408"); }}});
    QAction* a = w.entryAction(QStringLiteral("N400Click"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), QStringLiteral("N400"));
    EXPECT_EQ(a->text(), QStringLiteral("库存查询"));
    // The check receives the handler and the entry's right. Returning false refuses the entry, so
    // N400's function never runs, but the call is recorded.
    w.setRightCheck([&](const QString& handler, const QString& right) {
        checked << handler + u':' + right;
        return false;
    });
    a->trigger();
    EXPECT_TRUE(w.runEntry(QStringLiteral("N408Click")));  // no right: no check
    // An unknown handler returns false and runs nothing.
    EXPECT_FALSE(w.runEntry(QStringLiteral("N999Click")));
    EXPECT_EQ(ran, QStringList{QStringLiteral("N408")});
    EXPECT_EQ(checked, QStringList{QStringLiteral("N400Click:库存查询")});
    w.setRightCheck([](const QString&, const QString&) { return true; });
    EXPECT_TRUE(w.runEntry(QStringLiteral("N400Click")));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("N408"), QStringLiteral("N400")}));

    // 备份恢复 and 关于系统 open their screens through the opener.
    OpenCapture screens([](QDialog& d) {
        if (ScreenClassName(d) == QLatin1String("Tt_gyxt")) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("关于《石韵通》 Ver 1.7.0"));
        }
        return int(QDialog::Rejected);
    });
    w.entryAction(QStringLiteral("N107Click"))->trigger();
    w.entryAction(QStringLiteral("N612Click"))->trigger();
    EXPECT_EQ(screens.opened(), (QStringList{QStringLiteral("Tt_bfhf"), QStringLiteral("Tt_gyxt")}));
    // clearMenuEntries removes the window's built-in entries as well as the added ones, so
    // N107Click is no longer found.
    w.clearMenuEntries();
    EXPECT_EQ(w.entryAction(QStringLiteral("N107Click")), nullptr);
}

TEST_F(MainWindowTest, AFailingEntryOrToolButtonIsShownAndTheWindowGoesOn)
{
    Tt_main w;
    // A DbBusy from an entry and a DbError from a tool button each produce one Critical-style box,
    // and the window carries on.
    w.addMenuEntries({{QStringLiteral("[A]系统维护"), QStringLiteral("坏"), QStringLiteral("N199Click"), QString(),
                       [] { throw DbBusy(); }}});
    // SQLite's disk I/O error (10), with the statement that met it.
    QAction* tool = w.addToolButton(QStringLiteral("btn99"), QStringLiteral("坏"), [] {
        throw DbError(QStringLiteral("disk I/O error\nupdate t_jbsz set BBH=235"), 10);
    });
    MsgCapture msgs;
    w.entryAction(QStringLiteral("N199Click"))->trigger();
    tool->trigger();
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_EQ(msgs.boxes()[0].text, QStringLiteral("数据库正被另一个程序使用，请稍后再试"));
    EXPECT_EQ(msgs.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(msgs.boxes()[1].text, QStringLiteral("读写数据库文件时出错，请检查磁盘"));
    // The statement goes to the log beside the database, not into the box.
    const QString database = Db::main().path().isEmpty() ? AppPaths::defaultDatabase() : Db::main().path();
    QFile log(FailureLogPath(database));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // In the log, the statement's second line is indented by four spaces under the error text.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("disk I/O error\n    update t_jbsz set BBH=235")));
}

TEST_F(MainWindowTest, HelpersStartConfiguredCommandsAndSayWhatIsMissing)
{
    QStringList started;
    bool starts = true;
    // The hook takes the place of starting a process. It records program and arguments joined by
    // spaces, and returns starts as the launch result.
    ScopedHook starter(&SetProgramStarter, [&](const QString& program, const QStringList& args) {
        started << (QStringList{program} + args).join(u' ');
        return starts;
    });
    // An unquoted command splits into program and arguments; the quoted path below stays one
    // program, with its quotes removed.
    config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("JISUANQI"), QStringLiteral("galculator --x"));
    config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("JISHIBEN"), QStringLiteral("\"/opt/my editor/ed\""));
    MsgCapture msgs;
    Tt_main w;
    w.openCalculator();
    w.openNotepad();
    w.openWebsite();
    // openWebsite has already run with no browser configured, so it used xdg-open. leaveMessage
    // runs after LIULANQI is set, so the configured command gets messagePage appended.
    config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("LIULANQI"), QStringLiteral("firefox --new-window"));
    w.leaveMessage();
    EXPECT_EQ(started, (QStringList{QStringLiteral("galculator --x"), QStringLiteral("/opt/my editor/ed"),
                                    QStringLiteral("xdg-open ") + Tt_main::makerPage(),
                                    QStringLiteral("firefox --new-window ") + Tt_main::messagePage()}));
    EXPECT_EQ(msgs.count(), 0);

    // A program that does not start: one box each, saying which program is missing.
    starts = false;
    w.openCalculator();
    w.openNotepad();
    w.openWebsite();
    EXPECT_EQ(msgs.texts(), (QStringList{MissingCalculatorText(), MissingNotepadText(), MissingOpenerText()}));
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("未找到打开网页")));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
    EXPECT_EQ(msgs.last().icon, QMessageBox::Warning);
}

TEST_F(MainWindowTest, AboutBoxFocusesItsButtonAndClosesOnEsc)
{
    Tt_gyxt about;
    about.show();
    // The about box is made the active window, so focus can land on its button before hasFocus is
    // checked.
    QApplication::setActiveWindow(&about);
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("btn1"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_TRUE(ok->hasFocus());
    QTest::keyClick(ok, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}
