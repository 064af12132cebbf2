/*
 * Tests the stock distribution screen Tt_store_fb in its view and picker modes, and the
 * stock-by-category screen Tt_store_class. The data is a small warehouse tree and stock seeded in
 * SetUp. The screens are driven through named child widgets, keys and direct calls. MsgCapture
 * records messages and supplies queued answers, and OpenCapture stands in for screens opened from
 * another one. The checks cover grid rows as store/goodsid pairs, footer totals, the warehouse
 * tree panel, what a pick hands back, the effect of rights removed from t_user_qx, and the layout
 * file written on close.
 */
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/stockview.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/codetree.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_store_class.h"
#include "ui/masterdata/f_store_fb.h"
#include "ui/masterdata/screens.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// 主仓 > 门店, and 外仓; goods 1 in 主仓 and 门店, goods 2 (stopped) in 外仓, goods 3 with no
// stock left in 门店.
class StockScreensTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Runs as user 1 with the administrator name. TearDown resets the Session so the next test
        // starts clean.
        Session::current().userid = 1;
        Session::current().name = Session::administratorName();
        const CodeTable t = CodeTable::Warehouses;
        // Each add is asserted, so a failed insert stops setup early. Putting 门店 under 主仓 makes 主仓
        // a group, which the Pos picker refuses later.
        ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("主仓"), QStringLiteral("全部"), QString()).changed());
        ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("门店"), QStringLiteral("主仓"), QString()).changed());
        ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("外仓"), QStringLiteral("全部"), QString()).changed());
        // The t_store totals 10+5+3+0=18 and amounts 200+110+24+0=334 are the footer values the
        // tests check. Goods 2 has ty 1 (stopped). Goods 3 has a zero row in 门店 and an empty spec.
        db().execScript(QStringLiteral(
            "insert into t_goods_info(goodsid,company,cc,color,spec,class,unit,tm,zbtm,pym,hssl,ty) values"
            " (1,'马可抛光砖','800x800','优等品','佛山','抛光砖','箱','6901','A1','mkpgz',4,0),"
            " (2,'东鹏瓷片','300x600','一等品','佛山','瓷片','片','6902','A2','dpcp',0,1),"
            " (3,'冠珠地砖','800x800','合格品','',  '地砖','件','6903','A3','gzdz',0,0);"
            "insert into t_store(store,goodsid,total,price,amount) values"
            " ('主仓',1,10,20,200),('门店',1,5,22,110),('外仓',2,3,8,24),('门店',3,0,0,0);"
            "insert into t_stock(goodsid,total,price,amount) values(1,15,20.67,310),(2,3,8,24),(3,0,0,0);"
            "insert into t_goods_price(goodsid,jgclid,jgcl,price) values(1,1,'零售价',35.5),(1,3,'批发价',28.25)"));
    }
    void TearDown() override
    {
        Session::current() = Session();
        ShopTest::TearDown();
    }
    // Gives each grid row as "store/goodsid", for example "门店/3", in grid order.
    static QStringList rows(const Grid* g)
    {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i)
            r << g->rows()->value(i, QStringLiteral("store")).toString() + QLatin1Char('/')
                     + g->rows()->value(i, QStringLiteral("goodsid")).toString();
        return r;
    }
    // Makes the first matching row current and returns false when none matches, so callers can
    // ASSERT on it.
    static bool focusRow(Grid* g, const QString& store, int goodsid)
    {
        for (int i = 0; i < g->rowCount(); ++i) {
            if (g->rows()->value(i, QStringLiteral("store")).toString() == store
                && g->rows()->value(i, QStringLiteral("goodsid")).toInt() == goodsid) {
                g->setCurrentRowIndex(i);
                return true;
            }
        }
        return false;
    }
};

}  // namespace

