#pragma once
// Tt_zp_detail: the gifts, and the redemption dialog's gift picker (选择赠品, a double click
// or Enter in the grid hands the gift back).

#include "core/pos/gifts.h"
#include "ui/kit/f_base_1.h"

#include <optional>


namespace syt::ui {

class Grid;

class Tt_zp_detail : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_zp_detail(pos::GiftPickerMode mode, QWidget* parent = nullptr);

    std::optional<pos::Gift> choice() const { return m_choice; }
    Grid* grid() const { return m_grid; }

    void addGift();            // btn1 新增赠品
    void modifyGift();         // btn2 修改赠品
    void pick();               // 选择赠品
    void deleteGift();         // btn4 删除赠品
    void redemptionHistory();  // btn5 会员兑换历史跟踪

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void reload();
    bool empty() const;
    int currentId() const;

    pos::GiftPickerMode m_mode;
    std::optional<pos::Gift> m_choice;
    Grid* m_grid = nullptr;
};

std::optional<pos::Gift> PickGift(QWidget* opener);

}  // namespace syt::ui
