/*
 * The partner list screen and partner picker. The constructor lays out four areas: a class tree on
 * the left, the partner grid with its button column, the contact grid under it, and a search bar.
 * It wires each button to one operation. FormShow restores the search mode, rebuilds the tree and
 * the list, then sets the title, the pick button and the focus by mode. Partners are edited in
 * Tt_company_wh and contacts in Tt_company_fz, each opened modally; the grid is reloaded
 * afterwards and the row put back. A pick stores a PartnerChoice in m_choice and accepts, and
 * PickPartner returns that after the modal run.
 */
#include "ui/masterdata/f_company_info.h"

#include "core/shell/session.h"
#include "ui/kit/codetree.h"
#include "ui/kit/form.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_company_fz.h"
#include "ui/masterdata/f_company_wh.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

// The base gets the search-mode key and marks the Code search item as the digits item. m_mode is
// only read later, so the same layout serves listing and picking.
Tt_company_info::Tt_company_info(CompanyPickerMode mode, QWidget* parent)
    : ListPickerScreen({.key = QStringLiteral("COMPANYINFOCHAXUN"), .digitsItem = int(PartnerSearch::Code)}, parent),
      m_mode(mode)
{
    setObjectName(QStringLiteral("t_company_info"));
    setWindowTitle(QStringLiteral("客户信息"));
    resize(960, 600);

    // The title label goes into the tool row that makeTools returns; that row heads the window's
    // layout further down.
    QHBoxLayout* top = makeTools(makeTitle(QStringLiteral("客户信息")));
    // Both templates print the partner list (the contact table lists each partner's
    // contact person, address and province).
    const auto partners = [this] { return GridRows(*m_grid); };
    // Each entry gives a template, its caption, two menu item names and the row source; both
    // entries share the same partners source.
    makePrintMenu({{QStringLiteral("客户信息表"), QStringLiteral("客户信息"), "N1", "N3", partners},
                   {QStringLiteral("客户联系表"), QStringLiteral("客户联系信息"), "N4", "N5", partners}});

    // Class tree and its panel.
    QWidget* side = makeTreeSide(220);
    makePanelButton(side);
    makeTree(side, CodeTable::PartnerClasses);
    m_tree->setExpandOnRebuild(false);
    m_tree->setNoParent(NoParent::UnderAll);
    m_tree->addButton()->setObjectName(QStringLiteral("btn20"));
    auto* treeLayout = new QVBoxLayout(side);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_tree, 1);
    treeLayout->addWidget(m_treeButton);

    // Partners.
    makeList("cxgrd2",
             {
                 {QStringLiteral("分类"), QStringLiteral("khmc"), 70},
                 {QStringLiteral("代号"), QStringLiteral("companyid"), 45},
                 {QStringLiteral("单位名称"), QStringLiteral("companyinfo"), 150},
                 {QStringLiteral("地址"), QStringLiteral("address"), 140},
                 {QStringLiteral("开户银行"), QStringLiteral("khh"), 90},
                 {QStringLiteral("账号"), QStringLiteral("zh"), 110},
                 {QStringLiteral("开户名称"), QStringLiteral("khxm"), 80},
                 {QStringLiteral("税号"), QStringLiteral("sh"), 100},
                 {QStringLiteral("省份"), QStringLiteral("sf"), 50},
                 {QStringLiteral("备注"), QStringLiteral("bz"), 100},
             },
             QStringLiteral("companyinfo"));
    QPushButton* addButton = PlainButton(this, "btn5", QStringLiteral("新增"));
    QPushButton* modifyButton = PlainButton(this, "btn6", QStringLiteral("修改"));
    QPushButton* deleteButton = PlainButton(this, "btn7", QStringLiteral("删除"));
    QPushButton* copyButton = PlainButton(this, "btn1", QStringLiteral("复制"));
    QPushButton* purchaseButton = PlainButton(this, "btn2", QStringLiteral("采购汇总"));
    // Only this partner button is kept in a member, because FormShow shows it in picker modes and
    // hides it in List mode.
    m_pickButton = PlainButton(this, "btn21", QStringLiteral("客户选择"));
    QPushButton* salesButton = PlainButton(this, "btn22", QStringLiteral("销售汇总"));
    auto* partnerButtons = new QVBoxLayout;
    for (QPushButton* b : {addButton, modifyButton, deleteButton, copyButton, purchaseButton, m_pickButton, salesButton})
        partnerButtons->addWidget(b);
    partnerButtons->addStretch();

    // Contacts.
    makeStatus();
    QPushButton* refreshButton = PlainButton(this, "btn3", QStringLiteral("刷新"));
    makeContacts("cxgrd1", {
                               {QStringLiteral("代号"), QStringLiteral("companyid"), 45},
                               {QStringLiteral("联系人"), QStringLiteral("name"), 110},
                               {QStringLiteral("办公电话"), QStringLiteral("bgdh"), 90},
                               {QStringLiteral("传真电话"), QStringLiteral("czdh"), 90},
                               {QStringLiteral("移动电话"), QStringLiteral("yddh"), 90},
                               {QStringLiteral("住宅电话"), QStringLiteral("zzdh"), 90},
                               {QStringLiteral("部门"), QStringLiteral("bm"), 60},
                               {QStringLiteral("职务"), QStringLiteral("zw"), 60},
                               {QStringLiteral("备注"), QStringLiteral("bz"), 100},
                           });
    QPushButton* addContactButton = PlainButton(this, "btn4", QStringLiteral("新增"));
    QPushButton* modifyContactButton = PlainButton(this, "btn16", QStringLiteral("修改"));
    QPushButton* deleteContactButton = PlainButton(this, "btn17", QStringLiteral("删除"));
    auto* contactBar = new QHBoxLayout;
    // The caption takes all spare width, which pushes the refresh button to the right end of the
    // bar.
    contactBar->addWidget(m_contactsCaption, 1);
    contactBar->addWidget(refreshButton);
    auto* contactButtons = new QVBoxLayout;
    for (QPushButton* b : {addContactButton, modifyContactButton, deleteContactButton})
        contactButtons->addWidget(b);
    contactButtons->addStretch();

    // Search bar.
    makeSearchBox(PartnerSearchModes());
    QPushButton* quit = PlainButton(this, "btn9", QStringLiteral("退出"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("查询方式"), this));
    search->addWidget(m_searchField);
    search->addWidget(new QLabel(QStringLiteral("编码"), this));
    search->addWidget(m_searchText, 1);
    search->addWidget(m_fuzzy);
    search->addWidget(m_exact);
    search->addWidget(m_searchButton);
    search->addWidget(quit);

    auto* partnerRow = new QHBoxLayout;
    partnerRow->addWidget(m_grid, 1);
    partnerRow->addLayout(partnerButtons);
    auto* contactRow = new QHBoxLayout;
    contactRow->addWidget(m_contacts, 1);
    contactRow->addLayout(contactButtons);
    auto* right = new QVBoxLayout;
    // With stretch factors 3 and 2, the partner row gets three fifths and the contact row two
    // fifths of the height that the caption bar leaves.
    right->addLayout(partnerRow, 3);
    right->addLayout(contactBar);
    right->addLayout(contactRow, 2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(side);
    middle->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(search);

    // A single click on a partner row loads that partner's contacts below. showContacts returns
    // early when the list is empty.
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { showContacts(); });
    OnClick(m_pickButton, [this] { pickPartner(); });
    OnClick(addButton, [this] { addPartner(); });
    OnClick(modifyButton, [this] { modifyPartner(); });
    OnClick(copyButton, [this] { copyPartner(); });
    OnClick(deleteButton, [this] { deletePartner(); });
    OnClick(addContactButton, [this] { addContact(); });
    OnClick(modifyContactButton, [this] { editContact(); });
    OnClick(deleteContactButton, [this] { deleteContact(); });
    OnClick(refreshButton, [this] { showAllContacts(); });
    OnClick(purchaseButton, [this] { purchaseSummary(); });
    OnClick(salesButton, [this] { salesSummary(); });
    OnClick(quit, CloseScreen(this));
}

