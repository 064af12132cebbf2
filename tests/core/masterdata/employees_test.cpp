/*
 * Tests the employee master-data functions against a shop database fixture: adding, loading,
 * modifying and deleting employees and their contact rows, the department and search list queries,
 * password changes, picker targets and the entry checks on the employee list. The fixture builds
 * bare employees, adds them under one shared password hash and reads the name column from the list
 * queries. As the counts and ids in the tests show, each test starts with one administrator row
 * (userid 1, number 001, name 系统管理员) already present. Each new employee therefore gets userid 2 or
 * higher.
 */
#include "core/masterdata/codetree.h"
#include "core/masterdata/employees.h"
#include "core/shell/passwords.h"
#include "core/shell/rights.h"
#include "support/failing_writes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

// Helpers shared by every test; db() comes from ShopTest.
class EmployeesTest : public ShopTest {
protected:
    // One hash for the whole program: hashing is slow on purpose.
    static const QString& defaultHash()
    {
        // A function-local static is built on the first call and then reused, so every added
        // employee has the password 666, which PasswordChange relies on as the old password.
        static const QString h = HashPassword(QStringLiteral("666"));
        return h;
    }
    // Sets only name, number and department. Every other field keeps its default, so tests fill in
    // just what they check.
    Employee employee(const QString& name, const QString& number, const QString& dept = QStringLiteral("全部"))
    {
        Employee e;
        e.name = name;
        e.userbh = number;
        e.bm = dept;
        return e;
    }
    // Reports the save message if the add fails but still returns r.userid, so later steps run
    // against whatever id came back.
    int add(const QString& name, const QString& number, const QString& dept = QStringLiteral("全部"))
    {
        const EmployeeSaveResult r = AddEmployee(db(), employee(name, number, dept), defaultHash());
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.userid;
    }
    // Binds the list's parameters, runs it and collects the name column in row order, so comparing
    // to a QStringList also checks the order.
    QStringList list(const ListSql& s)
    {
        Query q(db(), s.sql);
        q.bind(s.params).exec();
        QStringList n;
        while (q.next())
            n << q.str(QStringLiteral("name"));
        return n;
    }
};

}  // namespace

// Every text field is given with spaces around it, and each one comes back from the database
// trimmed.
TEST_F(EmployeesTest, AddStoresEveryFieldTrimmedWithAHashedPassword)
{
    Employee e = employee(QStringLiteral(" 张三 "), QStringLiteral(" 002 "), QStringLiteral(" 销售部 "));
    e.sex = QStringLiteral("男");
    e.age = 31;
    e.sfz = QStringLiteral(" 110 ");
    e.csrq = QDate(1990, 5, 6);
    e.zw = QStringLiteral("店长");
    e.jbgz = 3000.5;
    e.jt = 200;
    e.bz = QStringLiteral(" 备注 ");
    const EmployeeSaveResult r = AddEmployee(db(), e, defaultHash());
    ASSERT_TRUE(r.ok());
    // 2 because the administrator already holds userid 1.
    EXPECT_EQ(r.userid, 2);

    const std::optional<Employee> back = LoadEmployee(db(), r.userid);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("张三"));
    EXPECT_EQ(back->userbh, QStringLiteral("002"));
    EXPECT_EQ(back->bm, QStringLiteral("销售部"));
    EXPECT_EQ(back->sfz, QStringLiteral("110"));
    EXPECT_EQ(back->age, 31);
    EXPECT_EQ(back->csrq, QDate(1990, 5, 6));
    // sgrq was never set, so it loads as an invalid date and is stored as SQL null, as checked
    // below.
    EXPECT_FALSE(back->sgrq.isValid());
    EXPECT_DOUBLE_EQ(back->jbgz, 3000.5);
    EXPECT_EQ(back->bz, QStringLiteral("备注"));
    // pym is derived from the name when the employee is saved; 张三 gives zs.
    EXPECT_EQ(db().scalar(QStringLiteral("select pym from t_user_info where userid=2")).toString(), QStringLiteral("zs"));
    // The date is stored as text with a midnight time part.
    EXPECT_EQ(db().scalar(QStringLiteral("select csrq from t_user_info where userid=2")).toString(),
              QStringLiteral("1990-05-06 00:00:00"));
    EXPECT_TRUE(db().scalar(QStringLiteral("select sgrq from t_user_info where userid=2")).isNull());
    const QString pass = db().scalar(QStringLiteral("select pass from t_user_info where userid=2")).toString();
    // The stored value is a hash and not the plain text, yet VerifyPassword still accepts 666
    // against it.
    EXPECT_NE(pass, QStringLiteral("666"));
    EXPECT_TRUE(VerifyPassword(pass, QStringLiteral("666")));
}

