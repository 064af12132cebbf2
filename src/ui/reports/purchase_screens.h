#pragma once
// Registers the purchase report screens with the main menu's screen registry.

namespace syt::ui {

// 采购进货排行 (N506Click), 采购进货明细 (N502Click, PurchaseDetailMode 1),
// 供应商采购汇总 (N509Click), 经办人采购汇总 (N523Click).
void RegisterPurchaseReportScreens();

}  // namespace syt::ui
