/*
 * Drives the employee screens: the Tt_user_info list and picker in each of its modes, the
 * department tree beside it, the Tt_user_wh editor, the Tt_user_fz contact editor, and the
 * password screen reached from the menu. The fixture logs in as the administrator (userid 1) and
 * adds employees through AddEmployee, each with the hash of "666". OpenCapture runs each dialog a
 * screen opens inside the capture's callback, where the test fills and closes it, and then the
 * opener carries on. MsgCapture records each message box and gives the answers it was handed.
 * RegisterEmployeeScreens registers Tt_mm and Tt_user_info, and TearDown removes both again.
 */
#include "core/data/inifile.h"
#include "core/login/login.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/employees.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/codetree.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/kit/report_print.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/shell/f_login.h"
#include "ui/shell/f_mm.h"
#include "ui/shell/f_user_fz.h"
#include "ui/shell/f_user_info.h"
#include "ui/shell/f_user_wh.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/screens.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Fixture for the employee screens. Employees added through it all start with the password "666".
class EmployeeScreensTest : public ShopTest {
protected:
    // RegisterEmployeeScreens installs the login's picker; it goes with the test.
    ScopedHook<LoginUserPicker> picker{&SetLoginUserPicker, LoginUserPicker()};
    // Starts every test as the administrator. The employee screens are only registered in the
    // tests that call RegisterEmployeeScreens.
    void SetUp() override
    {
        ShopTest::SetUp();
        loginAs(1, Session::administratorName());
    }
    void TearDown() override
    {
        // Both classes are removed even when a test did not register them.
        for (const char* c : {"Tt_mm", "Tt_user_info"})
            UnregisterScreen(QLatin1String(c));
        ShopTest::TearDown();
    }
    // Changes only the user id and name of the current session; the other session fields stay as
    // they were.
    static void loginAs(int userid, const QString& name)
    {
        Session::current().userid = userid;
        Session::current().name = name;
    }
    // Hashed once on first use, then handed to every added employee.
    static const QString& hash()
    {
        static const QString h = HashPassword(QStringLiteral("666"));
        return h;
    }
    // Puts the employee under 全部 unless a department is given. A failed save is reported, and
    // r.userid is returned anyway.
    int addEmployee(const QString& name, const QString& number, const QString& dept = QStringLiteral("全部"))
    {
        Employee e;
        e.name = name;
        e.userbh = number;
        e.bm = dept;
        const EmployeeSaveResult r = AddEmployee(db(), e, hash());
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.userid;
    }
    static QStringList names(const Grid* g)
    {
        QStringList n;
        for (int r = 0; r < g->rowCount(); ++r)
            n << g->rows()->value(r, QStringLiteral("name")).toString();
        return n;
    }
    // Makes current the first row whose field equals value. When no row matches, it returns false
    // and leaves the current row unchanged.
    static bool focusRow(Grid* g, const QString& field, const QVariant& value)
    {
        for (int r = 0; r < g->rowCount(); ++r) {
            if (g->rows()->value(r, field) == value) {
                g->setCurrentRowIndex(r);
                return true;
            }
        }
        return false;
    }
};

}  // namespace

