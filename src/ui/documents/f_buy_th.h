#pragma once
// Tt_buy_th: the purchase return (采购退货单). Goods sent back to a supplier are picked from
// the stock of a warehouse, priced by default at the latest purchase price, and posted with
// 退货审核(F8) as "购进退货".

#include "ui/documents/document_screen.h"

class QCheckBox;

namespace syt::ui {

class Tt_buy_th : public DocumentScreen {
    Q_OBJECT
public:
    explicit Tt_buy_th(QWidget* parent = nullptr);

protected:
    // The stock picker (mode 10) over the code box; no warehouse needed first.
    void findGoods() override;
    // The line goes out of the picked stock row's warehouse.
    void completeLine(posting::NewWorkLine& line) override;
    void lineAdded() override;
    QWidget* focusAfterEnter(QWidget* from) override;

private:
    QString m_pickedStore;  // warehouse of the picked stock row
    QCheckBox* lastPrice;   // cxchckbx2 默认最后一次进价, ticked at start, not saved
};

}  // namespace syt::ui
