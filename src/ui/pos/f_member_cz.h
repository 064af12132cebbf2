#pragma once
// Tt_member_cz: one dialog for the five member operations on a card (MemberMoneyOpMode):
// it shows the card and takes the amount, the points, or the card number of a transfer.

#include "core/pos/member_ops.h"
#include "ui/kit/f_base_1.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace syt::ui {

class NumberBox;

class Tt_member_cz : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_member_cz(pos::MemberMoneyOpMode mode, const QString& card, QWidget* parent = nullptr);

    void btn1Click();  // 确定(F2)

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    pos::MemberMoneyOpMode m_mode;
    QString m_card;
    QLineEdit* m_cxtxtdt1 = nullptr;       // 会员
    QLineEdit* m_cxtxtdt2 = nullptr;       // 卡号
    QLineEdit* m_cxtxtdt3 = nullptr;       // 消费次数
    QLineEdit* m_cxtxtdt4 = nullptr;       // 积分
    QLineEdit* m_cxtxtdt5 = nullptr;       // 电子钱包
    NumberBox* m_cxclcdt1 = nullptr;  // the amount or points
    NumberBox* m_cxclcdt2 = nullptr;  // 转换充值
    QLineEdit* m_cxtxtdt6 = nullptr;       // the target card
};

}  // namespace syt::ui
