#pragma once
// Tt_qxjb (POS钱箱款出入): the cash-box handover at the end of a shift. It shows what the
// retail documents not yet handed over brought (read once, when it opens, with the last
// document number they cover), takes the money taken out and put in, and on 结款(F2) stores
// the handover, marks exactly the documents it showed and carries the balance forward.
// "结算成功" comes after the commit. 钱箱款出入历史 opens the history (Tt_qxjb_detail).
//
// Controls by name: cxtxtdt1 钱箱金额, cxtxtdt2 上次结余, cxtxtdt3 现金收益, cxtxtdt4 截止流水,
// cxtxtdt5 银联, cxtxtdt6 充值, cxtxtdt7 客单, cxtxtdt8 优惠, cxtxtdt9 抹零, cxtxtdt10 实收,
// cxtxtdt11 找零, cxclcdt1 本次出款, cxclcdt2 本次入款, cxtxtdt12 备注, cxtxtdt13 钱箱结余;
// btn1 结款(F2), btn2 退出(Esc), btn3 钱箱款出入历史.

#include "core/pos/cashbox.h"
#include "ui/kit/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace syt::ui {

class Tt_qxjb : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_qxjb(QWidget* parent = nullptr);

    void handOver();  // btn1 结款(F2)
    void history();   // btn3 钱箱款出入历史

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void readFigures();
    void amountChanged(QLineEdit* changed);

    pos::CashBoxFigures m_figures;
    QLineEdit* m_box = nullptr;         // 钱箱金额
    QLineEdit* m_carried = nullptr;     // 上次结余
    QLineEdit* m_cash = nullptr;        // 现金收益
    QLineEdit* m_cutoff = nullptr;      // 截止流水
    QLineEdit* m_bank = nullptr;        // 银联
    QLineEdit* m_stored = nullptr;      // 充值
    QLineEdit* m_customers = nullptr;   // 客单
    QLineEdit* m_discount = nullptr;    // 优惠
    QLineEdit* m_writeOff = nullptr;    // 抹零
    QLineEdit* m_received = nullptr;    // 实收
    QLineEdit* m_change = nullptr;      // 找零
    QLineEdit* m_out = nullptr;         // 本次出款
    QLineEdit* m_in = nullptr;          // 本次入款
    QLineEdit* m_note = nullptr;        // 备注
    QLineEdit* m_balance = nullptr;     // 钱箱结余
    QPushButton* m_handOver = nullptr;  // btn1 结款(F2)
};

}  // namespace syt::ui
