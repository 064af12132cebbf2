#pragma once
// Tt_mm: the logged-in operator changes the own password (old one, new one twice).

#include "ui/kit/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace syt::ui {

class Tt_mm : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_mm(QWidget* parent = nullptr);

    // 保存: true when the password was changed. The dialog stays open.
    bool btn1Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    QLineEdit* m_cxtxtdt1 = nullptr;  // old
    QLineEdit* m_cxtxtdt2 = nullptr;  // new
    QLineEdit* m_cxtxtdt3 = nullptr;  // new, again
    QPushButton* m_btn1 = nullptr;
    QPushButton* m_btn2 = nullptr;
};

}  // namespace syt::ui
