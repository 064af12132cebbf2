#pragma once
// The money vouchers: money that moves without a trading document. Five screens, eight
// kinds: deposit and withdrawal (账户存取, against the pseudo partner "账户往来"), borrowing
// and paying back (对外借入单), lending and collecting (对外借出单), other income (其它收入单)
// and other expense (其它支出单). A voucher writes one ledger row, the partner's payable
// total and settled pair, one cash-book row and the account in one transaction.
//
//     VoucherEntry e{VoucherKind::OtherIncome, partner, account, handler, amountText, remark, date};
//     PostVoucher(db, e);   // throws posting::Refusal on a check

#include "core/data/db.h"
#include "core/posting/money.h"

#include <QDate>
#include <QString>

namespace syt::finance {

enum class VoucherScreen { YhCq, Dwjr, Dwjc, Qtsr, Qtzc };

enum class VoucherKind {
    Deposit,       // 存入
    Withdrawal,    // 取出
    Borrow,        // 借入
    Repay,         // 还款
    Collect,       // 收回
    Lend,          // 借出
    OtherIncome,   // 收入
    OtherExpense,  // 支出
};

struct VoucherRule {
    QString jslx;         // ledger kind ("存入")
    QString ywlx;         // business type ("银行存取")
    posting::Direction direction;  // money into or out of the account
    QString szxm;         // cash-book item ("账户存入")
};
const VoucherRule& VoucherRuleOf(VoucherKind kind);
VoucherScreen VoucherScreenOf(VoucherKind kind);
// The kinds a screen books: the first one preset (rb1) and the second (rb2), or the one.
QVector<VoucherKind> VoucherKindsOf(VoucherScreen screen);
// The business types of all vouchers, which name no document.
bool IsVoucherBusinessType(const QString& ywlx);

// The pseudo partner of deposits and withdrawals, its class and memo.
QString AccountPartnerName();   // "账户往来"
QString AccountPartnerClass();  // "期初新增"

struct VoucherEntry {
    VoucherKind kind = VoucherKind::Deposit;
    QString partner;  // 对方单位; not used by deposits and withdrawals
    QString account;
    QString handler;
    QString amount;   // as typed; any sign, 0 refused
    QString remark;
    QDate date;       // invalid: today
};

struct VoucherDone {
    qint64 companyid = 0;
    int jsbseqid = 0;
};

// Books the voucher. Refusals (posting::Refusal with the box to focus), in the screen's
// order:
//   账户存取: "请选择有效【经办人】", "请选择有效【存入账户】"/"请选择有效【取出账户】",
//            "请输入存入金额"/"请输入取出金额";
//   借入/借出: "请选择有效【对方单位】", "请选择有效【经办人】", "请选择有效【账户】",
//            "请输入操作金额";
//   其它收入/支出: "请选择有效【经办人】", "请选择有效【对方单位】", "请选择有效【账户】",
//            "请输入操作金额".
// A partner or account name that names no record is refused like an empty box; a handler
// that is not found books handler 0. The first deposit or withdrawal creates "账户往来"
// (and its class) inside the same transaction.
VoucherDone PostVoucher(Db& db, const VoucherEntry& entry);

QString VoucherDoneText();     // "操作成功"
QString VoucherFailureText();  // "操作失败"

}  // namespace syt::finance