void Tt_company_info::FormShow()
{
    // The saved search field is restored under the COMPANYINFOCHAXUN key before any rows load.
    restoreSearchMode(MissingMode::WriteFirst);
    rebuildScreen();
    // List mode is for browsing: the pick button hides and typing goes to the search box. Every
    // other mode is a picker and starts with the focus in the grid.
    if (m_mode == CompanyPickerMode::List) {
        setWindowTitle(QStringLiteral("客户信息"));
        m_pickButton->setVisible(false);
        m_searchText->setFocus();
    } else {
        setWindowTitle(QStringLiteral("客户选择"));
        m_pickButton->setVisible(true);
        m_grid->setFocus();
    }
}

// Runs on show and, through treeChanged, after the class panel changes the tree. Either way it
// reloads all partners and drops any search or class filter.
void Tt_company_info::rebuildScreen()
{
    rebuildTree();
    loadList(PartnerListAll());
}

int Tt_company_info::currentId() const
{
    return m_grid->currentValue(QStringLiteral("companyid")).toInt();
}

QString Tt_company_info::currentName() const
{
    return m_grid->currentValue(QStringLiteral("companyinfo")).toString();
}

// The mode is passed along with the session, so the rule can differ between the list and the
// picker modes.
bool Tt_company_info::maintenanceAllowed()
{
    return allowed([this] { return CheckPartnerMaintenance(Db::main(), Session::current(), m_mode); });
}

void Tt_company_info::query()
{
    const int i = m_searchField->currentIndex();
    // PartnerSearch(i) is only built for indices 0 up to Bank. An empty combo box (index -1) or a
    // later index leaves the list as it is.
    if (i < 0 || i > int(PartnerSearch::Bank))
        return;
    loadList(PartnerListSearch(PartnerSearch(i), m_fuzzy->isChecked(), m_searchText->text()));
}

void Tt_company_info::filterClass(const QString& name)
{
    loadList(PartnerListOfClass(name));
}

