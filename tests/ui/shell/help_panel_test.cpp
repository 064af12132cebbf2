// The main window's help panel: each screen shows its box of tips while it is open.
#include "core/shell/helpboxes.h"
#include "core/shell/menu.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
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

// Every module screen finds its own box, and a few boxes word for word.
TEST_F(HelpPanelTest, EachScreenFindsItsBoxAndItsTips)
{
    const struct {
        const char* screen;
        const char* box;
    } boxes[] = {
        {"Tt_buy_rk", "RzGroupBox2"},        {"Tt_buy_th", "RzGroupBox3"},        {"Tt_check_ck", "RzGroupBox4"},
        {"Tt_check_rk", "RzGroupBox5"},      {"Tt_sale_ck", "RzGroupBox6"},       {"Tt_sale_th", "RzGroupBox7"},
        {"TFrmLogin", "RzGroupBox8"},        {"Tt_sale_ls_th", "RzGroupBox9"},    {"Tt_goods_info", "RzGroupBox10"},
        {"Tt_goods_wh", "RzGroupBox11"},     {"Tt_goods_wh:5", "RzGroupBox12"},   {"Tt_kcfb", "RzGroupBox13"},
        {"Tt_store_yd", "rzgrpbx1"},         {"Tt_yd_rk", "rzgrpbx2"},            {"Tt_yd_ck", "rzgrpbx3"},
        {"Tt_sale_dd", "rzgrpbx4"},          {"Tt_buy_dd", "rzgrpbx5"},           {"Tt_stock", "rzgrpbx6"},
        {"Tt_member_dj", "rzgrpbx7"},        {"Tt_member_dj_wh", "rzgrpbx7"},     {"Tt_member_zp", "rzgrpbx8"},
        {"Tt_goods_price_wh", "rzgrpbx9"},   {"Tt_company_info", "rzgrpbx10"},    {"Tt_company_wh", "rzgrpbx11"},
        {"Tt_user_qx", "rzgrpbx12"},         {"Tt_user_info", "rzgrpbx13"},       {"Tt_user_wh", "rzgrpbx14"},
        {"Tt_csh", "rzgrpbx15"},             {"Tt_store_info", "rzgrpbx16"},      {"Tt_company_gz", "rzgrpbx17"},
        {"Tt_buy_hz", "rzgrpbx18"},          {"Tt_jb_cg_detail", "rzgrpbx19"},    {"Tt_rxs_ls_detail", "rzgrpbx20"},
        {"Tt_mecx", "rzgrpbx21"},            {"Tt_member_gz", "RzGroupBox15"},    {"Tt_yh_detail", "rzgrpbx22"},
        {"Tt_qxjb", "rzgrpbx23"},            {"Tt_bill_zk", "rzgrpbx24"},
    };
    for (const auto& b : boxes) {
        const std::optional<HelpBoxText> found = FindHelpBox(QLatin1String(b.screen));
        ASSERT_TRUE(found.has_value()) << b.screen;
        EXPECT_EQ(found->box, QLatin1String(b.box)) << b.screen;
    }
    const struct {
        const char* key;
        const char* caption;
        QStringList tips;
    } texts[] = {
        {"Tt_kcfb", "商品跟踪",
         {"1.选择查询的业务跟踪类型", "2.点选查询的时间段:起始时间和终止时间", "3.选择[编码]的查询方式和查询类别",
          "4.在[编码]输入查询内容"}},
        {"Tt_store_yd", "移库调拨(针对不同仓库之间商品同价移库)",
         {"1.调出仓库、调入仓库、经办人是必填项,敲击回车即可完成移库",
          "2.在[编码]前点选需要的查询方式,在[编码]处输入后,敲击回车即可.可边新增边移库",
          "3.商品录入完成后,点击[移库入库],移库完成"}},
        {"Tt_member_dj_wh", "会员等级",
         {"1.等级积分:达到该会员等级所需积分",
          "2.启用折扣:启用会员折扣功能后,该等级的会员POS销售时,会员价格策略失效,启用零售价格策略的会员折扣率价格"}},
        {"Tt_company_wh", "客户维护", {"1.往来单位名称和单位类别是必填项", "2.注意:客户新增,修改不能有重复单位"}},
        {"Tt_mecx", "满额促销", {"1.满额促销,单条记录满多少元优惠多少元"}},
        {"Tt_goods_wh:5", "期初新增",
         {"1.本页面有两个功能:新增商品或新增商品同时入库。商品名称、分类、存放仓库是必填项",
          "2.如果【库存数量】大于0,表示新增商品,同时计入库存。如果等于0,表示只是新增商品",
          "3.零售价和会员价是销售时的价格,一般建议新增商品时同时增加价格,如有提成,可一起添加",
          "4.该商品是否使用积分和单品积分比例都在这里设置,整单积分在[基础设置]中设置"}},
        {"Tt_rxs_ls_detail", "POS零售日统计", {"1.鼠标双击汇总条目可以查看零售明细", "2.单击字段列标题可以进行升序或降序排行"}},
        {"Tt_yh_detail", "账户管理",
         {"1.鼠标双击条目可查看该账户收支明细", "2.单击选择一个账户,然后选择右侧项目,可对账户进行相关操作"}},
    };
    for (const auto& t : texts) {
        const std::optional<HelpBoxText> found = FindHelpBox(QLatin1String(t.key));
        ASSERT_TRUE(found.has_value()) << t.key;
        EXPECT_EQ(found->caption, QString::fromUtf8(t.caption)) << t.key;
        EXPECT_EQ(found->tips, t.tips) << t.key;
    }
    // Boxes are found by screen only: a caption or an object name is no key; a screen
    // without a box finds none.
    EXPECT_FALSE(FindHelpBox(QStringLiteral("客户维护")).has_value());
    EXPECT_FALSE(FindHelpBox(QStringLiteral("rzgrpbx11")).has_value());
    EXPECT_FALSE(FindHelpBox(QStringLiteral("Tt_gyxt")).has_value());
    // The employee editor's second tip names the default password of the day.
    EXPECT_TRUE(FindHelpBox(QStringLiteral("Tt_user_wh"))->tips.at(1).contains(DefaultPassword()));
}

