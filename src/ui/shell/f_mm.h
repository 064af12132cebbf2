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

    // btn1 保存: true when the password was changed. The dialog stays open.
    bool save();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    QLineEdit* m_oldPassword = nullptr;  // cxtxtdt1 old
    QLineEdit* m_newPassword = nullptr;  // cxtxtdt2 new
    QLineEdit* m_repeated = nullptr;     // cxtxtdt3 new, again
    QPushButton* m_save = nullptr;       // btn1 保存
    QPushButton* m_exit = nullptr;       // btn2 退出(Esc)
};

}  // namespace syt::ui
