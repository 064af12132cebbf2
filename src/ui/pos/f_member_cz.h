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

    void confirm();  // btn1 确定(F2)

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    pos::MemberMoneyOpMode m_mode;
    QString m_card;
    QLineEdit* m_member = nullptr;      // cxtxtdt1 会员
    QLineEdit* m_cardBox = nullptr;     // cxtxtdt2 卡号
    QLineEdit* m_visits = nullptr;      // cxtxtdt3 消费次数
    QLineEdit* m_points = nullptr;      // cxtxtdt4 积分
    QLineEdit* m_wallet = nullptr;      // cxtxtdt5 电子钱包
    NumberBox* m_value = nullptr;       // cxclcdt1 the amount or points
    NumberBox* m_money = nullptr;       // cxclcdt2 转换充值
    QLineEdit* m_targetCard = nullptr;  // cxtxtdt6 the target card
};

}  // namespace syt::ui
