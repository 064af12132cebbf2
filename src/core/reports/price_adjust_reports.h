#pragma once
// The purchase price-adjustment reports: adjustments per goods (Tt_buy_tj_hz) and the
// adjustment lines themselves (Tt_buy_tj_detail), whose price is the price difference.

#include "core/reportdef/reportdef.h"

namespace syt::reports {

// Open modes of Tt_buy_tj_detail.
enum class PriceAdjustDetailMode {
    Menu = 1,
    FromBuyTjHz = 2,  // drill-down of 采购调价汇总: key goodsid
};

const ReportDef& BuyTjHzDef();
const ReportDef& BuyTjDetailDef();

}  // namespace syt::reports
