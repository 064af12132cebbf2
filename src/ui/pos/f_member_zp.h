#pragma once
// Tt_member_zp: points for a gift. Opened from the member list on its current card, or from
// the till on the card of its 卡号 box; the till goes through RunPointsRedemption, which
// first checks the right 会员管理 as the member list's own menu entry does.

#include "core/pos/gifts.h"
#include "ui/kit/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace syt::ui {

class NumberBox;

class Tt_member_zp : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_member_zp(pos::PointsRedeemMode mode, const QString& card, QWidget* parent = nullptr);

    void btn3Click();  // look the card up
    void btn4Click();  // the gift picker
    void btn1Click();  // 确定兑换

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void showCard(const QString& card);

    pos::PointsRedeemMode m_mode;
    QString m_card;
    QLineEdit* m_cxtxtdt1 = nullptr;  // 卡号
    QLineEdit* m_cxtxtdt2 = nullptr;  // 会员
    QLineEdit* m_cxclcdt1 = nullptr;  // 积分
    QLineEdit* m_cxclcdt2 = nullptr;  // 消费次数
    QLineEdit* m_cxclcdt3 = nullptr;  // 电子钱包
    QLineEdit* m_cxclcdt4 = nullptr;  // 已兑积分
    QLineEdit* m_cxtxtdt3 = nullptr;  // 兑换 (gift)
    NumberBox* m_cxtxtdt4 = nullptr;  // 消耗积分
    NumberBox* m_cxtxtdt5 = nullptr;  // 兑换数量
    QLineEdit* m_cxtxtdt6 = nullptr;  // 单品成本
    QPushButton* m_btn1 = nullptr;
};

// The till's 会员赠品: checks the right 会员管理, then opens the redemption for the card.
void RunPointsRedemption(const QString& card, QWidget* opener);

}  // namespace syt::ui
