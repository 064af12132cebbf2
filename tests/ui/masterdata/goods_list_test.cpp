/*
 * Exercises the goods screen Tt_goods_info against a seeded shop database. It covers the list
 * mode, the picker modes reached through PickGoods, the rights checks on its maintenance buttons,
 * adding and copying through the goods editor, and the delete questions. The fixture seeds three
 * goods, a small class tree, one stock row and two price rows, then logs in as the administrator.
 * The helpers read and select rows by goodsid and run a search by mode index, match kind and text.
 * OpenCapture callbacks act on each dialog the screen opens, and MsgCapture records and answers
 * its message boxes.
 */
#include "core/data/inifile.h"
#include "core/masterdata/goods.h"
#include "core/masterdata/goodslist.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/codetree.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/masterdata/f_goods_info.h"
#include "ui/masterdata/f_goods_price.h"
#include "ui/masterdata/f_goods_wh.h"

#include <QComboBox>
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

class GoodsListScreenTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        ResetGoodsSearchIndex();
        // Logging in as the administrator lets every button pass its rights check unless a test
        // switches to another user.
        Session::current().userid = 1;
        Session::current().name = Session::administratorName();
        // Goods 1 alone has a stock row, with total 12. Goods 1 and 2 have a 零售价 price, and goods
        // 3 has neither, which the delete test relies on. Goods 2 is the one the purchase picker
        // refuses as 禁入, and goods 3 the one the sale picker refuses as 停用. Because 砖 is the
        // parent of 抛光砖 and 仿古砖, selecting 砖 lists goods 1 and 3.
        db().execScript(QStringLiteral(
            "insert into t_goods_info(goodsid,company,pym,tm,zbtm,class,unit,spjr,ty,kcsx,dpjfqy) values"
            "(1,'东鹏抛光砖','dppgz','6901','A-1','抛光砖','箱',0,0,500,1),"
            "(2,'马可波罗瓷片','mkblcp','6902','A-2','瓷片','片',1,0,0,0),"
            "(3,'冠珠仿古砖','gzfgz','6903','B-1','仿古砖','箱',0,1,0,0);"
            "insert into t_goods_class(class,parentname,IsBase) values('砖','全部',0),('抛光砖','砖',0),"
            "('仿古砖','砖',0),('瓷片','全部',0);"
            "insert into t_stock(goodsid,total,amount,price) values(1,12,120,10);"
            "insert into t_goods_price(goodsid,jgclid,jgcl,price) values(1,1,'零售价',35),(2,1,'零售价',18.5);"));
    }
    void TearDown() override
    {
        // Resetting the session keeps the user set by one test from leaking into the next.
        Session::current() = Session();
        ShopTest::TearDown();
    }
    // Collects goodsid from every row in display order, so comparisons also check ordering; an
    // empty grid gives an empty vector.
    static QVector<int> ids(Grid* g)
    {
        QVector<int> out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->rows()->value(r, QStringLiteral("goodsid")).toInt();
        return out;
    }
    // Scans every row, so with duplicate ids the last match becomes current; with no match the
    // current row is left unchanged.
    static void selectId(Grid* g, int id)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->rows()->value(r, QStringLiteral("goodsid")).toInt() == id)
                g->setCurrentRowIndex(r);
    }
    // The mode is set before the text, because changing cbb2 empties the search box. rb1 is the
    // fuzzy match and rb2 the exact one, and query() is called directly instead of pressing a
    // button.
    static void search(Tt_goods_info& f, int mode, bool fuzzy, const QString& t)
    {
        child<QComboBox>(f, "cbb2")->setCurrentIndex(mode);
        (fuzzy ? child<QRadioButton>(f, "rb1") : child<QRadioButton>(f, "rb2"))->setChecked(true);
        setText(f, "cxtxtdt1", t);
        f.query();
    }
};

}  // namespace