TEST_F(StockScreensTest, TheMenuViewListsEverythingAndTheTreeFilters)
{
    MsgCapture msgs;
    // Menu mode with no open arguments lists all four store rows. The footers hold the record
    // count, the total of 18 and the amount of 334.
    Tt_store_fb f(StoreStockMode::Menu, {});
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("库存分布"));
    EXPECT_EQ(text(f, "cxlbl5"), QStringLiteral("库存分布"));
    EXPECT_TRUE(child<QWidget>(f, "pnl7")->isVisible());
    EXPECT_EQ(rows(f.grid()).size(), 4);
    EXPECT_EQ(f.grid()->footerText(0), QStringLiteral("记录:4"));
    EXPECT_EQ(f.grid()->footerText(1), QStringLiteral("18.00"));
    EXPECT_EQ(f.grid()->footerText(2), QStringLiteral("334.00"));
    EXPECT_EQ(f.focusWidget(), child<QLineEdit>(f, "cxtxtdt1"));

    QTreeWidget* tree = f.warehouses()->tree();
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    // Selecting 主仓 shows its own rows and those of its child 门店. edt17 shows the node's parent,
    // 全部.
    ASSERT_TRUE(f.warehouses()->selectNode(QStringLiteral("主仓")));
    EXPECT_EQ(rows(f.grid()), (QStringList{QStringLiteral("主仓/1"), QStringLiteral("门店/1"), QStringLiteral("门店/3")}));
    EXPECT_EQ(text(f, "edt17"), QStringLiteral("全部"));
    ASSERT_TRUE(f.warehouses()->selectNode(QStringLiteral("全部")));
    EXPECT_EQ(rows(f.grid()).size(), 4);

    // The panel: a stored change runs the opening again (panel hidden, every row).
    ASSERT_TRUE(f.warehouses()->selectNode(QStringLiteral("门店")));
    click(f, "btn11");
    EXPECT_TRUE(f.warehouses()->panel()->isVisible());
    click(f, "btn17");
    setText(f, "edt11", QStringLiteral("展厅"));
    setText(f, "edt17", QStringLiteral("全部"));
    // btn17 is pressed twice, first to start an add and then to store it. The store hides the
    // panel, reloads every row and collapses the tree as it was on opening.
    click(f, "btn17");
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_FALSE(f.warehouses()->panel()->isVisible());
    EXPECT_EQ(rows(f.grid()).size(), 4);
    EXPECT_NE(f.warehouses()->findNode(QStringLiteral("展厅")), nullptr);
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());

    // A warehouse with stock is renamed with its stock and cannot be deleted.
    click(f, "btn11");
    ASSERT_TRUE(f.warehouses()->selectNode(QStringLiteral("外仓")));
    click(f, "btn18");
    setText(f, "edt11", QStringLiteral("城东仓"));
    // The rename carries 外仓's stock row over to 城东仓. Row order otherwise stays, so 门店/3 remains
    // last.
    click(f, "btn18");
    EXPECT_EQ(rows(f.grid()).last(), QStringLiteral("门店/3"));
    EXPECT_TRUE(rows(f.grid()).contains(QStringLiteral("城东仓/2")));
    click(f, "btn11");
    ASSERT_TRUE(f.warehouses()->selectNode(QStringLiteral("门店")));
    // 门店 holds two stock rows (goods 1 and 3), so the delete is refused. 展厅 has none and is
    // deleted.
    click(f, "btn19");
    EXPECT_EQ(msgs.last().text, QStringLiteral("对不起! 仓库[门店]还在使用，不能删除：库存记录2条。"));
    ASSERT_TRUE(f.warehouses()->selectNode(QStringLiteral("展厅")));
    click(f, "btn19");
    EXPECT_EQ(msgs.last().text, QStringLiteral("\r删除成功"));
}

TEST_F(StockScreensTest, ViewsOfOneGoodsAndOfOneAttributeValue)
{
    // In both modes goodsid 1 narrows the grid to that goods' two rows. pick() does nothing and
    // the dialog stays open.
    for (StoreStockMode mode : {StoreStockMode::StockStatus, StoreStockMode::GoodsList}) {
        StockViewOpen open;
        open.goodsid = 1;
        Tt_store_fb f(mode, open);
        f.show();
        EXPECT_EQ(rows(f.grid()), (QStringList{QStringLiteral("主仓/1"), QStringLiteral("门店/1")}));
        f.pick();  // views pick nothing
        EXPECT_TRUE(f.isVisible());
    }
    // Through the registry, as the goods list and the stock status list open it.
    RegisterMasterdataScreens();
    ScreenArgs a;
    a.mode = 4;
    a.key = 3;
    std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_store_fb"), nullptr, a);
    ASSERT_TRUE(screen);
    screen->show();
    EXPECT_EQ(rows(static_cast<Tt_store_fb*>(screen.get())->grid()), QStringList{QStringLiteral("门店/3")});
}

