/*
 * Checks the main menu that BuildMainMenu builds from the MainMenuItems and MenuButtons tables
 * into a window described by a MainMenuHost, and that RunMenuEntry checks the session user's rows
 * in t_user_qx before it opens a registered screen through the opener. The fixture builds a bare
 * QMainWindow with a menu bar, tool bar and three named areas, and adds two users who have no
 * rights. stubAllScreens registers a recording dialog for every screen entry that has no real
 * screen yet, and TearDown unregisters exactly those. Tests must set up registrations and the
 * session before triggering entries, because the right check and the screen lookup happen at each
 * trigger.
 */
#include "core/shell/menu.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "ui/admin/f_qcdr.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_goods_info.h"
#include "ui/shell/f_main.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/screens.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Stands in for a screen the test does not open itself; remembers its class and open mode.
class Tt_stub : public QDialog {
    Q_OBJECT
public:
    // Keeps the class name it was registered under and the mode from ScreenArgs, so tests can tell
    // which entry opened it and how.
    Tt_stub(QWidget* parent, QString screen, int mode) : QDialog(parent), screen(std::move(screen)), mode(mode) {}
    QString screen;
    int mode;
};

class MenuTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Users 2 and 3 start with no rows in t_user_qx. User 3 has an administrator-like name but
        // a different userid, so rights depend on the id, not on the name.
        db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values(2,'002','王五'),(3,'003','系统管理员2')"));
        window.setMenuBar(new QMenuBar(&window));
        toolBar = window.addToolBar(QStringLiteral("tlb1"));
        auto* centre = new QWidget(&window);
        dashboard = new QWidget(centre);
        dashboard->setObjectName(QStringLiteral("pnl8"));
        reportBox = new QWidget(centre);
        sidePanel = new QWidget(centre);
        window.setCentralWidget(centre);
        // A button the window already has is wired, not duplicated.
        existing = new QToolButton(dashboard);
        existing->setObjectName(QStringLiteral("btn34"));
    }
    void TearDown() override
    {
        // Unregisters only the classes this test registered, so stubs and failing factories do not
        // leak into later tests.
        for (const QString& h : stubs)
            UnregisterScreen(h);
        ShopTest::TearDown();
    }
    void build()
    {
        MainMenuHost host;
        host.window = &window;
        host.menuBar = window.menuBar();
        host.toolBar = toolBar;
        host.dashboard = dashboard;
        host.reportBox = reportBox;
        host.sidePanel = sidePanel;
        // Only these two handlers come from the window. Entries that need a window function not
        // given here, such as the calculator N604, are built disabled.
        host.actions.insert(QStringLiteral("N100Click"), [this] { ++relogins; });
        host.actions.insert(QStringLiteral("N607Click"), [this] { ++closes; });
        BuildMainMenu(host);
    }
    // Registers a stub for every screen entry that has no screen yet.
    void stubAllScreens()
    {
        // Real screens are registered first, so the ScreenRegistered check below skips them and
        // only the rest get stubs.
        RegisterBuiltinScreens();  // the screens built so far stay themselves
        for (const MenuItem& m : MainMenuItems()) {
            if (m.kind != MenuItem::Entry || m.action != MenuAction::Screen || ScreenRegistered(m.screen))
                continue;
            const QString c = m.screen;
            // c is captured by value so each factory keeps its own class name after the loop moves
            // on.
            RegisterScreen(c, [c](QWidget* p, const ScreenArgs& a) { return std::make_unique<Tt_stub>(p, c, a.mode); });
            stubs << c;
        }
    }
    void loginAs(int userid, const char* name)
    {
        Session s;
        s.userid = userid;
        s.name = QString::fromUtf8(name);
        // Assigning a fresh Session resets every other field, so earlier session data cannot
        // affect the check.
        Session::current() = s;
    }
    void grant(int userid, const QString& right)
    {
        // Rights are read at each check, so a row added in the middle of a test counts at the next
        // trigger.
        db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:a,:b)"),
                  {{QStringLiteral(":a"), userid}, {QStringLiteral(":b"), right}});
    }
    QAction* action(const QString& handler)
    {
        QString name = handler;
        // Removes "Click": "N113Click" becomes "N113", the objectName BuildMainMenu gives the
        // action.
        name.chop(5);
        return window.menuBar()->findChild<QAction*>(name);
    }
    QAbstractButton* button(const QString& name) { return window.findChild<QAbstractButton*>(name); }

    QMainWindow window;
    QToolBar* toolBar = nullptr;
    QWidget* dashboard = nullptr;
    QWidget* reportBox = nullptr;
    QWidget* sidePanel = nullptr;
    QToolButton* existing = nullptr;
    QStringList stubs;
    int relogins = 0;
    int closes = 0;
};

}  // namespace