TEST_F(GoodsListScreenTest, TheListSearchesAndRemembersItsSearchMode)
{
    Tt_goods_info f(GoodsPickerMode::List);
    f.show();
    auto* grid = child<Grid>(f, "cxgrd1");
    EXPECT_EQ(ids(grid), QVector<int>({1, 2, 3}));
    EXPECT_EQ(grid->footerText(0), QStringLiteral("记录:3"));
    EXPECT_FALSE(child<QPushButton>(f, "btn21")->isVisible());
    EXPECT_TRUE(child<QWidget>(f, "pnl7")->isVisible());
    // Opening the screen stores its starting search mode in the config, under the same key a later
    // search overwrites.
    EXPECT_EQ(Config().ReadString(QStringLiteral("CHAXUN"), QStringLiteral("GOODSINFOCHAXUN")), QStringLiteral("按[拼音码]"));
    EXPECT_EQ(grid->rows()->text(0, grid->rows()->columnOf(QStringLiteral("dpjfqy"))), QStringLiteral("√"));
    EXPECT_EQ(grid->rows()->text(0, grid->rows()->columnOf(QStringLiteral("kcsx"))), QStringLiteral("500.00"));
    // The label follows the current row, which is the first after loading. It shows goods 1's
    // stock total of 12 with its unit 箱, and for goods 2, which has no t_stock row, it says so
    // instead.
    EXPECT_EQ(text(f, "lbl1"), QStringLiteral("\"东鹏抛光砖\"库存综合数量:12.00箱"));
    selectId(grid, 2);
    EXPECT_EQ(text(f, "lbl1"), QStringLiteral("\"马可波罗瓷片\"无库存记录"));

    // Mode 0 is 拼音码. A fuzzy, case-insensitive "GZ" is found inside both dppgz and gzfgz but not
    // mkblcp, giving goods 1 and 3.
    search(f, 0, true, QStringLiteral("GZ"));
    EXPECT_EQ(ids(grid), QVector<int>({1, 3}));
    // Mode 4 with an exact match finds zbtm 'A-2' from "a-2", so case is ignored here too, and the
    // new mode is written to the config.
    search(f, 4, false, QStringLiteral("a-2"));
    EXPECT_EQ(ids(grid), QVector<int>{2});
    EXPECT_EQ(Config().ReadString(QStringLiteral("CHAXUN"), QStringLiteral("GOODSINFOCHAXUN")), QStringLiteral("按[自编码]"));
    // Changing the mode empties the box; 代号 takes digits only; Enter searches.
    auto* box = child<QLineEdit>(f, "cxtxtdt1");
    // Index 1 is 按[代号], as the reopened screen shows below. While it is chosen, typed letters are
    // dropped and Enter runs the search by goodsid.
    child<QComboBox>(f, "cbb2")->setCurrentIndex(1);
    EXPECT_EQ(box->text(), QString());
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("3x"));
    EXPECT_EQ(box->text(), QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(ids(grid), QVector<int>{3});
    // 库存信息, then a class with every class below it.
    click(f, "btn15");
    EXPECT_EQ(ids(grid), QVector<int>{1});
    // Selecting a class lists it and every class below it: 砖 covers 抛光砖 and 仿古砖, giving goods 1
    // and 3.
    f.classes()->selectNode(QStringLiteral("砖"));
    EXPECT_EQ(ids(grid), QVector<int>({1, 3}));

    // Reopened, the screen starts in the mode it was left in.
    Tt_goods_info g(GoodsPickerMode::List);
    // A second screen built in the same test reads the mode back from the config.
    g.show();
    EXPECT_EQ(child<QComboBox>(g, "cbb2")->currentText(), QStringLiteral("按[代号]"));
}

