#pragma once
// VoucherScreen: the five money vouchers, one screen with a configuration each (账户存取,
// 对外借入单, 对外借出单, 其它收入单, 其它支出单). Partner, account and handler come from their
// pickers; 保存 books the voucher in one transaction, says "操作成功" and closes; 明细 lists
// the cash-book rows of the screen's kinds (of its partner).

#include "core/finance/vouchers.h"
#include "ui/finance/finance_ui.h"
#include "ui/kit/f_base_1.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace syt::ui {

class DateBox;

class VoucherScreen : public Tt_base_1 {
    Q_OBJECT
public:
    VoucherScreen(finance::VoucherScreen screen, QWidget* parent = nullptr);

    finance::VoucherScreen screen() const { return m_screen; }
    // The kind the radio buttons choose (the one kind of the income and expense screens).
    finance::VoucherKind kind() const;

    void btn1Click();  // 保存
    void btn2Click();  // partner picker (账户存取: account picker)
    void btn13Click(); // account picker
    void btn3Click();  // employee picker
    void btn5Click();  // 明细
    void btn12Click(); // 报表设计: the voucher's template

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void relabel();
    void pickAccount();

    finance::VoucherScreen m_screen;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QLineEdit* m_partner = nullptr;  // cxtxtdt1 (none on 账户存取)
    QLineEdit* m_account = nullptr;  // cxtxtdt5 (账户存取: cxtxtdt1)
    QLineEdit* m_amount = nullptr;   // cxclcdt3 (账户存取: cxclcdt1)
    QLineEdit* cxtxtdt2 = nullptr;   // 经办人
    QLineEdit* cxtxtdt3 = nullptr;   // 摘要
    QLineEdit* cxtxtdt4 = nullptr;   // 结算票号
    DateBox* cxdtdt1 = nullptr;      // 发生日期
    QLabel* m_accountLabel = nullptr;
    QLabel* m_amountLabel = nullptr;
    QPushButton* btn1 = nullptr;
    EntryKeys m_keys;
};

}  // namespace syt::ui
