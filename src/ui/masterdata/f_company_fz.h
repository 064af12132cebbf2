#pragma once
// Tt_company_fz: the contact editor of a partner. Mode 1 appends entries for one partner
// (each 保存 stores another, the editor stays open); mode 2 rewrites one entry.

#include "ui/kit/f_base_1.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace syt::ui {

enum class CompanyContactEditMode { Add = 1, Modify = 2 };

class Tt_company_fz : public Tt_base_1 {
    Q_OBJECT
public:
    // key: the partner's companyid in mode 1, the entry's ID in mode 2.
    Tt_company_fz(CompanyContactEditMode mode, int key, QWidget* parent = nullptr);

    CompanyContactEditMode mode() const { return m_mode; }
    int savedCount() const { return m_saved; }

    // 保存.
    void btn1Click();
    // The department picker.
    void btn8Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void fill();

    CompanyContactEditMode m_mode;
    int m_key;
    int m_saved = 0;
    QLineEdit* m_cxtxtdt8 = nullptr;  // the partner's name, read-only
    QLineEdit* m_cxtxtdt9 = nullptr;  // the partner's id, hidden
    QLineEdit* m_cxtxtdt1 = nullptr;  // bgdh
    QLineEdit* m_cxtxtdt2 = nullptr;  // yddh
    QLineEdit* m_cxtxtdt6 = nullptr;  // czdh
    QLineEdit* m_cxtxtdt7 = nullptr;  // zzdh
    QLineEdit* m_cxtxtdt4 = nullptr;  // email
    QLineEdit* m_cbb2 = nullptr;      // department, filled by the picker
    QPushButton* m_btn8 = nullptr;
    QComboBox* m_cbb3 = nullptr;      // post, free text
    QLineEdit* m_cxtxtdt3 = nullptr;  // remark
};

}  // namespace syt::ui
