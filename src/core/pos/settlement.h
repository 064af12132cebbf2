#pragma once
// The arithmetic and the checks of the settlement dialog (零售结算): whole-order discount,
// amount due rounded half up to the cent, write-off of small change, the tenders (cash,
// bank card, the member's stored value) and the change. The boxes hold decimal texts; the
// dialog passes them here as it shows them.

#include "core/data/db.h"

#include <QString>
#include <optional>

namespace syt::pos {

// 应收: the discounted total rounded half up to the cent, RoundHalfUp(d x total) / 100.
double AmountDue(double total, double discountPercent);
// The same as the box shows it: the shortest decimal text (11.63, 100).
QString AmountDueText(double total, double discountPercent);

// 整单折扣 when it is left: empty, "0" or above 100 become "100".
QString DiscountOnLeave(const QString& text);
// 实收 after a write-off: due - writeOff, "%.2f".
QString CashAfterWriteOff(double due, double writeOff);
// 找零: cash + bank card + stored value + write-off - due, "%.2f".
QString ChangeText(double cash, double bankCard, double storedValue, double writeOff, double due);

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

// A box's text as a number: "" is 0; none for a text that is no number.
std::optional<double> TenderBoxValue(const QString& text);

// The checks of 结算, in order: an unreadable figure (UnreadableTender), a negative bank
// card or stored-value part, change below 0, then the stored value against the till's
// card. Refused: the message and the box to focus; nothing is posted.
struct TenderRefusal {
    enum Field { Cash, StoredValue, BankCard };
    Field field = Cash;
    QString message;
};
std::optional<TenderRefusal> CheckTender(Db& db, const Tender& t, const QString& card);

// A figure of the dialog that is no number the books hold (NaN, infinite, beyond
// ±kNumberLimit), which nothing may post: the refusal naming its box.
std::optional<TenderRefusal> UnreadableTender(const Tender& t);

}  // namespace syt::pos
