/*
 * Validates the full-amount promotion and applies it to the till's cart. CheckPromotion refuses
 * bad texts, and ApplyPromotion repeats that check before it reads every cart line. For each line
 * that reaches the threshold, ApplyPromotion works out a new amount, price and item discount, then
 * writes them all in one transaction. ItemDiscount turns a new price into a whole percentage of
 * the strategy price.
 */
#include "core/pos/promotion.h"

#include "core/masterdata/pricestrategy.h"
#include "core/pos/cart.h"
#include "core/util/numbers.h"

namespace syt::pos {

QString PromotionBoxOnLeave(const QString& text)
{
    const QString t = text.trimmed();
    // Only the trimmed text is compared, but a kept text is returned untrimmed: " 0 " becomes "1",
    // while "0.0" stays as typed.
    return t.isEmpty() || t == QLatin1String("0") ? QStringLiteral("1") : text;
}

std::optional<PromotionRefusal> CheckPromotion(const QString& thresholdText, const QString& reductionText)
{
    bool xOk = false;
    bool yOk = false;
    const double x = StrToFloat(thresholdText.trimmed(), &xOk);
    const double y = StrToFloat(reductionText.trimmed(), &yOk);
    // The !(x > 0) form also refuses a NaN, which fails every comparison. A positive X whose cent
    // count is 0 or less is refused because ApplyPromotion divides by that count.
    if (!xOk || !(x > 0) || Cents(x) <= 0)
        return PromotionRefusal{PromotionRefusal::Threshold, QStringLiteral("满额金额必须大于0，请重新输入")};
    // The threshold is checked first, so a refusal names only one field, the threshold when both
    // are bad. Y equal to X is accepted.
    if (!yOk || y < 0)
        return PromotionRefusal{PromotionRefusal::Reduction, QStringLiteral("折让金额不能小于0，请重新输入")};
    if (y > x)
        return PromotionRefusal{PromotionRefusal::Reduction, QStringLiteral("折让金额不能大于满额金额，请重新输入")};
    return std::nullopt;
}

int ItemDiscount(double price, std::optional<double> strategyPrice)
{
    // A missing or zero strategy price would divide by zero, so the line reports no discount
    // (100).
    if (!strategyPrice || *strategyPrice == 0)
        return 100;
    // Example: price 8.50 against 10.00 gives 85; price 12.00 against 10.00 gives 120, which is
    // capped to 100.
    const qint64 r = RoundHalfUp(price / *strategyPrice * 100);
    return r > 100 ? 100 : int(r);
}

int ApplyPromotion(Db& db, const QString& thresholdText, const QString& reductionText, const QString& strategy)
{
    if (const auto refused = CheckPromotion(thresholdText, reductionText))
        throw InputRefusal(refused->message);
    // Whole thresholds are counted in cents: 299.70 / 99.90 in doubles is 2.9999...
    const qint64 x = Cents(StrToFloat(thresholdText.trimmed()));
    const double y = StrToFloat(reductionText.trimmed());
    // The remark uses the trimmed texts as typed, so "100.0" stays "100.0" in it.
    const QString remark = QStringLiteral("惠:满") + thresholdText.trimmed() + QStringLiteral("元折") + reductionText.trimmed()
                           + QStringLiteral("元");
    // The values written back to one cart row.
    struct Change {
        qint64 id;
        double amount, price;
        int dpzk;
    };
    // One cart row as read, before any change.
    struct Line {
        qint64 id;
        int goodsid;
        double price, total, amount;
    };
    QVector<Line> lines;
    QVector<Change> changes;
    // Commit comes only after every update, so an exception before that point leaves t
    // uncommitted.
    Transaction t(db);
    {
        // Read whole before the prices are looked up: a server's driver drops the rest of a
        // result when another statement runs.
        Query q(db, QStringLiteral("select ID, goodsid, price, total, amount from t_sale where workstation=:ws order by ID"));
        q.bind(CartParams(db)).exec();
        while (q.next())
            lines << Line{q.toInt64(QStringLiteral("ID")), q.toInt(QStringLiteral("goodsid")), q.dbl(QStringLiteral("price")),
                          q.dbl(QStringLiteral("total")), q.dbl(QStringLiteral("amount"))};
    }
    for (const Line& l : lines) {
        const qint64 ac = Cents(l.amount);
        // Lines below the threshold are left untouched and are not counted in the result.
        if (x > ac)
            continue;
        // Whole thresholds, by integer division of cents. With X = 99.90 (9990) and an amount of
        // 299.70 (29970), n = 3; with Y = 10 the new amount is 269.70.
        const double n = double(ac / x);
        Change c;
        c.id = l.id;
        c.amount = l.amount - y * n;
        // A line of quantity 0 keeps its price: there is nothing to divide by.
        c.price = l.total != 0 ? Round2(c.amount / l.total) : l.price;
        c.dpzk = ItemDiscount(c.price, PriceOf(db, l.goodsid, strategy.trimmed()));
        changes << c;
    }
    // Updates start only after every price lookup is done, so no lookup runs between writes.
    for (const Change& c : changes)
        db.exec(QStringLiteral("update t_sale set amount=:a, price=:p, dpzk=:d, bz=:bz where ID=:id"),
                {{QStringLiteral(":a"), c.amount},
                 {QStringLiteral(":p"), c.price},
                 {QStringLiteral(":d"), c.dpzk},
                 {QStringLiteral(":bz"), remark},
                 {QStringLiteral(":id"), c.id}});
    t.commit();
    // The count covers only the lines that reached the threshold.
    return int(changes.size());
}

}  // namespace syt::pos
