#pragma once
// Money accounts (账户管理): the cash account "现金" and the shop's bank and other accounts.
// amount = qcje + sr - zc always: adding starts the balance at the opening amount, a change
// of the opening amount moves the balance by the same difference, and the postings move sr,
// zc and amount (core/posting/money.h).
//
// Names are unique (letter case ignored, as every posting finds its account by name).
// A rename carries the name to the cash-book rows booked under it, in the same transaction;
// an account that cash-book rows name cannot be deleted; "现金" is neither renamed nor
// deleted.

#include "core/data/db.h"
#include "core/shell/rights.h"

#include <QString>
#include <optional>

namespace syt::finance {

// Open modes of the account list Tt_yh_detail: 1 the list of the menu, every other mode the
// picker of one opener, which puts the chosen name into its account box.
enum class AccountPickerMode {
    List = 1,
    BuyRk = 2,
    BuyTh = 3,
    SaleCk = 4,
    SaleTh = 5,
    YfjsDetail = 6,
    YsjsDetail = 7,
    YdRk = 8,
    YdCk = 9,
    Dwjr = 10,
    Dwjc = 11,
    Qtsr = 12,
    Qtzc = 13,
    YhCq = 14,
    BillZk = 15,
};
bool AccountModePicks(int mode);

// Per picker mode: the opener, the box that receives the name and where the focus goes
// then (empty: it stays where the opener had it).
struct AccountPickTarget {
    QString opener;
    QString box;
    QString focusAfter;
};
AccountPickTarget AccountPickTargetOf(int mode);

// Open modes of the account editor Tt_yh_wh.
enum class AccountEditMode { Add = 1, Modify = 2 };

struct Account {
    qint64 id = 0;
    QString yhname;
    double qcje = 0;
    double sr = 0;
    double zc = 0;
    double amount = 0;
    QString bz;
};

// The account list and picker: every account.
QString AccountListStatement();
std::optional<Account> LoadAccount(Db& db, qint64 id);

// What the editor's boxes hold.
struct AccountInput {
    QString name;     // 账户名称
    QString opening;  // 期初金额; "" is 0
    QString bz;       // 摘要, stored as typed
};

// Add and modify own their transaction and throw posting::Refusal with the box to focus
// (EntryField::Account for the name, Settled for the opening amount):
//   "请输入账户名称", "期初金额“x”不是有效的金额，请重新输入",
//   "账户名称“x”已经存在，请输入其它名称", "“现金”账户不能改名".
// Returns the account's id.
qint64 AddAccount(Db& db, const AccountInput& input);
void ModifyAccount(Db& db, qint64 id, const AccountInput& input);

// Whether the account may be deleted; the refusal names why.
EntryCheck CheckAccountDelete(Db& db, qint64 id);
// The question before deleting: "确定删除账户\"x\"信息吗?" (caption "小提示").
QString AccountDeleteQuestion(const QString& name);
// Deletes after CheckAccountDelete, again inside the transaction; throws posting::Refusal
// with its refusal.
void DeleteAccount(Db& db, qint64 id);

}  // namespace syt::finance
