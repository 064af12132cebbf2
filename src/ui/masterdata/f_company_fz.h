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

    void save();            // btn1 保存
    void pickDepartment();  // btn8 the department picker

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void fill();

    CompanyContactEditMode m_mode;
    int m_key;
    int m_saved = 0;
    QLineEdit* m_partner = nullptr;             // cxtxtdt8 the partner's name, read-only
    QLineEdit* m_partnerId = nullptr;           // cxtxtdt9 the partner's id, hidden
    QLineEdit* m_officePhone = nullptr;         // cxtxtdt1 bgdh
    QLineEdit* m_mobile = nullptr;              // cxtxtdt2 yddh
    QLineEdit* m_fax = nullptr;                 // cxtxtdt6 czdh
    QLineEdit* m_homePhone = nullptr;           // cxtxtdt7 zzdh
    QLineEdit* m_email = nullptr;               // cxtxtdt4 email
    QLineEdit* m_department = nullptr;          // cbb2 department, filled by the picker
    QPushButton* m_departmentButton = nullptr;  // btn8 the department picker
    QComboBox* m_post = nullptr;                // cbb3 post, free text
    QLineEdit* m_remark = nullptr;              // cxtxtdt3 remark
};

}  // namespace syt::ui
