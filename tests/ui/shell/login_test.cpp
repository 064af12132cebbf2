/*
 * Tests drive the login dialog through its widgets, looked up by object name, and check what a
 * login leaves behind: the session, the open database, the saved configuration, the messages
 * shown, and whether the program was asked to end. Each test runs in a program folder that has no
 * database yet. The fixture's hooks count terminate requests and switch off the user picker and
 * the startup reminders for as long as the fixture lives. Dialogs that the code opens modally are
 * handed to an OpenCapture function, which plays the user and returns the dialog's result. A small
 * local HTTP server answers, refuses or ignores the version check's request.
 */
#include "core/data/failurelog.h"
#include "core/data/apppaths.h"
#include "core/data/dbsettings.h"
#include "core/data/inifile.h"
#include "core/login/login.h"
#include "core/login/upgrade.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/old_shop.h"
#include "support/widgets.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/waitwindow.h"
#include "ui/shell/f_login.h"
#include "ui/shell/f_main.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/version_check.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// A program folder without a database; the login makes the default one.
class LoginTest : public ProgramFolderTest {
protected:
    // The terminate-requested flag outlives a test, so it is cleared before each one; otherwise a
    // flag left by an earlier test would make TerminateRequested() true before anything happened.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ResetTerminateRequested();
    }
    // Cleared again on the way out, before the base teardown, so later tests in the same program
    // start with no request pending.
    void TearDown() override
    {
        ResetTerminateRequested();
        ProgramFolderTest::TearDown();
    }

    // setText fires the text-change handlers, so filling the number here also runs the name
    // preview, which connects the database field's file, as the preview tests show.
    static void type(Tt_login& dlg, const QString& userbh, const QString& password)
    {
        child<QLineEdit>(dlg, "cxtxtdt1")->setText(userbh);
        child<QLineEdit>(dlg, "cxtxtdt2")->setText(password);
    }
    // click() runs the button's slot synchronously, so the caller can check results on the very
    // next line.
    static void press(Tt_login& dlg, const char* button) { child<QPushButton>(dlg, button)->click(); }
    // 数据库, then in its chooser 浏览... (answered by the caller's FileDialogCapture) and the
    // chooser's closing button.
    static void chooseFile(Tt_login& dlg, const char* closeWith = "btnOk")
    {
        // The chooser opened by 数据库 is played here: the file option must already be checked,
        // btnFile takes its path from the caller's FileDialogCapture, and closeWith decides
        // whether the choice is kept (btnOk) or dropped (btnCancel). The returned result is what
        // the login dialog's exec of the chooser sees.
        OpenCapture chooser([closeWith](QDialog& d) {
            d.show();
            EXPECT_TRUE(child<QRadioButton>(d, "rbFile")->isChecked());
            child<QPushButton>(d, "btnFile")->click();
            child<QPushButton>(d, closeWith)->click();
            return d.result();
        });
        // The button first asks a yes/no question, answered by the caller's MsgCapture; only on
        // Yes does the chooser open.
        press(dlg, "rzbtbtn1");
    }

    // Logs in through a dialog as the administrator.
    void loginOnce()
    {
        // 001 and 666 are the administrator's number and password in the database the login makes
        // or copies; a later Tt_login then behaves as a relogin.
        Tt_login dlg;
        dlg.show();
        type(dlg, QStringLiteral("001"), QStringLiteral("666"));
        press(dlg, "btn1");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }

    // Each call of the terminate handler adds one; 0 means the program goes on, 1 means the dialog
    // ended it.
    int terminations = 0;
    // Declared after terminations, so the counter is initialised before the hook captures this;
    // the ScopedHook members put back the previous handlers when the fixture is destroyed.
    ScopedHook<TerminateHandler> terminate{&SetTerminateHandler, [this] { ++terminations; }};
    // With an empty picker the 选择账户 button stays disabled, as UserPickerAndEnterKeys checks on its
    // plain dialog.
    ScopedHook<LoginUserPicker> noPicker{&SetLoginUserPicker, LoginUserPicker()};
    // Empty reminders keep the extra messages of a login out of the message counts; single tests
    // install their own.
    ScopedHook<StartupReminders> noReminders{&SetStartupReminders, StartupReminders()};
};

}  // namespace

