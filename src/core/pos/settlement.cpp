/*
 * Works out what the settlement dialog shows and what the posting books, and decides which figures
 * may stand. AmountDue rounds the discounted total to the cent. Settle builds the due, the
 * discount and the change from it, and its change uses the same cashDueCents as CashStillDue, so
 * the change and 实收 boxes agree. The figures are compared in whole cents (Cents) rather than as
 * doubles. The checks run in a fixed order and return the first refusal. CheckTenderFigures needs
 * no database; CheckTender adds the stored-value check against the card.
 */
#include "core/pos/settlement.h"

#include "core/pos/member_sale.h"
#include "core/util/numbers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace syt::pos {

double AmountDue(double total, double discountPercent)
{
    // The percent times the total is in cents, so the rounding lands on a whole cent: total 12.25
    // at 95 gives 1163.75, rounded half up to 1164, so 11.64.
    return double(RoundHalfUp(discountPercent * total)) / 100;
}

QString AmountDueText(double total, double discountPercent)
{
    return FloatToStr(AmountDue(total, discountPercent));
}

Settled Settle(const Tender& t)
{
    Settled s;
    s.due = AmountDue(t.total, t.discount);
    // Round6 drops the float noise of the subtraction: 12.25 - 11.64 gives 0.61, the header's
    // zkje.
    s.discount = Round6(t.total - s.due);
    s.change = ChangeOf(t.cash, t.bankCard, t.storedValue, t.writeOff, s.due);
    return s;
}

QVector<double> SpreadToTheCent(const QVector<double>& amounts, const QVector<bool>& eligible, double paid)
{
    QVector<double> out;
    double sum = 0;
    int largest = -1;
    for (int i = 0; i < amounts.size(); ++i) {
        out << Round6(amounts[i]);
        sum += out.last();
        // The largest amount is taken by absolute value, so a negative line such as a return can
        // take the difference; on a tie the first line keeps it. eligible.value(i) is false past
        // the end of the flags.
        if (eligible.value(i) && (largest < 0 || std::abs(out[i]) > std::abs(out[largest])))
            largest = i;
    }
    // The sum covers every line, eligible or not, so only the chosen line moves. Three lines of
    // 3.333333 paid as 10.00 sum to 9.999999, and the first line becomes 3.333334.
    if (largest >= 0)
        out[largest] = Round6(out[largest] + (paid - sum));
    return out;
}

QString DiscountOnLeave(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double d = StrToFloat(t, &ok);
    // Any other readable text is returned exactly as typed, surrounding spaces included.
    if (t.isEmpty() || !ok || d == 0 || d > 100)
        return QStringLiteral("100");
    return text;
}

TendersAfterDiscount TendersForNewDue(double due, const QString& dueText, double typedStoredValue, double typedBankCard)
{
    TendersAfterDiscount t;
    QStringList dropped;
    // left is the part of the due, in cents, that the card parts may still fill: stored value
    // first, then bank card. On due 11.88 with 充值卡 10 and 银联卡 5, 10 stays, 5 exceeds the 1.88 left
    // and is dropped, and 实收 shows 1.88. A part typed as 0 is never named in the notice.
    qint64 left = Cents(due);
    const auto keep = [&left, &dropped](double typed, const char* box) {
        if (Cents(typed) <= left) {
            left -= Cents(typed);
            return typed;
        }
        if (typed != 0)
            dropped << QString::fromUtf8(box);
        return 0.0;
    };
    t.storedValue = keep(typedStoredValue, "充值卡");
    t.bankCard = keep(typedBankCard, "银联卡");
    // With no card part kept, the due's own text is shown, so 100 stays 100 rather than 100.00.
    t.cash = t.storedValue == 0 && t.bankCard == 0 ? dueText : CashStillDue(due, 0, t.bankCard, t.storedValue);
    if (!dropped.isEmpty())
        t.notice = QStringLiteral("应收金额已改为%1，%2金额超出应收，已改为0，请重新输入")
                       .arg(dueText, dropped.join(QStringLiteral("、")));
    return t;
}

namespace {

// The cash still due, in cents: on a due above zero what the write-off and the card parts
// leave, never below 0; on a due below zero the cash paid back, which no card pays.
qint64 cashDueCents(double due, double writeOff, double bankCard, double storedValue)
{
    // On a refund the cards play no part: due -25.00 with write-off -0.50 leaves -2450, that is
    // 24.50 paid back in cash.
    const qint64 left = Cents(due) - Cents(writeOff);
    if (Cents(due) < 0)
        return std::min<qint64>(left, 0);
    // Cards beyond the due are clamped to 0 here rather than giving change: due 11.88 with bank 5
    // and stored 10 leaves 0 cash due.
    return std::max<qint64>(left - Cents(bankCard) - Cents(storedValue), 0);
}

}  // namespace

