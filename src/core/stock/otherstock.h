#pragma once
// Other stock-in (异动入库, t_yd_rk) and other stock-out (异动出库, t_yd_ck): goods that come
// in or go out by any way but a purchase or a sale, at the line price, against a partner's
// payable, with the money paid or taken at once. Both run the trade posting frame
// (posting::PostTradeDocument): the stock-in like a purchase receipt with the other-movement
// statistics (totalyd/amountyd), the stock-out like a purchase return (sign -1, the running
// return counter, t_packno untouched).

#include "core/posting/posting.h"

namespace syt::stock {

const posting::TradeKind& OtherStockInKind();
const posting::TradeKind& OtherStockOutKind();

// Returns the document number, 0 when the work table was empty. Throws posting::Refusal
// for a check, anything else for a failure (rolled back).
qint64 PostOtherStockIn(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress = {});
qint64 PostOtherStockOut(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress = {});

}  // namespace syt::stock