TEST_F(LoginTest, FreshStartLogsInAsTheAdministrator)
{
    MsgCapture msgs;
    Tt_login dlg;
    dlg.show();
    EXPECT_EQ(child<QLineEdit>(dlg, "cxtxtdt3")->text(), AppPaths::defaultDatabase());
    EXPECT_EQ(child<QLineEdit>(dlg, "cxtxtdt5")->text(), AppPaths::programDir());
    // The time field must read like four-digit year, two-digit month and day, a one- or two-digit
    // hour, then minutes and seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d{1,2}:\\d\\d:\\d\\d$"))
                    .match(child<QLineEdit>(dlg, "cxtxtdt4")->text())
                    .hasMatch());
    // The initial password is never shown.
    EXPECT_FALSE(child<QLabel>(dlg, "lbl7")->text().contains(DefaultPassword()));

    child<QLineEdit>(dlg, "cxtxtdt1")->setText(QStringLiteral("001"));
    // Typing the number alone already creates the default database, because the preview must look
    // the user up.
    EXPECT_TRUE(QFileInfo::exists(path()));  // the preview already needs the database
    EXPECT_EQ(child<QLabel>(dlg, "lbl3")->text(), QStringLiteral("系统管理员"));
    child<QLineEdit>(dlg, "cxtxtdt2")->setText(QStringLiteral("666"));
    press(dlg, "btn1");

    EXPECT_EQ(msgs.count(), 0) << qPrintable(msgs.texts().join(u'/'));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(LoggedIn());
    EXPECT_EQ(Session::current().userid, 1);
    EXPECT_EQ(Session::current().name, QStringLiteral("系统管理员"));
    EXPECT_EQ(Session::current().dbPath, path());
    // A successful login stores the database path under DATA/DATAONE in the configuration.
    EXPECT_EQ(Config().ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE")), path());
    EXPECT_EQ(terminations, 0);
}