TEST_F(EmployeeScreensTest, PickerHandsBackTheChoiceOfEveryMode)
{
    const int id = addEmployee(QStringLiteral("张三"), QStringLiteral("A-02"));
    enum How { Button, Enter, DoubleClick };
    struct Case {
        EmployeePickerMode mode;
        // bare marks the modes that hide btn5 and btn14 and do not show the department tree tv1.
        bool bare;
        How how;
    };
    const Case cases[] = {
        {EmployeePickerMode::BuyRk, false, Button},     {EmployeePickerMode::CheckRk, false, DoubleClick},
        {EmployeePickerMode::Login, true, Enter},       {EmployeePickerMode::Pos, true, Button},
        {EmployeePickerMode::BillZk, true, DoubleClick}, {EmployeePickerMode::Attendance, true, Button},
    };
    for (const Case& c : cases) {
        // The mode's number labels any failure inside the loop.
        SCOPED_TRACE(int(c.mode));
        Tt_user_info f(c.mode);
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("员工选择"));
        EXPECT_EQ(child<QLabel>(f, "cxlbl5")->text(), QStringLiteral("员工选择"));
        EXPECT_FALSE(child<QPushButton>(f, "btn21")->isHidden());
        EXPECT_EQ(child<QPushButton>(f, "btn5")->isHidden(), c.bare);
        EXPECT_EQ(child<QPushButton>(f, "btn14")->isHidden(), c.bare);
        EXPECT_EQ(child<QTreeWidget>(f, "tv1")->isVisibleTo(&f), !c.bare);
        Grid* g = f.employeeGrid();
        // In every picker mode the jbgz column is hidden; in the List mode (checked below) it
        // shows.
        EXPECT_TRUE(g->isColumnHidden(g->rows()->columnOf(QStringLiteral("jbgz"))));
        ASSERT_TRUE(focusRow(g, QStringLiteral("userid"), id));
        switch (c.how) {
        case Button:
            click(f, "btn21");
            break;
        case Enter:
            QTest::keyClick(g, Qt::Key_Return);
            break;
        case DoubleClick:
            // The grid's signal is sent directly, without a mouse event, to reach the double-click
            // path.
            Q_EMIT g->gridDoubleClicked();
            break;
        }
        // Picking closes the dialog as accepted, and choice() then holds the employee's id, number
        // and name.
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        ASSERT_TRUE(f.choice());
        EXPECT_EQ(f.choice()->userid, id);
        EXPECT_EQ(f.choice()->userbh, QStringLiteral("A-02"));
        EXPECT_EQ(f.choice()->name, QStringLiteral("张三"));
    }

    // The list (mode 2) picks nothing: Enter in the grid goes to the search box.
    Tt_user_info list(EmployeePickerMode::List);
    list.show();
    EXPECT_TRUE(child<QPushButton>(list, "btn21")->isHidden());
    EXPECT_FALSE(list.employeeGrid()->isColumnHidden(list.employeeGrid()->rows()->columnOf(QStringLiteral("jbgz"))));
    list.employeeGrid()->setFocus();
    QTest::keyClick(list.employeeGrid(), Qt::Key_Return);
    // pick() in the List mode leaves the dialog open and sets no choice.
    list.pick();
    EXPECT_TRUE(list.isVisible());
    EXPECT_FALSE(list.choice());
    // The earlier Return in the grid moved the focus to the search box.
    EXPECT_EQ(list.focusWidget(), child<QLineEdit>(list, "cxtxtdt1"));

    // Enter does nothing in the attendance picker; an empty list picks nothing.
    Tt_user_info att(EmployeePickerMode::Attendance);
    att.show();
    QTest::keyClick(att.employeeGrid(), Qt::Key_Return);
    EXPECT_TRUE(att.isVisible());
    // With the grid empty there is no current row, so pick() sets no choice.
    att.employeeGrid()->clear();
    att.pick();
    EXPECT_TRUE(att.isVisible());
    EXPECT_FALSE(att.choice());
}

TEST_F(EmployeeScreensTest, LoginChoosesAnAccountThroughThePicker)
{
    addEmployee(QStringLiteral("李四"), QStringLiteral("004"));
    // Registering also makes the N105Click menu entry available.
    RegisterEmployeeScreens();
    for (const char* c : {"Tt_mm", "Tt_user_info"})
        EXPECT_TRUE(ScreenRegistered(QLatin1String(c))) << c;
    EXPECT_TRUE(MenuEntryAvailable(QStringLiteral("N105Click")));

    // The login opens the picker in Login mode, where the tree is hidden. The capture picks the
    // employee numbered 004 and returns the picker's result to the login dialog.
    OpenCapture opened([this](QDialog& d) {
        auto& picker = dynamic_cast<Tt_user_info&>(d);
        EXPECT_EQ(picker.mode(), EmployeePickerMode::Login);
        picker.show();
        EXPECT_FALSE(child<QTreeWidget>(picker, "tv1")->isVisibleTo(&picker));
        EXPECT_TRUE(focusRow(picker.employeeGrid(), QStringLiteral("userbh"), QStringLiteral("004")));
        click(picker, "btn21");
        return picker.result();
    });
    Tt_login dlg;
    dlg.show();
    ASSERT_TRUE(child<QPushButton>(dlg, "btn4")->isEnabled());
    click(dlg, "btn4");
    EXPECT_EQ(opened.opened(), QStringList{QStringLiteral("Tt_user_info")});
    // The chosen employee's number fills the code box, and the name shows in lbl3.
    EXPECT_EQ(child<QLineEdit>(dlg, "cxtxtdt1")->text(), QStringLiteral("004"));
    EXPECT_EQ(child<QLabel>(dlg, "lbl3")->text(), QStringLiteral("李四"));
    dlg.hide();
}

