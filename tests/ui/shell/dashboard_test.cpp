// The main window's dashboard: the area buttons and what each shows where, every button
// running its menu entry with the entry's right check, and the start-up reminder grids.
#include "core/data/inifile.h"
#include "core/shell/menu.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/shell/f_main.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/screens.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QScrollArea>
#include <algorithm>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Stands in for a screen the test does not open itself; knows the class it stands for.
class Tt_stand_in : public QDialog {
public:
    Tt_stand_in(QWidget* parent, QString screen) : QDialog(parent), screen(std::move(screen)) {}
    QString screen;
};

// Records the class of each screen opened, or of the screen a stand-in stands for.
struct Opened {
    // Class names in the order the screens were opened; only the screens opened while this object
    // is alive are recorded.
    QStringList classes;
    // Declared after classes, so classes is already constructed when the capture starts. Each
    // captured screen is answered as rejected, so no screen stays open after the click that opened
    // it.
    OpenCapture capture{[this](QDialog& s) {
        // A null result means a real screen, whose own class name is recorded instead.
        auto* stub = dynamic_cast<Tt_stand_in*>(&s);
        classes << (stub ? stub->screen : ScreenClassName(s));
        return int(QDialog::Rejected);
    }};
};

class DashboardTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Gives 王五 and 赵六 user rows; the right-check test logs in as each of them.
        db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values(2,'002','王五'),(3,'003','赵六')"));
    }
    void TearDown() override
    {
        for (const QString& c : stubs)
            UnregisterScreen(c);
        ShopTest::TearDown();
    }
    void stubAllScreens()
    {
        RegisterBuiltinScreens();
        for (const MenuItem& m : MainMenuItems()) {
            // Skips headings and non-screen actions, and also skips any screen that is already
            // registered.
            if (m.kind != MenuItem::Entry || m.action != MenuAction::Screen || ScreenRegistered(m.screen))
                continue;
            const QString c = m.screen;
            // The name is copied into c and captured by value, so the factory still knows the
            // class after the loop's reference to m is gone.
            RegisterScreen(c, [c](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_stand_in>(p, c); });
            stubs << m.screen;
        }
    }
    // Replaces the whole current session with a fresh one, so nothing from an earlier login
    // carries over.
    static void loginAs(int userid, const char* name)
    {
        Session s;
        s.userid = userid;
        s.name = QString::fromUtf8(name);
        Session::current() = s;
    }
    // Inserts one t_user_qx row for each node of RightsTree, keyed by the node's text, so the user
    // holds every right the tree names.
    void grantAll(int userid)
    {
        for (const RightNode& n : RightsTree())
            db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:a,:b)"),
                      {{QStringLiteral(":a"), userid}, {QStringLiteral(":b"), n.text}});
    }
    // A missing name is reported with that name, and null is still returned to the caller.
    static QAbstractButton* button(QWidget& w, const QString& name)
    {
        auto* b = w.findChild<QAbstractButton*>(name);
        EXPECT_NE(b, nullptr) << qPrintable(name);
        return b;
    }
    // "caption@left,top" of every shown button directly on the panel.
    static QStringList shownOn(QWidget* panel)
    {
        QStringList v;
        for (QAbstractButton* b : panel->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!b->isHidden())
                v << QStringLiteral("%1@%2,%3").arg(b->text().trimmed()).arg(b->x()).arg(b->y());
        }
        v.sort();
        return v;
    }
    // Sorts the expected list the same way shownOn sorts its result, so the two can be compared
    // directly.
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }

    QStringList stubs;
};

}  // namespace

