/*
 * Maps the text of the cost-rule box to a CostRule and reads the unit cost or default price that
 * rule names. UnitCost and DefaultPriceText both query either the t_store row for the warehouse
 * and goods or the goods' t_packno row. They differ in what a missing row yields and in how the
 * value is formatted.
 */
#include "core/stock/costrule.h"

#include "core/util/numbers.h"

namespace syt::stock {

namespace {

QVariant storeCost(Db& db, const QString& store, int goodsid)
{
    return db.scalar(QStringLiteral("select price from t_store where store=:s and goodsid=:g"),
                     {{QStringLiteral(":s"), store}, {QStringLiteral(":g"), goodsid}});
}

QVariant latestPurchase(Db& db, int goodsid)
{
    return db.scalar(QStringLiteral("select zjjj from t_packno where goodsid=:g"), {{QStringLiteral(":g"), goodsid}});
}

}  // namespace

QStringList CostRuleItems()
{
    return {QStringLiteral("平均成本价"), QStringLiteral("最近进价")};
}

CostRule CostRuleOf(const QString& text)
{
    const int i = CostRuleItems().indexOf(text.trimmed());
    // The enum values 0 and 1 equal the item indexes, so the index converts directly; e.g. "最近进价"
    // has index 1, which is LatestPurchase.
    return i < 0 ? CostRule::None : CostRule(i);
}

double UnitCost(Db& db, CostRule rule, const QString& store, int goodsid)
{
    switch (rule) {
    // The store text is passed untrimmed here, while DefaultPriceText trims it.
    case CostRule::AverageCost: return storeCost(db, store, goodsid).toDouble();
    case CostRule::LatestPurchase: return latestPurchase(db, goodsid).toDouble();
    case CostRule::None: break;
    }
    return 0;
}

QString DefaultPriceText(Db& db, CostRule rule, const QString& store, int goodsid)
{
    const QString zero = QStringLiteral("0");
    switch (rule) {
    case CostRule::AverageCost: {
        const QVariant v = storeCost(db, store.trimmed(), goodsid);
        // An invalid value, meaning no t_store row, gives "0"; any other value is formatted with
        // two decimals.
        return v.isValid() ? Fmt2(v.toDouble()) : zero;
    }
    case CostRule::LatestPurchase: {
        const QVariant v = latestPurchase(db, goodsid);
        return v.isValid() ? FloatToStr(v.toDouble()) : zero;
    }
    case CostRule::None: break;
    }
    return zero;
}

}  // namespace syt::stock
