#pragma once
// The sales return (销售退回, business type "销售退回"): goods a customer brings back into a
// warehouse. The warehouse row takes the quantity back at its own average cost (a row that
// did not exist takes the return's price and amount), the goods' row by the same value, which
// is the line's cost; the wholesale statistics and their margin fall; the line carries cost
// and margin; the customer's receivable falls and the money
// refunded is booked as settlement, cash-book expense and account outflow.

#include "core/posting/posting.h"

namespace syt::documents {

// Work table t_sale_th, sign -1, receivable side, "付退回款" out of the account.
const posting::TradeKind& SalesReturnKind();

// Posts t_sale_th; as PostSalesDelivery ("退回失败" on failure).
qint64 PostSalesReturn(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress = {});

}  // namespace syt::documents