TEST_F(MenuTest, BuildsEveryItemAndDisablesWhatIsNotBuilt)
{
    build();
    EXPECT_TRUE(action(QStringLiteral("N112Click"))->isEnabled());  // the rights editor is built
    EXPECT_FALSE(action(QStringLiteral("N604Click"))->isEnabled());  // the window gave no calculator
    const QList<QAction*> tops = window.menuBar()->actions();
    QStringList captions;
    for (QAction* t : tops)
        captions << t->text();
    EXPECT_EQ(captions, QStringList({QStringLiteral("[A]系统维护"), QStringLiteral("[B]采购业务"), QStringLiteral("[C]销售业务"),
                                     QStringLiteral("[D]仓储业务"), QStringLiteral("[E]统计查询"), QStringLiteral("[F]财务管理"),
                                     QStringLiteral("[G]帮助")}));
    // Walks the table and the menus in step. menuIndex starts at -1 so the first Top row moves it
    // to 0; each Top row restarts the item count.
    int menuIndex = -1;
    int itemIndex = 0;
    for (const MenuItem& m : MainMenuItems()) {
        if (m.kind == MenuItem::Top) {
            ++menuIndex;
            itemIndex = 0;
            continue;
        }
        // value() returns null when the menu has fewer actions than the table has rows, which the
        // assertion catches.
        QAction* a = tops[menuIndex]->menu()->actions().value(itemIndex++);
        ASSERT_NE(a, nullptr);
        if (m.kind == MenuItem::Separator) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        EXPECT_EQ(a->text(), m.caption);
        if (m.handler.isEmpty())
            continue;
        EXPECT_EQ(a, action(m.handler)) << qPrintable(m.handler);
        // An entry is built when the window supplied its handler, or when its screen is
        // registered.
        const bool built = m.handler == QLatin1String("N100Click") || m.handler == QLatin1String("N607Click") ||
                           (m.action == MenuAction::Screen && ScreenRegistered(m.screen));
        EXPECT_EQ(a->isEnabled(), built) << qPrintable(m.caption);
        if (!built) {
            EXPECT_TRUE(a->toolTip().contains(NotBuiltText())) << qPrintable(m.caption);
        }
    }
    for (const MenuButton& b : MenuButtons()) {
        QAbstractButton* btn = button(b.name);
        ASSERT_NE(btn, nullptr) << qPrintable(b.name);
        EXPECT_EQ(btn->isEnabled(), MenuEntryAvailable(b.handler)) << qPrintable(b.name);
        if (b.name != QLatin1String("btn34")) {
            EXPECT_EQ(btn->text(), b.caption);
        }
    }
    EXPECT_EQ(window.findChildren<QAbstractButton*>(QStringLiteral("btn34")).size(), 1);
    // 登录 口令 | ... | 退出
    const QList<QAction*> tools = toolBar->actions();
    // Ten tool bar actions, with separators at positions 2 and 8.
    ASSERT_EQ(tools.size(), 10);
    EXPECT_TRUE(tools[2]->isSeparator());
    EXPECT_TRUE(tools[8]->isSeparator());
}

