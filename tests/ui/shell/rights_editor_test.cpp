/*
 * Tests the rights editor Tt_user_qx. SetUp adds users 2 to 5, and grant writes raw t_user_qx
 * rows. The helpers find the two trees by object name, a rights node by its exact text at any
 * level, and a user row by its trailing [id]. The tests cover listing users and loading one user's
 * rights, the three-state tree, saving in tree order, a save that fails part way, the question
 * when switching users, closing without saving, and a shop with only sys left.
 */
#include "core/shell/rights.h"
#include "support/fixtures.h"
#include "ui/kit/msg.h"
#include "ui/shell/f_user_qx.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class RightsEditorTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // The user named sys is not listed, and user 1 in the list is not added here. The names
        // with a blank and with brackets test how rows are labelled and found.
        db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values"
                                 "(2,'002','sys'),(3,'003','王 五'),(5,'005','张[三]'),(4,'004','李四')"));
    }
    void grant(int userid, const QString& right)
    {
        db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:a,:b)"),
                  {{QStringLiteral(":a"), userid}, {QStringLiteral(":b"), right}});
    }
    static QTreeWidget* tree(Tt_user_qx& f, const char* name) { return f.findChild<QTreeWidget*>(QLatin1String(name)); }
    // The node of the rights tree with that text.
    static QTreeWidgetItem* node(Tt_user_qx& f, const QString& text)
    {
        // MatchRecursive searches every level. Exactly one match is expected, so a duplicated text
        // fails, and value(0) gives null when nothing matched.
        const QList<QTreeWidgetItem*> found = tree(f, "PurviewTree")->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << qPrintable(text);
        return found.value(0);
    }
    static QTreeWidgetItem* user(Tt_user_qx& f, int userid)
    {
        // User rows are the children of the single top-level item. Matching on the trailing [id]
        // finds 张[三][5] by its id despite the brackets in the name.
        QTreeWidgetItem* root = tree(f, "PoliceTree")->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0).endsWith(QStringLiteral("[%1]").arg(userid)))
                return root->child(i);
        return nullptr;
    }
    // A click on a user like the mouse would do it.
    static void click(Tt_user_qx& f, QTreeWidgetItem* item)
    {
        QTreeWidget* t = tree(f, "PoliceTree");
        const QRect r = t->visualItemRect(item);
        // Clicking the row's centre goes through the tree's own mouse handling, unlike setting the
        // current item in code.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    }
};

}  // namespace

