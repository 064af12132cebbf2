/*
 * Posts money vouchers without a trading document. Each of the eight kinds maps to a ledger kind,
 * business type, direction and cash-book item through a fixed rule table, and to a screen that
 * sets the order in which its boxes are checked. PostVoucher runs every check inside one posting
 * transaction, so a Refusal thrown by any check undoes everything written before it. Once the
 * checks pass, it takes one settle sequence number and writes, in order, the ledger row, the
 * partner's payable totals, the cash-book row and the account movement, all tied together by that
 * number.
 */
#include "core/finance/vouchers.h"

#include "core/masterdata/partners.h"
#include "core/posting/posting.h"
#include "core/shell/keys.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"

namespace syt::finance {

using namespace posting;

namespace {

const QString kPartnerRefusal = QStringLiteral("请选择有效【对方单位】");
const QString kHandlerRefusal = QStringLiteral("请选择有效【经办人】");
const QString kAccountRefusal = QStringLiteral("请选择有效【账户】");
const QString kAmountRefusal = QStringLiteral("请输入操作金额");

// The pseudo partner of deposits and withdrawals, made on first use.
qint64 accountPartner(Db& db)
{
    return EnsureFixedPartner(db, {AccountPartnerName(), AccountPartnerClass(), QStringLiteral("财务临时账号,勿删")});
}

void checkHandler(const QString& handler)
{
    if (handler.isEmpty())
        throw Refusal(EntryField::Handler, kHandlerRefusal);
}

qint64 checkPartner(Db& db, const QString& partner)
{
    // An empty name is refused without a lookup, and any id of 0 that FindPartner returns is
    // refused the same way.
    const qint64 id = partner.isEmpty() ? 0 : FindPartner(db, partner);
    if (id == 0)
        throw Refusal(EntryField::Partner, kPartnerRefusal);
    return id;
}

void checkAccount(Db& db, const QString& account, const QString& refusal)
{
    if (account.isEmpty() || !AccountExists(db, account))
        throw Refusal(EntryField::Account, refusal);
}

// Only 0 is refused: a negative amount books with its sign.
Money checkAmount(const QString& text, const QString& refusal)
{
    bool ok = false;
    const double a = StrToFloat(text.trimmed(), &ok);
    // A failed parse and a zero share the caller's refusal text, so "abc" and "0" give the same
    // message.
    if (!ok || a == 0)
        throw Refusal(EntryField::Settled, refusal);
    // A fraction of a cent, such as "1.005", is refused with this fixed text whatever the caller's
    // text was.
    if (!WholeCents(a))
        throw Refusal(EntryField::Settled, QStringLiteral("金额只能精确到分（最多两位小数），请重新输入"));
    return Money::Shown(a);
}

}  // namespace

const VoucherRule& VoucherRuleOf(VoucherKind kind)
{
    static const VoucherRule rules[] = {
        {QStringLiteral("存入"), QStringLiteral("银行存取"), Direction::In, QStringLiteral("账户存入")},
        {QStringLiteral("取出"), QStringLiteral("银行存取"), Direction::Out, QStringLiteral("账户取出")},
        {QStringLiteral("借入"), QStringLiteral("对外借入"), Direction::In, QStringLiteral("账户借入")},
        {QStringLiteral("还款"), QStringLiteral("对外借入"), Direction::Out, QStringLiteral("账户还款")},
        {QStringLiteral("收回"), QStringLiteral("对外借出"), Direction::In, QStringLiteral("账户收款")},
        {QStringLiteral("借出"), QStringLiteral("对外借出"), Direction::Out, QStringLiteral("账户借出")},
        {QStringLiteral("收入"), QStringLiteral("其它收入"), Direction::In, QStringLiteral("其它收入")},
        {QStringLiteral("支出"), QStringLiteral("其它支出"), Direction::Out, QStringLiteral("其它支出")},
    };
    // The table is indexed by the enum's value, so its rows must keep VoucherKind's declaration
    // order: Collect is 4, which gives the fifth row, "收回".
    return rules[int(kind)];
}

VoucherScreen VoucherScreenOf(VoucherKind kind)
{
    switch (kind) {
    case VoucherKind::Deposit:
    case VoucherKind::Withdrawal:
        return VoucherScreen::YhCq;
    case VoucherKind::Borrow:
    case VoucherKind::Repay:
        return VoucherScreen::Dwjr;
    case VoucherKind::Collect:
    case VoucherKind::Lend:
        return VoucherScreen::Dwjc;
    case VoucherKind::OtherIncome:
        return VoucherScreen::Qtsr;
    case VoucherKind::OtherExpense:
        // OtherExpense falls through to the return after the switch, so every enum value returns a
        // screen without needing a default.
        break;
    }
    return VoucherScreen::Qtzc;
}

QVector<VoucherKind> VoucherKindsOf(VoucherScreen screen)
{
    switch (screen) {
    case VoucherScreen::YhCq:
        return {VoucherKind::Deposit, VoucherKind::Withdrawal};
    case VoucherScreen::Dwjr:
        return {VoucherKind::Borrow, VoucherKind::Repay};
    case VoucherScreen::Dwjc:
        // Lend is listed before Collect, the reverse of the rule table, so Lend is the kind preset
        // on this screen.
        return {VoucherKind::Lend, VoucherKind::Collect};
    case VoucherScreen::Qtsr:
        return {VoucherKind::OtherIncome};
    case VoucherScreen::Qtzc:
        break;
    }
    return {VoucherKind::OtherExpense};
}

bool IsVoucherBusinessType(const QString& ywlx)
{
    // The loop relies on OtherExpense being the last kind, so a kind added after it would never be
    // checked.
    for (int k = 0; k <= int(VoucherKind::OtherExpense); ++k)
        if (VoucherRuleOf(VoucherKind(k)).ywlx == ywlx)
            return true;
    return false;
}

QString AccountPartnerName()
{
    return QStringLiteral("账户往来");
}

QString AccountPartnerClass()
{
    return QStringLiteral("期初新增");
}

QString VoucherDoneText()
{
    return QStringLiteral("操作成功");
}

QString VoucherFailureText()
{
    return QStringLiteral("操作失败");
}

VoucherDone PostVoucher(Db& db, const VoucherEntry& e)
{
    const VoucherRule& rule = VoucherRuleOf(e.kind);
    const VoucherScreen screen = VoucherScreenOf(e.kind);
    const QString partner = e.partner.trimmed();
    const QString account = e.account.trimmed();
    const QString handler = e.handler.trimmed();
    return PostingTransaction(db, [&] {
        VoucherDone done;
        Money a;
        // The three groups check their boxes in different orders, and the first check that fails
        // decides which box gets focus.
        switch (screen) {
        case VoucherScreen::YhCq: {
            const bool in = e.kind == VoucherKind::Deposit;
            checkHandler(handler);
            checkAccount(db, account, in ? QStringLiteral("请选择有效【存入账户】") : QStringLiteral("请选择有效【取出账户】"));
            a = checkAmount(e.amount, in ? QStringLiteral("请输入存入金额") : QStringLiteral("请输入取出金额"));
            // The pseudo partner is fetched only after all three checks pass, so a refused deposit
            // never reaches it.
            done.companyid = accountPartner(db);
            break;
        }
        case VoucherScreen::Dwjr:
        case VoucherScreen::Dwjc:
            done.companyid = checkPartner(db, partner);
            checkHandler(handler);
            checkAccount(db, account, kAccountRefusal);
            a = checkAmount(e.amount, kAmountRefusal);
            break;
        case VoucherScreen::Qtsr:
        case VoucherScreen::Qtzc:
            checkHandler(handler);
            done.companyid = checkPartner(db, partner);
            checkAccount(db, account, kAccountRefusal);
            a = checkAmount(e.amount, kAmountRefusal);
            break;
        }
        // checkHandler refuses only an empty name, so an unknown name still reaches this lookup
        // and is booked with whatever it returns.
        const int jbrid = FindHandler(db, handler);

        const QDateTime now = Now();
        // An invalid date books today: fsrq is the day at midnight, while czrq keeps the actual
        // time of posting.
        const QDate day = e.date.isValid() ? e.date : now.date();
        const QString fsrq = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        const QString czrq = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const int userid = Session::current().userid;
        const QString remark = e.remark.trimmed();
        // This one number links the ledger row and the cash-book row of the same voucher.
        done.jsbseqid = NextSettleSeq(db);

        SettlementRow row;
        row.jslx = rule.jslx;
        row.ywlx = rule.ywlx;
        row.companyid = done.companyid;
        row.amount = a;
        // A voucher settles itself in full: amount, jsamount and yjs are all a and wjs is zero, so
        // no bill is left open.
        row.jsamount = a;
        row.yjs = a;
        row.wjs = Money();
        row.userid = userid;
        row.jbrid = jbrid;
        row.fsrq = fsrq;
        row.czrq = czrq;
        row.jsbseqid = done.jsbseqid;
        row.bz = remark;
        AppendSettlementRow(db, row);

        // Every voucher moves the partner's payable total and its settled part.
        const Money s = rule.direction == Direction::In ? a : -a;
        // A withdrawal of 50 moves the total and the settled part by -50 each. A deposit typed as
        // -20 moves them by -20.
        MovePartnerTotals(db, done.companyid, Side::Payable, s, s, Money());

        CashBookRow cash;
        cash.direction = rule.direction;
        cash.szxm = rule.szxm;
        cash.jsbseqid = done.jsbseqid;
        cash.companyid = done.companyid;
        cash.money = a;
        cash.account = account;
        cash.jbrid = jbrid;
        cash.amount = a;
        cash.userid = userid;
        cash.fsrq = fsrq;
        cash.kprq = czrq;
        cash.bz = remark;
        AppendCashBookRow(db, cash);

        // The raw amount is passed together with the direction, so the sign is applied here rather
        // than negated beforehand as it was for the partner totals.
        ApplyAccountMovement(db, account, a, rule.direction);
        return done;
    });
}

}  // namespace syt::finance
