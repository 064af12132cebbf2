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

    void save();          // btn1 保存
    void pickPartner();   // btn2 partner picker (账户存取: account picker)
    void pickAccount();   // btn13 account picker (账户存取: btn2)
    void pickHandler();   // btn3 employee picker
    void showCashBook();  // btn5 明细
    void designReport();  // btn12 报表设计: the voucher's template

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void relabel();

    finance::VoucherScreen m_screen;
    QRadioButton* m_firstKind = nullptr;   // rb1
    QRadioButton* m_secondKind = nullptr;  // rb2
    QLineEdit* m_partner = nullptr;        // cxtxtdt1 (none on 账户存取)
    QLineEdit* m_account = nullptr;        // cxtxtdt5 (账户存取: cxtxtdt1)
    QLineEdit* m_amount = nullptr;         // cxclcdt3 (账户存取: cxclcdt1)
    QLineEdit* m_handler = nullptr;        // cxtxtdt2 经办人
    QLineEdit* m_remark = nullptr;         // cxtxtdt3 摘要
    QLineEdit* m_billNo = nullptr;         // cxtxtdt4 结算票号
    DateBox* m_date = nullptr;             // cxdtdt1 发生日期
    QLabel* m_accountLabel = nullptr;
    QLabel* m_amountLabel = nullptr;
    QPushButton* m_save = nullptr;         // btn1 保存
    EntryKeys m_keys;
};

}  // namespace syt::ui
