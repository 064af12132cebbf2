#pragma once
// Employees are the users of the program: t_user_info (login number userbh, password hash,
// name, personal and pay data, department bm), their contact entries t_user_fz, and the
// employee picker's open modes. Names and login numbers are unique: documents find the
// handler by name and the login finds the user by number.

#include "core/data/db.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "core/masterdata/listsql.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace syt {

struct Employee {
    int userid = 0;
    QString userbh;
    QString name;
    QString sex;
    int age = 0;
    QString sfz;
    QDate csrq;  // invalid: stored as null
    QString zw;
    double jbgz = 0;
    double jt = 0;
    QDate sgrq;
    QString bm;
    QString bz;
};

std::optional<Employee> LoadEmployee(Db& db, int userid);

// The built-in administrator account, by name.
bool IsAdministratorName(const QString& name);

struct EmployeeSaveResult {
    enum Status { Saved, MissingName, MissingDepartment, MissingNumber, BadBasePay, BadAllowance, NameTaken, NumberTaken };
    Status status = Saved;
    QString message;  // the box to show; empty when saved
    int userid = 0;   // the saved row
    bool ok() const { return status == Saved; }
};

// The required fields, in the order they are checked: name, department, number; then the
// base pay and the allowance, which must be numbers the books hold (NumberInRange).
EmployeeSaveResult CheckEmployeeRequired(const Employee& e);

// A new employee with a new userid (NextUserId) and the given password hash. The texts
// are stored trimmed, the name plain (PlainName, core/util/names.h), pym is made from it. Refused when the name or the login number
// is taken (letter case ignored).
EmployeeSaveResult AddEmployee(Db& db, const Employee& e, const QString& passwordHash);
// Rewrites the row e.userid except its id and password; the same checks against the other
// employees.
EmployeeSaveResult ModifyEmployee(Db& db, const Employee& e);
// Removes the employee with the contact entries and rights in one transaction. Throws
// DbError; nothing is removed then. Posted documents and attendance keep the id.
void DeleteEmployee(Db& db, int userid);

// Contact entries.
struct EmployeeContact {
    int id = 0;  // ID of t_user_fz
    int userid = 0;
    QString name;  // the owner's name, copied when the entry is made
    QString bgdh, czdh, yddh, zzdh, email, xl, byyx, bz;
};

std::optional<EmployeeContact> LoadContact(Db& db, int id);
// Stores a new entry (texts trimmed) and returns its ID.
int AddContact(Db& db, const EmployeeContact& c);
// Rewrites the eight fields bgdh to bz of entry c.id; owner and name stay.
void ModifyContact(Db& db, const EmployeeContact& c);
void DeleteContact(Db& db, int id);
// Items of the education box.
QStringList EducationLevels();


enum class EmployeeSearch { Pinyin = 0, Code = 1, Name = 2 };
// The texts of the search-mode box, in EmployeeSearch order.
QStringList EmployeeSearchModes();

// Every employee. The list and the print data never carry the password hash.
ListSql EmployeeListAll();
ListSql EmployeeListSearch(EmployeeSearch mode, bool fuzzy, const QString& text);
// The employees of a department and of every department below it; 全部 lists everyone.
ListSql EmployeeListOfDepartment(const QString& department);
// The print data of the employee table (the list's columns).
ListSql EmployeePrintData();
ListSql ContactsOf(int userid);
ListSql AllContacts();

// The operator changes the own password. Passwords are compared and stored trimmed; the
// new one is stored as a hash.
struct PasswordChangeResult {
    enum Status { Changed, WrongOld, Mismatch };
    Status status = WrongOld;
    QString message;
};
PasswordChangeResult ChangePassword(Db& db, int userid, const QString& oldPassword, const QString& newPassword,
                                    const QString& repeated);

// The employee picker's open modes and what a pick hands back.
enum class EmployeePickerMode {
    BuyRk = 1,
    List = 2,  // menu 用户管理: maintenance, a pick does nothing
    BuyTh = 3,
    SaleCk = 4,
    SaleTh = 5,
    CheckCk = 6,
    CheckRk = 7,
    Login = 8,
    Pos = 9,
    SaleLsTh = 10,
    YfjsDetail = 11,
    YsjsDetail = 12,
    StoreYd = 13,
    SaleDd = 14,
    BuyDd = 15,
    YdRk = 16,
    YdCk = 17,
    YhCq = 18,
    Dwjr = 19,
    Dwjc = 20,
    Qtsr = 21,
    Qtzc = 22,
    BillZk = 23,
    Attendance = 24,
};

// The rules of the employee list, each allowed or refused with the text to show.
// 修改 and 删除 of the named employee: the administrator stays as he is.
EntryCheck CheckEmployeeModify(const QString& name);
EntryCheck CheckEmployeeDelete(const QString& name);
// 权限: the check of the menu's 权限管理, which the administrator passes without the right.
// Throws DbError.
EntryCheck CheckRightsEditorEntry(Db& db, const Session& session);
// Keeping employees, contacts and departments: the menu entry checked 用户维护 before the
// list (mode 2) opened; a picker checks it at each operation. Throws DbError.
EntryCheck CheckEmployeeMaintenance(Db& db, const Session& session, EmployeePickerMode mode);

// The chosen employee. The opener puts it into its own boxes (EmployeePickTarget).
struct EmployeeChoice {
    int userid = 0;
    QString userbh;
    QString name;
};

// Per mode: what the opener takes from the choice and where it puts it.
struct EmployeePickTarget {
    enum Returns { Nothing, Name, NumberAndName };
    Returns returns = Nothing;
    bool bare = false;   // no tree, no maintenance buttons
    QString opener;      // the opener's class
    QString valueBox;    // gets the name (Name) or the number (NumberAndName)
    QString nameLabel;   // NumberAndName: gets the name
    QString focusBox;    // focused afterwards; empty: the opener's focus stays
};

// Unknown modes return nothing.
EmployeePickTarget EmployeePickTargetOf(int mode);
// The attendance opener's notice after a pick.
QString AttendanceNotice(const QString& name);

// Every employee's number, or name, in the order of their ids (the attendance screen's
// boxes). Throws DbError.
QStringList EmployeeNumbers(Db& db);
QStringList EmployeeNames(Db& db);
// The number of the employee of that name (names are unique), empty when there is none.
// Throws DbError.
QString EmployeeNumberOfName(Db& db, const QString& name);

}  // namespace syt
