#pragma once
// Settlement of open bills (应付结算 / 应收结算): an amount booked against one open bill of
// the purchase or the sales side. One settlement moves the bill and its document header,
// the partner's settled and open totals, writes one ledger row and one cash-book row and
// moves the account, all in one transaction.
//
//     SettlementEntry e{Side::Payable, billId, account, handler, amountText, remark, date};
//     const SettlementDone done = SettleBill(db, e);   // throws posting::Refusal on a check

#include "core/data/db.h"
#include "core/posting/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace syt::finance {

// What settling a bill books, by the bill's kind and the sign of its open amount.
struct SettlementRule {
    QString ledgerYwlx;     // ywlx of the ledger row: the bill's kind, "调价收入" for a price
                            // adjustment downwards
    posting::Direction direction;    // the money into or out of the account
    QString szxm;           // cash-book item
};
// None for a kind the side does not settle.
std::optional<SettlementRule> SettlementRuleOf(posting::Side side, const QString& ywlx, Money wjs);

// The most a settlement of the bill may book: its open amount, as a positive number.
Money SettlementLimit(const posting::OpenBill& bill);

// The open bills of a side, as the settlement screen lists them.
QString OpenBillsStatement(posting::Side side);

// The amount box after a click on a bill: its open amount as a plain number ("80", "2.65"),
// positive for the bills whose open amount is below zero.
QString OpenAmountText(Money wjs);

struct SettlementEntry {
    posting::Side side = posting::Side::Payable;
    qint64 billId = 0;  // row of t_yfjs_detail / t_ysjs_detail
    QString account;    // 应付账户 / 应收账户
    QString handler;    // 经办人
    QString amount;     // 结算金额 as typed
    QString remark;     // 摘要
    QDate date;         // 发生日期; invalid: today
};

struct SettlementDone {
    posting::OpenBill bill;         // as it is after the settlement
    bool cleared = false;  // nothing of it is open any more and it left the list
    int jsbseqid = 0;
};

// The refusals, each with the box to focus (posting::Refusal, EntryField Account, Handler
// or Settled), in the order the screen checks them:
//   "请选择有效【应付账户】" / "请选择有效【应收账户】" (empty, or no such account)
//   "请选择有效【经办人】" (empty, or no such employee)
//   "请输入有效结算金额,(提示:请输入正数)" (empty, not a number, or not above 0)
//   "结算金额只能精确到分（最多两位小数），请重新输入" (a fraction of a cent)
//   "结算金额超出票据未结算金额，请重新输入结算金额"
// A bill that is gone (settled meanwhile elsewhere) is refused with
// "这张票据已经结清或已被删除，请重新选择". None for a bill of a kind the side does not
// settle: nothing is written. Throws on a database failure after rolling everything back.
std::optional<SettlementDone> SettleBill(Db& db, const SettlementEntry& entry);

// Texts of the screen.
QString SettlementAccountRefusal(posting::Side side);
QString SettlementHandlerRefusal();
QString SettlementAmountRefusal();
QString SettlementOffTheCentRefusal();
QString SettlementLimitRefusal();
QString SettlementDoneText();  // "结算成功！"

}  // namespace syt::finance
