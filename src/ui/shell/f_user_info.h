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
#include "ui/kit/f_base_1.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace syt::ui {

class CodeTreeEditor;
class Grid;

class Tt_user_info : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_user_info(EmployeePickerMode mode, QWidget* parent = nullptr);

    EmployeePickerMode mode() const { return m_mode; }
    // The employee picked; none in mode 2 and when the screen closed without a pick.
    std::optional<EmployeeChoice> choice() const { return m_choice; }

    // The operations of the buttons, as a click runs them (guarded: a failure is shown).
    void btn8Click();   // search
    void pick();        // 员工选择, double click, Enter in the grid
    void btn5Click();   // new employee
    void btn6Click();   // modify
    void btn7Click();   // delete
    void btn2Click();   // rights
    void btn4Click();   // new contact
    void btn16Click();  // modify contact
    void btn17Click();  // delete contact
    void btn3Click();   // every contact
    void btn14Click();  // export
    void showContacts();  // of the current employee
    void filterDepartment(const QString& name);

    Grid* employeeGrid() const { return m_grid; }
    Grid* contactGrid() const { return m_contacts; }
    CodeTreeEditor* departments() const { return m_tree; }
    QMenu* printMenu() const { return m_printMenu; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void rebuildScreen();
    void applyLook();
    void load(const ListSql& s);
    void loadContacts(const ListSql& s);
    void reload();
    // Shows the refusal of a rule of core/masterdata/employees.h; true when it allows.
    bool allowed(const std::function<EntryCheck()>& rule);
    bool maintenanceAllowed();
    bool listEmpty() const;
    int currentUserId() const;
    QString currentName() const;

    EmployeePickerMode m_mode;
    std::optional<EmployeeChoice> m_choice;
    ListSql m_last;          // what the list shows
    ListSql m_lastContacts;  // what the contact list shows

    QLabel* m_cxlbl5 = nullptr;
    QWidget* m_treeSide = nullptr;
    QPushButton* m_btn11 = nullptr;
    CodeTreeEditor* m_tree = nullptr;
    Grid* m_grid = nullptr;
    Grid* m_contacts = nullptr;
    QLabel* m_lbl1 = nullptr;
    QComboBox* m_cbb2 = nullptr;
    QRadioButton* m_rb1 = nullptr;
    QRadioButton* m_rb2 = nullptr;
    QLineEdit* m_cxtxtdt1 = nullptr;
    QPushButton* m_btn8 = nullptr;
    QPushButton *m_btn5 = nullptr, *m_btn6 = nullptr, *m_btn7 = nullptr, *m_btn2 = nullptr, *m_btn21 = nullptr;
    QPushButton *m_btn4 = nullptr, *m_btn16 = nullptr, *m_btn17 = nullptr, *m_btn3 = nullptr;
    QPushButton *m_btn14 = nullptr, *m_btn13 = nullptr, *m_btn12 = nullptr, *m_btn10 = nullptr, *m_btn9 = nullptr;
    QMenu* m_printMenu = nullptr;
};

// Opens the picker in the mode and returns the chosen employee.
std::optional<EmployeeChoice> PickEmployee(EmployeePickerMode mode, QWidget* opener);

// Registers 用户管理 (Tt_user_info) and 修改密码 (Tt_mm), and the login's 选择账户.
void RegisterEmployeeScreens();

}  // namespace syt::ui