TEST_F(DashboardTest, EachAreaButtonShowsItsButtonsWhereTheyBelong)
{
    // Written before the window is built; with it set, the reminders panel pnl4 is expected to
    // show after login.
    Config().WriteBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true);
    Tt_main w;
    BuildMainMenu(w);
    w.show();
    QWidget* pnl8 = w.findChild<QWidget*>(QStringLiteral("pnl8"));
    QWidget* pnl2 = w.findChild<QWidget*>(QStringLiteral("pnl2"));
    // Tests the widget's own hidden flag, not whether it is actually on screen.
    auto shown = [&w](const char* name) { return !w.findChild<QWidget*>(QLatin1String(name))->isHidden(); };

    // After the login: no area chosen, the strip, the reminders and the fixed help box.
    EXPECT_TRUE(shownOn(pnl8).isEmpty());
    EXPECT_TRUE(shownOn(pnl2).isEmpty());
    EXPECT_FALSE(shown("lbl1"));
    EXPECT_FALSE(shown("pnl6"));
    EXPECT_TRUE(shown("pnl4"));
    // The fixed strip uses isVisible, so these buttons must really be on screen, not just
    // un-hidden.
    for (const char* fixed : {"btn34", "btn33", "btn7", "btn31", "btn35"})
        EXPECT_TRUE(w.findChild<QWidget*>(QLatin1String(fixed))->isVisible()) << fixed;
    QStringList strip;
    for (const char* fixed : {"btn34", "btn33", "btn7", "btn31", "btn35"})
        strip << button(w, QLatin1String(fixed))->text();
    EXPECT_EQ(strip, QStringList({"商品信息", "客户管理", "仓库维护", "用户管理", "会员管理"}));

    // One area button: its name, its caption with the leading spaces, and the shortcuts expected
    // on pnl8 as caption@left,top. It also holds the queries expected on pnl2, whether the heading
    // lbl1 shows, and whether the report panel pnl6 shows.
    struct Case {
        const char* area;
        QString caption;
        QStringList shortcuts;
        QStringList queries;  // top to bottom, all at left 16
        bool heading;
        bool reports;
    };
    // The three queries that open the list of each business area.
    const QStringList common = {"单据目录", "单据明细", "进销存汇总"};
    const QVector<Case> cases = {
        {"btn10", "   采购业务",
         {"采购入库@34,122", "采购退货@311,122", "商品库存@172,182", "采购订单@34,222", "采购调价@311,222"},
         common + QStringList{"采购进货排行", "采购进货明细", "经办人采购汇总", "采购调价汇总", "采购调价明细"}, true, false},
        {"btn11", "   销售业务",
         {"POS零售@34,122", "POS零售退回@311,122", "商品库存@172,182", "销售出库@34,222", "销售退回@311,222",
          "销售订单@172,262"},
         common + QStringList{"商品零售排行", "商品零售明细", "日零售汇总", "促销员零售汇总", "收银员零售汇总",
                              "销售出库排行", "销售出库明细", "日销售出库排行", "经办人销售汇总"},
         true, false},
        {"btn12", "   仓储业务",
         {"期初新增@74,92", "移库调拨@271,92", "库存报溢@34,182", "商品库存@172,182", "盘点盈亏@311,182",
          "其它方式入库@74,262", "其它方式出库@271,262"},
         common + QStringList{"库存盘点汇总", "库存盘点明细", "库存报溢汇总", "库存报溢明细", "移库调拨汇总",
                              "移库调拨明细", "其它方式入库汇总", "其它方式入库明细", "其它方式出库汇总",
                              "其它方式出库明细"},
         true, false},
        {"btn24", "   系统维护",
         {"修改口令@34,122", "更换操作员@311,122", "基础设置@172,162", "备份恢复@34,222", "数据初始化@311,222"}, {},
         false, false},
        // 统计查询 after 采购业务: everything of the purchase view goes, the report panel comes.
        {"btn10", "   采购业务", {}, {}, true, false},
        {"btn50", "   统计查询", {}, {}, false, true},
    };
    // Case 4 is never checked itself. Instead, case 5 first clicks 采购业务, so choosing 统计查询 must
    // clear a purchase view that is already showing.
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (i == 4)
            continue;  // only leads to the next case
        if (i == 5)
            button(w, QStringLiteral("btn10"))->click();
        QAbstractButton* area = button(w, QLatin1String(c.area));
        EXPECT_EQ(area->text(), c.caption);
        area->click();
        EXPECT_EQ(shownOn(pnl8), sorted(c.shortcuts)) << c.area;
        QStringList queries;
        for (int k = 0; k < c.queries.size(); ++k)
            queries << QStringLiteral("%1@16,%2").arg(c.queries[k]).arg(48 + 32 * k);
        EXPECT_EQ(shownOn(pnl2), sorted(queries)) << c.area;
        EXPECT_EQ(shown("lbl1"), c.heading) << c.area;
        EXPECT_EQ(shown("pnl6"), c.reports) << c.area;
        // Once any area is chosen, both the reminders panel pnl4 and pnl5 go away.
        EXPECT_FALSE(shown("pnl4")) << c.area;
        EXPECT_FALSE(shown("pnl5")) << c.area;
        for (const char* fixed : {"btn34", "btn33", "btn7", "btn31", "btn35"})
            EXPECT_TRUE(w.findChild<QWidget*>(QLatin1String(fixed))->isVisible()) << c.area << fixed;
    }

    // The report panel: seven headings, each over three columns of buttons, as the window
    // shows them (a button belongs to the heading above it, a column to its left edge).
    QWidget* box = w.findChild<QScrollArea*>(QStringLiteral("scrlbx1"))->widget();
    // Activating the layout places the buttons and labels before their x and y are read.
    box->layout()->activate();
    QList<QLabel*> labels = box->findChildren<QLabel*>();
    // Sorting by y makes the heading index run from the top of the panel downwards.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    QVector<QMap<int, QMap<int, QString>>> columns(labels.size());  // per heading: x -> y -> caption
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
        EXPECT_TRUE(b->isVisible()) << qPrintable(b->objectName());
        // The labels run top to bottom, so the last one above the button wins. A button at y 200,
        // with headings at y 0 and 150, belongs to heading 1. A button above every heading keeps
        // -1 and fails the assertion.
        int heading = -1;
        for (int h = 0; h < labels.size(); ++h)
            if (labels[h]->y() < b->y())
                heading = h;
        ASSERT_GE(heading, 0) << qPrintable(b->objectName());
        // QMap keeps its keys sorted, so the columns come out left to right by x and the buttons
        // within each column top to bottom by y.
        columns[heading][b->x()][b->y()] = b->text().trimmed();
    }
    QStringList panel;
    for (int h = 0; h < labels.size(); ++h) {
        QStringList cols;
        // A column's captions are joined by commas, and the columns are joined by " | " under the
        // heading text.
        for (const QMap<int, QString>& col : columns[h])
            cols << QStringList(col.values()).join(u',');
        panel << labels[h]->text() + QStringLiteral(": ") + cols.join(QStringLiteral(" | "));
    }
    EXPECT_EQ(panel, QStringList({
                         "综合: [进销存汇总],[商品跟踪] | [单据目录],[单据明细] | [价格查询]",
                         "采购: [采购进货排行],[采购进货明细] | [采购调价汇总],[采购调价明细] | [供应商采购汇总],[经办人采购汇总]",
                         "零售: [商品零售排行],[商品零售明细],[零售日汇总] | [收银日汇总],[收银员收银汇总] | "
                         "[促销员零售汇总],[收银员零售汇总]",
                         "会员: [会员消费排行] | [会员消费明细] | [会员跟踪]",
                         "销售: [销售出库排行],[销售库存明细] | [客户销售汇总],[经办人销售汇总] | [销售出库日汇总]",
                         "仓储: [库存盘点汇总],[库存盘点明细],[其它方式入库汇总],[其它方式入库明细] | "
                         "[库存报溢汇总],[库存报溢明细],[其它方式出库汇总],[其它方式出库明细] | [移库调拨汇总],[移库调拨明细]",
                         "财务: [应付汇总],[应付明细],[收支一览] | [应收汇总],[应收明细] | [客户结算汇总],[客户结算明细]",
                     }));

    // A new login brings the neutral state and the reminders back.
    w.logIn();
    // After logIn, no area stays chosen and the reminders panel is back.
    EXPECT_TRUE(shownOn(pnl8).isEmpty());
    EXPECT_TRUE(shownOn(pnl2).isEmpty());
    EXPECT_FALSE(shown("pnl6"));
    EXPECT_TRUE(shown("pnl4"));
}