TEST_F(LoginTest, WrongPasswordThenClosingEndsTheProgram)
{
    MsgCapture msgs;
    Tt_login dlg;
    dlg.show();
    type(dlg, QStringLiteral("001"), QStringLiteral("123"));
    press(dlg, "btn1");
    ASSERT_EQ(msgs.count(), 1);
    // The wrong password yields one critical box and leaves the dialog open, with the number
    // selected so it can be typed again.
    EXPECT_EQ(msgs.last().text, QStringLiteral("用户名或密码不正确，请重新输入"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(msgs.last().icon, QMessageBox::Critical);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(child<QLineEdit>(dlg, "cxtxtdt1")->selectedText(), QStringLiteral("001"));
    EXPECT_FALSE(LoggedIn());
    EXPECT_EQ(Session::current().userid, 0);
    EXPECT_EQ(terminations, 0);

    // Closing the first login, with nobody logged in, counts as quitting: the handler runs once
    // and the request flag is set.
    dlg.reject();  // the window's close button, Alt+F4 or Esc
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(TerminateRequested());
}

// RunLoginDialog returns false when the dialog is rejected and true when the login is accepted.
TEST_F(LoginTest, RunLoginDialogTellsWhetherTheProgramGoesOn)
{
    {
        OpenCapture cap([](QDialog& d) {
            d.show();
            d.reject();
            return d.result();
        });
        EXPECT_FALSE(RunLoginDialog());
        EXPECT_EQ(cap.opened(), QStringList({QStringLiteral("Tt_login")}));
    }
    EXPECT_EQ(terminations, 1);
    // Cleared so the second half starts with no request; terminations stays 1, because an accepted
    // login asks for nothing.
    ResetTerminateRequested();
    OpenCapture cap([](QDialog& d) {
        d.show();
        type(static_cast<Tt_login&>(d), QStringLiteral("001"), QStringLiteral("666"));
        press(static_cast<Tt_login&>(d), "btn1");
        return d.result();
    });
    EXPECT_TRUE(RunLoginDialog());
    EXPECT_EQ(terminations, 1);
}

TEST_F(LoginTest, AbandonedReloginKeepsTheOperatorAndHisDatabase)
{
    loginOnce();
    // A second, fresh shop is copied next to the first so the chooser has another file to pick.
    CopyFreshShop(path("other.db"));
    MsgCapture msgs({QMessageBox::Yes});
    FileDialogCapture files({path("other.db")});
    Tt_login dlg;
    dlg.show();
    chooseFile(dlg);
    ASSERT_EQ(files.requests().size(), 1);
    // The filter has the form description|pattern, pairs also joined by '|'.
    EXPECT_EQ(files.requests()[0].filter, QStringLiteral("数据库文件 (*.db)|*.db|所有文件 (*)|*"));
    EXPECT_EQ(msgs.boxes()[0].text, QStringLiteral("您确定要调整数据库连接吗？(首次登陆用户建议不要随意调整)"));
    EXPECT_EQ(msgs.boxes()[0].caption, QStringLiteral("小提示"));
    EXPECT_EQ(child<QLineEdit>(dlg, "cxtxtdt3")->text(), path("other.db"));
    // Choosing a file changes the path in use at once, before any login.
    EXPECT_EQ(DatabasePath(), path("other.db"));
    // The name preview connects the chosen file.
    child<QLineEdit>(dlg, "cxtxtdt1")->setText(QStringLiteral("001"));
    EXPECT_EQ(Db::main().path(), path("other.db"));

    // Rejecting a relogin ends nothing: the operator stays and the session's database is
    // reconnected in place of the chosen one.
    dlg.reject();
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(Session::current().userid, 1);
    EXPECT_EQ(Session::current().dbPath, path());
    EXPECT_EQ(Db::main().path(), path());
}

// Once the login has looked a user up it has data.db open; its 数据库 button is the one
// chooser that may still pick that file, whose path it only keeps.
TEST_F(LoginTest, DatabaseButtonMayChooseTheOpenDatabase)
{
    // The shop is copied onto the default path first, so the preview opens the very file the
    // chooser will offer.
    CopyFreshShop(path());
    Tt_login dlg;
    dlg.show();
    child<QLineEdit>(dlg, "cxtxtdt1")->setText(QStringLiteral("001"));
    ASSERT_EQ(Db::main().path(), path());
    EXPECT_EQ(child<QLabel>(dlg, "lbl3")->text(), QStringLiteral("系统管理员"));
    MsgCapture msgs({QMessageBox::Yes});
    FileDialogCapture files({path()});
    chooseFile(dlg);
    ASSERT_EQ(files.requests().size(), 1);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("您确定要调整数据库连接吗？(首次登陆用户建议不要随意调整)")});
    EXPECT_EQ(child<QLineEdit>(dlg, "cxtxtdt3")->text(), path());
    EXPECT_EQ(DatabasePath(), path());
    type(dlg, QStringLiteral("001"), QStringLiteral("666"));
    press(dlg, "btn1");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Session::current().dbPath, path());
}

TEST_F(LoginTest, QuitButtonEndsTheProgramAlsoAfterALogin)
{
    loginOnce();
    Tt_login dlg;
    dlg.show();
    press(dlg, "btn2");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(Session::current().userid, 1);
}

TEST_F(LoginTest, DatabaseButtonAnsweredNoOrCancelledChangesNothing)
{
    // Answers are used in order: No for the bare press, then Yes for each chooseFile; the null
    // QString stands for the cancelled file dialog of the first chooseFile.
    MsgCapture msgs({QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes});
    FileDialogCapture files({QString(), path("other.db")});
    Tt_login dlg;
    dlg.show();
    {
        OpenCapture none;
        press(dlg, "rzbtbtn1");  // No
        // On No the chooser never opens.
        EXPECT_TRUE(none.opened().isEmpty());
    }
    chooseFile(dlg, "btnCancel");  // Yes, the file dialog cancelled, the chooser cancelled
    EXPECT_EQ(files.requests().size(), 1);
    EXPECT_EQ(child<QLineEdit>(dlg, "cxtxtdt3")->text(), AppPaths::defaultDatabase());
    chooseFile(dlg, "btnCancel");  // Yes, a file chosen, then the chooser cancelled
    EXPECT_EQ(files.requests().size(), 2);
    EXPECT_EQ(child<QLineEdit>(dlg, "cxtxtdt3")->text(), AppPaths::defaultDatabase());
    // Nothing was kept, so no configuration file was written.
    EXPECT_FALSE(Config().exists());
}

