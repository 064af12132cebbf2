#pragma once
// Tt_store_yd: transfer between warehouses (移库调拨单): goods picked from the stock of a
// warehouse move to 调入仓库 at the source's average cost. 调出仓库 (cxtxtdt1, picked with
// btn9) is the source of lines whose own warehouse is gone; 调入仓库 (cxtxtdt2, picked with
// btn2) takes the remark's place, as the transfer has no 摘要.

#include "ui/stock/stock_entry.h"

class QToolButton;

namespace syt::ui {

class Tt_store_yd : public StockEntryScreen {
    Q_OBJECT
public:
    explicit Tt_store_yd(QWidget* parent = nullptr);

    void pickPartner() override;  // 调出仓库 picker (its button here is btn9)
    void pickTarget();            // btn2 调入仓库 picker

protected:
    void findGoods() override;
    void focusField(posting::EntryField field) override;
    QWidget* focusAfterEnter(QWidget* from) override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    QToolButton* m_targetButton = nullptr;
};

DocumentConfig StoreYdConfig();

}  // namespace syt::ui