void Tt_company_info::showContacts()
{
    if (listEmpty())
        return;
    // The contacts are read by the current companyid, and the current partner's name is handed
    // along for the caption.
    showContactsOf(PartnerContactsOf(currentId()), currentName());
}

void Tt_company_info::pickPartner()
{
    // List mode and an empty list leave m_choice untouched, so choice() stays empty for them.
    if (m_mode == CompanyPickerMode::List || listEmpty())
        return;
    PartnerChoice c;
    c.companyid = currentId();
    c.companyinfo = currentName();
    c.khmc = m_grid->currentValue(QStringLiteral("khmc")).toString();
    // m_choice is set before accept(), so the opener can still read it through choice() after the
    // modal run has ended.
    m_choice = c;
    accept();
}

// Add works on an empty list; Modify and Copy need a current row. The row index is taken before
// the editor opens so it can be restored afterwards. When savedCount is 0 nothing was written and
// the list stays as it is. Modify on row 4 reloads the list and makes row 4 current again. Add and
// Copy load all partners and make the last row current.
void Tt_company_info::openEditor(int editMode)
{
    const CompanyEditMode mode = CompanyEditMode(editMode);
    if (!maintenanceAllowed())
        return;
    if (mode != CompanyEditMode::Add && listEmpty())
        return;
    const int row = m_grid->currentRowIndex();
    // Add passes 0 because the editor ignores companyid in mode 1.
    Tt_company_wh f(mode, mode == CompanyEditMode::Add ? 0 : currentId(), this);
    OpenModal(f);
    if (f.savedCount() == 0)
        return;
    if (mode == CompanyEditMode::Modify) {
        reloadList();
        m_grid->setCurrentRowIndex(row);
    } else {
        // New partners show among all partners, whatever filter was on.
        loadList(PartnerListAll());
        m_grid->setCurrentRowIndex(m_grid->rowCount() - 1);
    }
}

void Tt_company_info::addPartner()
{
    openEditor(int(CompanyEditMode::Add));
}

void Tt_company_info::modifyPartner()
{
    openEditor(int(CompanyEditMode::Modify));
}

void Tt_company_info::copyPartner()
{
    openEditor(int(CompanyEditMode::Copy));
}

void Tt_company_info::deletePartner()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    // Refusals are checked before the question, so a partner that may not go is never asked about.
    // DeletePartner returns its own check as well, which can still refuse.
    const EntryCheck check = CheckPartnerDelete(Db::main(), currentId());
    if (!check.allowed) {
        ShowMessage(check.refusal, this);
        return;
    }
    if (!askYesNo(QStringLiteral("确定删除\"") + currentName() + QStringLiteral("\"信息吗?")))
        return;
    const int row = m_grid->currentRowIndex();
    try {
        const EntryCheck done = DeletePartner(Db::main(), currentId());
        if (!done.allowed) {
            ShowMessage(done.refusal, this);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(e, this, QStringLiteral("删除失败："));
        return;
    }
    reloadList();
    // min keeps the row in range. Deleting row 4 of 5 leaves 4 rows, and row 3 becomes current.
    // With no rows left it passes -1.
    m_grid->setCurrentRowIndex(std::min(row, m_grid->rowCount() - 1));
    // The contact grid still showed the deleted partner's contacts.
    clearContacts();
}

void Tt_company_info::addContact()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    const int companyid = currentId();
    // The contact editor in mode 1 may store several entries before it closes. The contacts are
    // therefore reloaded after it closes, whatever it saved.
    Tt_company_fz f(CompanyContactEditMode::Add, companyid, this);
    OpenModal(f);
    showContacts();
}

void Tt_company_info::editContact()
{
    modifyContact<Tt_company_fz>(CompanyContactEditMode::Modify);
}

void Tt_company_info::deleteContact()
{
    if (!maintenanceAllowed() || contactsEmpty())
        return;
    // The question names the value in the current contact row's company column.
    const QString company = m_contacts->currentValue(QStringLiteral("company")).toString();
    if (!askYesNo(QStringLiteral("确定删除员工\"") + company + QStringLiteral("\"通讯信息吗?")))
        return;
    // The row index is taken before the delete so that reloadContacts can put the selection back
    // near it.
    const int row = m_contacts->currentRowIndex();
    DeletePartnerContact(Db::main(), currentContactId());
    reloadContacts(row);
}

void Tt_company_info::showAllContacts()
{
    // Lists the contacts of every partner, not only those of the current one, and ignores the
    // partner selection.
    loadContacts(AllPartnerContacts());
}

void Tt_company_info::purchaseSummary()
{
    RunScreenEntry(QStringLiteral("N509Click"), this);
}

void Tt_company_info::salesSummary()
{
    RunScreenEntry(QStringLiteral("N510Click"), this);
}

void Tt_company_info::exportList()
{
    ExportGridWithDialog(*m_grid, this);
}

// The screen is a local dialog; choice() is read once OpenModal has returned. It is empty when no
// pick was made and in List mode.
std::optional<PartnerChoice> PickPartner(CompanyPickerMode mode, QWidget* opener)
{
    Tt_company_info f(mode, opener);
    OpenModal(f);
    return f.choice();
}

}  // namespace syt::ui