TEST_F(LoginTest, UserPickerAndEnterKeys)
{
    Tt_login plain;
    plain.show();
    // Under the fixture's empty picker the button is disabled; the dialog is hidden again before
    // the one under test opens.
    EXPECT_FALSE(child<QPushButton>(plain, "btn4")->isEnabled());
    plain.hide();

    int picks = 0;
    // This picker answers with the administrator and counts how often it is asked.
    ScopedHook picker(&SetLoginUserPicker, [&picks](QWidget*, QString* userbh, QString* name) {
        ++picks;
        *userbh = QStringLiteral("001");
        *name = QStringLiteral("系统管理员");
        return true;
    });
    Tt_login dlg;
    dlg.show();
    dlg.activateWindow();
    // Focus checks need an active window; kHangGuardMs only bounds the wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, test::kHangGuardMs));
    auto* number = child<QLineEdit>(dlg, "cxtxtdt1");
    auto* password = child<QLineEdit>(dlg, "cxtxtdt2");
    EXPECT_TRUE(child<QPushButton>(dlg, "btn4")->isEnabled());
    EXPECT_TRUE(number->hasFocus());
    // Enter on an empty number opens the picker, fills number and name, and moves focus to the
    // password.
    QTest::keyClick(number, Qt::Key_Return);  // empty number: the picker
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(number->text(), QStringLiteral("001"));
    EXPECT_EQ(child<QLabel>(dlg, "lbl3")->text(), QStringLiteral("系统管理员"));
    EXPECT_TRUE(password->hasFocus());

    auto* choose = child<QPushButton>(dlg, "btn4");
    choose->setFocus();
    QTest::keyClick(choose, Qt::Key_Return);  // Enter on 选择账户 presses it
    EXPECT_EQ(picks, 2);
    EXPECT_TRUE(dlg.isVisible());

    number->setFocus();
    // With a number present, Enter moves to the password and does not ask the picker.
    QTest::keyClick(number, Qt::Key_Return);  // a number: on to the password
    EXPECT_EQ(picks, 2);
    EXPECT_TRUE(password->hasFocus());
    QTest::keyClicks(password, QStringLiteral("666"));
    // Enter on the password only moves focus to 登陆; the dialog stays open until Enter is pressed
    // there.
    QTest::keyClick(password, Qt::Key_Return);  // on to 登陆, which Enter presses
    EXPECT_TRUE(child<QPushButton>(dlg, "btn1")->hasFocus());
    EXPECT_EQ(picks, 2);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(child<QPushButton>(dlg, "btn1"), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Session::current().userid, 1);
}

