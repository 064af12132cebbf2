/*
 * Exercises the partner screen Tt_company_info in its menu list mode and its picker modes. It also
 * covers the partner editor, the contact editor, the class panel and the report buttons that open
 * other screens. The fixture logs in as the administrator on a fresh database. add() saves a
 * partner through AddPartner and returns its id, and focusRow makes a matching row current.
 * OpenCapture callbacks act on each dialog the screen opens, and MsgCapture records and answers
 * its message boxes. Several tests switch to user 5, who has no rights, to check refusals, and the
 * search mode is kept in the config between screens.
 */
#include "core/data/inifile.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/partners.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/codetree.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_company_fz.h"
#include "ui/masterdata/f_company_info.h"
#include "ui/masterdata/f_company_wh.h"
#include "ui/masterdata/f_flwh.h"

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

class PartnerScreensTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Session::current().userid = 1;
        Session::current().name = Session::administratorName();
    }
    void TearDown() override
    {
        // Resetting the session keeps a user switched to by a test from reaching the next test.
        Session::current() = Session();
        ShopTest::TearDown();
    }
    // A partner defaults to the root class 全部. A failed save is reported with its message, and
    // r.companyid is still returned.
    int add(const QString& name, const QString& khmc = QStringLiteral("全部"))
    {
        Partner p;
        p.companyinfo = name;
        p.khmc = khmc;
        const PartnerSaveResult r = AddPartner(db(), p);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.companyid;
    }
    // Values are compared as strings, so an int id matches whatever type the grid holds. It
    // returns false, leaving the current row unchanged, when nothing matches.
    static bool focusRow(Grid* g, const char* field, const QVariant& value)
    {
        for (int r = 0; r < g->rowCount(); ++r) {
            if (g->rows()->value(r, QLatin1String(field)).toString() == value.toString()) {
                g->setCurrentRowIndex(r);
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// Every picker mode in the list must show the 客户选择 title, a visible pick button and focus on the
// grid, and must hand back the focused partner.
TEST_F(PartnerScreensTest, EveryPickerModeHandsBackTheFocusedPartner)
{
    add(QStringLiteral("甲"));
    const int id = add(QStringLiteral("乙"), QStringLiteral("供应商"));
    enum How { Button, Enter, DoubleClick };
    int i = 0;
    for (int mode : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
        SCOPED_TRACE(mode);
        // Cycling i % 3 spreads the three ways of picking over the modes: mode 1 uses the button,
        // 3 Enter, 4 a double-click, 5 the button again, and so on.
        const How how = How(i++ % 3);
        Tt_company_info f{CompanyPickerMode(mode)};
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("客户选择"));
        EXPECT_TRUE(child<QPushButton>(f, "btn21")->isVisible());
        EXPECT_EQ(f.focusWidget(), f.partnerGrid());
        ASSERT_TRUE(focusRow(f.partnerGrid(), "companyid", id));
        switch (how) {
        case Button: click(f, "btn21"); break;
        case Enter: QTest::keyClick(f.partnerGrid(), Qt::Key_Return); break;
        case DoubleClick: Q_EMIT f.partnerGrid()->gridDoubleClicked(); break;
        }
        // A successful pick hides the screen and fills choice() with the partner's id, name and
        // class.
        EXPECT_FALSE(f.isVisible());
        ASSERT_TRUE(f.choice());
        EXPECT_EQ(f.choice()->companyinfo, QStringLiteral("乙"));
        EXPECT_EQ(f.choice()->companyid, id);
        EXPECT_EQ(f.choice()->khmc, QStringLiteral("供应商"));
    }
    // Through the opener, as the document screens call it.
    OpenCapture cap([](QDialog& s) {
        // When PickPartner opens the screen, nothing has been focused, so btn21 picks the first
        // row, 甲.
        s.show();
        click(s, "btn21");
        return s.result();
    });
    const std::optional<PartnerChoice> c = PickPartner(CompanyPickerMode::BuyRk, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->companyinfo, QStringLiteral("甲"));
    // The capture records the class name of each screen it intercepts.
    EXPECT_EQ(cap.opened(), QStringList{QStringLiteral("Tt_company_info")});
}

TEST_F(PartnerScreensTest, TheMenuListPicksNothingAndAnEmptyPickerNeither)
{
    // In list mode, the pick button is hidden and none of the three pick gestures does anything.
    add(QStringLiteral("甲"));
    {
        Tt_company_info f(CompanyPickerMode::List);
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("客户信息"));
        EXPECT_FALSE(child<QPushButton>(f, "btn21")->isVisible());
        EXPECT_EQ(f.focusWidget(), child<QLineEdit>(f, "cxtxtdt1"));
        f.partnerGrid()->setFocus();
        // In list mode, Enter on the grid moves focus back to the search box instead of picking.
        QTest::keyClick(f.partnerGrid(), Qt::Key_Return);  // Enter goes to the search box
        EXPECT_EQ(f.focusWidget(), child<QLineEdit>(f, "cxtxtdt1"));
        Q_EMIT f.partnerGrid()->gridDoubleClicked();
        f.pickPartner();
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.choice());
    }
    // With no partners at all, a picker's btn21 also leaves the screen open without a choice.
    db().exec(QStringLiteral("delete from t_company_info"));
    Tt_company_info f(CompanyPickerMode::SaleCk);
    f.show();
    click(f, "btn21");
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.choice());
}

