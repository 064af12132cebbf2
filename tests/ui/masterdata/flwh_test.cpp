/*
 * Exercises the category editor dialog in its maintenance and picker modes against a test shop
 * database, checking what it shows, writes and refuses. Each test builds a Tt_flwh for one
 * CategoryEditorMode, shows it, acts through click, child and key presses, and reads the message
 * boxes through MsgCapture before checking the tables. The add and modify buttons take two clicks:
 * the first arms the boxes and turns the button text to 保存, the second saves, and the enter helper
 * wraps that pair. The fixture logs in as user 1 before each test, and the rights test switches
 * users inside its loop.
 */
#include "core/masterdata/codetree.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/codetree.h"
#include "ui/kit/msg.h"
#include "ui/masterdata/f_flwh.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class FlwhTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Every test starts as user 1, and the editing tests rely on that user being allowed to
        // change each table; the rights test comes back to this user at the end of each pass.
        LogInAs(1);
    }
    // Collects column 0 of each top-level item in tree order, so a fresh warehouse table compares
    // equal to {"全部"}.
    static QStringList topNames(QTreeWidget* t)
    {
        QStringList n;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            n << t->topLevelItem(i)->text(0);
        return n;
    }
    static QStringList childNames(QTreeWidgetItem* item)
    {
        QStringList n;
        // The null check on item makes a missing node give an empty list rather than a crash.
        for (int i = 0; item && i < item->childCount(); ++i)
            n << item->child(i)->text(0);
        return n;
    }
    // Types into the armed boxes and saves with the given button.
    static void enter(Tt_flwh& f, const char* button, const QString& name, const QString& parent,
                      const QString& remark = QString())
    {
        // The arm click fills the boxes with its own proposals, such as the parent name, so the
        // texts must be set after it or they would be overwritten.
        click(f, button);  // arm
        child<QLineEdit>(f, "edt11")->setText(name);
        child<QLineEdit>(f, "edt17")->setText(parent);
        // The remark is set even when empty, so a default argument clears whatever the arm click
        // left in that box.
        child<QLineEdit>(f, "edt18")->setText(remark);
        // Whether a refused save leaves the button armed depends on the refusal: a duplicate name
        // disarms it, while an empty name or a bad parent keeps it armed.
        click(f, button);  // save
    }
};

}  // namespace

TEST_F(FlwhTest, WarehouseMaintenanceAddsThroughTheTwoStateButton)
{
    MsgCapture msgs;
    Tt_flwh f(CategoryEditorMode::Warehouses);
    f.show();
    // The title and labels come from the mode; the warehouse mode names its boxes after
    // warehouses.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("仓库维护"));
    EXPECT_EQ(child<QLabel>(f, "lbl11")->text(), QStringLiteral("仓库名称"));
    EXPECT_EQ(child<QLabel>(f, "lbl17")->text(), QStringLiteral("上级仓库名称"));
    auto* tree = child<QTreeWidget>(f, "tv1");
    // A table with no entries shows only the root 全部.
    EXPECT_EQ(topNames(tree), QStringList{QStringLiteral("全部")});
    auto* name = child<QLineEdit>(f, "edt11");
    auto* add = child<QPushButton>(f, "btn1");
    // The name box stays read-only until a button arms it.
    EXPECT_TRUE(name->isReadOnly());

    click(f, "btn1");
    EXPECT_EQ(add->text(), QStringLiteral("保存"));
    EXPECT_FALSE(name->isReadOnly());
    // The spaces around the name are dropped on save: the tree then shows "主仓".
    name->setText(QStringLiteral(" 主仓 "));
    child<QLineEdit>(f, "edt17")->setText(QStringLiteral("全部"));
    click(f, "btn1");
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_EQ(add->text(), QStringLiteral("新增"));
    EXPECT_TRUE(name->isReadOnly());
    // A successful save empties the parent box, and the new node appears under 全部 with the root
    // expanded.
    EXPECT_EQ(child<QLineEdit>(f, "edt17")->text(), QString());
    EXPECT_EQ(childNames(tree->topLevelItem(0)), QStringList{QStringLiteral("主仓")});
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // An empty name keeps the button armed.
    enter(f, "btn1", QStringLiteral("主仓"), QStringLiteral("全部"));  // arm + save: child name taken
    // Adding a name that already exists under the same parent is refused with a message starting
    // with \r, and this refusal puts the button back to 新增.
    EXPECT_EQ(msgs.last().text, QStringLiteral("\r该类已经存在"));
    EXPECT_EQ(add->text(), QStringLiteral("新增"));
    click(f, "btn1");
    name->clear();
    click(f, "btn1");
    EXPECT_EQ(msgs.last().text, QStringLiteral("\r请输入类别名称！"));
    EXPECT_EQ(add->text(), QStringLiteral("保存"));

    // A click shows the node.
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    // Selecting a node copies its name and its parent's name into the boxes and names it in the
    // status label.
    tree->setCurrentItem(node);
    EXPECT_EQ(name->text(), QStringLiteral("主仓"));
    EXPECT_EQ(child<QLineEdit>(f, "edt17")->text(), QStringLiteral("全部"));
    EXPECT_EQ(child<QLabel>(f, "lbl1")->text(), QStringLiteral("您当前操作的仓库是：主仓"));

    // Mode 2 picks nothing and stays open.
    click(f, "btn5");
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.chosen());
}

