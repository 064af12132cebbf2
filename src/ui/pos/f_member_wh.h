#pragma once
// Tt_member_wh: issues a member card (it stays open for the next card) or changes one. The
// level comes from the level picker, which also copies the level's discount onto the card.
// The counters are shown only: a new card starts with no points and an empty wallet.

#include "core/pos/members.h"
#include "ui/kit/f_base_1.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace syt::ui {

class NumberBox;

class DateBox;

class Tt_member_wh : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_member_wh(pos::MemberEditMode mode, int memberid, QWidget* parent = nullptr);

    void save();       // btn1 保存
    void pickLevel();  // btn3 the level picker

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void clearForNext();
    pos::Member fromBoxes() const;

    pos::MemberEditMode m_mode;
    int m_memberid;
    QLineEdit* m_member = nullptr;   // cxtxtdt1 会员
    QLineEdit* m_card = nullptr;     // cxtxtdt2 卡号
    QComboBox* m_sex = nullptr;      // cbb1 性别
    NumberBox* m_age = nullptr;      // cxclcdt1 年龄
    QLineEdit* m_sfz = nullptr;      // cxtxtdt3 身份证
    QLineEdit* m_address = nullptr;  // cxtxtdt4 地址
    QLineEdit* m_level = nullptr;    // cxtxtdt5 等级
    QLineEdit* m_sj = nullptr;       // cxtxtdt6 手机
    QLineEdit* m_dh = nullptr;       // cxtxtdt7 电话
    DateBox* m_csrq = nullptr;       // cxdtdt1 出生日期
    QLineEdit* m_bz = nullptr;       // cxtxtdt8 备注
    QCheckBox* m_ty = nullptr;       // chk1 停用
    QLineEdit* m_xfcs = nullptr;     // cxclcdt2 消费次数
    QLineEdit* m_jf = nullptr;       // cxclcdt3 积分
    QLineEdit* m_ydjf = nullptr;     // cxclcdt4 已兑积分
    QLineEdit* m_dzqb = nullptr;     // cxclcdt5 电子钱包
    QLineEdit* m_czcs = nullptr;     // cxclcdt6 充值次数
    QLineEdit* m_djzk = nullptr;     // cxclcdt7 等级折扣
    QLineEdit* m_id = nullptr;       // cxtxtdt9 代号
    QPushButton* m_save = nullptr;   // btn1 保存
};

}  // namespace syt::ui
