#pragma once
// The purchase return (采购退货单, business type "购进退货"): goods sent back to a supplier out
// of the warehouses where they lie, at the return price; the mirror of the purchase receipt
// with sign -1: stock out at the line amounts, the purchase statistics lowered, the payable
// lowered, money received back booked as settlement, cash-book income and account inflow.

#include "core/posting/posting.h"

namespace syt::documents {

// Work table t_buy_th, sign -1, payable side, "收退货款" into the account.
const posting::TradeKind& PurchaseReturnKind();

// Posts t_buy_th; as PostPurchaseReceipt ("退货失败" on failure).
qint64 PostPurchaseReturn(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress = {});

}  // namespace syt::documents