TEST_F(PartnerScreensTest, SearchTreeAndContacts)
{
    // An empty parent with NoParent::UnderAll puts 客户 directly under the root, and 零售 then goes
    // below 客户.
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::PartnerClasses, QStringLiteral("客户"), QString(), QString(), NoParent::UnderAll)
                    .changed());
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::PartnerClasses, QStringLiteral("零售"), QStringLiteral("客户"), QString()).changed());
    const int a = add(QStringLiteral("佛山陶瓷"), QStringLiteral("客户"));
    add(QStringLiteral("山东瓷砖"), QStringLiteral("零售"));
    // 别处 is not in the class tree, yet 外来 still counts among the three records listed at the
    // start.
    add(QStringLiteral("外来"), QStringLiteral("别处"));
    PartnerContact c;
    c.companyid = a;
    c.company = QStringLiteral("佛山陶瓷");
    c.bgdh = QStringLiteral("0757");
    AddPartnerContact(db(), c);
    // This second contact points at companyid 99, which has no partner, and shows up only when all
    // contacts are listed.
    c.companyid = 99;
    AddPartnerContact(db(), c);

    Tt_company_info f(CompanyPickerMode::List);
    f.show();
    EXPECT_EQ(f.partnerGrid()->footerText(0), QStringLiteral("记录:3"));
    // The tree comes collapsed; a class lists itself and the classes below.
    QTreeWidget* tree = f.classes()->tree();
    // The tree starts collapsed.
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    // Selecting 客户 lists partners of 客户 and of its child 零售, and leaves out 外来.
    ASSERT_TRUE(f.classes()->selectNode(QStringLiteral("客户")));
    EXPECT_EQ(ColumnValues(f.partnerGrid(), "companyinfo"), (QStringList{QStringLiteral("佛山陶瓷"), QStringLiteral("山东瓷砖")}));
    EXPECT_EQ(text(f, "edt17"), QStringLiteral("全部"));

    // Search by name, then by 代号 (digits only while it is chosen, remembered in config.ini).
    auto* mode = child<QComboBox>(f, "cbb2");
    EXPECT_EQ(mode->currentText(), QStringLiteral("按[拼音码]"));
    // The search is on pinyin codes generated on save, so "sd" finds 山东瓷砖 but not 佛山陶瓷.
    setText(f, "cxtxtdt1", QStringLiteral("sd"));
    click(f, "btn8");
    EXPECT_EQ(ColumnValues(f.partnerGrid(), "companyinfo"), QStringList{QStringLiteral("山东瓷砖")});
    // Under mode 2, the exact match (rb2) on "陶瓷" finds nothing, while the fuzzy match (rb1) finds
    // 佛山陶瓷.
    mode->setCurrentIndex(2);
    setText(f, "cxtxtdt1", QStringLiteral("陶瓷"));
    child<QRadioButton>(f, "rb2")->setChecked(true);
    click(f, "btn8");
    EXPECT_EQ(f.partnerGrid()->rowCount(), 0);
    child<QRadioButton>(f, "rb1")->setChecked(true);
    click(f, "btn8");
    EXPECT_EQ(ColumnValues(f.partnerGrid(), "companyinfo"), QStringList{QStringLiteral("佛山陶瓷")});
    // Switching to 按[代号] writes it to config.ini at once, empties the box, drops the typed letter,
    // and lets Enter search companyid 1, the first partner added.
    mode->setCurrentIndex(1);
    EXPECT_EQ(Config().ReadString(QStringLiteral("CHAXUN"), QStringLiteral("COMPANYINFOCHAXUN")), QStringLiteral("按[代号]"));
    QLineEdit* box = child<QLineEdit>(f, "cxtxtdt1");
    EXPECT_TRUE(box->text().isEmpty());
    QTest::keyClicks(box, QStringLiteral("1a"));
    EXPECT_EQ(box->text(), QStringLiteral("1"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(ColumnValues(f.partnerGrid(), "companyinfo"), QStringList{QStringLiteral("佛山陶瓷")});

    // A click shows the partner's contacts; 刷新 every partner's.
    f.partnerGrid()->setCurrentRowIndex(0);
    // The current row is set in code, which emits no click, so showContacts() is called directly.
    // It lists only that partner's single contact.
    f.showContacts();
    EXPECT_EQ(f.contactGrid()->rowCount(), 1);
    EXPECT_EQ(text(f, "lbl1"), QStringLiteral("\"佛山陶瓷\"联系信息:"));
    // btn3 lists every contact, including the one for companyid 99, giving two rows.
    click(f, "btn3");
    EXPECT_EQ(f.contactGrid()->rowCount(), 2);

    // The next showing remembers the search mode.
    Tt_company_info g(CompanyPickerMode::List);
    g.show();
    EXPECT_EQ(child<QComboBox>(g, "cbb2")->currentText(), QStringLiteral("按[代号]"));
}

TEST_F(PartnerScreensTest, AddCopyAndModifyThroughTheEditor)
{
    const int id = add(QStringLiteral("佛山陶瓷"), QStringLiteral("供应商"));
    // The bill row stores the partner's name by value, so the rename below must carry to it.
    db().exec(QStringLiteral("insert into t_yfjs_detail(companyid,companyinfo,bseqid) values(:c,'佛山陶瓷',5)"),
              {{QStringLiteral(":c"), id}});
    MsgCapture msgs;
    Tt_company_info list(CompanyPickerMode::List);
    list.show();

    // 新增: required boxes, a refused name empties the boxes but the class, a save.
    OpenCapture cap([&](QDialog& s) {
        // New partner flow: each missing required box gets its own message. A duplicate name
        // clears the name and cxtxtdt2 but keeps the class. A successful save leaves the editor
        // open for the next entry.
        s.show();
        EXPECT_EQ(s.windowTitle(), QStringLiteral("新增"));
        click(s, "btn1");
        EXPECT_EQ(msgs.last().text, QStringLiteral("请输入单位名称"));
        setText(s, "cxtxtdt1", QStringLiteral("佛山陶瓷"));
        click(s, "btn1");
        EXPECT_EQ(msgs.last().text, QStringLiteral("请输入客户类别"));
        {
            // The class comes from the class picker.
            OpenCapture pick([](QDialog& p) {
                // This capture lives only for its block, so it handles just the class picker that
                // btn8 opens; btn5 there confirms 全部 as the class.
                p.show();
                static_cast<Tt_flwh&>(p).editor()->selectNode(QStringLiteral("全部"));
                click(p, "btn5");
                return p.result();
            });
            click(s, "btn8");
        }
        EXPECT_EQ(text(s, "cbb2"), QStringLiteral("全部"));
        setText(s, "cxtxtdt2", QStringLiteral("佛山"));
        click(s, "btn1");
        EXPECT_EQ(msgs.last().text, QStringLiteral("\"佛山陶瓷\"已经存在,请重新输入"));
        EXPECT_EQ(text(s, "cxtxtdt1"), QString());
        EXPECT_EQ(text(s, "cxtxtdt2"), QString());
        EXPECT_EQ(text(s, "cbb2"), QStringLiteral("全部"));
        setText(s, "cxtxtdt1", QStringLiteral("广州建材"));
        click(s, "btn1");
        EXPECT_EQ(msgs.last().text, QStringLiteral("操作成功！"));
        EXPECT_TRUE(s.isVisible());  // stays open for the next one
        s.close();
        return s.result();
    });
    // Even with a class selected, the list after an add shows every partner and focuses the new
    // one.
    ASSERT_TRUE(list.classes()->selectNode(QStringLiteral("全部")));  // a filter on: the new one still shows
    click(list, "btn5");
    EXPECT_EQ(ColumnValues(list.partnerGrid(), "companyinfo"), (QStringList{QStringLiteral("佛山陶瓷"), QStringLiteral("广州建材")}));
    EXPECT_EQ(list.partnerGrid()->currentValue(QStringLiteral("companyinfo")).toString(), QStringLiteral("广州建材"));
    const std::optional<Partner> added = FindPartnerByName(db(), QStringLiteral("广州建材"));
    ASSERT_TRUE(added);
    // The pinyin code is generated from the name when the partner is saved: 广州建材 becomes gzjc.
    EXPECT_EQ(added->pym, QStringLiteral("gzjc"));

    // 复制: the same name is refused and the editor stays; a new name saves and closes.
    OpenCapture copy([&](QDialog& s) {
        // A copy starts with the focused partner's class. Its unchanged name is refused without
        // closing the editor or clearing the class, and unlike a new entry, a successful save
        // closes the editor.
        s.show();
        EXPECT_EQ(s.windowTitle(), QStringLiteral("复制新增"));
        EXPECT_EQ(text(s, "cbb2"), QStringLiteral("供应商"));
        click(s, "btn1");
        EXPECT_EQ(msgs.last().text, QStringLiteral("\"佛山陶瓷\"已经存在,请重新输入"));
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(text(s, "cbb2"), QStringLiteral("供应商"));
        setText(s, "cxtxtdt1", QStringLiteral("佛山陶瓷二厂"));
        click(s, "btn1");
        EXPECT_FALSE(s.isVisible());
        return s.result();
    });
    ASSERT_TRUE(focusRow(list.partnerGrid(), "companyid", id));
    click(list, "btn1");
    EXPECT_EQ(FindPartnerByName(db(), QStringLiteral("佛山陶瓷二厂"))->khmc, QStringLiteral("供应商"));

    // 修改: the rename reaches the open bill; the editor stays open.
    OpenCapture modify([&](QDialog& s) {
        s.show();
        EXPECT_EQ(s.windowTitle(), QStringLiteral("修改"));
        // The edit screen shows the partner's id. A rename to another partner's name is refused; a
        // free name is saved and the editor stays open.
        EXPECT_EQ(text(s, "cxtxtdt8"), QString::number(id));
        setText(s, "cxtxtdt1", QStringLiteral("广州建材"));
        click(s, "btn1");
        EXPECT_EQ(msgs.last().text, QStringLiteral("\"广州建材\"已经存在,请重新输入"));
        setText(s, "cxtxtdt1", QStringLiteral("佛山新陶瓷"));
        click(s, "btn1");
        EXPECT_EQ(msgs.last().text, QStringLiteral("操作成功！"));
        EXPECT_TRUE(s.isVisible());
        s.close();
        return s.result();
    });
    ASSERT_TRUE(focusRow(list.partnerGrid(), "companyid", id));
    click(list, "btn6");
    // The rename reached t_yfjs_detail as well as the list's current row.
    EXPECT_EQ(db().scalar(QStringLiteral("select companyinfo from t_yfjs_detail")).toString(), QStringLiteral("佛山新陶瓷"));
    EXPECT_EQ(list.partnerGrid()->currentValue(QStringLiteral("companyinfo")).toString(), QStringLiteral("佛山新陶瓷"));
}

TEST_F(PartnerScreensTest, DeleteAsksAndReportsAFailure)
{
    const int id = add(QStringLiteral("甲"));
    PartnerContact c;
    c.companyid = id;
    AddPartnerContact(db(), c);
    // Answers are given in order: Ok for the balance refusal and No for the first delete question.
    MsgCapture msgs({QMessageBox::Ok, QMessageBox::No});
    Tt_company_info f(CompanyPickerMode::List);
    f.show();
    ASSERT_TRUE(focusRow(f.partnerGrid(), "companyid", id));
    // An open balance refuses before the question is asked.
    db().exec(QStringLiteral("update t_company_info set amountyf=20, yfwjs=20"));
    // An open balance is refused before any question, with both balances written to two decimals
    // and no icon.
    click(f, "btn7");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text,
              QStringLiteral("往来单位\"甲\"还有未结算余额（应付未结算20.00，应收未结算0.00），请结清后再删除"));
    EXPECT_EQ(msgs.last().icon, QMessageBox::NoIcon);
    EXPECT_TRUE(LoadPartner(db(), id));
    db().exec(QStringLiteral("update t_company_info set amountyf=0, yfwjs=0"));
    click(f, "btn7");
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定删除\"甲\"信息吗?"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("小提示"));
    EXPECT_TRUE(LoadPartner(db(), id));

    // The trigger aborts every partner delete, which gives the failure path.
    db().exec(QStringLiteral("create trigger keep before delete on t_company_info begin select raise(abort,'kept'); end"));
    msgs.answer(QMessageBox::Yes);
    click(f, "btn7");
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("删除失败："))) << msgs.last().text.toStdString();
    EXPECT_EQ(msgs.last().icon, QMessageBox::Critical);
    EXPECT_TRUE(LoadPartner(db(), id));
    // After the failed delete, the contact row is still there beside the partner.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_company_fz")).toInt(), 1);

    db().exec(QStringLiteral("drop trigger keep"));
    msgs.answer(QMessageBox::Yes);
    click(f, "btn7");
    // A successful delete removes the partner, its contact and its grid row.
    EXPECT_FALSE(LoadPartner(db(), id));
    EXPECT_EQ(f.partnerGrid()->rowCount(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_company_fz")).toInt(), 0);
    // Buttons on an empty list do nothing.
    const int boxes = msgs.count();
    // With no current row, none of these buttons opens a box.
    for (const char* b : {"btn6", "btn1", "btn7", "btn4", "btn16", "btn17"})
        click(f, b);
    EXPECT_EQ(msgs.count(), boxes);
}

TEST_F(PartnerScreensTest, ContactEditorAddsAndModifiesEntries)
{
    const int id = add(QStringLiteral("甲"));
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Departments, QStringLiteral("采购部"), QStringLiteral("全部"), QString()).changed());
    MsgCapture msgs;
    Tt_company_info f(CompanyPickerMode::List);
    f.show();
    ASSERT_TRUE(focusRow(f.partnerGrid(), "companyid", id));
    // This local, named add, hides the fixture's add() for the rest of the test.
    OpenCapture add([&](QDialog& s) {
        s.show();
        EXPECT_EQ(s.windowTitle(), QStringLiteral("新增"));
        EXPECT_EQ(text(s, "cxtxtdt8"), QStringLiteral("甲"));
        setText(s, "cxtxtdt2", QStringLiteral("13900000000"));
        {
            // Enter in the empty department box opens the department picker.
            OpenCapture pick([](QDialog& p) {
                p.show();
                EXPECT_EQ(p.windowTitle(), QStringLiteral("部门维护"));
                static_cast<Tt_flwh&>(p).editor()->selectNode(QStringLiteral("采购部"));
                click(p, "btn5");
                return p.result();
            });
            // Enter in the empty department box opens the 部门维护 picker, and btn5 there fills the
            // box with the selected node.
            QLineEdit* dept = child<QLineEdit>(s, "cbb2");
            dept->setFocus();
            QTest::keyClick(dept, Qt::Key_Return);
        }
        EXPECT_EQ(text(s, "cbb2"), QStringLiteral("采购部"));
        click(s, "btn1");
        // The editor is not cleared after a save, so a second press stores the same contact again.
        click(s, "btn1");  // each 保存 stores one more
        EXPECT_TRUE(s.isVisible());
        s.close();
        return s.result();
    });
    click(f, "btn4");
    EXPECT_EQ(msgs.count(), 0);
    ASSERT_EQ(f.contactGrid()->rowCount(), 2);
    EXPECT_EQ(ColumnValues(f.contactGrid(), "yddh"), (QStringList{QStringLiteral("13900000000"), QStringLiteral("13900000000")}));
    // No contact name was typed, yet both rows show 甲 under name, the partner's name.
    EXPECT_EQ(ColumnValues(f.contactGrid(), "name"), (QStringList{QStringLiteral("甲"), QStringLiteral("甲")}));

    OpenCapture modify([&](QDialog& s) {
        s.show();
        EXPECT_EQ(s.windowTitle(), QStringLiteral("修改"));
        EXPECT_EQ(text(s, "cbb2"), QStringLiteral("采购部"));
        setText(s, "cxtxtdt4", QStringLiteral("a@b.cn"));
        click(s, "btn1");
        s.close();
        return s.result();
    });
    f.contactGrid()->setCurrentRowIndex(1);
    click(f, "btn16");
    EXPECT_EQ(f.contactGrid()->rows()->value(1, QStringLiteral("email")).toString(), QStringLiteral("a@b.cn"));
    // After a modify, the grid reloads the edited values and keeps the same row current.
    EXPECT_EQ(f.contactGrid()->currentRowIndex(), 1);

    // Yes confirms the contact delete, which then removes one of the two rows.
    msgs.answer(QMessageBox::Yes);
    click(f, "btn17");
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定删除员工\"甲\"通讯信息吗?"));
    EXPECT_EQ(f.contactGrid()->rowCount(), 1);
}

