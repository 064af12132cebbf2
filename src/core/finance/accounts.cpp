/*
 * Checks and stores money accounts in t_yh_detail so that amount always equals qcje + sr - zc. It
 * also maps the account picker's open modes to the form and boxes that receive the chosen name.
 * checkInput trims and parses the editor's text before any transaction opens. Add and modify then
 * open a Transaction, check the name against other rows, write and commit. A rename also rewrites
 * the srzh and zczh columns of t_sz_detail in the same transaction, and deletion runs
 * CheckAccountDelete again inside its own transaction.
 */
#include "core/finance/accounts.h"

#include "core/posting/money.h"
#include "core/posting/posting.h"
#include "core/util/numbers.h"

#include <QHash>

namespace syt::finance {

using namespace posting;

namespace {

// The editor's input after trimming and parsing; opening stays 0 when the box was empty.
struct Checked {
    QString name;
    double opening = 0;
};

// Throws a Refusal naming the box to focus. The name is refused when it is empty after trimming.
// The opening amount is refused when it is not a number, or when it is not whole cents (for
// example "12.345"). An opening of " 12.5 " becomes 12.5.
Checked checkInput(const AccountInput& in)
{
    Checked c;
    c.name = in.name.trimmed();
    if (c.name.isEmpty())
        throw Refusal(EntryField::Account, QStringLiteral("请输入账户名称"));
    const QString opening = in.opening.trimmed();
    if (!opening.isEmpty()) {
        bool ok = false;
        c.opening = StrToFloat(opening, &ok);
        if (!ok)
            throw Refusal(EntryField::Settled, QStringLiteral("期初金额“%1”不是有效的金额，请重新输入").arg(opening));
        if (!WholeCents(c.opening))
            throw Refusal(EntryField::Settled, QStringLiteral("期初金额只能精确到分（最多两位小数），请重新输入"));
    }
    return c;
}

// Another account of the name (letter case ignored) than the one with id except.
void refuseTakenName(Db& db, const QString& name, qint64 except)
{
    // AddAccount passes 0 as except, so any existing row with the name counts. ModifyAccount
    // passes the account's own id, so the account may keep its name.
    if (db.scalar(QStringLiteral("select 1 from t_yh_detail where yhname=:a and ID<>:id"),
                  {{QStringLiteral(":a"), name}, {QStringLiteral(":id"), except}})
            .isValid())
        throw Refusal(EntryField::Account, QStringLiteral("账户名称“%1”已经存在，请输入其它名称").arg(name));
}

// A case-insensitive comparison with CashAccountName.
bool isCash(const QString& name)
{
    return name.compare(CashAccountName(), Qt::CaseInsensitive) == 0;
}

bool hasCashBookRows(Db& db, const QString& name)
{
    // :a is bound once and used in both halves. A row naming the account as either the income
    // account (srzh) or the expense account (zczh) is enough, and limit 1 stops at the first.
    return db.scalar(QStringLiteral("select 1 from t_sz_detail where srzh=:a union all "
                                    "select 1 from t_sz_detail where zczh=:a limit 1"),
                     {{QStringLiteral(":a"), name}})
        .isValid();
}

}  // namespace

bool AccountModePicks(int mode)
{
    // Modes 2 through 15 pick. 1 (List) and any value outside that range do not.
    return mode >= int(AccountPickerMode::BuyRk) && mode <= int(AccountPickerMode::BillZk);
}

AccountPickTarget AccountPickTargetOf(int mode)
{
    // Built once, on first call. Keys 2 to 15 match AccountPickerMode; the third field is empty
    // for the purchase and sales modes 2 to 5.
    static const QHash<int, AccountPickTarget> targets = {
        {2, {QStringLiteral("Tt_buy_rk"), QStringLiteral("cxtxtdt5"), QString()}},
        {3, {QStringLiteral("Tt_buy_th"), QStringLiteral("cxtxtdt5"), QString()}},
        {4, {QStringLiteral("Tt_sale_ck"), QStringLiteral("cxtxtdt5"), QString()}},
        {5, {QStringLiteral("Tt_sale_th"), QStringLiteral("cxtxtdt5"), QString()}},
        {6, {QStringLiteral("Tt_yfjs_detail"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxtxtdt3")}},
        {7, {QStringLiteral("Tt_ysjs_detail"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxtxtdt3")}},
        {8, {QStringLiteral("Tt_yd_rk"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxtxtdt4")}},
        {9, {QStringLiteral("Tt_yd_ck"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxtxtdt4")}},
        {10, {QStringLiteral("Tt_dwjr"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxclcdt3")}},
        {11, {QStringLiteral("Tt_dwjc"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxclcdt3")}},
        {12, {QStringLiteral("Tt_qtsr"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxclcdt3")}},
        {13, {QStringLiteral("Tt_qtzc"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxclcdt3")}},
        {14, {QStringLiteral("Tt_yh_cq"), QStringLiteral("cxtxtdt1"), QStringLiteral("cxclcdt1")}},
        {15, {QStringLiteral("Tt_bill_zk"), QStringLiteral("cxtxtdt5"), QStringLiteral("cxtxtdt5")}},
    };
    // A mode not in the table, such as 1, gives a target whose three strings are empty.
    return targets.value(mode);
}

QString AccountListStatement()
{
    return QStringLiteral("select * from t_yh_detail");
}

std::optional<Account> LoadAccount(Db& db, qint64 id)
{
    Query q(db, QStringLiteral("select ID, yhname, qcje, sr, zc, amount, bz from t_yh_detail where ID=:id"));
    q.bind(QStringLiteral(":id"), id).exec();
    // No row with that ID gives nullopt, which the modify and delete paths turn into "该账户已被删除".
    if (!q.next())
        return std::nullopt;
    Account a;
    a.id = q.toInt64(QStringLiteral("ID"));
    a.yhname = q.str(QStringLiteral("yhname"));
    a.qcje = q.dbl(QStringLiteral("qcje"));
    a.sr = q.dbl(QStringLiteral("sr"));
    a.zc = q.dbl(QStringLiteral("zc"));
    a.amount = q.dbl(QStringLiteral("amount"));
    a.bz = q.str(QStringLiteral("bz"));
    return a;
}

// The name is checked inside the transaction, just before the insert. The new row starts with sr
// and zc at 0 and amount equal to the opening amount, so the balance rule holds from the start.
// The id is read before commit.
qint64 AddAccount(Db& db, const AccountInput& in)
{
    const Checked c = checkInput(in);
    Transaction t(db);
    refuseTakenName(db, c.name, 0);
    db.exec(QStringLiteral("insert into t_yh_detail(yhname, qcje, sr, zc, amount, bz) values(:n, :q, 0, 0, :q, :bz)"),
            {{QStringLiteral(":n"), c.name}, {QStringLiteral(":q"), c.opening}, {QStringLiteral(":bz"), in.bz}});
    const qint64 id = db.lastInsertId();
    t.commit();
    return id;
}

// Raising the opening amount from 100 to 150 moves amount by +50 through CentsAdded, leaving sr
// and zc alone. The update is written only after the account is loaded, the cash-name check and
// the duplicate-name check, all inside one transaction.
void ModifyAccount(Db& db, qint64 id, const AccountInput& in)
{
    const Checked c = checkInput(in);
    Transaction t(db);
    const std::optional<Account> old = LoadAccount(db, id);
    if (!old)
        throw Refusal(EntryField::None, QStringLiteral("该账户已被删除"));
    // An exact string comparison, so a change of letter case alone counts as a rename and is
    // carried to the cash book.
    const bool renamed = c.name != old->yhname;
    // Only renaming away from the cash account is refused here, using the old name.
    if (renamed && isCash(old->yhname))
        throw Refusal(EntryField::Account, QStringLiteral("“现金”账户不能改名"));
    refuseTakenName(db, c.name, id);
    // The balance moves with the opening amount, so that amount = qcje + sr - zc holds, in
    // whole cents as every movement keeps it.
    db.exec(QStringLiteral("update t_yh_detail set yhname=:n, amount=%1, qcje=:q, bz=:bz where ID=:id")
                .arg(CentsAdded(QStringLiteral("amount"), QStringLiteral("(:q-coalesce(qcje,0))"))),
            {{QStringLiteral(":n"), c.name},
             {QStringLiteral(":q"), c.opening},
             {QStringLiteral(":bz"), in.bz},
             {QStringLiteral(":id"), id}});
    // Cash-book rows name their accounts by text. Both columns are rewritten, so that rows booked
    // under the old name stay with this account and hasCashBookRows still finds them.
    if (renamed) {
        const Params p{{QStringLiteral(":new"), c.name}, {QStringLiteral(":old"), old->yhname}};
        db.exec(QStringLiteral("update t_sz_detail set srzh=:new where srzh=:old"), p);
        db.exec(QStringLiteral("update t_sz_detail set zczh=:new where zczh=:old"), p);
    }
    t.commit();
}

// Checks run in order: the account is missing, it is the cash account, or it has cash-book rows.
// The first that applies is the refusal reported.
EntryCheck CheckAccountDelete(Db& db, qint64 id)
{
    const std::optional<Account> a = LoadAccount(db, id);
    if (!a)
        return EntryCheck::refuse(QStringLiteral("该账户已被删除"));
    if (isCash(a->yhname))
        return EntryCheck::refuse(QStringLiteral("\"现金\"账户不能删除"));
    if (hasCashBookRows(db, a->yhname))
        return EntryCheck::refuse(QStringLiteral("账户\"%1\"已有收支记录，不能删除").arg(a->yhname));
    return EntryCheck::allow();
}

QString AccountDeleteQuestion(const QString& name)
{
    return QStringLiteral("确定删除账户\"%1\"信息吗?").arg(name);
}

// The check runs again inside the transaction that deletes, so a cash-book row added since the
// UI's check still blocks the delete.
void DeleteAccount(Db& db, qint64 id)
{
    Transaction t(db);
    const EntryCheck check = CheckAccountDelete(db, id);
    if (!check.allowed)
        throw Refusal(EntryField::None, check.refusal);
    db.exec(QStringLiteral("delete from t_yh_detail where ID=:id"), {{QStringLiteral(":id"), id}});
    t.commit();
}

}  // namespace syt::finance