TEST_F(GoodsListScreenTest, PickersListTheOpenersSearchAndHandTheChoiceBack)
{
    MsgCapture msgs;
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::SaleTh;
    r.searchIndex = 2;
    r.code = QStringLiteral(" 砖 ");
    r.priceStrategy = QStringLiteral("零售价");
    // The callback runs while the picker dialog is open, and its return value becomes the dialog's
    // result.
    OpenCapture cap([&](QDialog& d) {
        d.show();
        auto* grid = child<Grid>(d, "cxgrd1");
        // The request's code is searched with index 2 before the callback runs; despite its
        // surrounding spaces, " 砖 " lists goods 1 and 3.
        EXPECT_EQ(ids(grid), QVector<int>({1, 3}));
        EXPECT_TRUE(child<QPushButton>(d, "btn21")->isVisible());
        EXPECT_FALSE(child<QWidget>(d, "pnl7")->isVisible());
        EXPECT_EQ(text(d, "cxlbl5"), QStringLiteral("商品信息"));  // the picker keeps the list's title
        selectId(grid, 3);
        // Goods 3 is refused with a message, and the dialog is not accepted, so the user can pick
        // again.
        click(d, "btn21");  // 停用: refused, the picker stays
        EXPECT_FALSE(d.result() == QDialog::Accepted);
        selectId(grid, 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        return d.result();
    });
    // The outcome carries the chosen goods with the price from the request's priceStrategy (35 for
    // goods 1 under 零售价), a quantity of 1 and a progress text; codeBox stays empty when a choice
    // is made.
    const GoodsPickOutcome o = PickGoods(r, nullptr);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("商品:冠珠仿古砖已停用")});
    ASSERT_TRUE(o.choice);
    EXPECT_EQ(o.choice->goodsid, 1);
    EXPECT_EQ(o.choice->progressText, QStringLiteral("正在入库商品：[1]东鹏抛光砖..."));
    EXPECT_EQ(o.choice->price, QStringLiteral("35"));
    EXPECT_EQ(o.choice->quantity, QStringLiteral("1"));
    EXPECT_FALSE(o.codeBox);
}

TEST_F(GoodsListScreenTest, APurchasePickerRefusesBlockedGoodsAndAnEmptyIdSearchListsNothing)
{
    MsgCapture msgs;
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::BuyRk;
    r.searchIndex = 0;
    r.code = QStringLiteral("6902");
    OpenCapture cap([&](QDialog& d) {
        d.show();
        // Double-clicking at (5,5) hits the only listed row, goods 2 (tm 6902), which the purchase
        // picker refuses.
        QTest::mouseDClick(child<Grid>(d, "cxgrd1")->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        return d.result();
    });
    GoodsPickOutcome o = PickGoods(r, nullptr);
    EXPECT_FALSE(o.choice);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("商品:马可波罗瓷片已禁入")});

    msgs.clear();
    r.mode = GoodsPickerMode::SaleDd;
    r.searchIndex = 4;
    // Index 4 with an empty code lists no rows.
    r.code = QString();
    OpenCapture empty([&](QDialog& d) {
        d.show();
        EXPECT_EQ(child<Grid>(d, "cxgrd1")->rowCount(), 0);
        // Picking from an empty grid gives no message and no choice, and codeBox comes back as
        // "0".
        click(d, "btn21");  // nothing to pick
        return d.result();
    });
    o = PickGoods(r, nullptr);
    EXPECT_FALSE(o.choice);
    EXPECT_EQ(o.codeBox, QStringLiteral("0"));
    EXPECT_EQ(msgs.count(), 0);
}

TEST_F(GoodsListScreenTest, PickerMaintenanceNeedsTheGoodsRight)
{
    // User 5 has no rows in t_user_qx, so every maintenance button is refused.
    db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values(5,'005','店员')"));
    Session::current().userid = 5;
    Session::current().name = QStringLiteral("店员");
    MsgCapture msgs;
    QStringList opened;
    OpenCapture cap([&](QDialog& d) {
        opened << ScreenClassName(d);
        // Rejecting at once records only the opened screen's class name, so a granted right can be
        // seen without running the editor.
        return int(QDialog::Rejected);
    });
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::BuyDd;
    // Building the screen from a request gives a picker without going through PickGoods.
    Tt_goods_info f(r);
    f.show();
    for (const char* b : {"btn5", "btn6", "btn1", "btn7", "btn2"})
        click(f, b);
    EXPECT_TRUE(opened.isEmpty());
    const QString refusal = QStringLiteral("您没有[商品信息]权限，请联系系统管理赋予权限");
    // Four buttons need 商品信息 and btn2 needs 价格维护. The texts are compared exactly, and the two
    // refusals are worded slightly differently.
    EXPECT_EQ(msgs.texts(), QStringList({refusal, refusal, refusal, refusal,
                                         QStringLiteral("您没有[价格维护]权限，请联系系统管理员赋予权限")}));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_goods_info")).toInt(), 3);

    // Rights are read again when a button is pressed, so inserting them into t_user_qx takes
    // effect on the screen already open.
    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(5,'商品信息'),(5,'价格维护')"));
    msgs.clear();
    click(f, "btn6");
    click(f, "btn2");
    EXPECT_EQ(opened, QStringList({"Tt_goods_wh", "Tt_goods_price"}));
    EXPECT_EQ(msgs.count(), 0);
    // Screens not built yet keep their buttons off.
    EXPECT_FALSE(child<QPushButton>(f, "btn3")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(f, "btn4")->isEnabled());
}

