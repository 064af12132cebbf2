#pragma once
// Tt_yh_detail 账户管理: the account list of the menu (mode 1: add, modify, delete, print,
// a double click lists the account's cash-book rows) and the account picker of every other
// AccountPickerMode, which hands the chosen name back to its opener:
//
//     if (const auto name = PickAccount(AccountPickerMode::YfjsDetail, this))
//         cxtxtdt5->setText(*name);
//
// Screens of earlier areas pick through the name-picker registry:
// PickName("Tt_yh_detail", mode, this). The editing buttons show only with the right 账户管理.

#include "core/finance/accounts.h"
#include "ui/kit/f_base_1.h"

#include <optional>

class QMenu;
class QPushButton;

namespace syt::ui {

class Grid;

class Tt_yh_detail : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_yh_detail(finance::AccountPickerMode mode, QWidget* parent = nullptr);

    finance::AccountPickerMode mode() const { return m_mode; }
    Grid* grid() const { return m_grid; }
    // The account picked; none in mode 1 and when the screen closed without a pick.
    const std::optional<QString>& choice() const { return m_choice; }

    void pick();           // btn21 账户选择
    void addAccount();     // btn7 新增
    void modifyAccount();  // btn5 修改
    void deleteAccount();  // btn6 删除
    void gridDoubleClick();
    // Reads the accounts again, keeping the focus on the account with that id if given.
    void reload(qint64 focusId = 0);

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    finance::AccountPickerMode m_mode;
    std::optional<QString> m_choice;
    Grid* m_grid = nullptr;             // cxgrd1
    QPushButton* m_add = nullptr;       // btn7 新增
    QPushButton* m_modify = nullptr;    // btn5 修改
    QPushButton* m_delete = nullptr;    // btn6 删除
    QPushButton* m_pick = nullptr;      // btn21 账户选择
    QMenu* m_printMenu = nullptr;       // pm1 the report templates
};

// Opens the picker in the mode and returns the chosen account's name.
std::optional<QString> PickAccount(finance::AccountPickerMode mode, QWidget* opener);

}  // namespace syt::ui
