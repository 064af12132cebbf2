#pragma once
// Tt_company_info: the partner list (mode 2, menu 客户管理) and the partner picker of the
// document and voucher screens (every other CompanyPickerMode). A pick hands the choice
// back; the opener puts its name into its partner box:
//
//     if (const auto c = PickPartner(CompanyPickerMode::BuyRk, this))
//         cxtxtdt1->setText(c->companyinfo);
//
// The class tree on the left lists a class and every class below it; its panel (分类操作)
// keeps the partner classes. In picker modes every change (partners, contacts, classes)
// needs the right 客户管理, as the menu entry does.

#include "core/masterdata/partners.h"
#include "ui/kit/listpicker.h"

#include <optional>

class QPushButton;

namespace syt::ui {

class Tt_company_info : public ListPickerScreen {
    Q_OBJECT
public:
    explicit Tt_company_info(CompanyPickerMode mode, QWidget* parent = nullptr);

    CompanyPickerMode mode() const { return m_mode; }
    // The partner picked; none in mode 2 and when the screen closed without a pick.
    std::optional<PartnerChoice> choice() const { return m_choice; }

    // The operations of the buttons, as a click runs them.
    void query() override;  // btn8 search
    void pickPartner();     // btn21 客户选择 (also a double click and Enter in the partner grid)
    void pick() override { pickPartner(); }
    void addPartner();       // btn5 new partner
    void modifyPartner();    // btn6 modify
    void copyPartner();      // btn1 copy
    void deletePartner();    // btn7 delete
    void addContact();       // btn4 new contact
    void editContact();      // btn16 modify contact
    void deleteContact();    // btn17 delete contact
    void showAllContacts();  // btn3 every contact
    void purchaseSummary();  // btn2 采购汇总
    void salesSummary();     // btn22 销售汇总
    void exportList();       // btn14 export
    void showContacts();     // of the current partner
    void filterClass(const QString& name);

    Grid* partnerGrid() const { return m_grid; }
    Grid* contactGrid() const { return m_contacts; }
    CodeTreeEditor* classes() const { return m_tree; }
    QMenu* printMenu() const { return m_printMenu; }

protected:
    void FormShow() override;
    bool picking() const override { return m_mode != CompanyPickerMode::List; }
    void showNode(const QString& name) override { filterClass(name); }
    void treeChanged() override { rebuildScreen(); }
    bool maintenanceAllowed() override;

private:
    void rebuildScreen();
    int currentId() const;
    QString currentName() const;
    void openEditor(int editMode);

    CompanyPickerMode m_mode;
    std::optional<PartnerChoice> m_choice;
    QPushButton* m_pickButton = nullptr;  // btn21 客户选择
};

// Opens the picker in the mode and returns the chosen partner.
std::optional<PartnerChoice> PickPartner(CompanyPickerMode mode, QWidget* opener);

}  // namespace syt::ui
