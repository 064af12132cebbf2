#pragma once
// Tt_zp_wh: adds a gift or changes one: its name, the points asked and the cost of a piece.

#include "core/pos/gifts.h"
#include "ui/kit/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace syt::ui {

class NumberBox;

class Tt_zp_wh : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_zp_wh(pos::GiftEditMode mode, int giftId, QWidget* parent = nullptr);

    void save();  // btn1 保存

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    pos::GiftEditMode m_mode;
    int m_id;
    QLineEdit* m_gift = nullptr;    // cxtxtdt1 赠品
    NumberBox* m_points = nullptr;  // cxclcdt1 消耗积分
    NumberBox* m_cost = nullptr;    // cxclcdt2 成本
    QPushButton* m_save = nullptr;  // btn1 保存
};

}  // namespace syt::ui
