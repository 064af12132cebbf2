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

    // 保存.
    void btn1Click();
    // The class picker.
    void btn8Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    CompanyEditMode m_mode;
    int m_companyid;
    int m_saved = 0;
    QLineEdit* m_cxtxtdt1 = nullptr;  // name
    QLineEdit* m_cbb2 = nullptr;      // class, filled by the class picker
    QPushButton* m_btn8 = nullptr;
    QLineEdit* m_cxtxtdt2 = nullptr;  // address
    QComboBox* m_cbb1 = nullptr;      // province, free text
    QLineEdit* m_cxtxtdt4 = nullptr;  // bank
    QLineEdit* m_cxtxtdt5 = nullptr;  // account number
    QLineEdit* m_cxtxtdt6 = nullptr;  // account holder
    QLineEdit* m_cxtxtdt7 = nullptr;  // tax number
    QLineEdit* m_cxtxtdt3 = nullptr;  // remark
    QLineEdit* m_cxtxtdt8 = nullptr;  // id, hidden
};

}  // namespace syt::ui