// The checks run in a fixed order: name, then department, then number. Each case fills the earlier
// fields, so only its own field is missing. A field of only spaces counts as missing.
TEST_F(EmployeesTest, RequiredFieldsInOrder)
{
    struct Case {
        const char* name;
        const char* dept;
        const char* number;
        EmployeeSaveResult::Status status;
        const char* message;
    };
    const Case cases[] = {
        {" ", "", "", EmployeeSaveResult::MissingName, "请输入员工姓名"},
        {"李四", " ", "", EmployeeSaveResult::MissingDepartment, "请输入员工部门"},
        {"李四", "全部", " ", EmployeeSaveResult::MissingNumber, "请输入员工编号"},
    };
    for (const Case& c : cases) {
        Employee e = employee(QString::fromUtf8(c.name), QString::fromUtf8(c.number), QString::fromUtf8(c.dept));
        const EmployeeSaveResult r = AddEmployee(db(), e, defaultHash());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        // The same invalid data sent to ModifyEmployee against the administrator row must fail
        // with the same status.
        e.userid = 1;
        EXPECT_EQ(ModifyEmployee(db(), e).status, c.status);
    }
    // Still only the administrator: no failed add or modify wrote a row.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_info")).toInt(), 1);
}

TEST_F(EmployeesTest, NamesAndLoginNumbersAreUniqueOnAddAndModify)
{
    const int tom = add(QStringLiteral("Tom"), QStringLiteral("T1"));
    const int ann = add(QStringLiteral("Ann"), QStringLiteral("A1"));

    // Name clashes ignore case and surrounding spaces: " tom " clashes with Tom, and the message
    // quotes the stored spelling.
    EmployeeSaveResult r = AddEmployee(db(), employee(QStringLiteral(" tom "), QStringLiteral("T9")), defaultHash());
    EXPECT_EQ(r.status, EmployeeSaveResult::NameTaken);
    EXPECT_EQ(r.message, QStringLiteral("\"Tom\"已经存在,请重新输入"));
    // Numbers also ignore case: t1 clashes with T1, and the message names both the stored number
    // and its owner.
    r = AddEmployee(db(), employee(QStringLiteral("Bob"), QStringLiteral("t1")), defaultHash());
    EXPECT_EQ(r.status, EmployeeSaveResult::NumberTaken);
    EXPECT_EQ(r.message, QStringLiteral("用户编号\"T1\"已经被员工\"Tom\"使用,请重新输入"));
    // The administrator's number is reserved like any other.
    r = AddEmployee(db(), employee(QStringLiteral("Bob"), QStringLiteral("001")), defaultHash());
    EXPECT_EQ(r.status, EmployeeSaveResult::NumberTaken);  // the administrator's number
    // Administrator, Tom and Ann: none of the three refused adds was stored.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_info")).toInt(), 3);

    Employee e = *LoadEmployee(db(), ann);
    e.name = QStringLiteral("TOM");
    // Modify applies the same case-insensitive name check against other rows.
    EXPECT_EQ(ModifyEmployee(db(), e).status, EmployeeSaveResult::NameTaken);
    e.name = QStringLiteral("Ann");
    e.userbh = QStringLiteral("T1");
    EXPECT_EQ(ModifyEmployee(db(), e).status, EmployeeSaveResult::NumberTaken);
    // The refused modify left Ann's stored number unchanged.
    EXPECT_EQ(LoadEmployee(db(), ann)->userbh, QStringLiteral("A1"));

    // Keeping the own name and number is no clash; id and password stay.
    const QString passBefore = db().scalar(QStringLiteral("select pass from t_user_info where userid=:a"),
                                           {{QStringLiteral(":a"), tom}})
                                   .toString();
    // Tom keeps his own number T1 and changes his name, which must not count as a clash with
    // himself.
    e = *LoadEmployee(db(), tom);
    e.zw = QStringLiteral("收银");
    e.name = QStringLiteral("Tommy");
    ASSERT_TRUE(ModifyEmployee(db(), e).ok());
    EXPECT_EQ(LoadEmployee(db(), tom)->zw, QStringLiteral("收银"));
    // pym is recomputed from the new name on modify; a Latin name is kept as it is.
    EXPECT_EQ(db().scalar(QStringLiteral("select pym from t_user_info where userid=:a"), {{QStringLiteral(":a"), tom}})
                  .toString(),
              QStringLiteral("Tommy"));
    // The modify leaves the password hash untouched.
    EXPECT_EQ(db().scalar(QStringLiteral("select pass from t_user_info where userid=:a"), {{QStringLiteral(":a"), tom}})
                  .toString(),
              passBefore);
}