TEST_F(EmployeeScreensTest, PickerMaintenanceNeedsTheRightOfTheList)
{
    const int clerk = addEmployee(QStringLiteral("店员"), QStringLiteral("010"));
    addEmployee(QStringLiteral("王五"), QStringLiteral("005"));
    loginAs(clerk, QStringLiteral("店员"));
    // Each question is answered Yes.
    MsgCapture msgs(QVector<MsgButton>{QMessageBox::Yes});
    OpenCapture opened;
    Tt_user_info f(EmployeePickerMode::SaleCk);
    f.show();
    ASSERT_TRUE(focusRow(f.employeeGrid(), QStringLiteral("name"), QStringLiteral("王五")));
    const QString refusal = QStringLiteral("您没有[用户维护]权限，请联系系统管理赋予权限");
    // Each of the five maintenance buttons gives the same refusal for the missing 用户维护 right.
    for (const char* b : {"btn5", "btn6", "btn7", "btn4", "btn1"}) {
        click(f, b);
        EXPECT_EQ(msgs.last().text, refusal) << b;
    }
    EXPECT_EQ(msgs.count(), 5);
    EXPECT_TRUE(opened.opened().isEmpty());
    // The refused click left the tree's adding mode off.
    EXPECT_FALSE(f.departments()->addArmed());
    // The count is 3: the administrator and the two added employees, with no row added or removed.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_info")).toInt(), 3);

    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:a,'用户维护')"), {{QStringLiteral(":a"), clerk}});
    // With the right granted, btn5 opens the editor without a further message.
    click(f, "btn5");
    EXPECT_EQ(opened.opened(), QStringList{QStringLiteral("Tt_user_wh")});
    EXPECT_EQ(msgs.count(), 5);
}

TEST_F(EmployeeScreensTest, DepartmentTreeFiltersOverThreeLevelsAndIsKeptInItsPanel)
{
    // Builds three levels: 总部 under 全部, 销售部 under 总部, and 一店 under 销售部, with one employee at each
    // level.
    const CodeTable t = CodeTable::Departments;
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("总部"), QStringLiteral("全部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("销售部"), QStringLiteral("总部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("一店"), QStringLiteral("销售部"), QString()).changed());
    addEmployee(QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("总部"));
    addEmployee(QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("销售部"));
    addEmployee(QStringLiteral("丙"), QStringLiteral("3"), QStringLiteral("一店"));

    MsgCapture msgs;
    Tt_user_info f(EmployeePickerMode::List);
    f.show();
    // The count is 4: the three employees and the administrator.
    EXPECT_EQ(names(f.employeeGrid()).size(), 4);
    EXPECT_EQ(f.employeeGrid()->footerText(0), QStringLiteral("记录:4"));
    CodeTreeEditor* tree = f.departments();
    ASSERT_TRUE(tree->selectNode(QStringLiteral("总部")));
    // A selected department lists its own employees and those of every level below it.
    EXPECT_EQ(names(f.employeeGrid()), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    ASSERT_TRUE(tree->selectNode(QStringLiteral("销售部")));
    EXPECT_EQ(names(f.employeeGrid()), (QStringList{QStringLiteral("乙"), QStringLiteral("丙")}));
    // edt17 shows the parent of the selected node: selecting 销售部 shows 总部.
    EXPECT_EQ(child<QLineEdit>(f, "edt17")->text(), QStringLiteral("总部"));
    ASSERT_TRUE(tree->selectNode(QStringLiteral("一店")));
    EXPECT_EQ(names(f.employeeGrid()), QStringList{QStringLiteral("丙")});
    // 全部 lists everyone, the administrator without a department too.
    ASSERT_TRUE(tree->selectNode(QStringLiteral("全部")));
    EXPECT_EQ(names(f.employeeGrid()).size(), 4);

    // The panel: hidden at first, toggled by 分类操作; a stored change rebuilds the screen.
    QWidget* panel = child<QWidget>(f, "pnl19");
    EXPECT_TRUE(panel->isHidden());
    click(f, "btn11");
    EXPECT_FALSE(panel->isHidden());
    // The first btn1 click begins a new node. The second stores it with edt11 as the name and
    // edt17 as the parent.
    click(f, "btn1");
    child<QLineEdit>(f, "edt11")->setText(QStringLiteral("二店"));
    child<QLineEdit>(f, "edt17")->setText(QStringLiteral("销售部"));
    click(f, "btn1");
    EXPECT_EQ(msgs.count(), 0);
    // Storing hides the panel and reloads the list, still 4 rows.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(names(f.employeeGrid()).size(), 4);
    ASSERT_NE(tree->findNode(QStringLiteral("二店")), nullptr);
    ASSERT_TRUE(tree->selectNode(QStringLiteral("二店")));
    click(f, "btn19");
    EXPECT_EQ(msgs.last().text, QStringLiteral("\r删除成功"));
    EXPECT_EQ(tree->findNode(QStringLiteral("二店")), nullptr);
    // A department that still has employees stays.
    ASSERT_TRUE(tree->selectNode(QStringLiteral("一店")));
    click(f, "btn19");
    // The refusal counts the employees still in the department, here the one employee 丙.
    EXPECT_EQ(msgs.last().text, QStringLiteral("对不起! 部门[一店]还在使用，不能删除：员工1条。"));
    EXPECT_NE(tree->findNode(QStringLiteral("一店")), nullptr);
}

