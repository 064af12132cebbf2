#pragma once
// Tt_user_wh: the employee record editor. Mode 1 adds employees one after the other (the
// dialog stays open and empties the personal boxes after each save, the dates back to
// today as on a fresh form); mode 2 rewrites the
// given employee. New employees get the default password of the settings, stored as a
// hash; the add mode's notice tells it.

#include "ui/kit/f_base_1.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace syt::ui {

class DateBox;
class NumberBox;

enum class EmployeeEditMode { Add = 1, Modify = 2 };

class Tt_user_wh : public Tt_base_1 {
    Q_OBJECT
public:
    // userid names the employee of mode 2 (ignored in mode 1).
    Tt_user_wh(EmployeeEditMode mode, int userid, QWidget* parent = nullptr);

    EmployeeEditMode mode() const { return m_mode; }
    // Employees written while the dialog was open (the list reloads when any).
    int savedCount() const { return m_saved; }

    void save();            // btn1 保存
    void pickDepartment();  // btn8 the department picker

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void clearPersonal();

    EmployeeEditMode m_mode;
    int m_userid;
    int m_saved = 0;
    QLineEdit* m_name = nullptr;                // cxtxtdt1 name
    QLineEdit* m_department = nullptr;          // cbb2 department, filled by the picker only
    QPushButton* m_departmentButton = nullptr;  // btn8 the department picker
    QComboBox* m_sex = nullptr;                 // cbb1 sex
    NumberBox* m_age = nullptr;                 // cxclcdt1 age
    QLineEdit* m_idCard = nullptr;              // cxtxtdt2 identity card
    DateBox* m_birthDate = nullptr;             // cxdtdt1 birth date
    QComboBox* m_post = nullptr;                // cbb3 post
    QLineEdit* m_loginNo = nullptr;             // cxtxtdt4 login number
    NumberBox* m_basePay = nullptr;             // cxclcdt2 base pay
    NumberBox* m_allowance = nullptr;           // cxclcdt3 allowance
    QLineEdit* m_remark = nullptr;              // cxtxtdt3 remark
    DateBox* m_startDate = nullptr;             // cxdtdt2 start date
    QLabel* m_note = nullptr;                   // lbl1 the default password
    QPushButton* m_save = nullptr;              // btn1 保存
    QPushButton* m_exit = nullptr;              // btn2 退出(Esc)
};

}  // namespace syt::ui