TEST_F(PartnerScreensTest, PickerModesNeedTheListRightToChangeAnything)
{
    add(QStringLiteral("甲"));
    db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values(5,'005','店员')"));
    Session::current().userid = 5;
    Session::current().name = QStringLiteral("店员");
    MsgCapture msgs;
    OpenCapture opened;
    // In a picker mode the maintenance buttons still check the 客户管理 right, so user 5 is refused
    // each one.
    Tt_company_info f(CompanyPickerMode::BuyRk);
    f.show();
    f.partnerGrid()->setCurrentRowIndex(0);
    for (const char* b : {"btn5", "btn6", "btn1", "btn7", "btn4"}) {
        click(f, b);
        EXPECT_EQ(msgs.last().text, QStringLiteral("您没有[客户管理]权限，请联系系统管理赋予权限")) << b;
    }
    click(f, "btn20");
    // btn20 is refused as well: six messages in all, no screen opened and no class add armed.
    EXPECT_EQ(msgs.count(), 6);
    EXPECT_TRUE(opened.opened().isEmpty());
    EXPECT_FALSE(f.classes()->addArmed());
    // Picking needs no right.
    click(f, "btn21");
    // Picking needs no right, so user 5 still gets 甲.
    EXPECT_EQ(f.choice()->companyinfo, QStringLiteral("甲"));
}