TEST_F(LoginTest, NamePreviewFollowsTheNumberAndReportsABadPath)
{
    Tt_login dlg;
    dlg.show();
    auto* number = child<QLineEdit>(dlg, "cxtxtdt1");
    auto* name = child<QLabel>(dlg, "lbl3");
    number->setText(QStringLiteral("001"));
    EXPECT_EQ(name->text(), QStringLiteral("系统管理员"));
    // An unknown number such as 0011 clears the name preview.
    number->setText(QStringLiteral("0011"));
    EXPECT_EQ(name->text(), QString());

    MsgCapture msgs;
    child<QLineEdit>(dlg, "cxtxtdt3")->setText(path("missing.db"));
    // With a database path that does not exist, the preview reports the failed connection once and
    // creates no file.
    number->setText(QStringLiteral("001"));
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("连接失败"));
    press(dlg, "btn1");
    // The login button, too, ends on the connection failure and leaves the dialog open.
    EXPECT_EQ(msgs.last().text, QStringLiteral("连接失败"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(QFileInfo::exists(path("missing.db")));
}

TEST_F(LoginTest, OldDatabaseIsUpgradedAndAFailedUpgradeIsReported)
{
    // A shop with no recorded version is upgraded on login to version 235, with the upgrade's wait
    // text shown on the way.
    MakeOldShop(path(), {OldVersion::Missing});
    {
        Tt_login dlg;
        dlg.show();
        type(dlg, QStringLiteral("001"), QStringLiteral("666"));
        press(dlg, "btn1");
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(SchemaVersion(Db::main()), QStringLiteral("235"));
        EXPECT_TRUE(TFrmWait::history().contains(UpgradeWaitText()));
    }

    // Everything from the first part is undone: database closed, file removed, session and login
    // flag cleared, so the second shop starts from nothing.
    Db::main().close();
    QFile::remove(path());
    Session::current() = Session{};
    SetLoggedIn(false);
    // This shop lacks the sale table, so the upgrade cannot make what the till's cart needs.
    MakeOldShop(path(), {OldVersion::Empty, false, /*withoutSaleTable=*/true});
    MsgCapture msgs;
    Tt_login dlg;
    dlg.show();
    type(dlg, QStringLiteral("001"), QStringLiteral("666"));
    press(dlg, "btn1");
    // The login goes on to the password check; the first step after it that needs what the
    // upgrade did not make (the till's cart) ends it in words.
    ASSERT_EQ(msgs.count(), 2);
    // Two boxes: first the failed connection, then the full explanation with the failure log's
    // path for this database and an offer to open 备份恢复.
    EXPECT_EQ(msgs.boxes()[0].text, QStringLiteral("数据库连接失败"));
    EXPECT_EQ(msgs.boxes()[0].caption, QStringLiteral("温馨提示"));
    EXPECT_EQ(msgs.last().text, QStringLiteral("登录没有完成：整理数据（收银台的购物车）时出错：数据库出错。在此之前原来版本的程序照常可用。"
                                               "详情已记入错误日志 ") +
                                    FailureLogPath(path()) + QStringLiteral("\n\n要现在打开【备份恢复】，从备份恢复数据吗？"));
    EXPECT_TRUE(dlg.isVisible());

    // The administrator takes the way out: 备份恢复 on that shop, as himself, nobody logged in.
    {
        // On the second press, Ok answers the first box and Yes accepts the offer.
        MsgCapture yes({QMessageBox::Ok, QMessageBox::Yes});
        int userid = 0;
        bool connected = false;
        // Records, at the moment the restore screen opens, who the session says is working and
        // whether the database is connected; the screen is not run.
        OpenCapture screens([&userid, &connected](QDialog& s) {
            userid = Session::current().userid;
            connected = Db::main().connected();
            return s.result();
        });
        press(dlg, "btn1");
        EXPECT_EQ(screens.opened(), QStringList{QStringLiteral("Tt_bfhf")});
        EXPECT_EQ(userid, 1);
        EXPECT_TRUE(connected);
        // The restore ran as user 1, but afterwards nobody is logged in and the session is
        // cleared.
        EXPECT_FALSE(LoggedIn());
        EXPECT_EQ(Session::current().userid, 0);
    }
    // Reconnecting shows that the failed upgrade recorded no schema version.
    Db::main().ConnectDatabase(path());
    EXPECT_EQ(SchemaVersion(Db::main()), QString());
}

TEST_F(LoginTest, StockRowsRebuiltAtTheLoginAreCounted)
{
    // Store rows for two goods and one kept stock row that does not match them; the login rebuilds
    // stock from the stores and reports the corrected rows.
    MakeOldShop(path(), {.version = OldVersion::V235,
                         .script = QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('一号仓',1,7,42,6);"
                                                  "insert into t_stock(goodsid,total,amount,price) values(1,10,70,7);"
                                                  "insert into t_store(store,goodsid,total,amount,price) values('一号仓',2,1,5,-1)")});
    MsgCapture msgs;
    loginOnce();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("已按各仓库的库存重建商品库存，并按成本规则重算成本价，共修正3条库存记录。"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
    // A second login finds nothing to repair and adds no message.
    loginOnce();
    EXPECT_EQ(msgs.count(), 1);  // nothing left to repair: nothing said
}

// Stock an earlier release left in 全部 when 一号仓 was added under it is told at each login
// until a transfer moves it.
TEST_F(LoginTest, StockLeftInAGroupIsToldAtEachLogin)
{
    // 一号仓 sits under the group 全部, yet stock is booked on 全部 itself; the message repeats the row's
    // figures, one goods, 10.00 and 200.00.
    MakeOldShop(path(), {.version = OldVersion::V235,
                         .script = QStringLiteral("insert into t_store_info(store,parentname,IsBase) values('一号仓','全部',0);"
                                                  "insert into t_store(store,goodsid,total,amount,price) values('全部',1,10,200,20);"
                                                  "insert into t_stock(goodsid,total,amount,price) values(1,10,200,20)")});
    MsgCapture msgs;
    loginOnce();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("【全部】是仓库分类，其库存请先用移库调拨移到具体仓库（现有1种商品，数量10.00，金额200.00）"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
    // Told again at the next login, since the stock still sits in the group.
    loginOnce();
    EXPECT_EQ(msgs.count(), 2);
    // Moving the rows to 一号仓 by hand stands in for a transfer; after it the next login says
    // nothing.
    Db::main().exec(QStringLiteral("update t_store set store='一号仓'"));
    loginOnce();
    EXPECT_EQ(msgs.count(), 2);
}

// The first login on a file made before the kept totals says what it is doing while it
// builds them, hides the wait window when done and tells what it built.
TEST_F(LoginTest, MigrationsSayWhatTheyAreDoing)
{
    // Dropping the totals table and its triggers makes the file look older than the kept totals,
    // so the login must build them.
    MakeOldShop(path(), {.version = OldVersion::V235,
                         .script = QStringLiteral("drop trigger tr_ksums_ins; drop trigger tr_ksums_del; drop table t_kind_sums")});
    MsgCapture msgs;
    // Only wait texts added after this point belong to this login.
    const qsizetype shown = TFrmWait::history().size();
    loginOnce();
    const QStringList told = TFrmWait::history().mid(shown);
    EXPECT_TRUE(told.contains(QStringLiteral("正在整理数据…（建立汇总数据）"))) << qPrintable(told.join(u'\n'));
    EXPECT_TRUE(told.contains(QStringLiteral("正在整理数据…（建立汇总数据 100%）"))) << qPrintable(told.join(u'\n'));
    ASSERT_NE(TFrmWait::instance(), nullptr);
    // The wait window still exists after the build but is hidden.
    EXPECT_FALSE(TFrmWait::instance()->isVisible());
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("已按以前的单据建立汇总数据：商品跟踪汇总"));
    // Nothing left to do: the next login shows nothing.
    loginOnce();
    // The second login adds no wait text and no message.
    EXPECT_EQ(TFrmWait::history().size(), shown + told.size());
    EXPECT_EQ(msgs.count(), 1);
}

TEST_F(LoginTest, FailingStartupRemindersDoNotBlockTheLogin)
{
    int runs = 0;
    // Reminders that throw a database error are run once, and the login completes without showing
    // a message.
    ScopedHook reminders(&SetStartupReminders, [&runs](Db&) {
        ++runs;
        throw DbError(QStringLiteral("no such table: t_rc_wh"));
    });
    MsgCapture msgs;
    loginOnce();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(msgs.count(), 0);
}

TEST_F(LoginTest, DateTimeSettingsAndProgramFolderSayWhatIsMissing)
{
    QStringList started;
    bool starts = true;
    // The starter records each command line and returns starts, which decides whether starting
    // succeeded.
    ScopedHook starter(&SetProgramStarter, [&](const QString& p, const QStringList& a) {
        started << (QStringList{p} + a).join(u' ');
        return starts;
    });
    // The time-settings command carries a quoted argument; in the recorded command line the quotes
    // are gone.
    Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("SHIJIANSHEZHI"), QStringLiteral("timeset --page \"date time\""));
    // The opener command is started with the program folder appended as its argument.
    Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("LIULANQI"), QStringLiteral("files"));
    MsgCapture msgs;
    Tt_login dlg;
    dlg.show();
    press(dlg, "rzbtbtn2");
    press(dlg, "RzBitBtn1");
    EXPECT_EQ(started, QStringList({QStringLiteral("timeset --page date time"), QStringLiteral("files ") + AppPaths::programDir()}));
    EXPECT_EQ(msgs.count(), 0);

    // When starting fails, each button shows its own missing-program message.
    starts = false;
    press(dlg, "rzbtbtn2");
    press(dlg, "RzBitBtn1");
    EXPECT_EQ(msgs.texts(), QStringList({MissingDateTimeSettingsText(), MissingOpenerText()}));
    EXPECT_TRUE(msgs.boxes()[0].text.startsWith(QStringLiteral("未找到时间设置程序")));
}