TEST_F(MenuTest, RightCheckBeforeEveryScreen)
{
    stubAllScreens();
    build();
    loginAs(2, "王五");
    grant(2, QStringLiteral("数据导入"));
    MsgCapture msgs;
    QVector<int> modes;
    // Records the open mode from a stub, or from the two real screens through their mode().
    OpenCapture opened([&modes](QDialog& d) {
        if (auto* s = qobject_cast<Tt_stub*>(&d))
            modes << s->mode;
        else if (auto* import = qobject_cast<Tt_qcdr*>(&d))
            modes << int(import->mode());
        else if (auto* goods = qobject_cast<Tt_goods_info*>(&d))
            modes << int(goods->mode());
        return int(QDialog::Rejected);
    });

    action(QStringLiteral("N113Click"))->trigger();  // granted: opens with its open mode
    EXPECT_EQ(opened.opened(), QStringList({QStringLiteral("Tt_qcdr")}));
    // N113 opens Tt_qcdr in mode 1.
    EXPECT_EQ(modes, QVector<int>({1}));
    EXPECT_EQ(msgs.count(), 0);

    action(QStringLiteral("N103Click"))->trigger();  // refused, wording A
    action(QStringLiteral("N309Click"))->trigger();  // refused, wording B
    EXPECT_EQ(opened.opened().size(), 1);
    ASSERT_EQ(msgs.count(), 2);
    // The two refusals differ in wording (系统管理 against 系统管理员), and offer only Ok.
    EXPECT_EQ(msgs.boxes()[0].text, QStringLiteral("您没有[商品信息]权限，请联系系统管理赋予权限"));
    EXPECT_EQ(msgs.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(msgs.boxes()[1].text, QStringLiteral("您没有[零售退回]权限，请联系系统管理员赋予权限"));

    // A right granted while the program runs counts at the next check.
    grant(2, QStringLiteral("商品信息"));
    action(QStringLiteral("N103Click"))->trigger();
    // Tt_goods_info, opened through N103, reports mode 2.
    EXPECT_EQ(modes, QVector<int>({1, 2}));

    // Entries without a right open for everyone.
    action(QStringLiteral("N101Click"))->trigger();
    EXPECT_EQ(opened.opened().last(), QStringLiteral("Tt_mm"));
    EXPECT_EQ(msgs.count(), 2);

    // Opening stock books stock and money: it is checked like any other entry.
    action(QStringLiteral("N205Click"))->trigger();
    ASSERT_EQ(msgs.count(), 3);
    EXPECT_EQ(msgs.boxes()[2].text, QStringLiteral("您没有[期初新增]权限，请联系系统管理赋予权限"));
    grant(2, QStringLiteral("期初新增"));
    action(QStringLiteral("N205Click"))->trigger();
    EXPECT_EQ(opened.opened().last(), QStringLiteral("Tt_goods_wh"));
    EXPECT_EQ(msgs.count(), 3);
}

TEST_F(MenuTest, AdministratorOpensTheRightsEditor)
{
    build();
    // With user 1's rows deleted, opening the editor proves userid 1 passes with no row, while
    // user 3 is refused despite its name.
    db().exec(QStringLiteral("delete from t_user_qx where userid=1"));
    MsgCapture msgs;
    OpenCapture opened;
    loginAs(1, "系统管理员");
    action(QStringLiteral("N112Click"))->trigger();
    EXPECT_EQ(opened.opened(), QStringList({QStringLiteral("Tt_user_qx")}));
    loginAs(3, "系统管理员2");
    action(QStringLiteral("N112Click"))->trigger();
    EXPECT_EQ(opened.opened().size(), 1);
    EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("您没有[权限管理]权限，请联系系统管理赋予权限")}));
}

TEST_F(MenuTest, NobodyLoggedInOpensNothing)
{
    stubAllScreens();
    build();
    MsgCapture msgs;
    OpenCapture opened;
    // Runs every screen entry with the default session, where nobody has logged in.
    for (const MenuItem& m : MainMenuItems())
        if (m.kind == MenuItem::Entry && m.action == MenuAction::Screen)
            RunMenuEntry(m.handler, &window);
    EXPECT_TRUE(opened.opened().isEmpty()) << qPrintable(opened.opened().join(u','));
    EXPECT_EQ(msgs.texts().count(NotLoggedInText()), 2);  // 修改密码, 关于系统
}

TEST_F(MenuTest, ButtonsRefuseExactlyWhenTheirEntryRefuses)
{
    stubAllScreens();
    build();
    loginAs(2, "王五");
    MsgCapture msgs;
    QStringList ran;
    // A stub names the class it stands in for.
    OpenCapture opened([&ran](QDialog& d) {
        const auto* stub = qobject_cast<Tt_stub*>(&d);
        ran << (stub ? stub->screen : ScreenClassName(d));
        return int(QDialog::Rejected);
    });
    // The class a button's entry is expected to open.
    auto opens = [](const MenuItem* e) { return e->screen; };
    for (const MenuButton& b : MenuButtons()) {
        // The result is dereferenced unchecked, so every button's handler must appear in the
        // table.
        const MenuItem* e = FindMenuEntry(b.handler);
        if (e->action != MenuAction::Screen)
            continue;
        msgs.clear();
        ran.clear();
        button(b.name)->click();
        // An entry with a right refuses with its own wording and opens nothing; an entry without
        // one opens its screen with no box.
        if (e->checked()) {
            EXPECT_EQ(msgs.texts(), QStringList({RefusalText(e->right, e->wording)})) << qPrintable(b.name);
            EXPECT_TRUE(ran.isEmpty()) << qPrintable(b.name);
        } else {
            EXPECT_EQ(msgs.count(), 0) << qPrintable(b.name);
            EXPECT_EQ(ran, QStringList({opens(e)})) << qPrintable(b.name);
        }
    }
    // Granted, every button opens its entry's screen.
    for (const RightNode& n : RightsTree())
        grant(2, n.text);
    for (const MenuButton& b : MenuButtons()) {
        const MenuItem* e = FindMenuEntry(b.handler);
        if (e->action != MenuAction::Screen)
            continue;
        ran.clear();
        button(b.name)->click();
        EXPECT_EQ(ran, QStringList({opens(e)})) << qPrintable(b.name);
    }
}

