#pragma once
// Tt_sale_th: the sales return (销售退回单). Goods a customer brings back are found with the
// goods picker at the strategy's price, go back into the 退回仓库 and are posted with
// 退回审核(F8) as "销售退回".

#include "ui/documents/f_sale_ck.h"

namespace syt::ui {

class Tt_sale_th : public SalesScreen {
    Q_OBJECT
public:
    explicit Tt_sale_th(QWidget* parent = nullptr);

protected:
    // The goods picker in mode 5, priced by the strategy ("0" without one).
    void findGoods() override;
    // The line copies the goods' remark too; its warehouse is the 退回仓库 box.
    void completeLine(posting::NewWorkLine& line) override;
    QWidget* focusAfterEnter(QWidget* from) override;
    // After the warehouse picker the quantity is next.
    QWidget* focusAfterWarehousePick() override;
};

}  // namespace syt::ui