TEST_F(EmployeeScreensTest, DeleteEmployeeConfirmsRefusesTheAdministratorAndReportsAFailure)
{
    const int id = addEmployee(QStringLiteral("王五"), QStringLiteral("005"));
    EmployeeContact c;
    c.userid = id;
    // Gives the employee one t_user_fz row, which shows whether a delete also removes the
    // contacts.
    AddContact(db(), c);
    MsgCapture msgs;
    Tt_user_info f(EmployeePickerMode::List);
    f.show();

    // Row 1 is the administrator, for whom both delete and modify are refused.
    ASSERT_TRUE(focusRow(f.employeeGrid(), QStringLiteral("userid"), 1));
    click(f, "btn7");
    EXPECT_EQ(msgs.last().text, QStringLiteral("【系统管理员】不能进行删除操作"));
    click(f, "btn6");
    EXPECT_EQ(msgs.last().text, QStringLiteral("【系统管理员】不能进行修改操作"));

    ASSERT_TRUE(focusRow(f.employeeGrid(), QStringLiteral("userid"), id));
    // Answering No keeps the employee.
    msgs.answer(QMessageBox::No);
    click(f, "btn7");
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定删除员工\"王五\"信息吗?"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("小提示"));
    EXPECT_TRUE(LoadEmployee(db(), id));

    // The trigger makes every delete from t_user_info fail. After Yes, the failure message
    // appears, and the employee, the contact row and the grid row are all still there.
    db().exec(QStringLiteral("create trigger keep before delete on t_user_info begin select raise(abort,'kept'); end"));
    msgs.answer(QMessageBox::Yes);
    click(f, "btn7");
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("删除员工失败："))) << msgs.last().text.toStdString();
    EXPECT_TRUE(LoadEmployee(db(), id));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_fz")).toInt(), 1);
    EXPECT_TRUE(names(f.employeeGrid()).contains(QStringLiteral("王五")));

    // Once the trigger is gone, Yes removes the employee and the contact row, and the grid no
    // longer lists the employee.
    db().exec(QStringLiteral("drop trigger keep"));
    msgs.answer(QMessageBox::Yes);
    click(f, "btn7");
    EXPECT_FALSE(LoadEmployee(db(), id));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_fz")).toInt(), 0);
    EXPECT_FALSE(names(f.employeeGrid()).contains(QStringLiteral("王五")));
}

TEST_F(EmployeeScreensTest, RightsButtonChecksTheRightOrTheAdministrator)
{
    const int clerk = addEmployee(QStringLiteral("店员"), QStringLiteral("010"));
    MsgCapture msgs;
    OpenCapture opened;
    Tt_user_info f(EmployeePickerMode::List);
    f.show();
    // The administrator opens the rights screen without holding a 权限管理 row.
    click(f, "btn2");
    EXPECT_EQ(opened.opened(), QStringList{QStringLiteral("Tt_user_qx")});

    loginAs(clerk, QStringLiteral("店员"));
    click(f, "btn2");
    EXPECT_EQ(msgs.last().text, QStringLiteral("您没有[权限管理]权限，请联系系统管理赋予权限"));
    // The refused click opened nothing, so only the first opening is counted.
    EXPECT_EQ(opened.opened().size(), 1);
    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:a,'权限管理')"), {{QStringLiteral(":a"), clerk}});
    click(f, "btn2");
    EXPECT_EQ(opened.opened().size(), 2);
}

