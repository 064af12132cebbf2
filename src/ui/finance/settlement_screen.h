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
    Grid* grid() const { return cxgrd1; }

    void btn8Click();   // 审核结算(F8)
    void btn13Click();  // account picker
    void btn3Click();   // employee picker
    void btn5Click();   // 结算票据
    void btn6Click();   // 应付历史 / 应收历史
    void btn12Click();  // 报表设计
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
    QLineEdit* cxtxtdt5 = nullptr;  // 应付账户 / 应收账户
    QLineEdit* cxtxtdt3 = nullptr;  // 经办人
    QLineEdit* cxclcdt3 = nullptr;  // 结算金额
    QLineEdit* cxtxtdt7 = nullptr;  // 结算票号
    QLineEdit* cxtxtdt2 = nullptr;  // 摘要
    DateBox* cxdtdt1 = nullptr;     // 发生日期
    Grid* cxgrd1 = nullptr;
    QPushButton* btn8 = nullptr;
    EntryKeys m_keys;
};

}  // namespace syt::ui