TEST_F(RightsEditorTest, ListsUsersAndShowsTheLastOne)
{
    grant(4, QStringLiteral(" 采购入库 "));  // blanks around a stored name still count
    grant(4, QStringLiteral("销售业务"));     // a group alone checks nothing
    grant(4, QStringLiteral("全部权限"));
    grant(4, QStringLiteral("旧权限"));       // unknown names are ignored
    grant(4, QStringLiteral("[库存分布]"));
    Tt_user_qx f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("权限设置"));
    QTreeWidgetItem* root = tree(f, "PoliceTree")->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("姓名"));
    QStringList users;
    for (int i = 0; i < root->childCount(); ++i)
        users << root->child(i)->text(0);
    // Users are listed by id (3, 4, 5), not in insertion order (2, 3, 5, 4).
    EXPECT_EQ(users, QStringList({QStringLiteral("系统管理员[1]"), QStringLiteral("王 五[3]"), QStringLiteral("李四[4]"),
                                  QStringLiteral("张[三][5]")}));
    // Without a click, the last user listed, id 5, is shown.
    EXPECT_EQ(f.shownUserId(), 5);
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("lbl1"))->text(), QStringLiteral("\"张[三][5]\":权限设置"));
    EXPECT_TRUE(f.checkedNames().isEmpty());
    EXPECT_FALSE(f.rightsChanged());

    tree(f, "PoliceTree")->setCurrentItem(user(f, 4));
    // The slot is called directly after setting the current item, instead of clicking with the
    // mouse.
    f.PoliceTreeClick();
    EXPECT_EQ(f.shownUserId(), 4);
    // Names come in tree order, and parents of a granted right appear as partly checked. A group
    // or 全部权限 granted on its own checks nothing below it.
    EXPECT_EQ(f.checkedNames(), QStringList({QStringLiteral("全部权限"), QStringLiteral("采购业务"), QStringLiteral("采购入库"),
                                             QStringLiteral("窗体编辑"), QStringLiteral("[库存分布]")}));
    EXPECT_EQ(node(f, QStringLiteral("采购业务"))->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(node(f, QStringLiteral("窗体编辑"))->checkState(0), Qt::Checked);
    EXPECT_EQ(node(f, QStringLiteral("销售业务"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(node(f, QStringLiteral("全部权限"))->checkState(0), Qt::PartiallyChecked);
    // Loading a user's rights does not count as a change.
    EXPECT_FALSE(f.rightsChanged());
}

TEST_F(RightsEditorTest, TriStateTree)
{
    Tt_user_qx f;
    f.show();
    QTreeWidgetItem* rootNode = node(f, QStringLiteral("全部权限"));
    node(f, QStringLiteral("采购入库"))->setCheckState(0, Qt::Checked);
    // One check marks the tree changed and makes its parents partly checked, and partly checked
    // parents are listed as names too.
    EXPECT_TRUE(f.rightsChanged());
    EXPECT_EQ(f.checkedNames(), QStringList({QStringLiteral("全部权限"), QStringLiteral("采购业务"), QStringLiteral("采购入库")}));

    QTreeWidgetItem* group = node(f, QStringLiteral("其它权限"));
    for (int i = 0; i < group->childCount(); ++i)
        group->child(i)->setCheckState(0, Qt::Checked);
    // A group whose children are all checked becomes fully checked. The root stays partial because
    // other groups are not.
    EXPECT_EQ(group->checkState(0), Qt::Checked);
    EXPECT_EQ(rootNode->checkState(0), Qt::PartiallyChecked);

    // A click on a partly checked node checks it with everything below.
    QTreeWidget* t = tree(f, "PurviewTree");
    t->scrollToItem(rootNode);
    const QRect r = t->visualItemRect(rootNode);
    QStyleOptionViewItem opt;
    opt.initFrom(t);
    opt.rect = r;
    opt.features = QStyleOptionViewItem::HasCheckIndicator;
    // The click has to land on the check box itself, so its rectangle is taken from the style for
    // the row, which was scrolled into view first.
    const QRect box = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, t);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(rootNode->checkState(0), Qt::Checked);
    // A full check lists every node of RightsTree, groups included: 95 in all.
    EXPECT_EQ(f.checkedNames().size(), RightsTree().size());
    EXPECT_EQ(RightsTree().size(), 95);

    // Unchecking a group unchecks its rights; the root becomes partial.
    node(f, QStringLiteral("财务管理"))->setCheckState(0, Qt::Unchecked);
    // The uncheck reaches the rights below the group, and the root goes back to partial.
    EXPECT_EQ(node(f, QStringLiteral("应收明细"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(rootNode->checkState(0), Qt::PartiallyChecked);
    rootNode->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(f.checkedNames().isEmpty());
}

TEST_F(RightsEditorTest, SaveWritesTheTreeInOrder)
{
    MsgCapture msgs;
    Tt_user_qx f;
    f.show();
    click(f, user(f, 3));
    ASSERT_EQ(f.shownUserId(), 3);
    // Checking the root checks every node below it.
    node(f, QStringLiteral("全部权限"))->setCheckState(0, Qt::Checked);
    f.findChild<QPushButton*>(QStringLiteral("btn1"))->click();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(msgs.last().icon, QMessageBox::Information);
    EXPECT_FALSE(f.rightsChanged());
    QStringList all;
    for (const RightNode& n : RightsTree())
        all << n.text;
    // Saved rows follow RightsTree order, group names included.
    EXPECT_EQ(LoadRights(db(), 3), all);
    EXPECT_TRUE(HasRight(db(), 3, QStringLiteral("应收明细")));  // at once, without a new login

    node(f, QStringLiteral("全部权限"))->setCheckState(0, Qt::Unchecked);
    node(f, QStringLiteral("采购入库"))->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(f.Save());
    // The save replaces the previous rows, leaving the one right and its two parents.
    EXPECT_EQ(LoadRights(db(), 3), QStringList({QStringLiteral("全部权限"), QStringLiteral("采购业务"), QStringLiteral("采购入库")}));
    // User 5 had no rows and still has none, so the save only touched user 3.
    EXPECT_EQ(LoadRights(db(), 5), QStringList());  // nobody else's rows
}

TEST_F(RightsEditorTest, SaveThatFailsHalfWayKeepsTheOldRights)
{
    grant(4, QStringLiteral("采购订单"));
    // The temp trigger aborts the insert of 销售出库, which comes after 全部权限 among the rows of a full
    // check, so the save fails after earlier rows were already written.
    db().execScript(QStringLiteral(
        "create temp trigger fail_half_way before insert on t_user_qx when new.qxmc='销售出库' "
        "begin select raise(abort, 'disk full'); end"));
    MsgCapture msgs;
    Tt_user_qx f;
    f.show();
    click(f, user(f, 4));
    node(f, QStringLiteral("全部权限"))->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(f.Save());
    ASSERT_EQ(msgs.count(), 1);
    // The message ends in the readable refusal text and shows no SQL.
    EXPECT_TRUE(msgs.last().text.endsWith(QStringLiteral("数据库拒绝了不合规则的数据"))) << msgs.last().text.toStdString();
    EXPECT_FALSE(msgs.last().text.contains(QStringLiteral("insert"), Qt::CaseInsensitive));
    // Only the old row is left, so the delete and the earlier inserts were rolled back, and no
    // transaction is left open.
    EXPECT_EQ(LoadRights(db(), 4), QStringList({QStringLiteral("采购订单")}));
    EXPECT_TRUE(f.rightsChanged());  // the changes are still on screen
    EXPECT_FALSE(db().inTransaction());
    // The trigger is dropped so it cannot abort inserts later on this connection.
    db().execScript(QStringLiteral("drop trigger temp.fail_half_way"));
}

TEST_F(RightsEditorTest, SwitchingUsersAsksAboutChanges)
{
    grant(3, QStringLiteral("采购订单"));
    // Every question is answered No until answer changes that.
    MsgCapture msgs({QMessageBox::No});
    Tt_user_qx f;
    f.show();
    click(f, user(f, 3));
    EXPECT_EQ(msgs.count(), 0);  // nothing changed yet
    node(f, QStringLiteral("采购入库"))->setCheckState(0, Qt::Checked);

    click(f, user(f, 4));  // No: the changes are dropped
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("权限已改变，是否保存修改？"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(msgs.last().icon, QMessageBox::Warning);
    EXPECT_EQ(LoadRights(db(), 3), QStringList({QStringLiteral("采购订单")}));
    EXPECT_EQ(f.shownUserId(), 4);
    // The newly shown user 4 has no rights yet.
    EXPECT_TRUE(f.checkedNames().isEmpty());

    node(f, QStringLiteral("库存查询"))->setCheckState(0, Qt::Checked);
    msgs.answer(QMessageBox::Yes);
    click(f, user(f, 5));  // Yes: saved for user 4 before the switch
    EXPECT_EQ(msgs.texts().mid(1), QStringList({QStringLiteral("权限已改变，是否保存修改？"), QStringLiteral("保存成功！")}));
    EXPECT_EQ(LoadRights(db(), 4), QStringList({QStringLiteral("全部权限"), QStringLiteral("仓储业务"), QStringLiteral("库存查询")}));
    EXPECT_EQ(LoadRights(db(), 5), QStringList());
    EXPECT_EQ(f.shownUserId(), 5);  // the user whose name holds "[" is found by his id

    // The root only changes the label.
    node(f, QStringLiteral("商品信息"))->setCheckState(0, Qt::Checked);
    // Clicking the root asks nothing: only the label changes, while the shown user and the pending
    // change stay.
    click(f, tree(f, "PoliceTree")->topLevelItem(0));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("lbl1"))->text(), QStringLiteral("\"姓名\":权限设置"));
    EXPECT_EQ(f.shownUserId(), 5);
    EXPECT_TRUE(f.rightsChanged());
    // Three messages: the first question, the second question and the success.
    EXPECT_EQ(msgs.count(), 3);
}

TEST_F(RightsEditorTest, ClosingDropsChangesWithoutAsking)
{
    grant(5, QStringLiteral("采购订单"));
    MsgCapture msgs;
    {
        Tt_user_qx f;
        f.show();
        node(f, QStringLiteral("采购订单"))->setCheckState(0, Qt::Unchecked);
        // Escape closes the dialog without asking, and the unchecked right is dropped.
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_EQ(LoadRights(db(), 5), QStringList({QStringLiteral("采购订单")}));
}

TEST_F(RightsEditorTest, OnlySysLeft)
{
    // sys is never listed, so deleting everyone else leaves the list empty.
    db().exec(QStringLiteral("delete from t_user_info where name<>'sys'"));
    Tt_user_qx f;
    f.show();
    EXPECT_EQ(tree(f, "PoliceTree")->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(f.shownUserId(), 0);
    EXPECT_FALSE(f.findChild<QPushButton*>(QStringLiteral("btn1"))->isEnabled());
    // With nobody shown, the id is 0, the save button is disabled and Save refuses.
    EXPECT_FALSE(f.Save());
}
