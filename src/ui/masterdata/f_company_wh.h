#pragma once
// Tt_company_wh: the partner editor. Mode 1 adds partners one after the other (the editor
// stays open, empties the partner's own boxes and keeps the class); mode 2 rewrites the given
// partner, carrying a new name into its open bills; mode 3 saves the given partner's values,
// as changed, as a new partner and closes. Names are unique in every mode.

#include "ui/kit/f_base_1.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace syt::ui {

enum class CompanyEditMode { Add = 1, Modify = 2, Copy = 3 };

class Tt_company_wh : public Tt_base_1 {
    Q_OBJECT
public:
    // companyid names the partner of modes 2 and 3 (ignored in mode 1).
    Tt_company_wh(CompanyEditMode mode, int companyid, QWidget* parent = nullptr);

    CompanyEditMode mode() const { return m_mode; }
    // Partners written while the editor was open (the list reloads when any).
    int savedCount() const { return m_saved; }

    void save();       // btn1 保存
    void pickClass();  // btn8 the class picker

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    CompanyEditMode m_mode;
    int m_companyid;
    int m_saved = 0;
    QLineEdit* m_name = nullptr;           // cxtxtdt1 name
    QLineEdit* m_class = nullptr;          // cbb2 class, filled by the class picker
    QPushButton* m_classButton = nullptr;  // btn8 the class picker
    QLineEdit* m_address = nullptr;        // cxtxtdt2 address
    QComboBox* m_province = nullptr;       // cbb1 province, free text
    QLineEdit* m_bank = nullptr;           // cxtxtdt4 bank
    QLineEdit* m_accountNo = nullptr;      // cxtxtdt5 account number
    QLineEdit* m_accountHolder = nullptr;  // cxtxtdt6 account holder
    QLineEdit* m_taxNo = nullptr;          // cxtxtdt7 tax number
    QLineEdit* m_remark = nullptr;         // cxtxtdt3 remark
    QLineEdit* m_id = nullptr;             // cxtxtdt8 id, hidden
};

}  // namespace syt::ui
