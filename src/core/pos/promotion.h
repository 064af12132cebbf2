#pragma once
// The full-amount promotion (满额促销, "满 X 元 折 Y 元"): every cart line whose amount
// reaches X is lowered by Y for each whole X it holds; its price, item discount and remark
// follow. Line by line, never on the cart total; once per confirmation. Amounts and X are
// compared and divided in whole cents, so a threshold with decimals counts exactly.
//
//     if (const auto r = CheckPromotion(x, y)) { show r->message; focus r->field; }
//     ApplyPromotion(db, x, y, strategy);

#include "core/data/db.h"

#include <QString>
#include <optional>

namespace syt::pos {

// The two boxes left empty or at exactly "0" read "1" (the boxes' own rule when left).
QString PromotionBoxOnLeave(const QString& text);

struct PromotionRefusal {
    enum Field { Threshold, Reduction };
    Field field = Threshold;
    QString message;
};
// X must be a number of at least a cent, Y a number from 0 to X: anything else would divide by zero
// or raise the prices.
std::optional<PromotionRefusal> CheckPromotion(const QString& thresholdText, const QString& reductionText);

// Applies the promotion to this till's cart in one transaction; X and Y as typed (they are also
// written into the remark "惠:满X元折Y元"), strategy the till's 价格策略 for the item
// discount. Returns the number of lines changed. Throws InputRefusal for texts CheckPromotion
// refuses.
int ApplyPromotion(Db& db, const QString& thresholdText, const QString& reductionText, const QString& strategy);

// The item discount of a line price against the strategy price: "%.0f" of price / strategy
// price x 100, at most 100; 100 when there is no strategy price or it is 0.
int ItemDiscount(double price, std::optional<double> strategyPrice);

}  // namespace syt::pos
