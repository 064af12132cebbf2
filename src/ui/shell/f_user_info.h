#pragma once
// Tt_user_info: the employee list (mode 2, menu 用户管理) and the employee picker of the
// other screens (every other EmployeePickerMode). A pick hands the choice back; the opener
// puts it into its own boxes as EmployeePickTargetOf(mode) says:
//
//     if (const auto c = PickEmployee(EmployeePickerMode::BuyRk, this))
//         cxtxtdt3->setText(c->name);
//
// The department tree on the left filters the list by a department and everything below
// it; its panel (分类操作) keeps the departments. In picker modes the maintenance buttons
// need the right 用户维护 as the menu entry does.

#include "core/masterdata/employees.h"
#include "ui/kit/listpicker.h"

#include <optional>

class QPushButton;

namespace syt::ui {

class Tt_user_info : public ListPickerScreen {
    Q_OBJECT
public:
    explicit Tt_user_info(EmployeePickerMode mode, QWidget* parent = nullptr);

    EmployeePickerMode mode() const { return m_mode; }
    // The employee picked; none in mode 2 and when the screen closed without a pick.
    std::optional<EmployeeChoice> choice() const { return m_choice; }

    // The operations of the buttons, as a click runs them (guarded: a failure is shown).
    void query() override;   // btn8 search
    void pick() override;    // 员工选择, double click, Enter in the grid
    void addEmployee();      // btn5 new employee
    void modifyEmployee();   // btn6 modify
    void deleteEmployee();   // btn7 delete
    void editRights();       // btn2 rights
    void addContact();       // btn4 new contact
    void editContact();      // btn16 modify contact
    void deleteContact();    // btn17 delete contact
    void showAllContacts();  // btn3 every contact
    void exportList();       // btn14 export
    void showContacts();     // of the current employee
    void filterDepartment(const QString& name);

    Grid* employeeGrid() const { return m_grid; }
    Grid* contactGrid() const { return m_contacts; }
    CodeTreeEditor* departments() const { return m_tree; }
    QMenu* printMenu() const { return m_printMenu; }

protected:
    void FormShow() override;
    bool picking() const override { return m_mode != EmployeePickerMode::List; }
    // The attendance screen's picker picks by its button or a double click only.
    void gridEnter() override;
    void showNode(const QString& name) override { filterDepartment(name); }
    void treeChanged() override { rebuildScreen(); }
    bool maintenanceAllowed() override;

private:
    void rebuildScreen();
    void applyLook();
    int currentUserId() const;
    QString currentName() const;

    EmployeePickerMode m_mode;
    std::optional<EmployeeChoice> m_choice;
    QPushButton* m_add = nullptr;            // btn5 新增
    QPushButton* m_modify = nullptr;         // btn6 修改
    QPushButton* m_delete = nullptr;         // btn7 删除
    QPushButton* m_rights = nullptr;         // btn2 权限
    QPushButton* m_pickButton = nullptr;     // btn21 员工选择
    QPushButton* m_addContact = nullptr;     // btn4 contact 新增
    QPushButton* m_modifyContact = nullptr;  // btn16 contact 修改
    QPushButton* m_deleteContact = nullptr;  // btn17 contact 删除
    QPushButton* m_allContacts = nullptr;    // btn3 刷新: every contact
    QPushButton* m_quit = nullptr;           // btn9 退出
};

// Opens the picker in the mode and returns the chosen employee.
std::optional<EmployeeChoice> PickEmployee(EmployeePickerMode mode, QWidget* opener);

// Registers 用户管理 (Tt_user_info) and 修改密码 (Tt_mm), and the login's 选择账户.
void RegisterEmployeeScreens();

}  // namespace syt::ui