TEST_F(LoginTest, MainWindowLogsInAtItsFirstShowAndKeepsTheOperatorOnAnAbandonedRelogin)
{
    // The hook makes the main window run the login dialog, with itself as parent, when it is first
    // shown.
    ScopedHook login(&Tt_main::setLoginHook, [](Tt_main& w) { RunLoginDialog(&w); });
    bool logIn = true;
    // logIn switches this capture between logging in and closing the dialog unanswered.
    OpenCapture cap([&logIn](QDialog& d) {
        auto& dlg = static_cast<Tt_login&>(d);
        d.show();
        if (logIn) {
            type(dlg, QStringLiteral("001"), QStringLiteral("666"));
            press(dlg, "btn1");
        } else {
            d.reject();
        }
        return d.result();
    });
    {
        Tt_main w;
        BuildMainMenu(w);
        w.show();
        // The status panels show the user id, the operator and the database path.
        EXPECT_EQ(w.panelText(0), QStringLiteral("1"));
        EXPECT_EQ(w.panelText(1), QStringLiteral("操作员:系统管理员"));
        EXPECT_EQ(w.panelText(3), path());

        logIn = false;
        MsgCapture msgs({QMessageBox::Yes});
        // 更换操作员 asks for confirmation and opens a second login, which is closed; the operator and
        // the panel stay as they were.
        w.findChild<QAbstractButton*>(QStringLiteral("btn79"))->click();  // 更换操作员, then closed
        EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("确定更换操作员码？")}));
        EXPECT_EQ(cap.opened().size(), 2);
        EXPECT_EQ(w.panelText(1), QStringLiteral("操作员:系统管理员"));
        EXPECT_EQ(terminations, 0);
    }
}

