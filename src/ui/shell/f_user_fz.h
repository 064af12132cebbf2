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

    // 保存. Throws DbError (the button shows it).
    void btn1Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    EmployeeContactEditMode m_mode;
    int m_key;
    int m_saved = 0;
    QLineEdit* m_cxtxtdt8 = nullptr;  // name, read-only
    QLineEdit* m_cxtxtdt9 = nullptr;  // userid, read-only
    QLineEdit* m_cxtxtdt1 = nullptr;  // bgdh
    QLineEdit* m_cxtxtdt2 = nullptr;  // yddh
    QLineEdit* m_cxtxtdt6 = nullptr;  // czdh
    QLineEdit* m_cxtxtdt7 = nullptr;  // zzdh
    QLineEdit* m_cxtxtdt4 = nullptr;  // email
    QLineEdit* m_cxtxtdt5 = nullptr;  // byyx
    QComboBox* m_cbb2 = nullptr;      // xl
    QLineEdit* m_cxtxtdt3 = nullptr;  // bz
    QPushButton* m_btn1 = nullptr;
    QPushButton* m_btn2 = nullptr;
};

}  // namespace syt::ui
