/*
 * Tests the price-strategy screen Tt_price_cl and the goods price list and editor screens by
 * driving their named child widgets with clicks, keys and direct calls. The tests check grid
 * columns, captured message boxes, the ini file and rows in t_goods_price. MsgCapture records
 * every message and hands out queued answers. OpenCapture runs a callback in place of each dialog
 * that a screen opens, and the callback's return value becomes that dialog's result. Each test
 * starts from the ShopTest database plus the three price rows that SetUp adds.
 */
#include "core/data/inifile.h"
#include "core/masterdata/pricestrategy.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/masterdata/f_goods_price.h"
#include "ui/masterdata/f_goods_price_wh.h"
#include "ui/masterdata/f_price_cl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class PriceScreensTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Goods 5 gets a price under strategies 1 and 2, and goods 6 only under strategy 2.
        // Renaming or deleting strategy 2 must therefore touch the rows of two goods. The strategy
        // name is stored in each price row next to its jgclid.
        db().exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(5,1,'零售价',30),(5,2,'会员价',28),(6,2,'会员价',9)"));
    }
    // Makes current the last row whose field equals value. If no row matches, the previous current
    // row stays, so a misspelt value quietly tests the wrong row.
    static void selectRow(Grid* g, const char* field, const QString& value)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->rows()->value(r, QLatin1String(field)).toString() == value)
                g->setCurrentRowIndex(r);
    }
};

}  // namespace

TEST_F(PriceScreensTest, StrategyMaintenanceAddsRenamesTheCurrentRowAndDeletes)
{
    MsgCapture msgs;
    // GoodsPrice mode shows the maintenance panel pnl2, while the sales modes in the next test
    // hide it.
    Tt_price_cl f(PriceStrategyPickerMode::GoodsPrice);
    f.show();
    auto* grid = child<Grid>(f, "cxgrd1");
    auto* name = child<QLineEdit>(f, "cbb1");
    EXPECT_TRUE(child<QWidget>(f, "pnl2")->isVisible());
    EXPECT_EQ(ColumnValues(grid, "jgcl"), QStringList({"零售价", "会员价"}));
    EXPECT_EQ(name->text(), QStringLiteral("零售价"));  // the current row is shown

    name->setText(QStringLiteral("批发价"));
    setText(f, "cxtxtdt1", QStringLiteral("批发客户"));
    // btn5 adds the name from cbb1 together with cxtxtdt1's text. The new strategy is appended
    // last and the name box is cleared. It later shows up with jgclid 3.
    click(f, "btn5");
    EXPECT_EQ(ColumnValues(grid, "jgcl"), QStringList({"零售价", "会员价", "批发价"}));
    EXPECT_EQ(name->text(), QString());

    name->setText(QStringLiteral("批发价"));
    // Adding a name that already exists is refused with a message, and no row is added.
    click(f, "btn5");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("\"批发价\"已经存在,请重新输入")});
    // Cleared so that the zero count after the rename counts only messages raised by btn6.
    msgs.clear();

    // Moving to 会员价 with the keys shows it; 修改 renames that row and its prices.
    selectRow(grid, "jgcl", QStringLiteral("会员价"));
    EXPECT_EQ(name->text(), QStringLiteral("会员价"));
    name->setText(QStringLiteral("贵宾价"));
    // btn6 renames the current row, the one the grid moved to, with no question or confirmation
    // message.
    click(f, "btn6");
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_EQ(ColumnValues(grid, "jgcl"), QStringList({"零售价", "贵宾价", "批发价"}));
    // group_concat over distinct names returns a single name only if every strategy-2 price row
    // was renamed, for goods 5 and goods 6 alike.
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(distinct jgcl) from t_goods_price where jgclid=2")).toString(),
              QStringLiteral("贵宾价"));

    // 删除 asks first; No keeps it.
    selectRow(grid, "jgcl", QStringLiteral("贵宾价"));
    // The queued No answers the delete question, so the grid keeps all three rows.
    msgs.answer(QMessageBox::No);
    click(f, "btn7");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().caption, QStringLiteral("小提示"));
    EXPECT_EQ(msgs.last().text, DeleteStrategyQuestion(QStringLiteral("贵宾价")));
    EXPECT_EQ(grid->rowCount(), 3);
    selectRow(grid, "jgcl", QStringLiteral("贵宾价"));
    // No answer is queued this time, and the delete goes through.
    click(f, "btn7");
    EXPECT_EQ(ColumnValues(grid, "jgcl"), QStringList({"零售价", "批发价"}));
    // Of the three seeded price rows, only goods 5's 零售价 stays. Both 会员价 rows went with their
    // strategy.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_goods_price")).toInt(), 1);

    // A pick in mode 1 hands the strategy to the price editor and remembers nothing.
    selectRow(grid, "jgcl", QStringLiteral("批发价"));
    grid->setFocus();
    // Return on the grid picks the current row. In GoodsPrice mode nothing is written to the ini
    // file, which the last check confirms.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(f.choice());
    EXPECT_EQ(f.choice()->jgcl, QStringLiteral("批发价"));
    EXPECT_EQ(f.choice()->jgclid, 3);
    EXPECT_FALSE(Config().exists());
}

