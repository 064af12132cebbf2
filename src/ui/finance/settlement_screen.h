#pragma once
// SettlementScreen: 应付结算 and 应收结算, one screen for both sides. The list of open bills;
// pick one, the account (account picker), the handler (employee picker), the amount (a
// click on a bill proposes its open amount) and press 审核结算(F8): the amount is booked
// against that bill in one transaction. 结算票据 opens the bill's document, 应付历史 /
// 应收历史 every ledger row of the bill.
//
//     class Tt_yfjs_detail : public SettlementScreen { ... SettlementScreen(Side::Payable, parent) };

#include "core/posting/money.h"
#include "ui/finance/finance_ui.h"
#include "ui/kit/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace syt::ui {

class DateBox;
class Grid;

class SettlementScreen : public Tt_base_1 {
    Q_OBJECT
public:
    SettlementScreen(posting::Side side, QWidget* parent = nullptr);

    posting::Side side() const { return m_side; }
    Grid* grid() const { return m_grid; }

    void settle();        // btn8 审核结算(F8)
    void pickAccount();   // btn13 account picker
    void pickHandler();   // btn3 employee picker
    void openDocument();  // btn5 结算票据
    void showHistory();   // btn6 应付历史 / 应收历史
    void designReport();  // btn12 报表设计
    // A click on a bill: its open amount into the amount box.
    void gridCellClick();
    // Reads the open bills again, the focus on the bill with that id or on the row at index.
    void reload(qint64 focusId = 0, int index = 0);

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    posting::Side m_side;
    QLineEdit* m_account = nullptr;   // cxtxtdt5 应付账户 / 应收账户
    QLineEdit* m_handler = nullptr;   // cxtxtdt3 经办人
    QLineEdit* m_amount = nullptr;    // cxclcdt3 结算金额
    QLineEdit* m_billNo = nullptr;    // cxtxtdt7 结算票号
    QLineEdit* m_remark = nullptr;    // cxtxtdt2 摘要
    DateBox* m_date = nullptr;        // cxdtdt1 发生日期
    Grid* m_grid = nullptr;           // cxgrd1
    QPushButton* m_settle = nullptr;  // btn8 审核结算(F8)
    EntryKeys m_keys;
};

}  // namespace syt::ui