TEST_F(StockScreensTest, StockByCategoryGroupsAndOpensTheViewOfARow)
{
    MsgCapture msgs;
    Tt_store_class f;
    f.show();
    // By default there is one group per goods, since the three goods have different brands. rb2
    // regroups by the 800x800 size, which joins goods 1 and 3 (15+0=15). The amount footer stays
    // 334.
    EXPECT_EQ(f.grid()->rowCount(), 3);
    EXPECT_EQ(f.grid()->columns()[0].caption, QStringLiteral("品牌/品名"));
    child<QRadioButton>(f, "rb2")->click();
    EXPECT_EQ(f.grid()->columns()[0].caption, QStringLiteral("规格/型号"));
    ASSERT_EQ(f.grid()->rowCount(), 2);
    EXPECT_EQ(f.grid()->rows()->value(1, QStringLiteral("storeclass")).toString(), QStringLiteral("800x800"));
    EXPECT_EQ(f.grid()->rows()->value(1, QStringLiteral("totalhj")).toDouble(), 15);
    EXPECT_EQ(f.grid()->footerText(0), QStringLiteral("记录:2"));
    EXPECT_EQ(f.grid()->footerText(2), QStringLiteral("334.00"));

    f.grid()->setCurrentRowIndex(1);
    QStringList seen;
    {
        OpenCapture cap([&](QDialog& s) {
            s.show();
            auto& view = static_cast<Tt_store_fb&>(s);
            EXPECT_EQ(view.mode(), StoreStockMode::Category);
            seen = rows(view.grid());
            return 0;
        });
        // Double-clicking the 800x800 group opens the view in Category mode, showing the store
        // rows of both goods in that group.
        f.gridDoubleClick();
        EXPECT_EQ(cap.opened(), QStringList{QStringLiteral("Tt_store_fb")});
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("主仓/1"), QStringLiteral("门店/1"), QStringLiteral("门店/3")}));
    // The empty maker is a row of its own and opens the goods without a maker.
    child<QRadioButton>(f, "rb5")->click();
    f.grid()->setCurrentRowIndex(0);
    EXPECT_EQ(f.grid()->currentValue(QStringLiteral("storeclass")).toString(), QString());
    {
        OpenCapture cap([&](QDialog& s) {
            s.show();
            seen = rows(static_cast<Tt_store_fb&>(s).grid());
            return 0;
        });
        f.gridDoubleClick();
    }
    EXPECT_EQ(seen, QStringList{QStringLiteral("门店/3")});

    // Without the right nothing opens.
    db().exec(QStringLiteral("delete from t_user_qx where qxmc='库存分布'"));
    // With the 库存分布 right removed, the double-click only shows a message. The callback-less
    // capture records that nothing was opened.
    OpenCapture cap;
    f.gridDoubleClick();
    EXPECT_TRUE(cap.opened().isEmpty());
    EXPECT_EQ(msgs.last().text, QStringLiteral("您没有[库存分布]权限，请联系系统管理赋予权限"));
}

