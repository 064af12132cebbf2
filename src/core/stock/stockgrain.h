#pragma once
// Stock quantities are held to the quantity grain, six decimals, as every stock move now
// rounds them: a sale of all the stock leaves exactly 0, never a binary trace that the cost
// rule would take for stock (a price divided by 4e-16). This mends the rows earlier builds
// left with traces.

#include "core/data/db.h"

namespace syt::stock {

// Rounds the quantities of t_stock, t_store and t_jxc to six decimals where they are not.
// A stock row whose quantity so becomes 0 had its cost averaged over the trace: it takes the
// goods' latest purchase cost (t_packno.pjcb), or 0. Returns the rows changed. A step of its
// owner's transaction.
int RoundStockQuantities(Db& db);

}  // namespace syt::stock
