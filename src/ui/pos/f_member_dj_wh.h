#pragma once
// Tt_member_dj_wh: adds a member level (it stays open for the next one) or changes one.

#include "core/pos/member_levels.h"
#include "ui/kit/f_base_1.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace syt::ui {

class NumberBox;

class Tt_member_dj_wh : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_member_dj_wh(pos::MemberLevelEditMode mode, int levelId, QWidget* parent = nullptr);

    void save();  // btn1 保存

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    pos::MemberLevelEditMode m_mode;
    int m_id;
    QLineEdit* m_level = nullptr;          // cxtxtdt1 会员等级
    NumberBox* m_levelPoints = nullptr;    // cxclcdt1 等级积分
    NumberBox* m_levelDiscount = nullptr;  // cxtxtdt2 等级折扣
    QCheckBox* m_discountOn = nullptr;     // chk1 启用等级折扣
    QLineEdit* m_remark = nullptr;         // cxtxtdt3 备注
    QPushButton* m_save = nullptr;         // btn1 保存
};

}  // namespace syt::ui