TEST_F(HelpPanelTest, ScreensShowTheirBoxWhileOpen)
{
    Tt_main w;
    BuildMainMenu(w);
    w.show();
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
        // Report windows: the tips of the table, as every screen's.
        {"Tt_buy_hz", "rzgrpbx18", "采购进货排行汇总", "1.鼠标双击汇总条目可以查看采购进货明细\n2.单击字段列标题可以进行升序或降序排行"},
        {"Tt_rxs_ls_detail", "rzgrpbx20", "POS零售日统计", "1.鼠标双击汇总条目可以查看零售明细\n2.单击字段列标题可以进行升序或降序排行"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> s = CreateScreen(QLatin1String(c.screen), &w, listMode());
        ASSERT_NE(s, nullptr) << c.screen;
        s->show();
        EXPECT_EQ(shownBoxes(w), QStringList{QStringLiteral("%1:%2").arg(QLatin1String(c.box), QString::fromUtf8(c.caption))}) << c.screen;
        EXPECT_TRUE(tipsOf(w, QLatin1String(c.box)).startsWith(QString::fromUtf8(c.firstTip))) << c.screen;
        auto* box = w.findChild<QGroupBox*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr) << c.screen;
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
    w.showHelpBox(QStringLiteral("Tt_user_wh"), true);
    EXPECT_EQ(shownBoxes(w).size(), 2);
    EXPECT_TRUE(tipsOf(w, QStringLiteral("rzgrpbx14")).contains(DefaultPassword()));
    w.showHelpBox(QStringLiteral("Tt_gyxt"), true);
    EXPECT_EQ(shownBoxes(w).size(), 2);
    w.logIn();
    EXPECT_TRUE(shownBoxes(w).isEmpty());
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("RzGroupBox1"))->isHidden());
}

// The level list and its editor share one box: closing the editor leaves it for the list.
TEST_F(HelpPanelTest, ABoxTwoOpenScreensShareStaysUntilTheLastCloses)
{
    Tt_main w;
    BuildMainMenu(w);
    w.show();
    w.showHelpBox(QStringLiteral("Tt_member_dj"), true);
    w.showHelpBox(QStringLiteral("Tt_member_dj_wh"), true);
    w.showHelpBox(QStringLiteral("Tt_member_dj_wh"), false);
    EXPECT_EQ(shownBoxes(w), QStringList{QStringLiteral("rzgrpbx7:会员等级")});
    w.showHelpBox(QStringLiteral("Tt_member_dj"), false);
    EXPECT_TRUE(shownBoxes(w).isEmpty());
    // A new login starts from none open.
    w.showHelpBox(QStringLiteral("Tt_member_dj"), true);
    w.logIn();
    w.showHelpBox(QStringLiteral("Tt_member_dj"), true);
    w.showHelpBox(QStringLiteral("Tt_member_dj"), false);
    EXPECT_TRUE(shownBoxes(w).isEmpty());
}

// Every registered screen reaches the table with its own key, and the screens of the table's
// rows that are registered find their row while they are open.
TEST_F(HelpPanelTest, EveryRegisteredScreenWithHelpFindsItsRow)
{
    QVector<std::pair<QString, bool>> calls;
    const ScopedHook hook(&Tt_base_1::SetHelpHook,
                          Tt_base_1::HelpHook([&calls](const QString& key, bool visible) { calls.push_back({key, visible}); }));
    MsgCapture msgs;
    OpenCapture opened([](QDialog&) { return int(QDialog::Rejected); });
    QSet<QString> rowScreens;
    for (const HelpBoxText& b : HelpBoxes())
        for (const QString& s : b.screens)
            rowScreens << s.section(u':', 0, 0);
    QStringList withHelp;
    for (const QString& name : RegisteredScreens()) {
        ScreenArgs args;
        args.mode = 1;
        for (const MenuItem& m : MainMenuItems())
            if (m.screen == name && m.mode > 0)
                args.mode = m.mode;
        calls.clear();
        std::unique_ptr<QDialog> s = CreateScreen(name, nullptr, args);
        ASSERT_NE(s, nullptr) << name.toStdString();
        s->show();
        s->close();
        // Shown with its own key (a mode may follow), then hidden with the same key.
        ASSERT_FALSE(calls.isEmpty()) << name.toStdString();
        const QString key = calls.first().first;
        EXPECT_EQ(key.section(u':', 0, 0), name) << key.toStdString();
        EXPECT_TRUE(calls.first().second) << name.toStdString();
        EXPECT_TRUE(calls.contains(std::pair{key, false})) << name.toStdString();
        if (rowScreens.contains(name)) {
            const std::optional<HelpBoxText> row = FindHelpBox(key);
            ASSERT_TRUE(row.has_value()) << key.toStdString();
            EXPECT_TRUE(row->screens.contains(key)) << key.toStdString();
            withHelp << name;
        } else {
            EXPECT_FALSE(FindHelpBox(key).has_value()) << key.toStdString();
        }
    }
    // Among them report windows, the till and screens that named their box themselves.
    for (const char* screen : {"Tt_rxs_ls_detail", "Tt_buy_hz", "TFrmLogin", "Tt_yh_detail", "Tt_store_info", "Tt_kcfb"})
        EXPECT_TRUE(withHelp.contains(QLatin1String(screen))) << screen;
}
