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

    // 保存.
    void btn1Click();
    // The department picker.
    void btn8Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void clearPersonal();

    EmployeeEditMode m_mode;
    int m_userid;
    int m_saved = 0;
    QLineEdit* m_cxtxtdt1 = nullptr;  // name
    QLineEdit* m_cbb2 = nullptr;      // department, filled by the picker only
    QPushButton* m_btn8 = nullptr;
    QComboBox* m_cbb1 = nullptr;      // sex
    NumberBox* m_cxclcdt1 = nullptr;  // age
    QLineEdit* m_cxtxtdt2 = nullptr;  // identity card
    DateBox* m_cxdtdt1 = nullptr;     // birth date
    QComboBox* m_cbb3 = nullptr;      // post
    QLineEdit* m_cxtxtdt4 = nullptr;  // login number
    NumberBox* m_cxclcdt2 = nullptr;  // base pay
    NumberBox* m_cxclcdt3 = nullptr;  // allowance
    QLineEdit* m_cxtxtdt3 = nullptr;  // remark
    DateBox* m_cxdtdt2 = nullptr;     // start date
    QLabel* m_lbl1 = nullptr;
    QPushButton* m_btn1 = nullptr;
    QPushButton* m_btn2 = nullptr;
};

}  // namespace syt::ui