TEST_F(DashboardTest, EveryButtonRunsItsMenuEntryWithTheEntrysRightCheck)
{
    stubAllScreens();
    Tt_main w;
    BuildMainMenu(w);
    loginAs(2, "王五");
    grantAll(2);
    int logins = 0;
    // The hook replaces the login with a counter, so a relogin entry can be checked without a
    // login dialog.
    const ScopedHook login(&Tt_main::setLoginHook, Tt_main::LoginHook([&logins](Tt_main&) { ++logins; }));
    MsgCapture msgs;
    int clicked = 0;
    // Toolbar buttons are left out; only the buttons on the window itself are clicked.
    for (const MenuButton& b : MenuButtons()) {
        if (b.place == ButtonPlace::ToolBar)
            continue;
        QAbstractButton* btn = button(w, b.name);
        ASSERT_TRUE(btn->isEnabled()) << qPrintable(b.name);
        const MenuItem* entry = FindMenuEntry(b.handler);
        ASSERT_NE(entry, nullptr) << qPrintable(b.name);
        // A fresh Opened for each click, so its list holds only what this click opened.
        Opened opened;
        const int before = logins;
        btn->click();
        ++clicked;
        // A relogin entry must run the login once and open no screen. Every other entry must open
        // exactly its own screen.
        if (entry->action == MenuAction::Relogin) {
            EXPECT_EQ(logins, before + 1) << qPrintable(b.name);
            EXPECT_TRUE(opened.classes.isEmpty()) << qPrintable(b.name);
        } else {
            EXPECT_EQ(opened.classes, QStringList{entry->screen}) << qPrintable(b.name + " " + b.caption);
        }
    }
    EXPECT_GT(clicked, 0);
    // Only 更换操作员 asked, and Yes went on to the login.
    EXPECT_EQ(msgs.texts(), QStringList{"确定更换操作员码？"});

    // Buttons that name another entry than their caption.
    auto screenOf = [&w](const char* name) {
        Opened opened;
        button(w, QLatin1String(name))->click();
        return opened.classes.value(0);
    };
    // btn20 is checked against the screen of the N400Click entry.
    EXPECT_EQ(screenOf("btn20"), FindMenuEntry(QStringLiteral("N400Click"))->screen);  // 商品库存: 库存查询
    // btn65 is checked against the screen of the N503Click entry.
    EXPECT_EQ(screenOf("btn65"), FindMenuEntry(QStringLiteral("N503Click"))->screen);  // [销售库存明细]

    // Without the right: the entry's refusal, nothing opens; No to the question logs nobody in.
    loginAs(3, "赵六");
    // The answers are used in order: Ok to the refusal box, then No to the question about changing
    // the operator.
    MsgCapture refusals({QMessageBox::Ok, QMessageBox::No});
    OpenCapture opened;
    button(w, QStringLiteral("btn19"))->click();
    button(w, QStringLiteral("btn79"))->click();
    EXPECT_TRUE(opened.opened().isEmpty());
    EXPECT_EQ(refusals.texts(),
              QStringList({"您没有[采购入库]权限，请联系系统管理赋予权限", "确定更换操作员码？"}));
    // Still only the one login from the loop, because No stopped the second one.
    EXPECT_EQ(logins, 1);
}