TEST_F(FlwhTest, DeleteTakesTheSelectedNodeNotTheBox)
{
    // Both brands are added through the core function, so the dialog reads them from the table
    // when it builds its tree.
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Brands, QStringLiteral("马可"), QStringLiteral("全部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Brands, QStringLiteral("诺贝"), QStringLiteral("全部"), QString()).changed());
    MsgCapture msgs;
    Tt_flwh f(CategoryEditorMode::GoodsBrand);
    f.show();
    CodeTreeEditor* ed = f.editor();
    ASSERT_TRUE(ed->selectNode(QStringLiteral("诺贝")));
    click(f, "btn1");  // arming add makes the box writable
    // The name box says 马可, but the selected node 诺贝 is what gets deleted.
    child<QLineEdit>(f, "edt11")->setText(QStringLiteral("马可"));
    click(f, "btn3");
    EXPECT_EQ(msgs.last().text, QStringLiteral("\r删除成功"));
    EXPECT_FALSE(CodeExists(db(), CodeTable::Brands, QStringLiteral("诺贝")));
    EXPECT_TRUE(CodeExists(db(), CodeTable::Brands, QStringLiteral("马可")));
    // After the delete the tree is rebuilt from the table, leaving only 马可 under 全部.
    EXPECT_EQ(childNames(ed->tree()->topLevelItem(0)), QStringList{QStringLiteral("马可")});

    // Nothing selected after the rebuild; then "全部" with children, and a leaf.
    click(f, "btn3");
    EXPECT_EQ(msgs.last().text, QStringLiteral("\r请选择将要删除的分类！"));
    ed->selectNode(QStringLiteral("全部"));
    click(f, "btn3");
    // 全部 still holds 马可, so deleting it is refused; this message has no leading \r.
    EXPECT_EQ(msgs.last().text, QStringLiteral("对不起! 不能删除含有子类的分类！"));
}

// 新增 keeps the selected node's name in sight, selected: what is typed replaces it, so that
// "二号仓" typed with 一号仓 selected adds 二号仓 (under the parent typed).
TEST_F(FlwhTest, AddSelectsTheNameSoThatTypingReplacesIt)
{
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Warehouses, QStringLiteral("一号仓"), QStringLiteral("全部"), QString()).changed());
    MsgCapture msgs;
    Tt_flwh f(CategoryEditorMode::Warehouses);
    f.show();
    // Activating the window makes focusWidget report real keyboard focus.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("一号仓")));
    auto* name = child<QLineEdit>(f, "edt11");
    EXPECT_EQ(name->text(), QStringLiteral("一号仓"));
    click(f, "btn1");
    // Arming add moves the focus to the name box and selects its whole text.
    EXPECT_EQ(f.focusWidget(), name);
    EXPECT_EQ(name->selectedText(), QStringLiteral("一号仓"));
    // insert replaces the selected text the way typing would; if the selection were lost, the name
    // would become "一号仓二号仓", which the last check rules out.
    name->insert(QStringLiteral("二号仓"));  // typed: replaces the selection
    child<QLineEdit>(f, "edt17")->setText(QStringLiteral("全部"));
    click(f, "btn1");
    // On failure the captured messages are printed joined by '|'.
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();
    EXPECT_TRUE(CodeExists(db(), CodeTable::Warehouses, QStringLiteral("二号仓")));
    EXPECT_FALSE(CodeExists(db(), CodeTable::Warehouses, QStringLiteral("一号仓二号仓")));
}