// Enter in the code box searches as 查询 does: a text too long to search is refused with a
// box, the list stays as it was and the screen stays open.
TEST_F(EmployeeScreensTest, EnterWithATooLongSearchTextShowsTheRefusal)
{
    addEmployee(QStringLiteral("张三"), QStringLiteral("002"));
    Tt_user_info f(EmployeePickerMode::List);
    f.show();
    const QStringList shown = names(f.employeeGrid());
    ASSERT_TRUE(shown.contains(QStringLiteral("张三")));
    MsgCapture msgs;
    auto* box = child<QLineEdit>(f, "cxtxtdt1");
    // 201 characters, one more than the 200 the refusal allows.
    box->setText(QString(201, u'z'));
    QTest::keyClick(box, Qt::Key_Return);
    // Exactly one box, and the grid still shows the list from before the search.
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("查询内容太长（最多200个字），请缩短后再查询"));
    EXPECT_EQ(names(f.employeeGrid()), shown);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(EmployeeScreensTest, SearchRemembersItsModeAndTakesDigitsForTheCode)
{
    addEmployee(QStringLiteral("张三"), QStringLiteral("002"));
    Tt_user_info f(EmployeePickerMode::List);
    f.show();
    auto* mode = child<QComboBox>(f, "cbb2");
    auto* box = child<QLineEdit>(f, "cxtxtdt1");
    // The default mode searches by the 拼音码 code; "zs" finds 张三.
    EXPECT_EQ(mode->currentText(), QStringLiteral("按[拼音码]"));
    box->setText(QStringLiteral("zs"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(names(f.employeeGrid()), QStringList{QStringLiteral("张三")});

    // Changing the mode empties the box and stores the mode's text under CHAXUN/USERINFOCHAXUN.
    mode->setCurrentIndex(1);
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(Config().ReadString(QStringLiteral("CHAXUN"), QStringLiteral("USERINFOCHAXUN")), QStringLiteral("按[代号]"));
    // In the 代号 mode the box takes only digits, so "2a" leaves "2".
    QTest::keyClicks(box, QStringLiteral("2a"));
    EXPECT_EQ(box->text(), QStringLiteral("2"));
    child<QRadioButton>(f, "rb2")->setChecked(true);
    click(f, "btn8");
    // With rb2 checked, "2" finds the employee numbered 002.
    EXPECT_EQ(names(f.employeeGrid()), QStringList{QStringLiteral("张三")});
    box->clear();
    click(f, "btn8");
    // An empty box in this mode lists nobody.
    EXPECT_TRUE(names(f.employeeGrid()).isEmpty());

    // A new screen reads the stored mode back.
    Tt_user_info again(EmployeePickerMode::List);
    again.show();
    EXPECT_EQ(child<QComboBox>(again, "cbb2")->currentText(), QStringLiteral("按[代号]"));
}

TEST_F(EmployeeScreensTest, PrintMenuPrintsTheListWithoutPasswords)
{
    addEmployee(QStringLiteral("张三"), QStringLiteral("002"));
    Tt_user_info f(EmployeePickerMode::List);
    f.show();
    EXPECT_TRUE(child<QPushButton>(f, "btn13")->isEnabled());
    QStringList texts;
    for (QAction* a : f.printMenu()->actions())
        texts << a->text();
    // Design entries for both reports come first, then an entry with empty text, then the print
    // entries.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("<员工信息表>设计"), QStringLiteral("<员工联系表>设计"), QString(),
                                  QStringLiteral("<员工信息表>打印"), QStringLiteral("<员工联系表>打印")}));
    const printing::ReportData rows = GridRows(*f.employeeGrid());
    // The grid rows that feed the printed list carry no pass field.
    EXPECT_FALSE(f.employeeGrid()->rows()->fields().contains(QStringLiteral("pass"), Qt::CaseInsensitive));
    // The rows are the administrator and 张三.
    EXPECT_EQ(f.employeeGrid()->rowCount(), 2);

    int dialogs = 0;
    {
        // The hook counts the print dialog and returns false. The hook only applies inside this
        // block, so it is gone before the count is checked.
        const ScopedHook dialog(&SetPrintDialogHook, [&dialogs](QPrinter&) {
            ++dialogs;
            return false;
        });
        f.printMenu()->findChild<QAction*>(QStringLiteral("N3"))->trigger();
    }
    EXPECT_EQ(dialogs, 1);
}

TEST_F(EmployeeScreensTest, EmployeeEditorAddsWithTheDefaultPasswordAndUniqueNumbers)
{
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Departments, QStringLiteral("门店"), QStringLiteral("全部"), QString()).changed());
    MsgCapture msgs;
    // Answers the department picker that the editor opens: it selects 门店 and chooses it.
    OpenCapture opened([](QDialog& d) {
        auto& picker = dynamic_cast<Tt_flwh&>(d);
        EXPECT_EQ(picker.mode(), int(CategoryEditorMode::EmployeeDepartment));
        picker.show();
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("部门维护"));
        picker.editor()->selectNode(QStringLiteral("门店"));
        picker.choose();
        return picker.result();
    });
    Tt_user_wh f(EmployeeEditMode::Add, 0);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("新增"));
    EXPECT_EQ(child<QLabel>(f, "lbl1")->text(), QStringLiteral("注意:新增用户默认密码是：“666”"));
    auto* name = child<QLineEdit>(f, "cxtxtdt1");
    // cbb2 is a line edit, filled from the department picker.
    auto* dept = child<QLineEdit>(f, "cbb2");
    auto* number = child<QLineEdit>(f, "cxtxtdt4");

    // The checks run in order: name, then department, then number. Each save stops at the first
    // empty box.
    click(f, "btn1");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请输入员工姓名"));
    name->setText(QStringLiteral("赵六"));
    click(f, "btn1");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请输入员工部门"));
    EXPECT_EQ(f.focusWidget(), dept);
    QTest::keyClicks(dept, QStringLiteral("x"));  // the box takes no typing
    EXPECT_EQ(dept->text(), QString());
    // Return in the empty department box opens the picker, which fills it with 门店.
    QTest::keyClick(dept, Qt::Key_Return);  // empty: the picker
    EXPECT_EQ(opened.opened(), QStringList{QStringLiteral("Tt_flwh")});
    EXPECT_EQ(dept->text(), QStringLiteral("门店"));
    click(f, "btn1");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请输入员工编号"));

    number->setText(QStringLiteral("006"));
    child<QLineEdit>(f, "cxtxtdt2")->setText(QStringLiteral("身份证"));
    const int before = msgs.count();
    click(f, "btn1");
    // A save shows no success box; the row in the database is the evidence.
    EXPECT_EQ(msgs.count(), before);  // no success box
    const int id = db().scalar(QStringLiteral("select userid from t_user_info where name='赵六'")).toInt();
    ASSERT_GT(id, 1);
    const std::optional<Employee> e = LoadEmployee(db(), id);
    EXPECT_EQ(e->bm, QStringLiteral("门店"));
    EXPECT_EQ(e->userbh, QStringLiteral("006"));
    EXPECT_EQ(e->sfz, QStringLiteral("身份证"));
    const QString pass = db().scalar(QStringLiteral("select pass from t_user_info where userid=:a"), {{QStringLiteral(":a"), id}})
                             .toString();
    // The stored hash verifies against the default password "666".
    EXPECT_TRUE(VerifyPassword(pass, QStringLiteral("666")));
    // Personal boxes emptied, department and number kept.
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(child<QLineEdit>(f, "cxtxtdt2")->text(), QString());
    EXPECT_EQ(dept->text(), QStringLiteral("门店"));
    EXPECT_EQ(number->text(), QStringLiteral("006"));

    // The same number again is refused and nothing is emptied.
    name->setText(QStringLiteral("孙七"));
    click(f, "btn1");
    // A duplicate number names the employee who holds it. The name is kept and the focus goes to
    // the number box.
    EXPECT_EQ(msgs.last().text, QStringLiteral("用户编号\"006\"已经被员工\"赵六\"使用,请重新输入"));
    EXPECT_EQ(name->text(), QStringLiteral("孙七"));
    EXPECT_EQ(f.focusWidget(), number);
    // A taken name is refused and the personal boxes are emptied as after a save.
    name->setText(QStringLiteral("赵六"));
    number->setText(QStringLiteral("007"));
    click(f, "btn1");
    // A taken name empties the personal boxes, just as a save does.
    EXPECT_EQ(msgs.last().text, QStringLiteral("\"赵六\"已经存在,请重新输入"));
    EXPECT_EQ(name->text(), QString());
    // Only one employee was added besides the administrator.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_info")).toInt(), 2);
    EXPECT_EQ(f.savedCount(), 1);
}

