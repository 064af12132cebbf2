#pragma once
// The configurations of the document entry screen, one per document kind: captions, open
// modes of the pickers, config.ini keys, template, texts and the posting; and what several of
// them show alike, written once here (DocumentConfig's own defaults hold the delete and void
// captions and the handler's hint).

#include "ui/documents/document_screen.h"

namespace syt::ui {

// The code box's search modes (cbb3): barcode, pinyin code, brand name, own code, code.
// Fuzzy: the pinyin code and the brand name worded 模糊; exact: worded 精确 throughout (both
// still match a pinyin code or brand name that contains the code).
QStringList FuzzySearchModes();
QStringList ExactSearchModes();

// The history buttons (btn14, btn15), each opening its report in the screen's mode.
HistoryButton PayablesHistory(int mode);     // " 应付历史": 应付明细 (Tt_yf_detail)
HistoryButton ReceivablesHistory(int mode);  // " 应收历史": 应收明细 (Tt_ys_detail)
HistoryButton PurchasesHistory(int mode);    // "采购明细 ": 采购进货明细 (Tt_buy_detail)
HistoryButton SalesHistory(int mode);        // "销售明细 ": 销售出库明细 (Tt_sale_detail)

// 采购入库单 (Tt_buy_rk).
DocumentConfig BuyRkConfig();
// 采购退货单 (Tt_buy_th).
DocumentConfig BuyThConfig();
// 销售出库 (Tt_sale_ck).
DocumentConfig SaleCkConfig();
// 销售退回单 (Tt_sale_th).
DocumentConfig SaleThConfig();

}  // namespace syt::ui