TEST_F(StockScreensTest, PickersOpenOnTheOpenersSearchAndHandTheRowBack)
{
    MsgCapture msgs;
    StockPickerInput in;
    // The opener passes its search mode, code and price strategy. The picker starts on that search
    // and prices with 批发价.
    in.searchIndex = 1;
    in.code = QStringLiteral("pgz");
    in.strategy = QStringLiteral("批发价");
    {
        StockViewOpen open;
        open.picker = in;
        Tt_store_fb f(StoreStockMode::SaleCk, open);
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("商品信息"));
        EXPECT_EQ(text(f, "cxlbl5"), QStringLiteral("商品信息"));
        EXPECT_FALSE(child<QWidget>(f, "pnl7")->isVisible());
        EXPECT_EQ(f.focusWidget(), f.grid());
        EXPECT_EQ(rows(f.grid()), (QStringList{QStringLiteral("主仓/1"), QStringLiteral("门店/1")}));
        ASSERT_TRUE(focusRow(f.grid(), QStringLiteral("门店"), 1));
        // Any character key picks. The dialog hides, and the price 28.25 is goods 1's 批发价 row in
        // t_goods_price.
        QTest::keyClick(f.grid(), Qt::Key_A);  // any character chooses
        EXPECT_FALSE(f.isVisible());
        ASSERT_TRUE(f.choice());
        EXPECT_EQ(f.choice()->store, QStringLiteral("门店"));
        EXPECT_EQ(f.choice()->price, QStringLiteral("28.25"));
        EXPECT_EQ(f.choice()->progress, QStringLiteral("正在销售仓库\"门店\"的商品：[1]马可抛光砖..."));
    }
    {
        // A stopped goods is refused and the picker stays.
        in.searchIndex = 4;
        // Searching with code "2" finds goods 2, whose ty 1 marks it stopped. The pick is refused
        // and no choice is set.
        in.code = QStringLiteral("2");
        StockViewOpen open;
        open.picker = in;
        Tt_store_fb f(StoreStockMode::Transfer, open);
        f.show();
        click(f, "btn1");
        EXPECT_EQ(msgs.last().text, QStringLiteral("商品:东鹏瓷片已停用"));
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.choice());
    }
    {
        // The till: an empty list says so and puts the focus in the code box.
        in.searchIndex = 0;
        // A code that matches nothing leaves an empty grid. Picking from it warns and moves the
        // focus back to the code box.
        in.code = QStringLiteral("000");
        StockViewOpen open;
        open.picker = in;
        Tt_store_fb f(StoreStockMode::Pos, open);
        f.show();
        EXPECT_EQ(f.grid()->rowCount(), 0);
        Q_EMIT f.grid()->gridDoubleClicked();
        EXPECT_EQ(msgs.last().text, QStringLiteral("请选择有效商品！"));
        EXPECT_EQ(f.focusWidget(), child<QLineEdit>(f, "cxtxtdt1"));
        // Its own search finds the goods; the pick gives the till's price.
        setText(f, "cxtxtdt1", QStringLiteral("mk"));
        // btn8 runs the picker's own search with the text typed into the box.
        click(f, "btn8");
        // 主仓's row is refused: 主仓 is a group (门店 is under it).
        ASSERT_TRUE(focusRow(f.grid(), QStringLiteral("主仓"), 1));
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Return);
        EXPECT_EQ(msgs.last().text, QStringLiteral("【主仓】是仓库分类，其库存请先用移库调拨移到具体仓库"));
        EXPECT_FALSE(f.choice());
        ASSERT_TRUE(focusRow(f.grid(), QStringLiteral("门店"), 1));
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Return);
        ASSERT_TRUE(f.choice());
        EXPECT_EQ(f.choice()->price, QStringLiteral("28.25"));  // no card: the opener's strategy
        EXPECT_EQ(f.choice()->progress, QStringLiteral("正在按\"批发价\"销售仓库[门店]的商品：马可抛光砖..."));
        // The unit comes from goods 1's t_goods_info row.
        EXPECT_EQ(f.choice()->unit, QStringLiteral("箱"));
        EXPECT_TRUE(f.choice()->convertible);
    }
    // Through the opener, from 门店's row (主仓 is a group).
    OpenCapture cap([](QDialog& s) {
        s.show();
        EXPECT_TRUE(focusRow(static_cast<Tt_store_fb&>(s).grid(), QStringLiteral("门店"), 1));
        click(s, "btn1");
        return s.result();
    });
    in.searchIndex = 3;
    in.code = QStringLiteral("a1");
    in.lastPurchasePrice = false;
    const std::optional<StockChoice> c = PickFromStock(StoreStockMode::BuyTh, in, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->price, QStringLiteral("0"));
    EXPECT_EQ(c->goodsid, 1);
}