TEST_F(EmployeeScreensTest, EmployeeEditorIsReadyForTheNextEmployeeWithItsDates)
{
    ASSERT_TRUE(AddCodeNode(db(), CodeTable::Departments, QStringLiteral("门店"), QStringLiteral("全部"), QString()).changed());
    MsgCapture msgs;
    Tt_user_wh f(EmployeeEditMode::Add, 0);
    f.show();
    auto* birth = child<DateBox>(f, "cxdtdt1");
    auto* start = child<DateBox>(f, "cxdtdt2");
    // The form's dates start from the system date.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(birth->dateOrNull(), today);  // a fresh form
    birth->setDate(QDate(1990, 3, 4));
    start->setDate(QDate(2020, 5, 6));
    child<QLineEdit>(f, "cxtxtdt1")->setText(QStringLiteral("赵六"));
    child<QLineEdit>(f, "cbb2")->setText(QStringLiteral("门店"));
    child<QLineEdit>(f, "cxtxtdt4")->setText(QStringLiteral("006"));
    click(f, "btn1");
    // The first added employee gets userid 2, after the administrator.
    EXPECT_EQ(LoadEmployee(db(), 2)->csrq, QDate(1990, 3, 4));
    // The cleared form shows dates again, as a fresh one does, and the next employee keeps them.
    EXPECT_EQ(birth->dateOrNull(), today);
    EXPECT_EQ(start->dateOrNull(), today);
    child<QLineEdit>(f, "cxtxtdt1")->setText(QStringLiteral("孙七"));
    child<QLineEdit>(f, "cxtxtdt4")->setText(QStringLiteral("007"));
    click(f, "btn1");
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'|').toStdString();
    const std::optional<Employee> next = LoadEmployee(db(), 3);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name, QStringLiteral("孙七"));
    // The cleared form shows today's date in both boxes, so the next employee is saved with
    // today's birth and start dates.
    EXPECT_EQ(next->csrq, today);
    EXPECT_EQ(next->sgrq, today);
}

