#pragma once
// The configurations of the document entry screen, one per document kind: captions, open
// modes of the pickers, config.ini keys, template, texts and the posting.

#include "ui/documents/document_screen.h"

namespace syt::ui {

// 采购入库单 (Tt_buy_rk).
DocumentConfig BuyRkConfig();
// 采购退货单 (Tt_buy_th).
DocumentConfig BuyThConfig();
// 销售出库 (Tt_sale_ck).
DocumentConfig SaleCkConfig();
// 销售退回单 (Tt_sale_th).
DocumentConfig SaleThConfig();

}  // namespace syt::ui