QString CashStillDue(double due, double writeOff, double bankCard, double storedValue)
{
    return Fmt2(double(cashDueCents(due, writeOff, bankCard, storedValue)) / 100);
}

double ChangeOf(double cash, double bankCard, double storedValue, double writeOff, double due)
{
    // Cash 20.00 on due 11.88 gives 2000 - 1188 = 8.12. On a refund paid back exactly (cash -24.50
    // against -2450) the change is 0.
    return double(Cents(cash) - cashDueCents(due, writeOff, bankCard, storedValue)) / 100;
}

QString ChangeText(double cash, double bankCard, double storedValue, double writeOff, double due)
{
    return Fmt2(ChangeOf(cash, bankCard, storedValue, writeOff, due));
}

std::optional<double> TenderBoxValue(const QString& text)
{
    const QString t = text.trimmed();
    // An empty box counts as 0. An unreadable text gives none, so the caller can refuse it instead
    // of treating it as 0.
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = StrToFloat(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

namespace {

// A figure of the dialog with the box it came from, as a refusal names it.
struct DialogFigure {
    double value;
    TenderRefusal::Field field;
    const char* box;
};

// The first figure that is not fine, refused with its box's name and why.
std::optional<TenderRefusal> FirstRefusedFigure(std::initializer_list<DialogFigure> figures, bool (*fine)(double),
                                                const QString& why)
{
    // The first failing figure in list order is returned, so the order of the list decides which
    // box the message names and focuses.
    for (const DialogFigure& f : figures)
        if (!fine(f.value))
            return TenderRefusal{f.field, QString::fromUtf8(f.box) + why};
    return std::nullopt;
}

}  // namespace

std::optional<TenderRefusal> UnreadableTender(const Tender& t)
{
    // Figures that no tender box holds (合计, 整单折扣, 应收, 找零) are reported against the Cash field.
    return FirstRefusedFigure({{t.total, TenderRefusal::Cash, "合计"},
                               {t.discount, TenderRefusal::Cash, "整单折扣"},
                               {t.due, TenderRefusal::Cash, "应收金额"},
                               {t.writeOff, TenderRefusal::WriteOff, "手动抹零金额"},
                               {t.storedValue, TenderRefusal::StoredValue, "充值卡金额"},
                               {t.bankCard, TenderRefusal::BankCard, "银联卡金额"},
                               {t.cash, TenderRefusal::Cash, "实收金额"},
                               {t.change, TenderRefusal::Cash, "找零金额"}},
                              NumberInRange, QStringLiteral("不是有效的数字，请重新输入"));
}

std::optional<TenderRefusal> TenderOffTheCent(const Tender& t)
{
    return FirstRefusedFigure({{t.writeOff, TenderRefusal::WriteOff, "手动抹零金额"},
                               {t.storedValue, TenderRefusal::StoredValue, "充值卡金额"},
                               {t.bankCard, TenderRefusal::BankCard, "银联卡金额"},
                               {t.cash, TenderRefusal::Cash, "实收金额"}},
                              WholeCents, QStringLiteral("只能精确到分（最多两位小数），请重新输入"));
}

std::optional<TenderRefusal> WriteOffOutsideDue(const Tender& t)
{
    const qint64 due = Cents(t.due);
    const qint64 writeOff = Cents(t.writeOff);
    // The write-off must lie on the due's side of zero: due 11.88 allows 0 to 11.88, and due
    // -25.00 allows -25.00 to 0.
    if (due >= 0 ? writeOff >= 0 && writeOff <= due : writeOff <= 0 && writeOff >= due)
        return std::nullopt;
    return TenderRefusal{TenderRefusal::WriteOff, QStringLiteral("手动抹零金额%1不在0到应收金额%2之间，请重新输入")
                                                      .arg(Fmt2(t.writeOff), Fmt2(t.due))};
}

std::optional<TenderRefusal> CardPartOverDue(const Tender& t, TenderRefusal::Field cardTypedLast)
{
    const qint64 owed = Cents(t.due) - Cents(t.writeOff);
    // A due at or below zero leaves no room for a card.
    const qint64 due = std::max<qint64>(owed, 0);
    const qint64 stored = Cents(t.storedValue);
    const qint64 bank = Cents(t.bankCard);
    if (stored + bank <= due)
        return std::nullopt;
    // Over together: both parts are too much by the same; the box typed last says so, unless
    // it holds nothing.
    const bool storedNamed = bank == 0 || (stored != 0 && cardTypedLast == TenderRefusal::StoredValue);
    const TenderRefusal::Field field = storedNamed ? TenderRefusal::StoredValue : TenderRefusal::BankCard;
    const QString box = storedNamed ? QStringLiteral("充值卡") : QStringLiteral("银联卡");
    // Money paid back to the customer goes out of the drawer.
    if (owed < 0)
        return TenderRefusal{field, QStringLiteral("本单应收%1，是退给顾客的钱，只能退现金：请把%2金额改为0").arg(Fmt2(t.due), box)};
    const qint64 part = storedNamed ? stored : bank;
    // left is what the other card part leaves of the due. 充值卡 12.50 on 11.88 with no bank card
    // gives part 1250 and left 1188.
    const qint64 left = std::max<qint64>(due - (storedNamed ? bank : stored), 0);
    return TenderRefusal{field, QStringLiteral("%1金额%2超过还应收的%3，找零只能找现金，请重新输入")
                                    .arg(box, Fmt2(double(part) / 100), Fmt2(double(left) / 100))};
}

std::optional<TenderRefusal> RefundOffDue(const Tender& t)
{
    if (Cents(t.due) >= 0)
        return std::nullopt;
    // owed and paid are positive cents going back to the customer. With due -25.00, no write-off
    // and cash -20.00, paid 2000 is below owed 2500, and the third message suggests a write-off of
    // -5.00, which would make owed equal to paid.
    const qint64 owed = Cents(t.writeOff) - Cents(t.due);  // what goes back to the customer
    const qint64 paid = -Cents(t.cash);
    if (paid == owed)
        return std::nullopt;
    const auto yuan = [](qint64 cents) { return Fmt2(double(cents) / 100); };
    QString why;
    if (paid > owed)
        why = QStringLiteral("实收%1多退了%2，请把实收改为%3").arg(yuan(-paid), yuan(paid - owed), yuan(-owed));
    else if (paid < 0)
        why = QStringLiteral("实收应填%1（负数，退给顾客的现金），请重新输入").arg(yuan(-owed));
    else
        // Less on purpose is a write-off: the books then keep what was not paid back.
        why = QStringLiteral("实收%1只退了%2，还差%3：请把实收改为%4；只退%2请在手动抹零金额填%5")
                  .arg(yuan(-paid), yuan(paid), yuan(owed - paid), yuan(-owed), yuan(Cents(t.writeOff) - (owed - paid)));
    return TenderRefusal{TenderRefusal::Cash, QStringLiteral("本单是退款：应退顾客%1，").arg(yuan(owed)) + why};
}

namespace {

// A card part below zero would take money from the card and pay it out as change.
std::optional<TenderRefusal> NegativeCardPart(const Tender& t)
{
    if (t.bankCard < 0)
        return TenderRefusal{TenderRefusal::BankCard, QStringLiteral("银联卡金额不能小于0，请重新输入")};
    if (t.storedValue < 0)
        return TenderRefusal{TenderRefusal::StoredValue, QStringLiteral("充值卡金额不能小于0，请重新输入")};
    return std::nullopt;
}

}  // namespace

std::optional<TenderRefusal> TypedTenderRefusal(const Tender& t, TenderRefusal::Field cardTypedLast)
{
    // Only the checks that make sense mid-typing run here; unreadable, off-the-cent, refund and
    // short-cash figures wait for 结算.
    if (std::optional<TenderRefusal> r = NegativeCardPart(t))
        return r;
    if (std::optional<TenderRefusal> r = WriteOffOutsideDue(t))
        return r;
    return CardPartOverDue(t, cardTypedLast);
}

std::optional<TenderRefusal> CheckTenderFigures(const Tender& t, TenderRefusal::Field cardTypedLast)
{
    if (std::optional<TenderRefusal> r = UnreadableTender(t))
        return r;
    if (std::optional<TenderRefusal> r = TenderOffTheCent(t))
        return r;
    if (std::optional<TenderRefusal> r = NegativeCardPart(t))
        return r;
    if (std::optional<TenderRefusal> r = WriteOffOutsideDue(t))
        return r;
    if (std::optional<TenderRefusal> r = RefundOffDue(t))
        return r;
    // A change below 0 means the cash does not cover the due; the message shows the due less the
    // write-off.
    if (t.change < 0)
        return TenderRefusal{TenderRefusal::Cash, QStringLiteral("应收金额:") + Fmt2(t.due - t.writeOff)
                                                      + QStringLiteral(",实收金额不足，请重新输入！")};
    return CardPartOverDue(t, cardTypedLast);
}

std::optional<TenderRefusal> CheckTender(Db& db, const Tender& t, const QString& card, TenderRefusal::Field cardTypedLast)
{
    if (std::optional<TenderRefusal> r = CheckTenderFigures(t, cardTypedLast))
        return r;
    // The stored value is checked against the card only after every figure check has passed, and
    // this is the only step that reads the database.
    if (const QString refused = CheckStoredValuePayment(db, card, t.storedValue); !refused.isEmpty())
        return TenderRefusal{TenderRefusal::StoredValue, refused};
    return std::nullopt;
}

}  // namespace syt::pos
