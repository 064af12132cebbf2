// The main window's help panel: each screen shows its box of tips while it is open.
#include "core/shell/helpboxes.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/msg.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_goods_wh.h"
#include "ui/shell/f_main.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/screens.h"

#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class HelpPanelTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Session s;
        s.userid = 1;
        s.name = Session::administratorName();
        Session::current() = s;
        RegisterBuiltinScreens();
        RegisterShellScreens();  // other tests of this program remove some
    }
    // The boxes of the help panel in front of the fixed one, "name:caption".
    static QStringList shownBoxes(Tt_main& w)
    {
        QStringList v;
        for (QGroupBox* g : w.findChild<QWidget*>(QStringLiteral("pnl3"))->findChildren<QGroupBox*>()) {
            if (!g->isHidden() && g->objectName() != QLatin1String("RzGroupBox1"))
                v << g->objectName() + u':' + g->title();
        }
        return v;
    }
    // The menu's open mode of the lists.
    static ScreenArgs listMode()
    {
        ScreenArgs a;
        a.mode = 1;
        return a;
    }
    static QString tipsOf(Tt_main& w, const QString& box)
    {
        auto* g = w.findChild<QGroupBox*>(box);
        return g ? g->findChild<QLabel*>()->text() : QString();
    }
};

}  // namespace

TEST_F(HelpPanelTest, EveryBoxHasACaptionAScreenAndNumberedTips)
{
    QSet<QString> names;
    for (const HelpBoxText& b : HelpBoxes()) {
        EXPECT_FALSE(names.contains(b.box)) << qPrintable(b.box);
        names.insert(b.box);
        EXPECT_FALSE(b.caption.isEmpty()) << qPrintable(b.box);
        EXPECT_FALSE(b.screens.isEmpty()) << qPrintable(b.box);
        ASSERT_FALSE(b.tips.isEmpty()) << qPrintable(b.box);
        EXPECT_TRUE(b.tips.first().startsWith(u'1')) << qPrintable(b.box);
    }
    // Screen keys win over captions that two boxes share.
    EXPECT_EQ(FindHelpBox(QStringLiteral("Tt_company_wh"))->box, QStringLiteral("rzgrpbx11"));
    EXPECT_EQ(FindHelpBox(QStringLiteral("客户维护"))->box, QStringLiteral("rzgrpbx10"));
    EXPECT_EQ(FindHelpBox(QStringLiteral("Tt_goods_wh:5"))->caption, QStringLiteral("期初新增"));
    EXPECT_EQ(FindHelpBox(QStringLiteral("Tt_member_dj_wh"))->box, QStringLiteral("rzgrpbx7"));
    EXPECT_FALSE(FindHelpBox(QStringLiteral("Tt_gyxt")).has_value());
    // The employee editor's second tip names the default password of the day.
    EXPECT_TRUE(FindHelpBox(QStringLiteral("Tt_user_wh"))->tips.at(1).contains(DefaultPassword()));
}

TEST_F(HelpPanelTest, ScreensShowTheirBoxWhileOpen)
{
    Tt_main w;
    BuildMainMenu(w);
    w.show();
    const ScopedHook reports(&ReportWindow::SetHelpBoxHandler, ReportWindow::HelpBoxHandler(Tt_main::helpBoxHandler()));
    const ScopedHook screens(&Tt_base_1::SetHelpHook, Tt_base_1::HelpHook(Tt_main::screenHelpHook()));
    MsgCapture msgs;

    struct Case {
        const char* screen;
        const char* box;
        const char* caption;
        const char* firstTip;
    };
    const Case cases[] = {
        {"Tt_user_qx", "rzgrpbx12", "权限设置", "1.单击左侧需要维护权限的用户"},
        {"Tt_user_info", "rzgrpbx13", "用户维护", "1. 在左侧窗口建立部门分类(如销售部、采购部等)"},
        {"Tt_goods_info", "RzGroupBox10", "商品信息", "1.点击[分类操作],首先对商品进行相关分类操作"},
        {"Tt_company_info", "rzgrpbx10", "客户维护", "1.在左侧窗口建立客户分类(如供应商、销售商、批发商等)"},
        // A report window: the handler the program installs now shows its own tips.
        {"Tt_buy_hz", "rzgrpbx18", "采购进货排行汇总", " 1.鼠标双击汇总条目可以查看采购进货明细"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> s = CreateScreen(QLatin1String(c.screen), &w, listMode());
        ASSERT_NE(s, nullptr) << c.screen;
        s->show();
        EXPECT_EQ(shownBoxes(w), QStringList{QStringLiteral("%1:%2").arg(QLatin1String(c.box), QString::fromUtf8(c.caption))}) << c.screen;
        EXPECT_TRUE(tipsOf(w, QLatin1String(c.box)).startsWith(QString::fromUtf8(c.firstTip))) << c.screen;
        auto* box = w.findChild<QGroupBox*>(QLatin1String(c.box));
        // In front of the fixed box, filling the panel, every tip on its own line.
        EXPECT_EQ(box->geometry(), w.findChild<QWidget*>(QStringLiteral("pnl3"))->rect()) << c.screen;
        EXPECT_GE(box->height(), box->sizeHint().height()) << c.screen;
        s->close();
        EXPECT_TRUE(shownBoxes(w).isEmpty()) << c.screen;
    }

    // The goods editor's box follows its open mode.
    for (const auto& [mode, box] : {std::pair{GoodsEditMode::New, "RzGroupBox11"}, std::pair{GoodsEditMode::OpeningNew, "RzGroupBox12"},
                                    std::pair{GoodsEditMode::StockNew, "RzGroupBox12"}}) {
        Tt_goods_wh editor(mode, 0, &w);
        editor.show();
        EXPECT_EQ(shownBoxes(w).value(0).section(u':', 0, 0), QLatin1String(box));
        editor.close();
        EXPECT_TRUE(shownBoxes(w).isEmpty());
    }

    // The employee editor over the employee list: its box in front; a screen without a box
    // shows nothing; a new login hides whatever is left.
    std::unique_ptr<QDialog> list = CreateScreen(QStringLiteral("Tt_user_info"), &w, listMode());
    list->show();
    ReportWindow::ShowHelpBox(QStringLiteral("Tt_user_wh"), {}, true);
    EXPECT_EQ(shownBoxes(w).size(), 2);
    EXPECT_TRUE(tipsOf(w, QStringLiteral("rzgrpbx14")).contains(DefaultPassword()));
    ReportWindow::ShowHelpBox(QStringLiteral("Tt_gyxt"), {}, true);
    EXPECT_EQ(shownBoxes(w).size(), 2);
    w.N100Click();
    EXPECT_TRUE(shownBoxes(w).isEmpty());
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("RzGroupBox1"))->isHidden());
}