TEST_F(StockScreensTest, ZeroStockRowsAreDeletedAfterAQuestion)
{
    // Every question is answered No until the answer is changed further down.
    MsgCapture msgs({QMessageBox::No});
    Tt_store_fb f(StoreStockMode::Menu, {});
    f.show();
    ASSERT_TRUE(focusRow(f.grid(), QStringLiteral("主仓"), 1));
    // 主仓/1 still holds 10, so btn4 does nothing and says nothing.
    click(f, "btn4");
    EXPECT_EQ(msgs.count(), 0);  // not zero: nothing said
    ASSERT_TRUE(focusRow(f.grid(), QStringLiteral("门店"), 3));
    click(f, "btn4");
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存分布]"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_store")).toInt(), 4);
    msgs.answer(QMessageBox::Yes);
    click(f, "btn4");
    // Yes removes only the t_store row. Goods 3's t_stock row stays, and the grid still shows four
    // rows until it is searched again.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_store")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_stock where goodsid=3")).toInt(), 1);
    EXPECT_EQ(f.grid()->rowCount(), 4);  // the list waits for the next search
}

TEST_F(StockScreensTest, TheGridLayoutIsKeptInItsFile)
{
    const QString file = AppPaths::layoutDir() + QStringLiteral("Tt_store_fbcxgrd1.ini");
    // The layout directory is absent at the start, so the file checked after close can only come
    // from this screen.
    ASSERT_FALSE(QFile::exists(AppPaths::layoutDir()));
    {
        Tt_store_fb f(StoreStockMode::Menu, {});
        f.show();
        f.grid()->setColumnWidth(2, 177);
        f.grid()->setColumnHidden(11, true);
        // Closing writes the changed column width and the hidden column to a file named after the
        // screen class and the grid. A new instance reads them back.
        f.close();
    }
    ASSERT_TRUE(QFile::exists(file));
    Tt_store_fb g(StoreStockMode::Menu, {});
    g.show();
    EXPECT_EQ(g.grid()->columnWidth(2), 177);
    EXPECT_TRUE(g.grid()->isColumnHidden(11));
}

TEST_F(StockScreensTest, SearchBarAndPriceButton)
{
    MsgCapture msgs;
    Tt_store_fb f(StoreStockMode::Menu, {});
    f.show();
    auto* mode = child<QComboBox>(f, "cbb2");
    // Changing the search mode stores it in the ini file straight away, under
    // CHAXUN/STOREFBCHAXUN.
    mode->setCurrentIndex(1);
    EXPECT_EQ(Config().ReadString(QStringLiteral("CHAXUN"), QStringLiteral("STOREFBCHAXUN")), QStringLiteral("按[代号]"));
    QLineEdit* box = child<QLineEdit>(f, "cxtxtdt1");
    QTest::keyClicks(box, QStringLiteral("x2"));
    // In this search mode the box drops the typed x and keeps only the 2. Return then finds goods
    // 2 in 外仓.
    EXPECT_EQ(box->text(), QStringLiteral("2"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(rows(f.grid()), QStringList{QStringLiteral("外仓/2")});
    mode->setCurrentIndex(2);
    child<QRadioButton>(f, "rb2")->setChecked(true);
    setText(f, "cxtxtdt1", QStringLiteral("冠珠地砖"));
    // Search mode 2 with rb2 checked finds goods 3 by its name, 冠珠地砖.
    click(f, "btn8");
    EXPECT_EQ(rows(f.grid()), QStringList{QStringLiteral("门店/3")});

    // 价格信息 opens the prices of the row's goods behind its right.
    QString shown;
    OpenCapture cap([&shown](QDialog& s) {
        s.show();
        shown = text(s, "lbl8");
        return 0;
    });
    // btn7 opens Tt_goods_price for the current row's goods, shown by its name in lbl8. Once the
    // 价格维护 right is removed, it only shows a message and opens nothing more.
    click(f, "btn7");
    EXPECT_EQ(cap.opened(), QStringList{QStringLiteral("Tt_goods_price")});
    EXPECT_EQ(shown, QStringLiteral("冠珠地砖"));
    db().exec(QStringLiteral("delete from t_user_qx where qxmc='价格维护'"));
    click(f, "btn7");
    EXPECT_EQ(msgs.last().text, QStringLiteral("您没有[价格维护]权限，请联系系统管理员赋予权限"));
    EXPECT_EQ(cap.opened().size(), 1);
}