TEST_F(MenuTest, ChangingTheOperatorAsksFirst)
{
    build();
    loginAs(1, "系统管理员");
    // The answers are used in order: the first two questions get No, so nothing runs; the next two
    // get Yes, so each runs the N100 handler.
    MsgCapture msgs({QMessageBox::No, QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes});
    button(QStringLiteral("btn2"))->click();
    button(QStringLiteral("btn79"))->click();
    EXPECT_EQ(relogins, 0);
    button(QStringLiteral("btn2"))->click();
    button(QStringLiteral("btn79"))->click();
    EXPECT_EQ(relogins, 2);
    ASSERT_EQ(msgs.count(), 4);
    EXPECT_EQ(msgs.boxes()[0].text, QStringLiteral("确定注销码？"));
    EXPECT_EQ(msgs.boxes()[1].text, QStringLiteral("确定更换操作员码？"));
    for (const MsgBox& b : msgs.boxes()) {
        EXPECT_EQ(b.caption, QStringLiteral("提示"));
        EXPECT_EQ(b.icon, QMessageBox::NoIcon);
        EXPECT_EQ(b.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // 用户登录 from the menu asks nothing; 退出 and 退出系统 close the window.
    action(QStringLiteral("N100Click"))->trigger();
    EXPECT_EQ(relogins, 3);
    button(QStringLiteral("btn9"))->click();
    action(QStringLiteral("N607Click"))->trigger();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(msgs.count(), 4);
}

TEST_F(MenuTest, ErrorsOfAScreenAreShownAndTheWindowGoesOn)
{
    // build registers the built screens, so this registration afterwards replaces Tt_goods_info
    // with a factory that throws.
    build();  // registers the built screens; the failing one replaces the goods list after it
    RegisterScreen(QStringLiteral("Tt_goods_info"), [](QWidget*, const ScreenArgs&) -> std::unique_ptr<QDialog> {
        throw DbError(QStringLiteral("no such table: t_goods_info"), 1);
    });
    // Added to stubs so TearDown unregisters the throwing factory.
    stubs << QStringLiteral("Tt_goods_info");
    loginAs(1, "系统管理员");
    MsgCapture msgs;
    OpenCapture opened;
    RunMenuEntry(QStringLiteral("N103Click"), &window);
    EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("数据库出错")}));
    EXPECT_TRUE(opened.opened().isEmpty());
    // With the database gone the check itself fails and says why.
    Db::main().close();
    msgs.clear();
    RunMenuEntry(QStringLiteral("N112Click"), &window);  // the administrator needs no row...
    EXPECT_EQ(opened.opened().size(), 0);                 // ...but the editor cannot read the users
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_FALSE(RightCheck(QStringLiteral("商品信息")));
}

