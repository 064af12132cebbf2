#pragma once
// Tt_user_fz: the contact editor of an employee. Mode 1 appends entries for one employee
// (each 保存 stores another); mode 2 rewrites one entry.

#include "ui/kit/f_base_1.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace syt::ui {

enum class EmployeeContactEditMode { Add = 1, Modify = 2 };

class Tt_user_fz : public Tt_base_1 {
    Q_OBJECT
public:
    // key: the employee's userid in mode 1, the entry's ID in mode 2.
    Tt_user_fz(EmployeeContactEditMode mode, int key, QWidget* parent = nullptr);

    EmployeeContactEditMode mode() const { return m_mode; }
    int savedCount() const { return m_saved; }

    void save();  // btn1 保存; throws DbError (the button shows it)

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    EmployeeContactEditMode m_mode;
    int m_key;
    int m_saved = 0;
    QLineEdit* m_employee = nullptr;     // cxtxtdt8 name, read-only
    QLineEdit* m_useridBox = nullptr;    // cxtxtdt9 userid, read-only
    QLineEdit* m_officePhone = nullptr;  // cxtxtdt1 bgdh
    QLineEdit* m_mobile = nullptr;       // cxtxtdt2 yddh
    QLineEdit* m_fax = nullptr;          // cxtxtdt6 czdh
    QLineEdit* m_homePhone = nullptr;    // cxtxtdt7 zzdh
    QLineEdit* m_email = nullptr;        // cxtxtdt4 email
    QLineEdit* m_school = nullptr;       // cxtxtdt5 byyx
    QComboBox* m_education = nullptr;    // cbb2 xl
    QLineEdit* m_remark = nullptr;       // cxtxtdt3 bz
    QPushButton* m_save = nullptr;       // btn1 保存
    QPushButton* m_exit = nullptr;       // btn2 退出(Esc)
};

}  // namespace syt::ui
