/*
 * Settles part or all of an open payable or receivable bill. SettleBill checks the entry and reads
 * the bill again inside one PostingTransaction. It then settles the bill, appends a settlement row
 * and a cash-book row, moves the account's balance and drops the open-bill row when the bill is
 * cleared. SettlementRuleOf decides from the bill's kind which ledger kind, cash direction and
 * szxm the rows take. The other functions supply the statement and message texts the settlement
 * form shows.
 */
#include "core/finance/settlement.h"

#include "core/posting/posting.h"
#include "core/shell/keys.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"

#include <cmath>

namespace syt::finance {

using namespace posting;

// None when the kind is unknown, has no money side, belongs to the other side, or has no settle
// rule. A bill with wjs -30 uses the kind's below-zero rule when it has one. An empty ledgerYwlx
// falls back to the bill's own kind.
std::optional<SettlementRule> SettlementRuleOf(Side side, const QString& ywlx, Money wjs)
{
    const KindEntry* kind = FindKind(ywlx);
    if (!kind || !kind->money || kind->money->side != side || !kind->settle)
        return std::nullopt;
    // A bill below zero settles by its kind's rule for it, where it has one (a price
    // adjustment downwards is money back).
    const SettleRule& rule = wjs < Money() && kind->settleBelowZero ? *kind->settleBelowZero : *kind->settle;
    return SettlementRule{rule.ledgerYwlx.isEmpty() ? ywlx : rule.ledgerYwlx, rule.direction, rule.szxm};
}

Money SettlementLimit(const OpenBill& bill)
{
    // Below-zero bills hold a negative wjs, so -30 allows a settlement of up to 30.
    return bill.wjs.abs();
}

QString OpenBillsStatement(Side side)
{
    return side == Side::Payable ? QStringLiteral("select * from t_yfjs_detail") : QStringLiteral("select * from t_ysjs_detail");
}

QString OpenAmountText(Money wjs)
{
    return FloatToStr(wjs.abs().value());
}

QString SettlementAccountRefusal(Side side)
{
    return side == Side::Payable ? QStringLiteral("请选择有效【应付账户】") : QStringLiteral("请选择有效【应收账户】");
}

QString SettlementHandlerRefusal()
{
    return QStringLiteral("请选择有效【经办人】");
}

QString SettlementAmountRefusal()
{
    return QStringLiteral("请输入有效结算金额,(提示:请输入正数)");
}

QString SettlementOffTheCentRefusal()
{
    return QStringLiteral("结算金额只能精确到分（最多两位小数），请重新输入");
}

QString SettlementLimitRefusal()
{
    return QStringLiteral("结算金额超出票据未结算金额，请重新输入结算金额");
}

QString SettlementDoneText()
{
    return QStringLiteral("结算成功！");
}

std::optional<SettlementDone> SettleBill(Db& db, const SettlementEntry& e)
{
    // Trimmed once, outside the transaction; the trimmed account name is the one booked and moved.
    const QString account = e.account.trimmed();
    const QString handler = e.handler.trimmed();
    const QString remark = e.remark.trimmed();
    // Everything the checks read is read again under the write lock, so that a bill settled
    // meanwhile at another workstation is never settled twice.
    return PostingTransaction(db, [&]() -> std::optional<SettlementDone> {
        if (account.isEmpty() || !AccountExists(db, account))
            throw Refusal(EntryField::Account, SettlementAccountRefusal(e.side));
        if (handler.isEmpty())
            throw Refusal(EntryField::Handler, SettlementHandlerRefusal());
        // A result of 0 is taken as no such handler.
        const int jbrid = FindHandler(db, handler);
        if (jbrid == 0)
            throw Refusal(EntryField::Handler, SettlementHandlerRefusal());
        bool number = false;
        const double typed = StrToFloat(e.amount.trimmed(), &number);
        // !(typed > 0) also refuses zero, negatives and NaN, since NaN fails every comparison.
        if (!number || !(typed > 0))
            throw Refusal(EntryField::Settled, SettlementAmountRefusal());
        if (!WholeCents(typed))
            throw Refusal(EntryField::Settled, SettlementOffTheCentRefusal());
        const Money a = Money::Shown(typed);

        const std::optional<OpenBill> before = LoadOpenBill(db, e.side, e.billId);
        if (!before)
            throw Refusal(EntryField::None, QStringLiteral("这张票据已经结清或已被删除，请重新选择"));
        // A kind with no rule returns nullopt without a refusal, after the account, handler and
        // amount checks have passed; nothing is written.
        const std::optional<SettlementRule> rule = SettlementRuleOf(e.side, before->ywlx, before->wjs);
        if (!rule)
            return std::nullopt;
        // Compared with the absolute open amount of the bill just read again, not the one the form
        // showed.
        if (a > SettlementLimit(*before))
            throw Refusal(EntryField::Settled, SettlementLimitRefusal());

        const QDateTime now = Now();
        // An invalid entry date means today. fsrq is that date at midnight, while czrq and the
        // cash book's kprq carry the current time.
        const QDate day = e.date.isValid() ? e.date : now.date();
        const QString fsrq = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        const QString czrq = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const int userid = Session::current().userid;

        SettlementDone done;
        // The bill returned after settling supplies the new yjs and wjs that the settlement row
        // records, so this call must come before the row is built.
        done.bill = SettleOpenBill(db, e.side, e.billId, a);
        // The same settlement number links the settlement row and the cash-book row written below.
        done.jsbseqid = NextSettleSeq(db);

        SettlementRow row;
        row.jslx = SettlementKind(e.side);
        row.ywlx = rule->ledgerYwlx;
        row.bseqid = done.bill.bseqid;
        row.companyid = done.bill.companyid;
        row.companyinfo = done.bill.companyinfo;
        row.amount = done.bill.amount;
        row.jsamount = a;
        row.yhje = Money();
        row.yjs = done.bill.yjs;
        row.wjs = done.bill.wjs;
        row.userid = userid;
        row.jbrid = jbrid;
        row.fsrq = fsrq;
        row.czrq = czrq;
        row.jsbseqid = done.jsbseqid;
        row.bz = remark;
        AppendSettlementRow(db, row);

        CashBookRow cash;
        cash.direction = rule->direction;
        cash.szxm = rule->szxm;
        cash.jsbseqid = done.jsbseqid;
        cash.companyid = done.bill.companyid;
        cash.money = a;
        cash.account = account;
        cash.jsfs = QString(QLatin1String(""));
        cash.jbrid = jbrid;
        cash.amount = done.bill.amount;
        cash.bseqid = done.bill.bseqid;
        cash.yhje = Money();
        cash.userid = userid;
        cash.fsrq = fsrq;
        cash.kprq = czrq;
        cash.bz = remark;
        AppendCashBookRow(db, cash);

        // Moves the account by the settled amount in the rule's direction, the same direction the
        // cash-book row carries.
        ApplyAccountMovement(db, account, a, rule->direction);
        // Runs last, after both rows and the account movement are written; cleared reports whether
        // the open-bill row was dropped.
        done.cleared = DropSettledOpenBill(db, e.side, e.billId);
        return done;
    });
}

}  // namespace syt::finance