TEST_F(EmployeeScreensTest, EmployeeEditorModifiesKeepingIdAndPassword)
{
    const int id = addEmployee(QStringLiteral("张三"), QStringLiteral("002"));
    addEmployee(QStringLiteral("李四"), QStringLiteral("004"));
    // jbgz and csrq are set directly; they must survive a modify that does not touch them.
    db().exec(QStringLiteral("update t_user_info set jbgz=1234.5, csrq='1990-01-02 00:00:00' where userid=:a"),
              {{QStringLiteral(":a"), id}});
    const QString pass =
        db().scalar(QStringLiteral("select pass from t_user_info where userid=:a"), {{QStringLiteral(":a"), id}}).toString();
    MsgCapture msgs;
    Tt_user_wh f(EmployeeEditMode::Modify, id);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("修改"));
    EXPECT_EQ(child<QLineEdit>(f, "cxtxtdt1")->text(), QStringLiteral("张三"));
    EXPECT_EQ(child<QLineEdit>(f, "cxtxtdt4")->text(), QStringLiteral("002"));
    EXPECT_EQ(child<QLineEdit>(f, "cbb2")->text(), QStringLiteral("全部"));
    // The wage shows with two decimals: 1234.5 becomes "1234.50".
    EXPECT_EQ(child<QLineEdit>(f, "cxclcdt2")->text(), QStringLiteral("1234.50"));

    child<QLineEdit>(f, "cxtxtdt1")->setText(QStringLiteral("李四"));
    click(f, "btn1");
    // Renaming to another employee's name is refused, and the stored row keeps 张三.
    EXPECT_EQ(msgs.last().text, QStringLiteral("\"李四\"已经存在,请重新输入"));
    EXPECT_EQ(LoadEmployee(db(), id)->name, QStringLiteral("张三"));

    child<QLineEdit>(f, "cxtxtdt1")->setText(QStringLiteral("张三丰"));
    const int boxes = msgs.count();
    // A successful modify shows no box. It keeps the id, the birth date, the wage and the password
    // hash, and the dialog stays open.
    click(f, "btn1");
    EXPECT_EQ(msgs.count(), boxes);
    const std::optional<Employee> e = LoadEmployee(db(), id);
    EXPECT_EQ(e->name, QStringLiteral("张三丰"));
    EXPECT_EQ(e->csrq, QDate(1990, 1, 2));
    EXPECT_DOUBLE_EQ(e->jbgz, 1234.5);
    EXPECT_EQ(db().scalar(QStringLiteral("select pass from t_user_info where userid=:a"), {{QStringLiteral(":a"), id}})
                  .toString(),
              pass);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(EmployeeScreensTest, ContactsAreAddedForTheCurrentEmployeeAndModified)
{
    const int id = addEmployee(QStringLiteral("张三"), QStringLiteral("002"));
    MsgCapture msgs(QVector<MsgButton>{QMessageBox::Yes});
    // Handles both opens of the contact editor. In Add mode it saves twice, giving two contacts.
    // In Modify mode it changes 学历 on the contact it is shown.
    OpenCapture opened([](QDialog& d) {
        auto& ed = dynamic_cast<Tt_user_fz&>(d);
        ed.show();
        if (ed.mode() == EmployeeContactEditMode::Add) {
            // A new contact starts with the current employee's name.
            EXPECT_EQ(ed.findChild<QLineEdit*>(QStringLiteral("cxtxtdt8"))->text(), QStringLiteral("张三"));
            ed.findChild<QLineEdit*>(QStringLiteral("cxtxtdt2"))->setText(QStringLiteral(" 13900000000 "));
            ed.save();
            ed.findChild<QLineEdit*>(QStringLiteral("cxtxtdt2"))->setText(QStringLiteral("13800000000"));
            ed.save();  // a second entry
        } else {
            // The phone saved as " 13900000000 " comes back trimmed.
            EXPECT_EQ(ed.findChild<QLineEdit*>(QStringLiteral("cxtxtdt2"))->text(), QStringLiteral("13900000000"));
            ed.findChild<QComboBox*>(QStringLiteral("cbb2"))->setCurrentText(QStringLiteral("本科"));
            ed.save();
        }
        ed.close();
        return ed.result();
    });
    Tt_user_info f(EmployeePickerMode::List);
    f.show();
    const QVector<GridColumn>& cols = f.contactGrid()->columns();
    EXPECT_EQ(cols[f.contactGrid()->rows()->columnOf(QStringLiteral("email"))].caption, QStringLiteral("电子邮件"));
    ASSERT_TRUE(focusRow(f.employeeGrid(), QStringLiteral("userid"), id));
    click(f, "btn4");
    // Both saves from one Add opening reached the grid.
    EXPECT_EQ(f.contactGrid()->rowCount(), 2);
    EXPECT_EQ(child<QLabel>(f, "lbl1")->text(), QStringLiteral("\"张三\"联系信息:"));
    ASSERT_TRUE(focusRow(f.contactGrid(), QStringLiteral("yddh"), QStringLiteral("13900000000")));
    click(f, "btn16");
    EXPECT_EQ(db().scalar(QStringLiteral("select xl from t_user_fz where yddh='13900000000'")).toString(),
              QStringLiteral("本科"));
    // Each contact row stores the employee's id and name.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_fz where userid=:a and name='张三'"),
                          {{QStringLiteral(":a"), id}})
                  .toInt(),
              2);
    ASSERT_TRUE(focusRow(f.contactGrid(), QStringLiteral("yddh"), QStringLiteral("13800000000")));
    // Deleting asks first; the Yes answer removes the row and opens no screen.
    click(f, "btn17");
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定删除员工\"张三\"通讯信息吗?"));
    EXPECT_EQ(f.contactGrid()->rowCount(), 1);
    // Only the add and the modify opened the contact editor.
    EXPECT_EQ(opened.opened(), (QStringList{QStringLiteral("Tt_user_fz"), QStringLiteral("Tt_user_fz")}));
}

