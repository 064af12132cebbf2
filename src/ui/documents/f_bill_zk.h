#pragma once
// 采购调价 (Tt_bill_zk): price differences for goods received earlier, on the document entry
// layout without a warehouse. A line is a receipt line picked in the purchase detail
// (Tt_buy_detail, mode 8, opened by class name), with the quantity to adjust and the
// difference per unit; the posting is core/documents/price_adjustment.h. 结算金额 proposes
// the absolute value of the total, as a reduction is refunded.

#include "ui/documents/document_screen.h"

class QLabel;

namespace syt::ui {

DocumentConfig BillZkConfig();

class Tt_bill_zk : public DocumentScreen {
    Q_OBJECT
public:
    explicit Tt_bill_zk(QWidget* parent = nullptr);

    // The warehouse of the receipt line picked (empty: nothing picked).
    QString pickedStore() const { return m_pickedStore; }

    // btn11 加入调价单: the pending pick as a line, after the checks of core.
    void addPicked() override;  // btn11
    void resetSettled() override;

protected:
    void FormShow() override;
    // The purchase detail as the picker of a receipt line.
    void findGoods() override;
    QWidget* focusAfterEnter(QWidget* from) override;

private:
    QString m_pickedStore;  // warehouse of the picked line
    QLabel* m_status;       // lbl4 what is being adjusted, while a pick is pending
};

}  // namespace syt::ui