TEST_F(EmployeesTest, DeleteRemovesContactsAndRightsOnly)
{
    const int id = add(QStringLiteral("王五"), QStringLiteral("005"));
    EmployeeContact c;
    c.userid = id;
    c.name = QStringLiteral("王五");
    c.yddh = QStringLiteral(" 139 ");
    const int cid = AddContact(db(), c);
    // Contact fields are trimmed on save too.
    EXPECT_EQ(LoadContact(db(), cid)->yddh, QStringLiteral("139"));
    // Rights and the t_ygkq row are inserted directly, so that what the delete removes can be
    // checked.
    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:a,'商品信息')"), {{QStringLiteral(":a"), id}});
    db().exec(QStringLiteral("insert into t_ygkq(userbh,name) values('005','王五')"));

    // The delete removes the employee, its contacts and its own rights rows. The t_ygkq row under
    // the same number survives, and so do the administrator's rights.
    DeleteEmployee(db(), id);
    EXPECT_FALSE(LoadEmployee(db(), id));
    EXPECT_FALSE(LoadContact(db(), cid));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_qx where userid=:a"), {{QStringLiteral(":a"), id}})
                  .toInt(),
              0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_ygkq")).toInt(), 1);
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from t_user_qx where userid=1")).toInt(), 0);
}

TEST_F(EmployeesTest, FailedDeleteLeavesEverything)
{
    const int id = add(QStringLiteral("王五"), QStringLiteral("005"));
    EmployeeContact c;
    c.userid = id;
    AddContact(db(), c);
    // With writes made to fail, DeleteEmployee is expected to throw DbError, as the next line
    // checks.
    FailWrites(db(), QStringLiteral("keep"), QStringLiteral("delete"), QStringLiteral("t_user_info"));
    EXPECT_THROW(DeleteEmployee(db(), id), DbError);
    // After the failure the employee row and its one contact row in t_user_fz are both still
    // present, so no partial delete is left behind.
    EXPECT_TRUE(LoadEmployee(db(), id));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_fz")).toInt(), 1);
}

