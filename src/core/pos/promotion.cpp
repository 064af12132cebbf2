#include "core/pos/promotion.h"

#include "core/masterdata/pricestrategy.h"
#include "core/pos/cart.h"
#include "core/util/numbers.h"

namespace syt::pos {

QString PromotionBoxOnLeave(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("0") ? QStringLiteral("1") : text;
}

std::optional<PromotionRefusal> CheckPromotion(const QString& thresholdText, const QString& reductionText)
{
    bool xOk = false;
    bool yOk = false;
    const double x = StrToFloat(thresholdText.trimmed(), &xOk);
    const double y = StrToFloat(reductionText.trimmed(), &yOk);
    if (!xOk || !(x > 0) || Cents(x) <= 0)
        return PromotionRefusal{PromotionRefusal::Threshold, QStringLiteral("满额金额必须大于0，请重新输入")};
    if (!yOk || y < 0)
        return PromotionRefusal{PromotionRefusal::Reduction, QStringLiteral("折让金额不能小于0，请重新输入")};
    if (y > x)
        return PromotionRefusal{PromotionRefusal::Reduction, QStringLiteral("折让金额不能大于满额金额，请重新输入")};
    return std::nullopt;
}

int ItemDiscount(double price, std::optional<double> strategyPrice)
{
    if (!strategyPrice || *strategyPrice == 0)
        return 100;
    const qint64 r = RoundHalfUp(price / *strategyPrice * 100);
    return r > 100 ? 100 : int(r);
}

int ApplyPromotion(Db& db, const QString& thresholdText, const QString& reductionText, const QString& strategy)
{
    if (const auto refused = CheckPromotion(thresholdText, reductionText))
        throw Error(refused->message);
    // Whole thresholds are counted in cents: 299.70 / 99.90 in doubles is 2.9999...
    const qint64 x = Cents(StrToFloat(thresholdText.trimmed()));
    const double y = StrToFloat(reductionText.trimmed());
    const QString remark = QStringLiteral("惠:满") + thresholdText.trimmed() + QStringLiteral("元折") + reductionText.trimmed()
                           + QStringLiteral("元");
    struct Change {
        qint64 id;
        double amount, price;
        int dpzk;
    };
    QVector<Change> changes;
    Transaction t(db);
    {
        Query q(db, QStringLiteral("select ID, goodsid, price, total, amount from t_sale where workstation=:ws order by ID"));
        q.bind(CartParams(db)).exec();
        while (q.next()) {
            const double a = q.dbl(QStringLiteral("amount"));
            const qint64 ac = Cents(a);
            if (x > ac)
                continue;
            const double n = double(ac / x);
            Change c;
            c.id = q.toInt64(QStringLiteral("ID"));
            c.amount = a - y * n;
            const double total = q.dbl(QStringLiteral("total"));
            // A line of quantity 0 keeps its price: there is nothing to divide by.
            c.price = total != 0 ? Round2(c.amount / total) : q.dbl(QStringLiteral("price"));
            c.dpzk = ItemDiscount(c.price, PriceOf(db, q.toInt(QStringLiteral("goodsid")), strategy.trimmed()));
            changes << c;
        }
    }
    for (const Change& c : changes)
        db.exec(QStringLiteral("update t_sale set amount=:a, price=:p, dpzk=:d, bz=:bz where ID=:id"),
                {{QStringLiteral(":a"), c.amount},
                 {QStringLiteral(":p"), c.price},
                 {QStringLiteral(":d"), c.dpzk},
                 {QStringLiteral(":bz"), remark},
                 {QStringLiteral(":id"), c.id}});
    t.commit();
    return int(changes.size());
}

}  // namespace syt::pos
