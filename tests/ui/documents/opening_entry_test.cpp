// The goods editor's opening-stock modes as the menu opens them: five goods entered with
// their stock, the right checked whoever opens the screen, a warehouse shortened by hand.
#include "core/documents/opening_stock.h"
#include "core/shell/session.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/documents/screens.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_goods_wh.h"
#include "ui/masterdata/screens.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Fixture for the opening-stock screen. It registers both screen sets, adds two warehouses and the
// goods class 抛光砖, and runs each test as the administrator unless a test changes the user.
class OpeningEntryTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Both screen sets are registered here so that open() can create Tt_goods_wh by name.
        RegisterMasterdataScreens();
        RegisterDocumentScreens();
        // Only these two warehouse names exist, so the prefix 一号 typed in the last test matches
        // neither of them.
        AddWarehouse(db(), QStringLiteral("一号仓"));
        AddWarehouse(db(), QStringLiteral("二号仓"));
        // fill() types this class name into cbb2, so the class has to exist before any save.
        db().exec(QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values('抛光砖','全部',0)"));
        Session::current().userid = 1;  // the administrator holds every right
        Session::current().name = Session::administratorName();
    }
    void TearDown() override
    {
        // Resets the opening-stock booker to an empty value before the base teardown, so no booker
        // outlives the fixture.
        SetOpeningStockBooker({});
        ShopTest::TearDown();
    }
    // The screen is created from its registered name, with the mode carried in ScreenArgs. The
    // tests use 5 for the menu and 4 for the stock list.
    std::unique_ptr<QDialog> open(int mode)
    {
        ScreenArgs a;
        a.mode = mode;
        return CreateScreen(QStringLiteral("Tt_goods_wh"), nullptr, a);
    }
    // Cost and quantity are passed as raw UTF-8 strings, so an empty cost reaches its box as an
    // empty text.
    static void fill(QWidget& f, const QString& brand, const char* cost, const char* qty)
    {
        child<QComboBox>(f, "cbb5")->setEditText(brand);
        child<QComboBox>(f, "cbb2")->setEditText(QStringLiteral("抛光砖"));
        setText(f, "cxtxtdt2", QStringLiteral("佛山"));
        setText(f, "cxclcdt6", QString::fromUtf8(cost));
        setText(f, "cxclcdt7", QString::fromUtf8(qty));
    }
    int count(const char* sql) { return db().scalar(QString::fromUtf8(sql)).toInt(); }
};

}  // namespace

TEST_F(OpeningEntryTest, FiveGoodsWithTheirStockOneAfterTheOther)
{
    const std::unique_ptr<QDialog> screen = open(5);
    ASSERT_TRUE(screen);
    QDialog& f = *screen;
    // The capture is created before show(), so every message raised while saving is recorded.
    MsgCapture msgs;
    f.show();
    // The title changes once goods are saved: it starts as 新品或库存新增 and ends as 期初商品.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("新品或库存新增"));
    EXPECT_TRUE(child<QLineEdit>(f, "cxtxtdt10")->isVisible());
    setText(f, "cxtxtdt10", QStringLiteral("一号仓"));
    const struct {
        const char* brand;
        const char* cost;
        const char* qty;
    } goods[] = {{"东鹏抛光砖", "45", "120"}, {"马可波罗仿古砖", "38.5", "80"}, {"诺贝尔木纹砖", "52", "0"},
                 {"金意陶釉面砖", "", "60"}, {"蒙娜丽莎大板", "210", "12.5"}};
    for (const auto& g : goods) {
        fill(f, QString::fromUtf8(g.brand), g.cost, g.qty);
        click(f, "btn1");
        // Streaming the brand names the goods whose save failed.
        EXPECT_EQ(msgs.texts().last(), QStringLiteral("保存成功！")) << g.brand;
        // Ready for the next goods in the same warehouse.
        EXPECT_EQ(text(f, "cxclcdt7"), QStringLiteral("0"));
        EXPECT_EQ(text(f, "cxtxtdt10"), QStringLiteral("一号仓"));
    }
    EXPECT_EQ(f.windowTitle(), QStringLiteral("期初商品"));
    EXPECT_EQ(count("select count(*) from t_goods_info"), 5);
    EXPECT_EQ(count("select count(*) from t_store where store='一号仓'"), 5);
    // All five saves share one opening-stock bill header.
    EXPECT_EQ(count("select count(*) from t_bill_header where ywlx='期初入库'"), 1);
    EXPECT_EQ(count("select count(*) from t_bill_detail where ywlx='期初入库'"), 4);  // the goods of quantity 0 books none
    // 45 x 120 + 38.5 x 80 + 0 x 60 + 210 x 12.5
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select amount from t_bill_header")).toDouble(), 5400 + 3080 + 2625);
    // The bill's 11105 is booked as the cash account's opening amount (qcje), while the next check
    // keeps its amount at 0.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select qcje from t_yh_detail where yhname='现金'")).toDouble(), 11105);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select amount from t_yh_detail where yhname='现金'")).toDouble(), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// Whoever opens the opening-stock entry (the menu's mode 5, the stock list's mode 4), a
// user without the right 期初新增 is refused and the screen closes.
TEST_F(OpeningEntryTest, TheRightIsCheckedInBothModes)
{
    Session::current().userid = AddEmployee(db(), QStringLiteral("李四"));
    for (const int mode : {4, 5}) {
        SCOPED_TRACE(mode);
        const std::unique_ptr<QDialog> f = open(mode);
        MsgCapture msgs;
        f->show();
        // Exactly this one refusal is raised, for both modes.
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("您没有[期初新增]权限，请联系系统管理赋予权限")});
        EXPECT_FALSE(child<QPushButton>(*f, "btn1")->isEnabled());
        // The screen is hidden only after pending events are processed, so its visibility is
        // checked after processEvents.
        QApplication::processEvents();
        EXPECT_FALSE(f->isVisible());
    }
    // The right is granted to the same employee id, after which mode 4 opens with no message and
    // btn1 enabled.
    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:u,'期初新增')"),
              {{QStringLiteral(":u"), Session::current().userid}});
    const std::unique_ptr<QDialog> f = open(4);
    MsgCapture msgs;
    f->show();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_TRUE(child<QPushButton>(*f, "btn1")->isEnabled());
}

// A warehouse name shortened with Backspace is no warehouse: nothing is stored.
TEST_F(OpeningEntryTest, AnUnknownWarehouseStoresNothing)
{
    const std::unique_ptr<QDialog> f = open(4);
    MsgCapture msgs;
    f->show();
    fill(*f, QStringLiteral("东鹏抛光砖"), "45", "120");
    setText(*f, "cxtxtdt10", QStringLiteral("一号"));
    click(*f, "btn1");
    // The failure message quotes the warehouse name as typed.
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("初始化新增失败！\n存放仓库【一号】不存在，请重新选择"));
    // Neither the goods row nor any stock row is written when the warehouse is unknown.
    EXPECT_EQ(count("select count(*) from t_goods_info"), 0);
    EXPECT_EQ(count("select count(*) from t_stock"), 0);
    EXPECT_EQ(text(*f, "cbb5"), QStringLiteral("东鹏抛光砖"));  // the boxes keep what was typed
}