// 新增 goes where the selection says. With 全部 selected (a lone 全部 holding stock, the shop's
// one warehouse) the new warehouse goes under it, by the question whether 全部's stock moves
// into it; with a warehouse selected, beside it; brands alike.
TEST_F(FlwhTest, AddGoesUnderTheSelectedGroupAndBesideTheSelectedLeaf)
{
    // Stock is booked on 全部 while it is the only node, so it counts as the shop's single
    // warehouse: one goods, total 10, amount 200, price 20.
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('全部',1,10,200,20)"));
    db().exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(1,10,200,20)"));
    // The first message box is answered Yes, so the stock question is accepted.
    MsgCapture msgs({QMessageBox::Yes});
    Tt_flwh f(CategoryEditorMode::Warehouses);
    f.show();
    auto* name = child<QLineEdit>(f, "edt11");
    auto* parent = child<QLineEdit>(f, "edt17");
    // Selects a node, arms add, and returns the parent the arm click proposed before saving the
    // typed name under it.
    const auto addTyped = [&](const QString& selected, const QString& typed) {
        EXPECT_TRUE(f.editor()->selectNode(selected));
        click(f, "btn1");  // arm
        EXPECT_FALSE(parent->isReadOnly());
        const QString proposed = parent->text();
        name->setText(typed);
        click(f, "btn1");  // save
        return proposed;
    };
    // With 全部 selected the proposal is 全部 itself, and a single question reports the stock of 1
    // goods, quantity 10.00, amount 200.00.
    EXPECT_EQ(addTyped(QStringLiteral("全部"), QStringLiteral("一号仓")), QStringLiteral("全部"));
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("【全部】的库存（1种商品，数量10.00，金额200.00）将用移库调拨全部移到新仓库【一号仓】，是否继续？"));
    EXPECT_EQ(db().scalar(QStringLiteral("select parentname from t_store_info where store='一号仓'")).toString(), QStringLiteral("全部"));
    // After the Yes, the only non-zero stock row belongs to the new warehouse.
    EXPECT_EQ(db().scalar(QStringLiteral("select store from t_store where total<>0")).toString(), QStringLiteral("一号仓"));

    // With the leaf 一号仓 selected, the proposal is its parent 全部, so 二号仓 goes beside it.
    EXPECT_EQ(addTyped(QStringLiteral("一号仓"), QStringLiteral("二号仓")), QStringLiteral("全部"));
    EXPECT_EQ(addTyped(QStringLiteral("全部"), QStringLiteral("三号仓")), QStringLiteral("全部"));
    // 全部 no longer holds stock after the first add, so the later adds ask no further question.
    EXPECT_EQ(msgs.count(), 1) << msgs.texts().join(u'|').toStdString();
    QTreeWidget* tree = child<QTreeWidget>(f, "tv1");
    EXPECT_EQ(topNames(tree), QStringList{QStringLiteral("全部")});
    EXPECT_EQ(childNames(tree->topLevelItem(0)).size(), 3);

    Tt_flwh brands(CategoryEditorMode::GoodsBrand);
    brands.show();
    // The brand is added behind the dialog's back, and rebuild reloads the tree from the table.
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Brands, QStringLiteral("马可"), QStringLiteral("全部"), QString()).changed());
    brands.editor()->rebuild();
    ASSERT_TRUE(brands.editor()->selectNode(QStringLiteral("全部")));
    click(brands, "btn1");
    // 全部 now holds a brand, so it counts as a group and a new brand is proposed under it.
    EXPECT_EQ(child<QLineEdit>(brands, "edt17")->text(), QStringLiteral("全部"));
    child<QLineEdit>(brands, "edt11")->setText(QStringLiteral("诺贝"));
    click(brands, "btn1");
    EXPECT_EQ(db().scalar(QStringLiteral("select parentname from t_pp where pp='诺贝'")).toString(), QStringLiteral("全部"));
}