TEST_F(EmployeesTest, ContactModifyKeepsOwner)
{
    EmployeeContact c;
    c.userid = 1;
    c.name = QStringLiteral("系统管理员");
    c.email = QStringLiteral("a@b");
    const int cid = AddContact(db(), c);
    EmployeeContact m = *LoadContact(db(), cid);
    // Changing userid and name on a contact is ignored by ModifyContact. Other fields are
    // overwritten, and an empty email clears the stored one.
    m.userid = 99;
    m.name = QStringLiteral("别人");
    m.xl = QStringLiteral("本科");
    m.email = QString();
    ModifyContact(db(), m);
    const EmployeeContact back = *LoadContact(db(), cid);
    EXPECT_EQ(back.userid, 1);
    EXPECT_EQ(back.name, QStringLiteral("系统管理员"));
    EXPECT_EQ(back.xl, QStringLiteral("本科"));
    EXPECT_EQ(back.email, QString());
    DeleteContact(db(), cid);
    EXPECT_FALSE(LoadContact(db(), cid));
}

// Builds the tree 全部 > 总部 > 销售"部 > 门店'一, with 仓储 as a second branch under 全部. The quote characters
// in the names check that the filter survives them in SQL.
TEST_F(EmployeesTest, DepartmentFilterCoversThreeLevels)
{
    const CodeTable t = CodeTable::Departments;
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("总部"), QStringLiteral("全部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("销售\"部"), QStringLiteral("总部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("门店'一"), QStringLiteral("销售\"部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("仓储"), QStringLiteral("全部"), QString()).changed());
    add(QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("总部"));
    add(QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("销售\"部"));
    add(QStringLiteral("丙"), QStringLiteral("3"), QStringLiteral("门店'一"));
    add(QStringLiteral("丁"), QStringLiteral("4"), QStringLiteral("仓储"));
    // 已撤销 is not in the tree, so this employee belongs to no listed department.
    add(QStringLiteral("戊"), QStringLiteral("5"), QStringLiteral("已撤销"));

    // A department lists its own employees plus those two levels below it, in the order they were
    // added, but not sibling branches.
    EXPECT_EQ(list(EmployeeListOfDepartment(QStringLiteral("总部"))),
              (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(list(EmployeeListOfDepartment(QStringLiteral("销售\"部"))),
              (QStringList{QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(list(EmployeeListOfDepartment(QStringLiteral("门店'一"))), QStringList{QStringLiteral("丙")});
    // 全部 lists everyone: also the administrator (no department), a department made at
    // the top beside 全部 and a department that is gone.
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("门市"), QString(), QString()).changed());
    // 门市 sits at the top of the tree and not under 全部.
    add(QStringLiteral("己"), QStringLiteral("6"), QStringLiteral("门市"));
    EXPECT_EQ(list(EmployeeListOfDepartment(QStringLiteral("全部"))),
              (QStringList{QStringLiteral("系统管理员"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                           QStringLiteral("丁"), QStringLiteral("戊"), QStringLiteral("己")}));
    EXPECT_EQ(list(EmployeeListOfDepartment(QStringLiteral("门市"))), QStringList{QStringLiteral("己")});
    // An unknown department gives an empty list, not an error.
    EXPECT_TRUE(list(EmployeeListOfDepartment(QStringLiteral("无人部"))).isEmpty());
}

TEST_F(EmployeesTest, SearchModes)
{
    add(QStringLiteral("张三"), QStringLiteral("002"));
    add(QStringLiteral("张三丰"), QStringLiteral("003"));
    const QString admin = QStringLiteral("系统管理员");
    const QString zs = QStringLiteral("张三");
    const QString zsf = QStringLiteral("张三丰");
    struct Case {
        EmployeeSearch mode;
        bool fuzzy;
        const char* text;
        QStringList expected;
    };
    // Pinyin matching ignores case and surrounding spaces. Fuzzy means contains and exact means
    // equal. An empty fuzzy code matches everyone, including the administrator, while an empty
    // exact code matches no one. Exact code 3 finds 003, so leading zeros are not needed. A
    // twenty-digit code, and a lone quote in a name search, both give empty lists without errors.
    const Case cases[] = {
        {EmployeeSearch::Pinyin, true, " zs ", {zs, zsf}},
        {EmployeeSearch::Pinyin, false, "zs", {zs}},
        {EmployeeSearch::Pinyin, false, "ZSF", {zsf}},
        {EmployeeSearch::Code, true, "", {admin, zs, zsf}},
        {EmployeeSearch::Code, false, "", {}},
        {EmployeeSearch::Code, true, "2", {zs}},
        {EmployeeSearch::Code, false, "3", {zsf}},
        {EmployeeSearch::Code, false, "99999999999999999999", {}},
        {EmployeeSearch::Name, true, "三", {zs, zsf}},
        {EmployeeSearch::Name, false, "张三", {zs}},
        {EmployeeSearch::Name, true, "'", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list(EmployeeListSearch(c.mode, c.fuzzy, QString::fromUtf8(c.text))), c.expected) << c.text;
    // Lists never carry the password.
    Query q(db(), EmployeeListAll().sql);
    q.exec();
    EXPECT_FALSE(q.hasField(QStringLiteral("pass")));
    Query p(db(), EmployeePrintData().sql);
    p.exec();
    EXPECT_FALSE(p.hasField(QStringLiteral("pass")));
}

TEST_F(EmployeesTest, PasswordChange)
{
    const int id = add(QStringLiteral("赵六"), QStringLiteral("006"));
    // Reads the current hash fresh on each call.
    const auto pass = [&] {
        return db().scalar(QStringLiteral("select pass from t_user_info where userid=:a"), {{QStringLiteral(":a"), id}})
            .toString();
    };
    const QString before = pass();

    PasswordChangeResult r = ChangePassword(db(), id, QStringLiteral("667"), QStringLiteral("abc"), QStringLiteral("abc"));
    // A wrong old password is refused, and the hash is left unchanged.
    EXPECT_EQ(r.status, PasswordChangeResult::WrongOld);
    EXPECT_EQ(r.message, QStringLiteral("原密码输入错误，请重新输入！"));
    EXPECT_EQ(pass(), before);

    // The old password is trimmed before checking: " 666 " passes, and the failure then comes from
    // the differing new passwords. This shows the old password is checked first.
    r = ChangePassword(db(), id, QStringLiteral(" 666 "), QStringLiteral("abc"), QStringLiteral("abd"));
    EXPECT_EQ(r.status, PasswordChangeResult::Mismatch);
    EXPECT_EQ(r.message, QStringLiteral("两次密码输入不一致，请重新输入！"));
    EXPECT_EQ(pass(), before);

    // The two new entries are trimmed before they are compared and stored, so "abc " and " abc"
    // match, and abc becomes the password.
    r = ChangePassword(db(), id, QStringLiteral("666"), QStringLiteral("abc "), QStringLiteral(" abc"));
    EXPECT_EQ(r.status, PasswordChangeResult::Changed);
    EXPECT_EQ(r.message, QStringLiteral("密码更新成功，下次登录即时生效"));
    EXPECT_TRUE(VerifyPassword(pass(), QStringLiteral("abc")));
    EXPECT_FALSE(VerifyPassword(pass(), QStringLiteral("666")));

    // An unknown operator changes nothing.
    EXPECT_EQ(ChangePassword(db(), 77, QString(), QString(), QString()).status, PasswordChangeResult::WrongOld);
}

TEST_F(EmployeesTest, PickTargets)
{
    struct Case {
        int mode;
        EmployeePickTarget::Returns returns;
        bool bare;
        const char* box;
        const char* label;
        const char* focus;
    };
    // Each mode maps to what the picker returns and which widgets receive the result. Modes 2 and
    // 25 return nothing and name no widgets.
    const Case cases[] = {
        {1, EmployeePickTarget::Name, false, "cxtxtdt3", "", ""},
        {2, EmployeePickTarget::Nothing, false, "", "", ""},
        {7, EmployeePickTarget::Name, false, "cxtxtdt3", "", ""},
        {8, EmployeePickTarget::NumberAndName, true, "cxtxtdt1", "lbl3", "cxtxtdt2"},
        {9, EmployeePickTarget::Name, true, "cxtxtdt5", "", "cxtxtdt4"},
        {11, EmployeePickTarget::Name, true, "cxtxtdt3", "", "cxclcdt3"},
        {18, EmployeePickTarget::Name, true, "cxtxtdt2", "", "cxtxtdt2"},
        {24, EmployeePickTarget::NumberAndName, true, "cbb1", "lbl18", ""},
        {25, EmployeePickTarget::Nothing, false, "", "", ""},
    };
    for (const Case& c : cases) {
        const EmployeePickTarget t = EmployeePickTargetOf(c.mode);
        EXPECT_EQ(t.returns, c.returns) << c.mode;
        EXPECT_EQ(t.bare, c.bare) << c.mode;
        EXPECT_EQ(t.valueBox, QString::fromLatin1(c.box)) << c.mode;
        EXPECT_EQ(t.nameLabel, QString::fromLatin1(c.label)) << c.mode;
        EXPECT_EQ(t.focusBox, QString::fromLatin1(c.focus)) << c.mode;
    }
    // The attendance notice puts the employee name after 员工: and before the progress text.
    EXPECT_EQ(AttendanceNotice(QStringLiteral("甲")), QStringLiteral("员工:甲正在进行考勤操作..."));
}

TEST_F(EmployeesTest, ListRulesAllowOrSayWhy)
{
    const int clerk = add(QStringLiteral("店员"), QStringLiteral("010"));
    const Session admin{1, Session::administratorName(), QStringLiteral("001"), QString()};
    const Session staff{clerk, QStringLiteral("店员"), QStringLiteral("010"), QString()};
    // Turns a check into ok when allowed, or into its refusal text otherwise, so one expected
    // string covers both.
    auto says = [](const EntryCheck& c) { return c.allowed ? QStringLiteral("ok") : c.refusal; };
    const QString ok = QStringLiteral("ok");

    // The administrator is neither modified nor deleted; anyone else is.
    EXPECT_EQ(says(CheckEmployeeModify(Session::administratorName())), QStringLiteral("【系统管理员】不能进行修改操作"));
    EXPECT_EQ(says(CheckEmployeeDelete(Session::administratorName())), QStringLiteral("【系统管理员】不能进行删除操作"));
    EXPECT_EQ(says(CheckEmployeeModify(QStringLiteral("店员"))), ok);
    // Only the exact administrator name is protected; a trailing space makes it another name.
    EXPECT_EQ(says(CheckEmployeeDelete(QStringLiteral("系统管理员 "))), ok);  // only the account itself

    // 权限: the administrator without a row, anyone else with the right.
    const QString noRights = QStringLiteral("您没有[权限管理]权限，请联系系统管理赋予权限");
    // The administrator passes with no rights row, while the clerk, who has none yet, is refused.
    EXPECT_EQ(says(CheckRightsEditorEntry(db(), admin)), ok);
    EXPECT_EQ(says(CheckRightsEditorEntry(db(), staff)), noRights);

    // Maintenance: free in the list, the right 用户维护 in a picker.
    const QString noUpkeep = QStringLiteral("您没有[用户维护]权限，请联系系统管理赋予权限");
    // List mode needs no right, but the SaleCk and Login picker modes need 用户维护.
    EXPECT_EQ(says(CheckEmployeeMaintenance(db(), staff, EmployeePickerMode::List)), ok);
    EXPECT_EQ(says(CheckEmployeeMaintenance(db(), staff, EmployeePickerMode::SaleCk)), noUpkeep);
    EXPECT_EQ(says(CheckEmployeeMaintenance(db(), staff, EmployeePickerMode::Login)), noUpkeep);

    // After the clerk is granted both rights, the checks that refused the clerk now pass.
    SaveRights(db(), clerk, {QStringLiteral("权限管理"), QStringLiteral("用户维护")});
    EXPECT_EQ(says(CheckRightsEditorEntry(db(), staff)), ok);
    EXPECT_EQ(says(CheckEmployeeMaintenance(db(), staff, EmployeePickerMode::SaleCk)), ok);
}
