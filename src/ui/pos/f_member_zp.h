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

    void lookUpCard();  // btn3 look the card up
    void pickGift();    // btn4 the gift picker
    void redeem();      // btn1 确定兑换

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void showCard(const QString& card);

    pos::PointsRedeemMode m_mode;
    QString m_card;
    QLineEdit* m_cardBox = nullptr;     // cxtxtdt1 卡号
    QLineEdit* m_member = nullptr;      // cxtxtdt2 会员
    QLineEdit* m_points = nullptr;      // cxclcdt1 积分
    QLineEdit* m_visits = nullptr;      // cxclcdt2 消费次数
    QLineEdit* m_wallet = nullptr;      // cxclcdt3 电子钱包
    QLineEdit* m_redeemed = nullptr;    // cxclcdt4 已兑积分
    QLineEdit* m_gift = nullptr;        // cxtxtdt3 兑换 (gift)
    NumberBox* m_giftPoints = nullptr;  // cxtxtdt4 消耗积分
    NumberBox* m_quantity = nullptr;    // cxtxtdt5 兑换数量
    QLineEdit* m_giftCost = nullptr;    // cxtxtdt6 单品成本
    QPushButton* m_redeem = nullptr;    // btn1 确定兑换
};

// The till's 会员赠品: checks the right 会员管理, then opens the redemption for the card.
void RunPointsRedemption(const QString& card, QWidget* opener);

}  // namespace syt::ui
