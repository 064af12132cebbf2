/*
 * Loads, validates and saves employees and their contact rows, and builds the SQL that the
 * employee lists, searches and department filters run. The data goes through a fixed sequence: the
 * input is cleaned (PlainName, then trimming), CheckEmployeeRequired checks the required fields,
 * and checkTaken looks for duplicates inside the same transaction as the write. The list functions
 * return a ListSql, which pairs the SQL text with its bound values, so no typed text is placed
 * into the SQL. The password, rights and menu checks hand off to the shell modules, and department
 * filtering uses the code tree's recursive subtree select.
 */
#include "core/masterdata/employees.h"

#include "core/masterdata/codetree.h"
#include "core/shell/keys.h"
#include "core/shell/menu.h"
#include "core/shell/passwords.h"
#include "core/util/names.h"
#include "core/util/numbers.h"
#include "core/util/pinyin.h"
#include "core/util/search.h"

namespace syt {

namespace {

// Every employee list selects the same fourteen columns, so any ListSql built from this text can
// be read by the same row reader.
const QString kColumns = QStringLiteral(
    "select userid, userbh, name, pym, sex, age, sfz, csrq, zw, jbgz, jt, sgrq, bm, bz from t_user_info");
const QString kOrder = QStringLiteral(" order by userid");

// Reads only the first ten characters in yyyy-MM-dd form, so a stored value that carries a time
// part still parses by its date part. A null or unparsable value gives an invalid QDate.
QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return QDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// An invalid date is stored as SQL null, and dateOf turns null back into an invalid date, so an
// empty date survives a save followed by a load.
QVariant dateValue(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Builds a failed result that carries a status and the text of the message box.
EmployeeSaveResult refusal(EmployeeSaveResult::Status s, const QString& message)
{
    EmployeeSaveResult r;
    r.status = s;
    r.message = message;
    return r;
}

// The other employee (not userid) that already has the name or the number, if any.
EmployeeSaveResult checkTaken(Db& db, const Employee& e, int userid)
{
    {
        // The name is checked against t_user_info_detail, while the number is checked against
        // t_user_info. The name check runs first, so a clash on both fields reports only the name.
        Query q(db, QStringLiteral("select name from t_user_info_detail where name=:a and userid<>:id"));
        q.bind(QStringLiteral(":a"), e.name.trimmed()).bind(QStringLiteral(":id"), userid).exec();
        if (q.next())
            return refusal(EmployeeSaveResult::NameTaken,
                           QStringLiteral("\"") + q.str(QStringLiteral("name")) + QStringLiteral("\"已经存在,请重新输入"));
    }
    // Passing userid 0 (as AddEmployee does) compares against every row whose userid is not 0. A
    // modify passes its own id so that the employee's unchanged number does not count as taken.
    Query q(db, QStringLiteral("select userbh, name from t_user_info where userbh=:a and userid<>:id"));
    q.bind(QStringLiteral(":a"), e.userbh.trimmed()).bind(QStringLiteral(":id"), userid).exec();
    if (q.next())
        return refusal(EmployeeSaveResult::NumberTaken, QStringLiteral("用户编号\"") + q.str(QStringLiteral("userbh"))
                                                            + QStringLiteral("\"已经被员工\"") + q.str(QStringLiteral("name"))
                                                            + QStringLiteral("\"使用,请重新输入"));
    // A default result means nothing clashed, and the caller goes ahead with the write.
    return {};
}

// The search code pym is built from the trimmed name, so it is refreshed on every add and modify.
// Age and the two pay amounts go in as given, and the dates go through dateValue.
Params employeeParams(const Employee& e)
{
    const QString name = e.name.trimmed();
    return {{QStringLiteral(":userbh"), e.userbh.trimmed()},
            {QStringLiteral(":name"), name},
            {QStringLiteral(":pym"), PinyinInitials(name)},
            {QStringLiteral(":sex"), e.sex.trimmed()},
            {QStringLiteral(":age"), e.age},
            {QStringLiteral(":sfz"), e.sfz.trimmed()},
            {QStringLiteral(":csrq"), dateValue(e.csrq)},
            {QStringLiteral(":zw"), e.zw.trimmed()},
            {QStringLiteral(":jbgz"), e.jbgz},
            {QStringLiteral(":jt"), e.jt},
            {QStringLiteral(":sgrq"), dateValue(e.sgrq)},
            {QStringLiteral(":bm"), e.bm.trimmed()},
            {QStringLiteral(":bz"), e.bz.trimmed()}};
}

// The contact's name and userid are not part of this set: an add binds them separately, and a
// modify leaves them unchanged.
Params contactParams(const EmployeeContact& c)
{
    return {{QStringLiteral(":bgdh"), c.bgdh.trimmed()}, {QStringLiteral(":czdh"), c.czdh.trimmed()},
            {QStringLiteral(":yddh"), c.yddh.trimmed()}, {QStringLiteral(":zzdh"), c.zzdh.trimmed()},
            {QStringLiteral(":email"), c.email.trimmed()}, {QStringLiteral(":xl"), c.xl.trimmed()},
            {QStringLiteral(":byyx"), c.byyx.trimmed()}, {QStringLiteral(":bz"), c.bz.trimmed()}};
}

}  // namespace

// Returns none when no row has this userid. Pay fields are read as doubles, and the two dates go
// through dateOf.
std::optional<Employee> LoadEmployee(Db& db, int userid)
{
    Query q(db, kColumns + QStringLiteral(" where userid=:a"));
    q.bind(QStringLiteral(":a"), userid).exec();
    if (!q.next())
        return std::nullopt;
    Employee e;
    e.userid = q.toInt(QStringLiteral("userid"));
    e.userbh = q.str(QStringLiteral("userbh"));
    e.name = q.str(QStringLiteral("name"));
    e.sex = q.str(QStringLiteral("sex"));
    e.age = q.toInt(QStringLiteral("age"));
    e.sfz = q.str(QStringLiteral("sfz"));
    e.csrq = dateOf(q.value(QStringLiteral("csrq")));
    e.zw = q.str(QStringLiteral("zw"));
    e.jbgz = q.dbl(QStringLiteral("jbgz"));
    e.jt = q.dbl(QStringLiteral("jt"));
    e.sgrq = dateOf(q.value(QStringLiteral("sgrq")));
    e.bm = q.str(QStringLiteral("bm"));
    e.bz = q.str(QStringLiteral("bz"));
    return e;
}

// This is an exact, case-sensitive comparison with the session's administrator name.
bool IsAdministratorName(const QString& name)
{
    return name == Session::administratorName();
}

EntryCheck CheckEmployeeModify(const QString& name)
{
    if (IsAdministratorName(name))
        return EntryCheck::refuse(QStringLiteral("【系统管理员】不能进行修改操作"));
    return EntryCheck::allow();
}

EntryCheck CheckEmployeeDelete(const QString& name)
{
    if (IsAdministratorName(name))
        return EntryCheck::refuse(QStringLiteral("【系统管理员】不能进行删除操作"));
    return EntryCheck::allow();
}

// When the menu has the N112Click entry, the same check as the menu applies. Without that entry,
// the check falls back to the 权限管理 right.
EntryCheck CheckRightsEditorEntry(Db& db, const Session& session)
{
    if (const MenuItem* entry = FindMenuEntry(QStringLiteral("N112Click")))
        return CheckMenuEntry(db, session, *entry);
    return CheckRight(db, session.userid, QStringLiteral("权限管理"));
}

// The List mode only views, so it needs no right. Every other mode requires 用户维护, which is the
// same right that guards the department tree.
EntryCheck CheckEmployeeMaintenance(Db& db, const Session& session, EmployeePickerMode mode)
{
    if (mode == EmployeePickerMode::List)
        return EntryCheck::allow();
    return CheckRight(db, session.userid, QStringLiteral("用户维护"));
}

// Fields are checked in a fixed order (name, department, number, base pay, allowance), and only
// the first failure is reported.
EmployeeSaveResult CheckEmployeeRequired(const Employee& e)
{
    if (e.name.trimmed().isEmpty())
        return refusal(EmployeeSaveResult::MissingName, QStringLiteral("请输入员工姓名"));
    if (e.bm.trimmed().isEmpty())
        return refusal(EmployeeSaveResult::MissingDepartment, QStringLiteral("请输入员工部门"));
    if (e.userbh.trimmed().isEmpty())
        return refusal(EmployeeSaveResult::MissingNumber, QStringLiteral("请输入员工编号"));
    if (!NumberInRange(e.jbgz))
        return refusal(EmployeeSaveResult::BadBasePay, QStringLiteral("请输入有效的基本工资"));
    if (!NumberInRange(e.jt))
        return refusal(EmployeeSaveResult::BadAllowance, QStringLiteral("请输入有效的津贴"));
    return {};
}

EmployeeSaveResult AddEmployee(Db& db, const Employee& given, const QString& passwordHash)
{
    Employee e = given;
    // The name is cleaned before any check, so the required check, the duplicate check and the
    // stored row all see the same cleaned name.
    e.name = PlainName(e.name);
    EmployeeSaveResult r = CheckEmployeeRequired(e);
    if (!r.ok())
        return r;
    // The duplicate check and the insert share one transaction. A refusal returns before commit,
    // so nothing is written.
    Transaction t(db);
    r = checkTaken(db, e, 0);
    if (!r.ok())
        return r;
    // The id is taken inside the transaction, after the duplicate check has passed.
    const int id = NextUserId(db);
    Params p = employeeParams(e);
    p << std::pair{QStringLiteral(":userid"), QVariant(id)} << std::pair{QStringLiteral(":pass"), QVariant(passwordHash)};
    db.exec(QStringLiteral("insert into t_user_info(userid,userbh,name,pass,pym,sex,age,sfz,csrq,zw,jbgz,jt,sgrq,bm,bz) "
                           "values(:userid,:userbh,:name,:pass,:pym,:sex,:age,:sfz,:csrq,:zw,:jbgz,:jt,:sgrq,:bm,:bz)"),
            p);
    t.commit();
    // r still holds the successful result of checkTaken. Only the new id is added to it.
    r.userid = id;
    return r;
}

EmployeeSaveResult ModifyEmployee(Db& db, const Employee& given)
{
    Employee e = given;
    e.name = PlainName(e.name);
    EmployeeSaveResult r = CheckEmployeeRequired(e);
    if (!r.ok())
        return r;
    Transaction t(db);
    // Excluding the employee's own id lets them keep their name and number unchanged.
    r = checkTaken(db, e, e.userid);
    if (!r.ok())
        return r;
    Params p = employeeParams(e);
    p << std::pair{QStringLiteral(":userid"), QVariant(e.userid)};
    // The password is not among the updated columns. Only ChangePassword writes it.
    db.exec(QStringLiteral("update t_user_info set userbh=:userbh,name=:name,pym=:pym,sex=:sex,age=:age,sfz=:sfz,"
                           "csrq=:csrq,zw=:zw,jbgz=:jbgz,jt=:jt,sgrq=:sgrq,bm=:bm,bz=:bz where userid=:userid"),
            p);
    t.commit();
    r.userid = e.userid;
    return r;
}

void DeleteEmployee(Db& db, int userid)
{
    // Contact rows (t_user_fz) and rights rows (t_user_qx) are removed before the employee row, in
    // one transaction, so an interrupted delete leaves no half-removed employee.
    const Params p{{QStringLiteral(":a"), userid}};
    Transaction t(db);
    db.exec(QStringLiteral("delete from t_user_fz where userid=:a"), p);
    db.exec(QStringLiteral("delete from t_user_qx where userid=:a"), p);
    db.exec(QStringLiteral("delete from t_user_info where userid=:a"), p);
    t.commit();
}

std::optional<EmployeeContact> LoadContact(Db& db, int id)
{
    Query q(db, QStringLiteral("select * from t_user_fz where ID=:a"));
    q.bind(QStringLiteral(":a"), id).exec();
    if (!q.next())
        return std::nullopt;
    EmployeeContact c;
    c.id = q.toInt(QStringLiteral("ID"));
    c.userid = q.toInt(QStringLiteral("userid"));
    c.name = q.str(QStringLiteral("name"));
    c.bgdh = q.str(QStringLiteral("bgdh"));
    c.czdh = q.str(QStringLiteral("czdh"));
    c.yddh = q.str(QStringLiteral("yddh"));
    c.zzdh = q.str(QStringLiteral("zzdh"));
    c.email = q.str(QStringLiteral("email"));
    c.xl = q.str(QStringLiteral("xl"));
    c.byyx = q.str(QStringLiteral("byyx"));
    c.bz = q.str(QStringLiteral("bz"));
    return c;
}

// Returns the ID that the database assigned to the new contact row, as reported by lastInsertId.
int AddContact(Db& db, const EmployeeContact& c)
{
    Params p = contactParams(c);
    p << std::pair{QStringLiteral(":userid"), QVariant(c.userid)} << std::pair{QStringLiteral(":name"), QVariant(c.name.trimmed())};
    db.exec(QStringLiteral("insert into t_user_fz(userid,name,bgdh,czdh,yddh,zzdh,email,xl,byyx,bz) "
                           "values(:userid,:name,:bgdh,:czdh,:yddh,:zzdh,:email,:xl,:byyx,:bz)"),
            p);
    return int(db.lastInsertId());
}

// The update matches on ID only. userid and name are not changed, so a contact stays with its
// employee.
void ModifyContact(Db& db, const EmployeeContact& c)
{
    Params p = contactParams(c);
    p << std::pair{QStringLiteral(":id"), QVariant(c.id)};
    db.exec(QStringLiteral("update t_user_fz set bgdh=:bgdh,czdh=:czdh,yddh=:yddh,zzdh=:zzdh,email=:email,xl=:xl,"
                           "byyx=:byyx,bz=:bz where ID=:id"),
            p);
}

void DeleteContact(Db& db, int id)
{
    db.exec(QStringLiteral("delete from t_user_fz where ID=:a"), {{QStringLiteral(":a"), id}});
}

QStringList EducationLevels()
{
    return {QStringLiteral("肄业"), QStringLiteral("博士后"), QStringLiteral("博士"),
            QStringLiteral("研究生"), QStringLiteral("本科"), QStringLiteral("大专"),
            QStringLiteral("高中"), QStringLiteral("初中"), QStringLiteral("小学")};
}

QStringList EmployeeSearchModes()
{
    return {QStringLiteral("按[拼音码]"), QStringLiteral("按[代号]"), QStringLiteral("按[姓名]")};
}

ListSql EmployeeListAll()
{
    return {kColumns + kOrder, {}};
}

ListSql EmployeeListSearch(EmployeeSearch mode, bool fuzzy, const QString& text)
{
    const QString t = text.trimmed();
    CheckSearchText(t);
    const QString a = QStringLiteral(":a");
    switch (mode) {
    // Exact search also uses LIKE with an escaped literal pattern, so both modes match the
    // initials in the same way.
    case EmployeeSearch::Pinyin:
        // Exact too through LIKE, which ignores the letter case of the initials.
        return {kColumns + QStringLiteral(" where ") + LikeSql(QStringLiteral("pym"), a) + kOrder,
                {{a, fuzzy ? ContainsPattern(t) : LiteralPattern(t)}}};
    case EmployeeSearch::Code: {
        // When the code is empty, fuzzy search lists everyone, while exact search asks for userid
        // 0.
        if (t.isEmpty())
            return fuzzy ? EmployeeListAll() : ListSql{kColumns + QStringLiteral(" where userid=0") + kOrder, {}};
        bool ok = false;
        const qint64 id = t.toLongLong(&ok);
        // For example, "12" binds the number 12. Text such as "ab" binds -1.
        const QVariant v = ok ? QVariant(id) : QVariant(-1);  // no number: nobody
        // A fuzzy code search compares the id as text, through a cast to text.
        return {kColumns + (fuzzy ? QStringLiteral(" where cast(userid as text) like :a") : QStringLiteral(" where userid=:a")) + kOrder,
                {{a, v}}};
    }
    case EmployeeSearch::Name:
        if (fuzzy)
            return {kColumns + QStringLiteral(" where ") + LikeSql(QStringLiteral("name"), a) + kOrder,
                    {{a, ContainsPattern(t)}}};
        // An exact name search compares with plain equality, with no LIKE pattern.
        return {kColumns + QStringLiteral(" where name=:a") + kOrder, {{a, t}}};
    }
    // Reached only for a mode the switch does not handle, which then lists everyone.
    return EmployeeListAll();
}

ListSql EmployeeListOfDepartment(const QString& department)
{
    // Departments may also be made at the top beside 全部, and the administrator has none:
    // the root stands for everyone.
    if (department.trimmed() == CodeRootName())
        return EmployeeListAll();
    // The recursive select is seeded with :node, bound to the department as given. For example,
    // with department 销售 having a child 门店, the list covers employees whose bm is either of the
    // two.
    return {kColumns + QStringLiteral(" where bm in ") + CodeSubtreeSelect(CodeTable::Departments) + kOrder,
            {{QStringLiteral(":node"), department}}};
}

ListSql EmployeePrintData()
{
    return EmployeeListAll();
}

ListSql ContactsOf(int userid)
{
    return {QStringLiteral("select * from t_user_fz where userid=:a order by ID"), {{QStringLiteral(":a"), userid}}};
}

ListSql AllContacts()
{
    return {QStringLiteral("select * from t_user_fz order by ID"), {}};
}

// Returns WrongOld both when the user has no row and when the trimmed old password does not match
// the stored hash. The two new entries are compared only after the old password has passed.
PasswordChangeResult ChangePassword(Db& db, int userid, const QString& oldPassword, const QString& newPassword,
                                    const QString& repeated)
{
    const QVariant hash =
        db.scalar(QStringLiteral("select pass from t_user_info where userid=:a"), {{QStringLiteral(":a"), userid}});
    if (!hash.isValid() || !VerifyPassword(hash.toString(), oldPassword.trimmed()))
        return {PasswordChangeResult::WrongOld, QStringLiteral("原密码输入错误，请重新输入！")};
    if (newPassword.trimmed() != repeated.trimmed())
        return {PasswordChangeResult::Mismatch, QStringLiteral("两次密码输入不一致，请重新输入！")};
    // The trimmed new password is hashed, which is the same trimming that verification applies to
    // typed passwords.
    db.exec(QStringLiteral("update t_user_info set pass=:b where userid=:a"),
            {{QStringLiteral(":a"), userid}, {QStringLiteral(":b"), HashPassword(newPassword.trimmed())}});
    return {PasswordChangeResult::Changed, QStringLiteral("密码更新成功，下次登录即时生效")};
}

EmployeePickTarget EmployeePickTargetOf(int mode)
{
    // Builds a target that hands back the chosen name to the opener's value box and moves focus to
    // the focus box. The bare flag is taken as given.
    auto name = [](const char* opener, const char* box, const char* focus, bool bare) {
        EmployeePickTarget t;
        t.returns = EmployeePickTarget::Name;
        t.bare = bare;
        t.opener = QString::fromLatin1(opener);
        t.valueBox = QString::fromLatin1(box);
        t.focusBox = QString::fromLatin1(focus);
        return t;
    };
    switch (mode) {
    case 1: return name("Tt_buy_rk", "cxtxtdt3", "", false);
    case 3: return name("Tt_buy_th", "cxtxtdt3", "", false);
    case 4: return name("Tt_sale_ck", "cxtxtdt3", "", false);
    case 5: return name("Tt_sale_th", "cxtxtdt3", "", false);
    case 6: return name("Tt_check_ck", "cxtxtdt3", "", false);
    case 7: return name("Tt_check_rk", "cxtxtdt3", "", false);
    case 8: {
        // The login opener receives both the number and the name, so it gets its own target
        // instead of using the name helper.
        EmployeePickTarget t{EmployeePickTarget::NumberAndName, true, QStringLiteral("Tt_login"),
                             QStringLiteral("cxtxtdt1"), QStringLiteral("lbl3"), QStringLiteral("cxtxtdt2")};
        return t;
    }
    case 9: return name("TFrmLogin", "cxtxtdt5", "cxtxtdt4", true);
    case 10: return name("Tt_sale_ls_th", "cxtxtdt5", "cxtxtdt3", true);
    case 11: return name("Tt_yfjs_detail", "cxtxtdt3", "cxclcdt3", true);
    case 12: return name("Tt_ysjs_detail", "cxtxtdt3", "cxclcdt3", true);
    case 13: return name("Tt_store_yd", "cxtxtdt3", "cxtxtdt4", true);
    case 14: return name("Tt_sale_dd", "cxtxtdt3", "cxtxtdt2", true);
    case 15: return name("Tt_buy_dd", "cxtxtdt3", "cxtxtdt2", true);
    case 16: return name("Tt_yd_rk", "cxtxtdt3", "cxtxtdt2", true);
    case 17: return name("Tt_yd_ck", "cxtxtdt3", "cxtxtdt2", true);
    case 18: return name("Tt_yh_cq", "cxtxtdt2", "cxtxtdt2", true);
    case 19: return name("Tt_dwjr", "cxtxtdt2", "cxtxtdt2", true);
    case 20: return name("Tt_dwjc", "cxtxtdt2", "cxtxtdt2", true);
    case 21: return name("Tt_qtsr", "cxtxtdt2", "cxtxtdt2", true);
    case 22: return name("Tt_qtzc", "cxtxtdt2", "cxtxtdt2", true);
    case 23: return name("Tt_bill_zk", "cxtxtdt3", "cxtxtdt3", true);
    case 24: {
        EmployeePickTarget t{EmployeePickTarget::NumberAndName, true, QStringLiteral("Tt_ygkq"), QStringLiteral("cbb1"),
                             QStringLiteral("lbl18"), QString()};
        return t;
    }
    // This mode only records its opener, so nothing is returned to it.
    case 2: {
        EmployeePickTarget t;
        t.opener = QStringLiteral("Tt_main");
        return t;
    }
    default:
        // Any mode not listed gives an empty target.
        return {};
    }
}

QString AttendanceNotice(const QString& name)
{
    return QStringLiteral("员工:") + name + QStringLiteral("正在进行考勤操作...");
}

QStringList EmployeeNumbers(Db& db)
{
    // Rows are in userid order, the same order as EmployeeNames, so entries at the same position
    // belong to the same employee.
    return FirstColumn(db, QStringLiteral("select userbh from t_user_info order by userid"));
}

QStringList EmployeeNames(Db& db)
{
    return FirstColumn(db, QStringLiteral("select name from t_user_info order by userid"));
}

QString EmployeeNumberOfName(Db& db, const QString& name)
{
    // When several employees share a name, the one with the lowest userid wins. No match gives an
    // empty string, since an invalid QVariant converts to an empty QString.
    return db.scalar(QStringLiteral("select userbh from t_user_info where name=:a order by userid limit 1"), {{QStringLiteral(":a"), name}})
        .toString();
}

}  // namespace syt
