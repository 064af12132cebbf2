#include "core/pos/settlement.h"

#include "core/pos/member_sale.h"
#include "core/util/numbers.h"

namespace syt::pos {

double AmountDue(double total, double discountPercent)
{
    return double(RoundHalfUp(discountPercent * total)) / 100;
}

QString AmountDueText(double total, double discountPercent)
{
    return FloatToStr(AmountDue(total, discountPercent));
}

QString DiscountOnLeave(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double d = StrToFloat(t, &ok);
    if (t.isEmpty() || !ok || d == 0 || d > 100)
        return QStringLiteral("100");
    return text;
}

QString CashAfterWriteOff(double due, double writeOff)
{
    return Fmt2(due - writeOff);
}

QString ChangeText(double cash, double bankCard, double storedValue, double writeOff, double due)
{
    return Fmt2(cash + bankCard + storedValue + writeOff - due);
}

std::optional<double> TenderBoxValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = StrToFloat(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<TenderRefusal> CheckTender(Db& db, const Tender& t, const QString& card)
{
    // A negative card part would take money from the card and pay it out as change.
    if (t.bankCard < 0)
        return TenderRefusal{TenderRefusal::BankCard, QStringLiteral("银联卡金额不能小于0，请重新输入")};
    if (t.storedValue < 0)
        return TenderRefusal{TenderRefusal::StoredValue, QStringLiteral("充值卡金额不能小于0，请重新输入")};
    if (t.change < 0)
        return TenderRefusal{TenderRefusal::Cash, QStringLiteral("应收金额:") + Fmt2(t.due - t.writeOff)
                                                      + QStringLiteral(",实收金额不足，请重新输入！")};
    if (const QString refused = CheckStoredValuePayment(db, card, t.storedValue); !refused.isEmpty())
        return TenderRefusal{TenderRefusal::StoredValue, refused};
    return std::nullopt;
}

}  // namespace syt::pos
