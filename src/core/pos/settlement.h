#pragma once
// The arithmetic and the checks of the settlement dialog (零售结算): whole-order discount,
// amount due rounded half up to the cent, write-off of small change, the tenders (cash,
// bank card, the member's stored value) and the change. The boxes hold decimal texts; the
// dialog passes them here as it shows them.
//
// A cart may total below zero (goods brought back at the till, or an exchange that returns
// more than it sells): its due is paid back in cash. The card parts are money a card pays
// in, so they concern a due above zero only; the write-off lies between 0 and the due on
// either side; change is cash only, whatever the cards.

#include "core/data/db.h"

#include <QString>
#include <QVector>
#include <optional>

namespace syt::pos {

// 应收: the discounted total rounded half up to the cent, RoundHalfUp(d x total) / 100.
double AmountDue(double total, double discountPercent);
// The same as the box shows it: the shortest decimal text (11.63, 100).
QString AmountDueText(double total, double discountPercent);

// 整单折扣 when it is left: empty, "0" or above 100 become "100".
QString DiscountOnLeave(const QString& text);
// The cash still due once the write-off and the card parts are taken off: due - writeOff -
// bankCard - storedValue, never below 0 on a due above zero, "%.2f"; on a due below zero the
// cash paid back, due - writeOff (no card pays it). 实收 shows it until the cashier types
// 实收, so that a sale paid by card alone shows no change.
QString CashStillDue(double due, double writeOff, double bankCard, double storedValue);
// 找零: the cash handed over less the cash still due, to the cent; the text "%.2f". Where the
// card parts fit what is due it is cash + bank card + stored value + write-off - due; a card
// part beyond the due gives no change (CardPartOverDue refuses it).
double ChangeOf(double cash, double bankCard, double storedValue, double writeOff, double due);
QString ChangeText(double cash, double bankCard, double storedValue, double writeOff, double due);

// After a change of 整单折扣: the card parts the cashier typed (充值卡, then 银联卡 in what is
// left) each stay while they still fit the new due, else become 0 and the notice says so;
// 实收 makes up the rest (CashStillDue; the due's own text when no card part stays).
struct TendersAfterDiscount {
    double storedValue = 0;
    double bankCard = 0;
    QString cash;    // 实收
    QString notice;  // empty when every typed part stayed
};
TendersAfterDiscount TendersForNewDue(double due, const QString& dueText, double typedStoredValue, double typedBankCard);

// The dialog's figures, read from its boxes (an empty box counts as 0).
struct Tender {
    double total = 0;        // 合计
    double discount = 100;   // 整单折扣, percent
    double due = 0;          // 应收
    double writeOff = 0;     // 手动抹零金额
    double storedValue = 0;  // 充值卡
    double bankCard = 0;     // 银联卡
    double cash = 0;         // 实收
    double change = 0;       // 找零
};

// What the customer pays, worked out from what the cashier entered (合计, 整单折扣, 抹零 and
// the tenders): the one computation behind the dialog's boxes and the posting, so that the
// sale posts the figures the dialog showed.
struct Settled {
    double due = 0;       // 应收: AmountDue(total, discount), to the cent
    double discount = 0;  // 合计 - 应收, the header's zkje
    double change = 0;    // 找零: cash + bank card + stored value + write-off - due, to the cent
};
Settled Settle(const Tender& entered);

// Splits money that is paid to the cent over lines whose amounts have more digits: each
// line keeps its amount (six decimals) and the line of the largest amount takes the
// difference (at most a cent), so that the lines add up to paid exactly. Lines that cannot
// take it (eligible false, a deleted goods) keep their amounts; none eligible: unchanged.
QVector<double> SpreadToTheCent(const QVector<double>& amounts, const QVector<bool>& eligible, double paid);

// A box's text as a number: "" is 0; none for a text that is no number.
std::optional<double> TenderBoxValue(const QString& text);

// The checks of 结算, in order: an unreadable figure (UnreadableTender), a tender with a
// fraction of a cent (TenderOffTheCent), a negative bank card or stored-value part, a
// write-off outside 0 to the due (WriteOffOutsideDue), a refund paid back otherwise than due
// (RefundOffDue), change below 0, a card part above what is still due (CardPartOverDue),
// then the stored value against the till's card.
// Refused: the message and the box to focus; nothing is posted.
struct TenderRefusal {
    enum Field { Cash, StoredValue, BankCard, WriteOff };
    Field field = Cash;
    QString message;
};
// cardTypedLast: the card box (StoredValue or BankCard) the cashier typed last.
std::optional<TenderRefusal> CheckTender(Db& db, const Tender& t, const QString& card,
                                         TenderRefusal::Field cardTypedLast = TenderRefusal::BankCard);
// The same checks but the stored value against the card, which needs the database: the one
// rule of the figures, for the dialog and the posting alike.
std::optional<TenderRefusal> CheckTenderFigures(const Tender& t, TenderRefusal::Field cardTypedLast = TenderRefusal::BankCard);
// What the dialog says while the cashier types: a write-off outside 0 to the due, or a card
// part above what is still due, as 结算 would refuse it; none while the figures can stand.
std::optional<TenderRefusal> TypedTenderRefusal(const Tender& t, TenderRefusal::Field cardTypedLast);

// 抹零 lies between 0 and the due, on the due's side of zero: a write-off beyond the due
// would pay change out of nothing, one of the other sign would charge more than is due.
std::optional<TenderRefusal> WriteOffOutsideDue(const Tender& t);

// Change is cash only: a stored-value or bank card part may not exceed what is still due,
// 应收 less 抹零 and the other card part, or the card would pay the rest out over the counter
// (充值卡 12.50 on 11.88 is refused, not 0.62 in change). A due at or below zero leaves
// nothing for a card: no part is fine, any part is refused, below zero as money that is paid
// back in cash alone. The refusal names the box, the one typed last (cardTypedLast) when both
// hold a part.
std::optional<TenderRefusal> CardPartOverDue(const Tender& t, TenderRefusal::Field cardTypedLast = TenderRefusal::BankCard);

// A cart below zero is money paid back, in cash: 实收 is then what goes to the customer, as a
// negative figure, and must be the due less the write-off exactly. Paying back more is
// refused as such; so is paying back less, since no record would keep what the customer is
// still owed (a smaller refund on purpose is a write-off, which the books keep). Change has
// no place on a refund. None on a due at or above zero.
std::optional<TenderRefusal> RefundOffDue(const Tender& t);

// A figure of the dialog that is no number the books hold (NaN, infinite, beyond
// ±kNumberLimit), which nothing may post: the refusal naming its box.
std::optional<TenderRefusal> UnreadableTender(const Tender& t);

// A tender (实收, 银联卡, 充值卡, 手动抹零金额) with a fraction of a cent, which no till can
// hand over and the books would keep as a sum that never adds up: the refusal naming its box.
std::optional<TenderRefusal> TenderOffTheCent(const Tender& t);

}  // namespace syt::pos