TEST_F(DashboardTest, StartupRemindersFillTheThreeGrids)
{
    // Today is 30 December: the birthdays of the next two days cross the year's end.
    const QDate today(2026, 12, 30);
    // Two rows fall on today, at its first and its last second. The row at 23:59:59 of yesterday
    // and the row at midnight of tomorrow lie outside today; only 午夜 and 最后一秒 are expected.
    db().exec(QStringLiteral("insert into t_rc(txtime,bz,mr) values"
                             "('2026-12-30 00:00:00','午夜',0),('2026-12-30 23:59:59','最后一秒',0),"
                             "('2026-12-29 23:59:59','昨天',1),('2026-12-31 00:00:00','明天',0)"));
    const int low = AddGoods(db(), QStringLiteral("下限砖"));
    const int none = AddGoods(db(), QStringLiteral("无下限"));
    const int enough = AddGoods(db(), QStringLiteral("足够"));
    // Sets the lower stock limit kcxx. 下限砖 gets 5, 无下限 gets 0 and 足够 gets 2. The stock below gives
    // 5, 0 and 3 of each. So only the goods sitting exactly at a non-zero limit is expected in the
    // grid.
    db().exec(QStringLiteral("update t_goods_info set kcxx=case goodsid when :a then 5 when :b then 0 else 2 end"),
              {{QStringLiteral(":a"), low}, {QStringLiteral(":b"), none}});
    db().exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:a,5,50,10),(:b,0,0,0),(:c,3,30,10)"),
              {{QStringLiteral(":a"), low}, {QStringLiteral(":b"), none}, {QStringLiteral(":c"), enough}});
    // The birthdays fall on 12-30, 01-01, 01-02 and 12-31.
    db().exec(QStringLiteral("insert into t_member(memberid,card,member,csrq) values"
                             "(1,'001','今天','1990-12-30 00:00:00'),(2,'002','元旦','1985-01-01 00:00:00'),"
                             "(3,'003','二号','2000-01-02 00:00:00'),(4,'004','跨年','1979-12-31 00:00:00')"));

    Tt_main w;
    w.loadReminders(db(), today);
    auto column = [&w](const char* grid, const char* field) {
        Grid* g = w.findChild<Grid*>(QLatin1String(grid));
        QStringList v;
        for (int r = 0; r < g->rowCount(); ++r)
            v << g->rows()->value(r, QLatin1String(field)).toString();
        return v;
    };
    EXPECT_EQ(column("cxgrd1", "bz"), QStringList({"午夜", "最后一秒"}));
    EXPECT_EQ(column("cxgrd2", "company"), QStringList({"下限砖"}));
    EXPECT_EQ(w.findChild<Grid*>(QStringLiteral("cxgrd2"))->footerText(0), QStringLiteral("记录:1"));
    // 12-30, 12-31 and 01-01 are listed across the year's end; 01-02 lies outside the window.
    EXPECT_EQ(column("cxgrd3", "member"), QStringList({"今天", "元旦", "跨年"}));
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblReminderError"))->isHidden());

    // A query that fails empties its own grid and says so; the others still fill.
    db().exec(QStringLiteral("drop view t_stock_detail"));
    // Without the view, only the stock reminder fails. Its grid empties, the other two grids fill
    // as before, and the note names the failed section.
    w.loadReminders(db(), today);
    EXPECT_EQ(column("cxgrd2", "company"), QStringList());
    EXPECT_EQ(column("cxgrd1", "bz").size(), 2);
    EXPECT_EQ(column("cxgrd3", "member").size(), 3);
    auto* note = w.findChild<QLabel*>(QStringLiteral("lblReminderError"));
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("提醒读取失败：库存下限报警："))) << qPrintable(note->text());
}

