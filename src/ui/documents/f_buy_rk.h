#pragma once
// Tt_buy_rk: the purchase receipt (采购入库单). Goods received from a supplier into a
// warehouse, found with the goods picker; posted with 审核入库(F8) as "购进入库".

#include "ui/documents/document_screen.h"

namespace syt::ui {

class Tt_buy_rk : public DocumentScreen {
    Q_OBJECT
public:
    explicit Tt_buy_rk(QWidget* parent = nullptr);

protected:
    // The warehouse must be chosen first; then the goods picker in mode 1.
    void findGoods() override;
};

}  // namespace syt::ui
