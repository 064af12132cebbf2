#pragma once
// The purchase receipt (采购入库单, business type "购进入库"): goods received from a supplier
// into stock at moving average cost, the purchase statistics and price records, the payable
// raised, what is paid now booked as settlement, cash-book expense and account outflow.

#include "core/posting/posting.h"

namespace syt::documents {

// The receipt's kind: work table t_buy_rk, sign +1, payable side, "支付货款" out of the account.
const posting::TradeKind& PurchaseReceiptKind();

// Posts t_buy_rk with the header boxes. Returns the document number, 0 when the work table
// is empty. Throws Refusal for a check (nothing written); any other exception means the
// posting failed and was rolled back ("入库失败"), the work table keeping its lines.
qint64 PostPurchaseReceipt(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress = {});

}  // namespace syt::documents