TEST_F(FlwhTest, ModifyRefusesAMoveUnderADescendantAndStaysArmed)
{
    const CodeTable t = CodeTable::Departments;
    // Builds the chain 全部 > A > B so that B is a descendant of A.
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("A"), QStringLiteral("全部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("B"), QStringLiteral("A"), QString()).changed());
    MsgCapture msgs;
    Tt_flwh f(CategoryEditorMode::EmployeeDepartment);
    f.show();
    ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("A")));
    click(f, "btn2");
    auto* modify = child<QPushButton>(f, "btn2");
    EXPECT_EQ(modify->text(), QStringLiteral("保存"));
    // Asking to move A under its own child B is refused, and the button stays armed for a
    // correction.
    child<QLineEdit>(f, "edt17")->setText(QStringLiteral("B"));
    click(f, "btn2");
    EXPECT_EQ(msgs.last().text, QStringLiteral("不能把分类移到它自己的下级分类之下！！"));
    EXPECT_EQ(modify->text(), QStringLiteral("保存"));
    // The refused move left A's parent in the table unchanged.
    EXPECT_EQ(db().scalar(QStringLiteral("select parentname from t_bmfl where bmmc='A'")).toString(),
              QStringLiteral("全部"));

    // Corrected: rename with the cascade, the tree shows it.
    child<QLineEdit>(f, "edt11")->setText(QStringLiteral("A2"));
    child<QLineEdit>(f, "edt17")->setText(QStringLiteral("全部"));
    click(f, "btn2");
    EXPECT_EQ(modify->text(), QStringLiteral("修改"));
    QTreeWidgetItem* a2 = f.editor()->findNode(QStringLiteral("A2"));
    ASSERT_NE(a2, nullptr);
    // The rename carries over to B, which stays under A2 in the rebuilt tree.
    EXPECT_EQ(childNames(a2), QStringList{QStringLiteral("B")});
}

TEST_F(FlwhTest, PickerModesReturnTheChosenName)
{
    // The fourth argument becomes the grade's code, which the dialog shows in edt18 under the
    // label 等级代码.
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Grades, QStringLiteral("优等品"), QStringLiteral("全部"), QStringLiteral("A"))
                    .changed());
    {
        Tt_flwh f(CategoryEditorMode::GoodsGrade);
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("等级维护"));
        EXPECT_EQ(child<QLabel>(f, "lbl18")->text(), QStringLiteral("等级代码"));
        ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("优等品")));
        EXPECT_EQ(child<QLineEdit>(f, "edt18")->text(), QStringLiteral("A"));
        // Enter in the tree chooses.
        QTest::keyClick(child<QTreeWidget>(f, "tv1"), Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.chosen(), QStringLiteral("优等品"));
    }
    {
        // A 全部 with nothing under it is a warehouse; an inner node of another table may be
        // chosen; with nothing selected the picker closes empty.
        Tt_flwh f(CategoryEditorMode::GoodsStore);
        f.show();
        click(f, "btn5");
        // No warehouse was added, so the lone 全部 counts as a warehouse and btn5 chooses it.
        EXPECT_EQ(f.chosen(), QStringLiteral("全部"));
        Tt_flwh inner(CategoryEditorMode::GoodsGrade);
        inner.show();
        // In the grade table 全部 holds 优等品, and that inner node may still be chosen.
        inner.editor()->selectNode(QStringLiteral("全部"));
        click(inner, "btn5");
        EXPECT_EQ(inner.chosen(), QStringLiteral("全部"));
        Tt_flwh g(CategoryEditorMode::GoodsClass);
        g.show();
        // The class picker opens with nothing selected, so btn5 closes it and chosen() tests
        // false.
        click(g, "btn5");
        EXPECT_FALSE(g.isVisible());
        EXPECT_FALSE(g.chosen());
    }
}