TEST_F(MenuTest, TheProgramsMainWindowTakesTheTable)
{
    Tt_main w;
    // The Tt_main overload, which replaces the window's own entries with the table's.
    BuildMainMenu(w);
    // Each entry once: the window's own entries gave way to the table.
    for (const MenuItem& m : MainMenuItems()) {
        if (m.kind == MenuItem::Entry && !m.handler.isEmpty()) {
            // chopped(5) drops "Click"; each action name must exist exactly once in the window.
            EXPECT_EQ(w.findChildren<QAction*>(m.handler.chopped(5)).size(), 1) << qPrintable(m.handler);
        }
    }
    QStringList tools;
    for (QAction* a : w.findChild<QToolBar*>(QStringLiteral("tlb1"))->actions())
        tools << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(tools.join(u' '), QStringLiteral("btn2 btn1 | btn94 btn3 btn48 btn5 btn4 | btn9"));
    auto* pnl8 = w.findChild<QWidget*>(QStringLiteral("pnl8"));
    auto* pnl2 = w.findChild<QWidget*>(QStringLiteral("pnl2"));
    auto* scrlbx1 = w.findChild<QScrollArea*>(QStringLiteral("scrlbx1"));
    for (const MenuButton& b : MenuButtons()) {
        // Maps each place to its container. Tool bar buttons are skipped below, so the fixture's
        // toolBar is never searched here.
        QWidget* where = b.place == ButtonPlace::Dashboard ? pnl8
                         : b.place == ButtonPlace::SidePanel ? pnl2
                         : b.place == ButtonPlace::ReportBox ? scrlbx1->widget()
                                                             : static_cast<QWidget*>(toolBar);
        if (b.place == ButtonPlace::ToolBar)
            continue;
        auto* btn = where->findChild<QAbstractButton*>(b.name);
        ASSERT_NE(btn, nullptr) << qPrintable(b.name);
        // Shortcuts wait hidden for the area buttons; the strip's five always show.
        if (b.place == ButtonPlace::Dashboard) {
            // Dashboard buttons inside bvl1 always show; the others stay hidden.
            const bool strip = btn->parentWidget()->objectName() == QLatin1String("bvl1");
            EXPECT_EQ(btn->isHidden(), !strip) << qPrintable(b.name);
        }
    }

    // The window's own actions run behind the table's entries, after the right check.
    loginAs(2, "王五");
    MsgCapture msgs;
    OpenCapture opened;
    w.findChild<QAction*>(QStringLiteral("N107"))->trigger();  // 备份恢复 needs its right
    EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("您没有[备份恢复]权限，请联系系统管理赋予权限")}));
    grant(2, QStringLiteral("备份恢复"));
    w.findChild<QAction*>(QStringLiteral("N107"))->trigger();
    w.findChild<QAction*>(QStringLiteral("N612"))->trigger();
    // runEntry goes through the same right check and opener, so Tt_gyxt opens a second time.
    EXPECT_TRUE(w.runEntry(QStringLiteral("N612Click")));  // what other screens may call
    EXPECT_EQ(opened.opened(),
              QStringList({QStringLiteral("Tt_bfhf"), QStringLiteral("Tt_gyxt"), QStringLiteral("Tt_gyxt")}));
    for (const MenuItem& m : MainMenuItems()) {
        if (m.kind == MenuItem::Entry && !m.handler.isEmpty()) {
            EXPECT_EQ(w.entryAction(m.handler)->isEnabled(), MenuEntryAvailable(m.handler)) << qPrintable(m.handler);
        }
    }
    EXPECT_TRUE(w.entryAction(QStringLiteral("N107Click"))->isEnabled());
    w.show();
    // The next question is answered with Cancel, so the window stays visible after 退出.
    msgs.answer(QMessageBox::Cancel);
    w.findChild<QAction*>(QStringLiteral("btn9"))->trigger();  // 退出: the close question, Cancel
    EXPECT_EQ(msgs.last().text, QStringLiteral("您确认退出本软件吗?"));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MenuTest, EveryBuiltEntryOpensItsOwnScreen)
{
    RegisterBuiltinScreens();
    build();
    loginAs(2, "王五");
    for (const RightNode& n : RightsTree())
        grant(2, n.text);
    MsgCapture msgs;
    int checked = 0;
    for (const MenuItem& m : MainMenuItems()) {
        // Only screens that are really registered; with every right granted, none may raise a box.
        if (m.kind != MenuItem::Entry || m.action != MenuAction::Screen || !ScreenRegistered(m.screen))
            continue;
        OpenCapture opened;
        RunMenuEntry(m.handler, &window);
        EXPECT_EQ(opened.opened(), QStringList({m.screen})) << qPrintable(m.handler);
        ++checked;
    }
    // Guards against the loop passing while checking nothing.
    EXPECT_GT(checked, 0);
    EXPECT_EQ(msgs.count(), 0) << qPrintable(msgs.texts().join(u'|'));
}

TEST_F(MenuTest, PurchaseReportEntriesPassTheirModeAndRight)
{
    RegisterBuiltinScreens();
    build();
    loginAs(2, "王五");
    grant(2, QStringLiteral("采购进货明细"));
    int mode = 0;
    OpenCapture cap([&](QDialog& s) {
        // Only a ReportWindow carries openArgs, so other dialogs leave mode at 0.
        if (auto* d = dynamic_cast<ReportWindow*>(&s))
            mode = d->openArgs().mode;
        return int(QDialog::Rejected);
    });
    RunMenuEntry(QStringLiteral("N502Click"), &window);
    EXPECT_EQ(cap.opened(), QStringList{QStringLiteral("Tt_buy_detail")});
    EXPECT_EQ(mode, 1);
    MsgCapture msgs;
    // With only 采购进货明细 granted, N523 is refused with the 系统管理员 wording.
    RunMenuEntry(QStringLiteral("N523Click"), &window);  // 王五 lacks 经办人采购汇总
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("您没有[经办人采购汇总]权限，请联系系统管理员赋予权限")});
}

#include "menu_test.moc"