TEST_F(PriceScreensTest, SalesScreensPickAndRememberWithoutMaintenance)
{
    Tt_price_cl f(PriceStrategyPickerMode::SaleLsTh);
    f.show();
    EXPECT_FALSE(child<QWidget>(f, "pnl2")->isVisible());
    auto* grid = child<Grid>(f, "cxgrd1");
    selectRow(grid, "jgcl", QStringLiteral("会员价"));
    // btn1 picks. SaleLsTh mode remembers the choice under SALE/THJIAGECELUE and through
    // RememberedStrategy, which is keyed by the mode's int value.
    click(f, "btn1");
    ASSERT_TRUE(f.choice());
    EXPECT_EQ(f.choice()->jgcl, QStringLiteral("会员价"));
    EXPECT_EQ(Config().ReadString(QStringLiteral("SALE"), QStringLiteral("THJIAGECELUE")), QStringLiteral("会员价"));
    EXPECT_EQ(RememberedStrategy(db(), int(PriceStrategyPickerMode::SaleLsTh)), QStringLiteral("会员价"));

    // With no strategy at all a pick hands over (and remembers) an empty name.
    db().exec(QStringLiteral("delete from t_price_cl"));
    Tt_price_cl g(PriceStrategyPickerMode::SaleCk);
    g.show();
    // With t_price_cl empty, a double-click on the empty grid still hands over a choice with an
    // empty name. SaleCk mode writes its key even then.
    QTest::mouseDClick(child<Grid>(g, "cxgrd1")->viewport(), Qt::LeftButton);
    ASSERT_TRUE(g.choice());
    EXPECT_EQ(g.choice()->jgcl, QString());
    EXPECT_TRUE(Config().ValueExists(QStringLiteral("SALECK"), QStringLiteral("JIAGECELUE")));
}