TEST_F(DashboardTest, TheWindowFitsA1366By768ScreenWithItsStatusTextsWhole)
{
    Session s;
    s.userid = 1;
    s.name = Session::administratorName();
    // The session gets the shop's database path, so the status panels have real session text to
    // show.
    s.dbPath = shop->dbPath();
    Session::current() = s;
    Tt_main w;
    BuildMainMenu(w);
    w.show();
    w.showSession();
    // Each area is checked, because each shows different panels and so gives a different minimum
    // size.
    for (const char* area : {"btn10", "btn11", "btn12", "btn50", "btn24"}) {
        button(w, QLatin1String(area))->click();
        // Room is left for a task bar below the window.
        EXPECT_LE(w.minimumSizeHint().width(), 1366) << area;
        // The window's minimum height must fit 768 less 48 pixels.
        EXPECT_LE(w.minimumSizeHint().height(), 768 - 48) << area;
    }
    for (int i = 0; i < 5; ++i) {
        auto* panel = w.findChild<QLabel*>(QStringLiteral("stat1_%1").arg(i));
        ASSERT_NE(panel, nullptr);
        // Each status label must be at least as wide as its text, so no text is cut off.
        EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text())) << i << qPrintable(panel->text());
    }
    EXPECT_EQ(w.panelText(4), Tt_main::supportLine());
}
