#pragma once
// The stock-taking and stock-movement reports: a summary per goods over a period and the
// detail lines, with the goods-class tree and the search bar, for each of five movements:
// gain and loss of counted stock (盘点盈亏), surplus (库存报溢), transfers (异动移出 and
// 异动移入 together), other stock-in (异动入库) and other stock-out (异动出库). Each summary
// drills down into its detail with the goods of the row and the period bar as it stands.

#include "core/reportdef/reportdef.h"

namespace syt::reports {

// Open modes of the five details (StocktakeDetailMode, SurplusDetailMode,
// TransferDetailMode, OtherStockInDetailMode, OtherStockOutDetailMode).
enum class MovementDetailMode { Menu = 1, FromSummary = 2 };  // 2: key goodsid, the summary's period

enum class Movement { Stocktake, Surplus, Transfer, OtherStockIn, OtherStockOut };

const ReportDef& MovementSummaryDef(Movement m);
const ReportDef& MovementDetailDef(Movement m);

}  // namespace syt::reports