TEST_F(GoodsListScreenTest, NewAndCopiedGoodsAreShownAmongAllGoods)
{
    MsgCapture msgs;
    // The same callback serves both editor openings and branches on the editor's mode.
    OpenCapture cap([&](QDialog& d) {
        d.show();
        auto* editor = qobject_cast<Tt_goods_wh*>(&d);
        EXPECT_NE(editor, nullptr);
        if (editor->mode() == GoodsEditMode::New) {
            child<QComboBox>(d, "cbb5")->setEditText(QStringLiteral("诺贝尔瓷片"));
            child<QComboBox>(d, "cbb2")->setEditText(QStringLiteral("瓷片"));
            click(d, "btn1");
        } else {
            EXPECT_EQ(editor->mode(), GoodsEditMode::Copy);
            EXPECT_EQ(text(d, "cbb5"), QStringLiteral("东鹏抛光砖"));
            click(d, "btn1");
        }
        return d.result();
    });
    Tt_goods_info f(GoodsPickerMode::List);
    f.show();
    auto* grid = child<Grid>(f, "cxgrd1");
    // The class filter on 瓷片 leaves only goods 2 before the add.
    f.classes()->selectNode(QStringLiteral("瓷片"));
    EXPECT_EQ(ids(grid), QVector<int>{2});
    click(f, "btn5");
    // After a new goods is saved, the list shows all goods, not just the selected class, and the
    // new row (id 4) is current.
    EXPECT_EQ(ids(grid), QVector<int>({1, 2, 3, 4}));
    EXPECT_EQ(grid->currentValue(QStringLiteral("company")).toString(), QStringLiteral("诺贝尔瓷片"));
    selectId(grid, 1);
    click(f, "btn1");
    // The copy of goods 1 is saved as a new goods with id 5 and the same name, and it becomes the
    // current row.
    EXPECT_EQ(grid->currentValue(QStringLiteral("goodsid")).toInt(), 5);
    EXPECT_EQ(grid->currentValue(QStringLiteral("company")).toString(), QStringLiteral("东鹏抛光砖"));
    EXPECT_EQ(msgs.texts(), QStringList({"保存成功！", "保存成功！"}));
}

TEST_F(GoodsListScreenTest, DeletingAsksAgainWhenRowsRemain)
{
    // Answers are given in order: Yes to the first box and No to the second.
    MsgCapture msgs({QMessageBox::Yes, QMessageBox::No});
    Tt_goods_info f(GoodsPickerMode::List);
    f.show();
    auto* grid = child<Grid>(f, "cxgrd1");
    selectId(grid, 1);
    click(f, "btn7");
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_EQ(msgs.boxes()[0].text, QStringLiteral("确定删除商品\"东鹏抛光砖\"信息吗?"));
    EXPECT_EQ(msgs.boxes()[0].caption, QStringLiteral("小提示"));
    // Goods 1 still has stock and price rows, so a second question names both, and answering No
    // keeps it.
    EXPECT_EQ(msgs.boxes()[1].text, GoodsLeftoverQuestion(QStringLiteral("东鹏抛光砖"),
                                                          {QStringLiteral("库存记录"), QStringLiteral("价格记录")}));
    EXPECT_EQ(ids(grid), QVector<int>({1, 2, 3}));

    msgs.clear();
    // Goods 3 has no stock or price rows, so one question decides the delete.
    selectId(grid, 3);  // nothing remains: one question
    click(f, "btn7");
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(ids(grid), QVector<int>({1, 2}));
    selectId(grid, 1);
    click(f, "btn7");  // Yes twice
    EXPECT_EQ(ids(grid), QVector<int>{2});
    // The t_stock row outlives goods 1, so deleting goods does not remove the records named in the
    // second question.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_stock where goodsid=1")).toInt(), 1);
}