TEST_F(LoginTest, ClosingTheFirstLoginEndsTheProgramAndNothingOpens)
{
    ScopedHook login(&Tt_main::setLoginHook, [](Tt_main& w) { RunLoginDialog(&w); });
    {
        OpenCapture cap([](QDialog& d) {
            d.show();
            d.reject();
            return d.result();
        });
        Tt_main w;
        BuildMainMenu(w);
        w.show();
        // The rejected first login ended the program before any screen opened.
        EXPECT_EQ(terminations, 1);
        EXPECT_EQ(cap.opened(), QStringList({QStringLiteral("Tt_login")}));
        // Should the loop still run, no screen opens for nobody.
        MsgCapture msgs;
        // With nobody logged in, each menu action gives a message instead of opening its screen.
        w.findChild<QAction*>(QStringLiteral("N112"))->trigger();
        w.findChild<QAction*>(QStringLiteral("N612"))->trigger();
        EXPECT_EQ(cap.opened().size(), 1);
        EXPECT_EQ(msgs.count(), 2);
    }
}

// ---- Version check against a local server

namespace {

// Serves one HTTP reply on the loopback address; Answer sends m_body with status 200, NotFound
// sends a 404, and Silent reads the request but never replies, so the client must time out.
class VersionServer {
public:
    enum Mode { Answer, NotFound, Silent };
    VersionServer(Mode mode, QByteArray body = {}) : m_mode(mode), m_body(std::move(body))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        // Sockets from nextPendingConnection are children of the server, so they go away with it.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onRead(s); });
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    // The first line of the request, up to its first CRLF.
    QByteArray requestLine() const { return m_request.left(m_request.indexOf("\r\n")); }

private:
    // A request may arrive in several pieces, so bytes are collected until the blank line that
    // ends the headers; only then is a reply sent.
    void onRead(QTcpSocket* s)
    {
        m_request += s->readAll();
        if (!m_request.contains("\r\n\r\n") || m_mode == Silent)
            return;
        QByteArray reply;
        // Content-Length follows the body, e.g. 4 for "171\n"; the 404 body "not found" is 9
        // bytes, matching its fixed header.
        if (m_mode == Answer)
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                    "\r\nConnection: close\r\n\r\n" + m_body;
        else
            reply = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
        s->write(reply);
        // With Connection: close, closing the socket tells the client the reply is complete.
        s->disconnectFromHost();
    }
    Mode m_mode;
    QByteArray m_body;
    QTcpServer m_server;
    // Collects every byte read from any connection, so requestLine() shows the first request
    // received.
    QByteArray m_request;
};

}  // namespace

