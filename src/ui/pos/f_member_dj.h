#pragma once
// Tt_member_dj: the member levels. In MemberLevelMode::Pick it is the card editor's level
// picker: 选择会员等级, a double click or Enter in the grid hands the level back.
//
//     if (const auto l = PickMemberLevel(this)) { level->setText(l->hydj); discount->setText(...); }

#include "core/pos/member_levels.h"
#include "ui/kit/f_base_1.h"

#include <optional>

class QPushButton;

namespace syt::ui {

class Grid;

class Tt_member_dj : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_member_dj(pos::MemberLevelMode mode, QWidget* parent = nullptr);

    std::optional<pos::LevelPick> choice() const { return m_choice; }
    Grid* grid() const { return m_grid; }

    void addLevel();     // btn1 新增
    void modifyLevel();  // btn2 修改
    void deleteLevel();  // btn3 删除
    void pick();         // 选择会员等级

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void reload();
    void doubleClick();
    bool empty() const;

    pos::MemberLevelMode m_mode;
    std::optional<pos::LevelPick> m_choice;
    Grid* m_grid = nullptr;
    QPushButton* m_pickButton = nullptr;  // btn4 选择会员等级
};

std::optional<pos::LevelPick> PickMemberLevel(QWidget* opener);

}  // namespace syt::ui