// A warehouse picker is used from the keys: it opens with the focus in the tree on a
// warehouse (the one it chose last, else the first), the arrows move, Enter chooses. A group
// of warehouses is no warehouse, but for a transfer's 调出仓库.
TEST_F(FlwhTest, AWarehousePickerStartsOnAWarehouseAndRefusesAGroup)
{
    const CodeTable w = CodeTable::Warehouses;
    ASSERT_TRUE(AddCodeNode(db(), w, QStringLiteral("总仓"), QStringLiteral("全部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), w, QStringLiteral("一号仓"), QStringLiteral("总仓"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), w, QStringLiteral("二号仓"), QStringLiteral("全部"), QString()).changed());
    // The tree: 全部 over 二号仓 and 总仓 (newest first), 总仓 over 一号仓.
    MsgCapture msgs;
    // Shows and activates the picker, checks that the tree holds the focus, and returns the node
    // the picker preselected.
    const auto open = [](Tt_flwh& f) {
        f.show();
        QApplication::setActiveWindow(&f);
        EXPECT_EQ(f.focusWidget(), f.editor()->tree());
        return f.editor()->selectedName();
    };
    // Sends the key to whichever widget holds the focus, so it follows focus changes.
    const auto key = [](Tt_flwh& f, Qt::Key k) { QTest::keyClick(f.focusWidget(), k); };
    {
        Tt_flwh f(CategoryEditorMode::SaleLsThStore);
        // No earlier choice is remembered for this mode, so the picker starts on the first
        // warehouse in tree order, 二号仓.
        EXPECT_EQ(open(f), QStringLiteral("二号仓"));
        // Down reaches the group 总仓; Return on it is refused with a message and the picker stays
        // open.
        key(f, Qt::Key_Down);
        EXPECT_EQ(f.editor()->selectedName(), QStringLiteral("总仓"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请选择具体的仓库")});
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.chosen());
        // One more Down reaches 一号仓 under 总仓, and Return chooses it and closes the picker.
        key(f, Qt::Key_Down);
        key(f, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.chosen(), QStringLiteral("一号仓"));
    }
    {
        // Next time it starts where it was left; 选择 on a group refuses it too.
        Tt_flwh f(CategoryEditorMode::SaleLsThStore);
        // A new picker of the same mode starts on the warehouse chosen last.
        EXPECT_EQ(open(f), QStringLiteral("一号仓"));
        f.editor()->selectNode(QStringLiteral("全部"));
        click(f, "btn5");
        // btn5 on the group 全部 adds a second refusal and keeps the picker open.
        EXPECT_EQ(msgs.count(), 2);
        EXPECT_TRUE(f.isVisible());
        key(f, Qt::Key_Down);
        key(f, Qt::Key_Return);
        EXPECT_EQ(f.chosen(), QStringLiteral("二号仓"));
    }
    {
        // Stock booked into a group leaves it by a transfer: 调出仓库 takes it.
        Tt_flwh f(CategoryEditorMode::TransferSourceStore);
        // The transfer-source mode has nothing remembered yet and starts on the first warehouse.
        EXPECT_EQ(open(f), QStringLiteral("二号仓"));
        // Home goes to 全部, and in this mode a group may be chosen.
        key(f, Qt::Key_Home);
        key(f, Qt::Key_Return);
        EXPECT_EQ(f.chosen(), QStringLiteral("全部"));
        Tt_flwh g(CategoryEditorMode::TransferSourceStore);
        // The choice of 全部 is remembered for the next transfer-source picker.
        EXPECT_EQ(open(g), QStringLiteral("全部"));
        Tt_flwh to(CategoryEditorMode::TransferTargetStore);
        // The transfer-target mode keeps its own memory and starts on a warehouse, not on the
        // group.
        EXPECT_EQ(open(to), QStringLiteral("二号仓"));
    }
    {
        // Chosen when it was a lone 全部, now a group: the picker starts on the first warehouse.
        RememberPickedWarehouse(int(CategoryEditorMode::GoodsStore), QStringLiteral("全部"));
        Tt_flwh f(CategoryEditorMode::GoodsStore);
        EXPECT_EQ(open(f), QStringLiteral("二号仓"));
    }
    // Across all four pickers only the two group refusals raised messages.
    EXPECT_EQ(msgs.count(), 2);
}

TEST_F(FlwhTest, UnknownModeShowsNothingAndChangesNothing)
{
    MsgCapture msgs;
    // Mode 99 matches no table: the tree stays empty and the labels keep their generic text.
    Tt_flwh f(99);
    f.show();
    EXPECT_EQ(child<QTreeWidget>(f, "tv1")->topLevelItemCount(), 0);
    EXPECT_EQ(child<QLabel>(f, "lbl11")->text(), QStringLiteral("分类名称"));
    // Clicking btn1 twice would arm and then save for a known mode; here neither click nor the
    // delete raises a message.
    for (int i = 0; i < 2; ++i)
        click(f, "btn1");
    click(f, "btn3");
    EXPECT_EQ(msgs.count(), 0);
    // Each code table still holds exactly one row, as the fixture left it, so nothing was written
    // anywhere.
    for (CodeTable t : AllCodeTables())
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from ") + CodeTableOf(t).table).toInt(), 1);
}

TEST_F(FlwhTest, EditGuardStopsEveryButton)
{
    CodeTreeEditor ed;
    ed.setTable(CodeTable::Sizes);
    ed.rebuild();
    int asked = 0;
    // The guard counts its calls and returns false, which vetoes the action.
    ed.setEditGuard([&asked] {
        ++asked;
        return false;
    });
    ed.addClick();
    ed.modifyClick();
    // A node is selected first, so the delete click has a node to act on.
    ed.selectNode(QStringLiteral("全部"));
    ed.deleteClick();
    // Each of the three clicks asked the guard once.
    EXPECT_EQ(asked, 3);
    // The vetoed clicks left neither button armed.
    EXPECT_FALSE(ed.addArmed());
    EXPECT_FALSE(ed.modifyArmed());
}

// Every picker of a code table edits it only for a user holding the table's own right: a
// clerk who may receive goods must not rename, add or delete warehouses from the receipt.
TEST_F(FlwhTest, PickersChangeATableOnlyWithItsOwnRight)
{
    // User 2 holds only the right 采购入库, which none of these pickers requires for editing.
    db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values(2,'002','王五')"));
    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(2,'采购入库')"));
    // Each picker mode is paired with the table it edits and the right that editing that table
    // requires.
    const struct {
        CategoryEditorMode mode;
        CodeTable table;
        const char* right;
    } pickers[] = {
        {CategoryEditorMode::BuyRkStore, CodeTable::Warehouses, "仓库维护"},
        {CategoryEditorMode::LineStore, CodeTable::Warehouses, "仓库维护"},
        {CategoryEditorMode::EmployeeDepartment, CodeTable::Departments, "用户维护"},
        {CategoryEditorMode::ContactDepartment, CodeTable::Departments, "用户维护"},
        {CategoryEditorMode::PartnerClass, CodeTable::PartnerClasses, "客户管理"},
        {CategoryEditorMode::GoodsClass, CodeTable::GoodsClasses, "商品信息"},
        {CategoryEditorMode::GoodsGrade, CodeTable::Grades, "商品信息"},
        {CategoryEditorMode::GoodsSize, CodeTable::Sizes, "商品信息"},
        {CategoryEditorMode::GoodsBrand, CodeTable::Brands, "商品信息"},
    };
    for (const auto& p : pickers) {
        const QString table = CodeTableOf(p.table).table;
        // The results are not checked; 三号, the only other node added, is deleted again at the end
        // of each pass.
        AddCodeNode(db(), p.table, QStringLiteral("一号"), QStringLiteral("全部"), QString());
        AddCodeNode(db(), p.table, QStringLiteral("二号"), QStringLiteral("全部"), QString());
        // Lists the table's names in ID order, so any add, rename or delete changes the string.
        auto names = [&] {
            return db().scalar(QStringLiteral("select group_concat(n, ',') from (select %1 as n from %2 order by ID)")
                                   .arg(CodeTableOf(p.table).column, table))
                .toString();
        };
        const QString before = names();
        LogInAs(2, QStringLiteral("王五"));
        {
            MsgCapture msgs;
            Tt_flwh f(p.mode);
            f.show();
            // The buttons never arm, so each of enter's two clicks is refused: 2 for add, 2 for
            // modify and 1 for delete, giving the five refusals checked below.
            enter(f, "btn1", QStringLiteral("三号"), QStringLiteral("全部"));
            ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("一号")));
            enter(f, "btn2", QStringLiteral("改名"), QStringLiteral("全部"));
            ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("二号")));
            click(f, "btn3");
            const QString refusal = QStringLiteral("您没有[%1]权限，请联系系统管理赋予权限").arg(QString::fromUtf8(p.right));
            EXPECT_EQ(msgs.texts(), QStringList(5, refusal)) << table.toStdString();
            EXPECT_FALSE(f.editor()->addArmed());
            EXPECT_FALSE(f.editor()->modifyArmed());
            // The table's names are exactly as before.
            EXPECT_EQ(names(), before) << table.toStdString();
            // Picking stays open to him.
            ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("二号")));
            // Choosing needs no right, so the picker still returns 二号.
            click(f, "btn5");
            EXPECT_EQ(f.chosen(), QStringLiteral("二号"));
        }
        // The table's own right is granted through a bound parameter.
        db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(2,:r)"), {{QStringLiteral(":r"), QString::fromUtf8(p.right)}});
        {
            MsgCapture msgs;
            Tt_flwh f(p.mode);
            f.show();
            enter(f, "btn1", QStringLiteral("三号"), QStringLiteral("全部"));
            EXPECT_EQ(msgs.count(), 0) << table.toStdString();
            // With the right, 三号 is added and, being the newest ID, shows at the end of the list.
            EXPECT_EQ(names(), before + QStringLiteral(",三号")) << table.toStdString();
        }
        // Revokes the granted right while keeping 采购入库, so the next pass starts without it.
        db().exec(QStringLiteral("delete from t_user_qx where userid=2 and qxmc<>'采购入库'"));
        DeleteCodeNode(db(), p.table, QStringLiteral("三号"));
        LogInAs(1);
    }
}