TEST_F(LoginTest, VersionCheckAgainstALocalServer)
{
    // The program's own default time-out is ten seconds.
    EXPECT_EQ(VersionCheckTimeoutMs(), 10000);
    const QString failed = QStringLiteral("未连接到Internet或者无法连接到服务器");
    const struct {
        VersionServer::Mode mode;
        const char* body;
        // A trailing newline in the body is still read as a version; a body that is not a number
        // counts as a failure, like a 404 or no reply.
        const char* contains;  // nullptr: the failure message
    } cases[] = {
        {VersionServer::Answer, "171", "官方最新版本:【Ver 1.7.1】"},
        {VersionServer::Answer, "171\n", "官方最新版本:【Ver 1.7.1】"},
        {VersionServer::Answer, "170", "您使用的是最新版，无需更新升级"},
        {VersionServer::Answer, "abc", nullptr},
        {VersionServer::NotFound, "", nullptr},
        {VersionServer::Silent, "", nullptr},
    };
    for (const auto& c : cases) {
        VersionServer server(c.mode, c.body);
        // BANBENZHUJI holds the host and port that the check connects to.
        Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("BANBENZHUJI"), server.host());
        // The silent server is given up after a short time-out of its own; the others answer
        // within the program's own ten seconds, however busy the machine.
        std::optional<ScopedHook<int>> shortWait;
        // Held in an optional so the shorter time-out applies only to the silent case and is
        // restored at the end of that iteration.
        if (c.mode == VersionServer::Silent)
            shortWait.emplace(&SetVersionCheckTimeoutMs, test::kShortVersionCheckMs);
        MsgCapture msgs;
        Tt_login dlg;
        dlg.show();
        QElapsedTimer t;
        t.start();
        press(dlg, "btn3");
        if (c.mode == VersionServer::Silent) {
            EXPECT_LT(t.elapsed(), test::kGiveUpOnASilentServerMs) << "the check waited a minute past its time-out on a server that never answers";
        }
        ASSERT_EQ(msgs.count(), 1) << c.body;
        if (c.contains)
            EXPECT_TRUE(msgs.last().text.contains(QString::fromUtf8(c.contains))) << qPrintable(msgs.last().text);
        else
            EXPECT_EQ(msgs.last().text, failed) << c.body;
        // Every case, failures included, sent the same GET request line.
        EXPECT_EQ(server.requestLine(), QByteArray("GET /vavevode.txt HTTP/1.1")) << c.body;
    }

    // No host: no request, the failure message.
    Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("BANBENZHUJI"), QString());
    // With no host configured the check returns the failure text at once.
    EXPECT_EQ(RunVersionCheck(), failed);
    // Nobody listening.
    quint16 port = 0;
    {
        // The probe takes a free port and releases it when destroyed, leaving a port where nobody
        // listens; the GET, bounded by 2000 ms, returns no value.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    EXPECT_FALSE(HttpGet(QStringLiteral("http://127.0.0.1:%1/vavevode.txt").arg(port), 2000).has_value());
}