// From the menu: a department tree, an employee in it with contacts, then the employee
// changes the password and logs in with it.
TEST_F(EmployeeScreensTest, AdministratorSetsUpAnEmployeeWhoThenLogsIn)
{
    RegisterEmployeeScreens();
    MsgCapture msgs;
    // The dialogs opened from the list run inside the list's own branch, nested in order, before
    // the list closes.
    OpenCapture opened([this](QDialog& d) {
        const QString cls = ScreenClassName(d);
        d.show();
        if (cls == QLatin1String("Tt_user_info")) {
            auto& list = dynamic_cast<Tt_user_info&>(d);
            EXPECT_EQ(list.mode(), EmployeePickerMode::List);
            click(list, "btn11");
            // Makes 门店 under 全部, then 收银组 under 门店, using the same two-click add on btn1.
            for (const auto& [node, parent] : {std::pair{"门店", "全部"}, std::pair{"收银组", "门店"}}) {
                click(list, "btn1");
                child<QLineEdit>(list, "edt11")->setText(QString::fromUtf8(node));
                child<QLineEdit>(list, "edt17")->setText(QString::fromUtf8(parent));
                click(list, "btn1");
            }
            click(list, "btn5");  // the editor, below
            EXPECT_TRUE(focusRow(list.employeeGrid(), QStringLiteral("name"), QStringLiteral("周八")));
            click(list, "btn4");  // contacts, below
            list.departments()->selectNode(QStringLiteral("门店"));
            // Selecting 门店 lists 周八, who is in 收银组 below it.
            EXPECT_EQ(names(list.employeeGrid()), QStringList{QStringLiteral("周八")});
        } else if (cls == QLatin1String("Tt_user_wh")) {
            child<QLineEdit>(d, "cxtxtdt1")->setText(QStringLiteral("周八"));
            child<QLineEdit>(d, "cxtxtdt4")->setText(QStringLiteral("008"));
            // btn8 opens the department picker, answered in the Tt_flwh branch. The department is
            // chosen there, and then btn1 saves.
            click(d, "btn8");  // the department picker, below
            click(d, "btn1");
        } else if (cls == QLatin1String("Tt_flwh")) {
            auto& picker = dynamic_cast<Tt_flwh&>(d);
            picker.editor()->selectNode(QStringLiteral("收银组"));
            click(d, "btn5");
        } else if (cls == QLatin1String("Tt_user_fz")) {
            child<QLineEdit>(d, "cxtxtdt1")->setText(QStringLiteral("0571-1234"));
            click(d, "btn1");
        } else if (cls == QLatin1String("Tt_mm")) {
            // The old password "666" and the new one twice.
            child<QLineEdit>(d, "cxtxtdt1")->setText(QStringLiteral("666"));
            child<QLineEdit>(d, "cxtxtdt2")->setText(QStringLiteral("zb2024"));
            child<QLineEdit>(d, "cxtxtdt3")->setText(QStringLiteral("zb2024"));
            click(d, "btn1");
        }
        d.close();
        return d.result();
    });
    RunMenuEntry(QStringLiteral("N105Click"));
    // The password screen is not opened by N105Click; it comes later, from N101Click.
    EXPECT_EQ(opened.opened(), (QStringList{QStringLiteral("Tt_user_info"), QStringLiteral("Tt_user_wh"),
                                            QStringLiteral("Tt_flwh"), QStringLiteral("Tt_user_fz")}));
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'|').toStdString();
    const std::optional<Employee> e = LoadEmployee(db(), 2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->bm, QStringLiteral("收银组"));
    EXPECT_EQ(db().scalar(QStringLiteral("select bgdh from t_user_fz where userid=2")).toString(), QStringLiteral("0571-1234"));

    // Before the change, the number 008 logs in with the default password.
    ASSERT_TRUE(CheckUser(db(), QStringLiteral("008"), QStringLiteral("666")));
    loginAs(2, QStringLiteral("周八"));
    // Runs as 周八, so the password change applies to userid 2.
    RunMenuEntry(QStringLiteral("N101Click"));
    EXPECT_EQ(msgs.last().text, QStringLiteral("密码更新成功，下次登录即时生效"));
    // After the change, the old password no longer logs in and the new one does.
    EXPECT_FALSE(CheckUser(db(), QStringLiteral("008"), QStringLiteral("666")));
    const std::optional<LoginUser> u = CheckUser(db(), QStringLiteral("008"), QStringLiteral("zb2024"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name, QStringLiteral("周八"));
}