TEST_F(FlwhTest, RenamedWarehouseTakesItsStockAlongAndCannotBeDeletedWhileStocked)
{
    const CodeTable t = CodeTable::Warehouses;
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("主仓"), QStringLiteral("全部"), QString()).changed());
    // The warehouse gets a stock row and a bill detail row, to show which of the two a rename
    // rewrites.
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount) values('主仓',1,10,100)"));
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid,goodsid,store) values(1,1,'主仓')"));
    MsgCapture msgs;
    Tt_flwh f(CategoryEditorMode::Warehouses);
    f.show();
    ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("主仓")));
    click(f, "btn2");
    child<QLineEdit>(f, "edt11")->setText(QStringLiteral("一号仓"));
    click(f, "btn2");
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_NE(f.editor()->findNode(QStringLiteral("一号仓")), nullptr);
    // The stock row follows the rename, while the bill detail keeps the old name 主仓.
    EXPECT_EQ(db().scalar(QStringLiteral("select store from t_store")).toString(), QStringLiteral("一号仓"));
    EXPECT_EQ(db().scalar(QStringLiteral("select store from t_bill_detail")).toString(), QStringLiteral("主仓"));

    ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("一号仓")));
    click(f, "btn3");
    // The refusal counts the stock rows still using the warehouse: here 1.
    EXPECT_EQ(msgs.last().text, QStringLiteral("对不起! 仓库[一号仓]还在使用，不能删除：库存记录1条。"));
    EXPECT_TRUE(CodeExists(db(), t, QStringLiteral("一号仓")));
    EXPECT_NE(f.editor()->findNode(QStringLiteral("一号仓")), nullptr);

    // 全部 keeps its name; the button stays armed for a correction.
    ASSERT_TRUE(f.editor()->selectNode(QStringLiteral("全部")));
    click(f, "btn2");
    child<QLineEdit>(f, "edt11")->setText(QStringLiteral("所有仓库"));
    click(f, "btn2");
    EXPECT_EQ(msgs.last().text, QStringLiteral("对不起! 不能修改[全部]的名称！"));
    EXPECT_EQ(child<QPushButton>(f, "btn2")->text(), QStringLiteral("保存"));
    EXPECT_TRUE(CodeExists(db(), t, QStringLiteral("全部")));
}

