#pragma once
// Tt_yh_wh: the account editor of the account list. Mode 1 adds one account after the other
// (the boxes are emptied after each save, the memo kept); mode 2 changes the account it was
// opened on. The editor stays open after a save.

#include "core/finance/accounts.h"
#include "ui/kit/f_base_1.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace syt::ui {

class Tt_yh_wh : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_yh_wh(finance::AccountEditMode mode, qint64 accountId, QWidget* parent = nullptr);

    void save();  // btn1 保存
    // The account the last save wrote (0 before any).
    qint64 lastSaved() const { return m_saved; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    finance::AccountEditMode m_mode;
    qint64 m_id;
    qint64 m_saved = 0;
    QLineEdit* m_name = nullptr;         // cxtxtdt3 账户名称
    QLineEdit* m_opening = nullptr;      // cxclcdt1 期初金额
    QPlainTextEdit* m_remark = nullptr;  // cxmm1 摘要
    QPushButton* m_save = nullptr;       // btn1 保存
    QLabel* m_savedNote = nullptr;       // lbl1 what was saved last
};

}  // namespace syt::ui