TEST_F(PartnerScreensTest, ClassPanelAddsUnderTheRootAndRebuildsTheScreen)
{
    add(QStringLiteral("甲"));
    MsgCapture msgs;
    Tt_company_info f(CompanyPickerMode::List);
    f.show();
    QWidget* panel = child<QWidget>(f, "pnl19");
    EXPECT_TRUE(panel->isHidden());
    // btn11 shows the hidden class panel.
    click(f, "btn11");
    EXPECT_FALSE(panel->isHidden());
    click(f, "btn20");
    setText(f, "edt11", QStringLiteral("供应商"));
    // Two presses of btn20, with the name typed between them, add the class under the root without
    // any message. The panel is then hidden and the root left collapsed.
    click(f, "btn20");
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_TRUE(panel->isHidden());
    QTreeWidgetItem* node = f.classes()->findNode(QStringLiteral("供应商"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent()->text(0), QStringLiteral("全部"));
    EXPECT_FALSE(node->parent()->isExpanded());

    // A class in use stays, and says why.
    add(QStringLiteral("乙"), QStringLiteral("供应商"));
    // A class that a partner still uses is not deleted, and the message counts its users.
    click(f, "btn11");
    ASSERT_TRUE(f.classes()->selectNode(QStringLiteral("供应商")));
    click(f, "btn19");
    EXPECT_EQ(msgs.last().text, QStringLiteral("对不起! 客户分类[供应商]还在使用，不能删除：往来单位1条。"));
    // A rename carries to the partners of the class.
    click(f, "btn18");
    setText(f, "edt11", QStringLiteral("厂家"));
    // Two presses of btn18, with the name typed between them, rename the class. The partners in it
    // take the new name, and the grid still lists both partners.
    click(f, "btn18");
    EXPECT_EQ(FindPartnerByName(db(), QStringLiteral("乙"))->khmc, QStringLiteral("厂家"));
    EXPECT_EQ(f.partnerGrid()->rowCount(), 2);
}

TEST_F(PartnerScreensTest, ReportButtonsRunTheirMenuEntries)
{
    QStringList made;
    for (const char* cls : {"Tt_company_gz", "Tt_company_xs"}) {
        // The factories capture made by reference, so they must be unregistered before made goes
        // out of scope at the end of the test.
        RegisterScreen(QLatin1String(cls), [&made, cls](QWidget* p, const ScreenArgs&) {
            made << QLatin1String(cls);
            return std::make_unique<QDialog>(p);
        });
    }
    MsgCapture msgs;
    OpenCapture opened;
    Tt_company_info f(CompanyPickerMode::List);
    f.show();
    click(f, "btn2");
    click(f, "btn22");
    EXPECT_EQ(made, (QStringList{QStringLiteral("Tt_company_gz"), QStringLiteral("Tt_company_xs")}));
    // Refused without the right.
    db().exec(QStringLiteral("delete from t_user_qx where qxmc='客户销售汇总'"));
    // Once 客户销售汇总 is removed from t_user_qx, even user 1 is refused, and no third screen is made.
    click(f, "btn22");
    EXPECT_EQ(msgs.last().text, QStringLiteral("您没有[客户销售汇总]权限，请联系系统管理赋予权限"));
    EXPECT_EQ(made.size(), 2);
    UnregisterScreen(QStringLiteral("Tt_company_gz"));
    UnregisterScreen(QStringLiteral("Tt_company_xs"));
}