// 仓库维护 of a shop with one warehouse, 全部 alone holding stock: a warehouse added under it
// asks first whether that stock moves into it; no leaves everything as it was and says the
// way out, yes adds it and moves the stock by a transfer.
TEST_F(FlwhTest, AWarehouseAddedUnderOneWithStockAsksWhetherTheStockMoves)
{
    // Same lone 全部 holding 1 goods, total 10, amount 200, as in the add test above.
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('全部',1,10,200,20)"));
    db().exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(1,10,200,20)"));
    // The answers are used in order: No to the question, Ok to the notice that follows, Yes to the
    // next question.
    MsgCapture msgs({QMessageBox::No, QMessageBox::Ok, QMessageBox::Yes});
    Tt_flwh f(CategoryEditorMode::Warehouses);
    f.show();
    // A lone 全部 is a warehouse, not a group, so no note about stock left in a group is shown.
    EXPECT_FALSE(child<QLabel>(f, "lblGroupStock")->isVisible());
    enter(f, "btn1", QStringLiteral("一号仓"), QStringLiteral("全部"));
    // Answering No produces a second box that explains why the warehouse was not added and how to
    // move the stock.
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_EQ(msgs.boxes()[0].text, QStringLiteral("【全部】的库存（1种商品，数量10.00，金额200.00）将用移库调拨全部移到新仓库【一号仓】，是否继续？"));
    EXPECT_EQ(msgs.boxes()[1].text, QStringLiteral("未新增【一号仓】：【全部】还有库存（1种商品，数量10.00，金额200.00），"
                                                   "在它下面新增仓库会使它成为仓库分类；请把这些库存移到新仓库，或先用移库调拨移到别的仓库"));
    EXPECT_FALSE(CodeExists(db(), CodeTable::Warehouses, QStringLiteral("一号仓")));
    // The refusal keeps the button armed, so the single click below saves again and asks again.
    EXPECT_EQ(child<QPushButton>(f, "btn1")->text(), QStringLiteral("保存"));  // armed for another try

    click(f, "btn1");
    EXPECT_EQ(msgs.count(), 3);
    EXPECT_NE(f.editor()->findNode(QStringLiteral("一号仓")), nullptr);
    // Exactly one stock row remains, and it now belongs to 一号仓 with the full total 10 and amount
    // 200.
    Query q(db(), QStringLiteral("select store, total, amount from t_store"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("store")), QStringLiteral("一号仓"));
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("total")), 10);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amount")), 200);
    EXPECT_FALSE(q.next());
    // The move is booked as a transfer: one bill header for the outgoing side and one for the
    // incoming side.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header where ywlx in ('异动移出','异动移入')")).toInt(), 2);
    EXPECT_FALSE(child<QLabel>(f, "lblGroupStock")->isVisible());
}