TEST_F(PriceScreensTest, GoodsPriceListAddsThroughTheEditorAndThePicker)
{
    // Strategy 3 exists, but goods 5 has no price for it, so the picker can offer it as a new
    // price.
    db().exec(QStringLiteral("insert into t_price_cl(jgclid,jgcl) values(3,'批发价')"));
    MsgCapture msgs;
    QStringList opened;
    // One callback serves both dialogs. The editor opens the picker from inside itself, so opened
    // lists the editor first.
    OpenCapture cap([&](QDialog& d) {
        opened << ScreenClassName(d);
        d.show();
        if (auto* editor = qobject_cast<Tt_goods_price_wh*>(&d)) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("新增"));
            EXPECT_EQ(text(d, "cxtxtdt1"), QStringLiteral("5"));
            EXPECT_EQ(text(d, "cxtxtdt3"), QStringLiteral("东鹏抛光砖"));
            // Enter in the empty strategy box opens the picker.
            child<QLineEdit>(d, "cbb2")->setFocus();
            QTest::keyClick(child<QLineEdit>(d, "cbb2"), Qt::Key_Return);
            EXPECT_EQ(text(d, "cbb2"), QStringLiteral("批发价"));
            setText(d, "cxclcdt1", QStringLiteral("25.5"));
            click(d, "btn5");
            // A second save under the same strategy is refused with 价格策略重复！, which leaves
            // savedCount at 1.
            click(d, "btn5");  // the same strategy again
            EXPECT_EQ(editor->savedCount(), 1);
        } else if (auto* picker = qobject_cast<Tt_price_cl*>(&d)) {
            EXPECT_TRUE(child<QWidget>(d, "pnl2")->isVisible());
            auto* g = child<Grid>(d, "cxgrd1");
            selectRow(g, "jgcl", QStringLiteral("批发价"));
            // Picks directly instead of through a key, and the picker's result flows back to the
            // editor's strategy box.
            picker->pickStrategy();
        }
        // Returns the dialog's own result, so the opener sees whatever the dialog decided.
        return d.result();
    });
    // GoodsList mode for goods 5 lists only that goods' prices, so goods 6's 会员价 row never
    // appears.
    Tt_goods_price f(GoodsPriceListMode::GoodsList, 5, QStringLiteral("东鹏抛光砖"));
    f.show();
    EXPECT_EQ(text(f, "lbl8"), QStringLiteral("东鹏抛光砖"));
    EXPECT_EQ(text(f, "lbl5"), QStringLiteral("无"));
    auto* grid = child<Grid>(f, "cxgrd1");
    EXPECT_EQ(ColumnValues(grid, "jgcl"), QStringList({"零售价", "会员价"}));

    click(f, "btn5");
    EXPECT_EQ(opened, QStringList({"Tt_goods_price_wh", "Tt_price_cl"}));
    EXPECT_EQ(msgs.texts(), QStringList({"新增成功", "价格策略重复！"}));
    // Back in the list: the goods' own prices, the new one among them.
    EXPECT_EQ(ColumnValues(grid, "jgcl"), QStringList({"零售价", "会员价", "批发价"}));
    // Prices appear in the same row order as the strategy names above.
    EXPECT_EQ(ColumnValues(grid, "price"), QStringList({"30", "28", "25.5"}));
}

TEST_F(PriceScreensTest, ModifyAndDeleteAPriceRow)
{
    // The queued Yes answers the delete question later in this test.
    MsgCapture msgs({QMessageBox::Yes});
    OpenCapture cap([&](QDialog& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改"));
        // In 修改 mode the strategy cannot change: cbb2 is disabled and btn8 is hidden, so only the
        // price and the note are editable.
        EXPECT_FALSE(child<QWidget>(d, "cbb2")->isEnabled());
        EXPECT_FALSE(child<QWidget>(d, "btn8")->isVisible());
        EXPECT_EQ(text(d, "cbb2"), QStringLiteral("会员价"));
        EXPECT_EQ(text(d, "cxclcdt1"), QStringLiteral("28"));
        // 27.1234567 comes back in the list as 27.123457, rounded to six decimals.
        setText(d, "cxclcdt1", QStringLiteral("27.1234567"));
        setText(d, "cxtxtdt2", QStringLiteral("活动"));
        click(d, "btn5");
        return d.result();
    });
    Tt_goods_price f(GoodsPriceListMode::StoreStock, 5, QStringLiteral("东鹏抛光砖"));
    f.show();
    auto* grid = child<Grid>(f, "cxgrd1");
    selectRow(grid, "jgcl", QStringLiteral("会员价"));
    // Return on the current row opens the editor in 修改 mode for that price.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("修改成功")});
    EXPECT_EQ(ColumnValues(grid, "price"), QStringList({"30", "27.123457"}));
    EXPECT_EQ(grid->currentValue(QStringLiteral("bz")).toString(), QStringLiteral("活动"));

    msgs.clear();
    click(f, "btn7");  // on 会员价, still the current row
    // The delete question names the strategy of the current row, and a success message follows it.
    EXPECT_EQ(msgs.texts(), QStringList({"确定删除价格策略\"会员价\"信息吗?", "删除成功！"}));
    EXPECT_EQ(ColumnValues(grid, "jgcl"), QStringList{QStringLiteral("零售价")});
    // Another goods' price of the strategy stays.
    EXPECT_EQ(PriceOf(db(), 6, QStringLiteral("会员价")), 9.0);
}