// Stock an earlier release left in a group is told in red above the tree of 仓库维护, and no
// longer once a transfer moved it; a warehouse picker says nothing of it.
TEST_F(FlwhTest, WarehouseMaintenanceTellsWhereStockWasLeftInAGroup)
{
    // 主仓 under 全部 makes 全部 a group, so the stock put on 全部 is stock left in a group.
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Warehouses, QStringLiteral("主仓"), QStringLiteral("全部"), QString()).changed());
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('全部',1,10,200,20)"));
    MsgCapture msgs;
    {
        // A picker mode never shows the note, even with stock in a group.
        Tt_flwh picker(CategoryEditorMode::SaleCkStore);
        picker.show();
        EXPECT_FALSE(child<QLabel>(picker, "lblGroupStock")->isVisible());
    }
    Tt_flwh f(CategoryEditorMode::Warehouses);
    f.show();
    auto* note = child<QLabel>(f, "lblGroupStock");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("【全部】是仓库分类，其库存请先用移库调拨移到具体仓库（现有1种商品，数量10.00，金额200.00）"));
    // The stock is moved in the table directly; the note only changes after the add below rebuilds
    // the tree.
    db().exec(QStringLiteral("update t_store set store='主仓'"));
    enter(f, "btn1", QStringLiteral("二号仓"), QStringLiteral("全部"));
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(msgs.count(), 0);
}
