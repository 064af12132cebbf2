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

Tt_company_info::Tt_company_info(CompanyPickerMode mode, QWidget* parent)
    : ListPickerScreen({.key = QStringLiteral("COMPANYINFOCHAXUN"), .digitsItem = int(PartnerSearch::Code)}, parent),
      m_mode(mode)
{
    setObjectName(QStringLiteral("t_company_info"));
    setWindowTitle(QStringLiteral("客户信息"));
    resize(960, 600);

    QHBoxLayout* top = makeTools(makeTitle(QStringLiteral("客户信息")));
    // Both templates print the partner list (the contact table lists each partner's
    // contact person, address and province).
    const auto partners = [this] { return GridRows(*m_grid); };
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
    treeLayout->addWidget(m_btn11);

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
    QPushButton* btn5 = PlainButton(this, "btn5", QStringLiteral("新增"));
    QPushButton* btn6 = PlainButton(this, "btn6", QStringLiteral("修改"));
    QPushButton* btn7 = PlainButton(this, "btn7", QStringLiteral("删除"));
    QPushButton* btn1 = PlainButton(this, "btn1", QStringLiteral("复制"));
    QPushButton* btn2 = PlainButton(this, "btn2", QStringLiteral("采购汇总"));
    m_btn21 = PlainButton(this, "btn21", QStringLiteral("客户选择"));
    QPushButton* btn22 = PlainButton(this, "btn22", QStringLiteral("销售汇总"));
    auto* partnerButtons = new QVBoxLayout;
    for (QPushButton* b : {btn5, btn6, btn7, btn1, btn2, m_btn21, btn22})
        partnerButtons->addWidget(b);
    partnerButtons->addStretch();

    // Contacts.
    makeStatus();
    QPushButton* btn3 = PlainButton(this, "btn3", QStringLiteral("刷新"));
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
    QPushButton* btn4 = PlainButton(this, "btn4", QStringLiteral("新增"));
    QPushButton* btn16 = PlainButton(this, "btn16", QStringLiteral("修改"));
    QPushButton* btn17 = PlainButton(this, "btn17", QStringLiteral("删除"));
    auto* contactBar = new QHBoxLayout;
    contactBar->addWidget(m_lbl1, 1);
    contactBar->addWidget(btn3);
    auto* contactButtons = new QVBoxLayout;
    for (QPushButton* b : {btn4, btn16, btn17})
        contactButtons->addWidget(b);
    contactButtons->addStretch();

    // Search bar.
    makeSearchBox(PartnerSearchModes());
    QPushButton* btn9 = PlainButton(this, "btn9", QStringLiteral("退出"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("查询方式"), this));
    search->addWidget(m_cbb2);
    search->addWidget(new QLabel(QStringLiteral("编码"), this));
    search->addWidget(m_cxtxtdt1, 1);
    search->addWidget(m_rb1);
    search->addWidget(m_rb2);
    search->addWidget(m_btn8);
    search->addWidget(btn9);

    auto* partnerRow = new QHBoxLayout;
    partnerRow->addWidget(m_grid, 1);
    partnerRow->addLayout(partnerButtons);
    auto* contactRow = new QHBoxLayout;
    contactRow->addWidget(m_contacts, 1);
    contactRow->addLayout(contactButtons);
    auto* right = new QVBoxLayout;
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

    connect(m_grid, &QAbstractItemView::clicked, this, [this] { showContacts(); });
    OnClick(m_btn21, [this] { btn21Click(); });
    OnClick(btn5, [this] { btn5Click(); });
    OnClick(btn6, [this] { btn6Click(); });
    OnClick(btn1, [this] { btn1Click(); });
    OnClick(btn7, [this] { btn7Click(); });
    OnClick(btn4, [this] { btn4Click(); });
    OnClick(btn16, [this] { btn16Click(); });
    OnClick(btn17, [this] { btn17Click(); });
    OnClick(btn3, [this] { btn3Click(); });
    OnClick(btn2, [this] { btn2Click(); });
    OnClick(btn22, [this] { btn22Click(); });
    OnClick(btn9, CloseScreen(this));
}

void Tt_company_info::FormShow()
{
    restoreSearchMode(MissingMode::WriteFirst);
    rebuildScreen();
    if (m_mode == CompanyPickerMode::List) {
        setWindowTitle(QStringLiteral("客户信息"));
        m_btn21->setVisible(false);
        m_cxtxtdt1->setFocus();
    } else {
        setWindowTitle(QStringLiteral("客户选择"));
        m_btn21->setVisible(true);
        m_grid->setFocus();
    }
}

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

bool Tt_company_info::maintenanceAllowed()
{
    return allowed([this] { return CheckPartnerMaintenance(Db::main(), Session::current(), m_mode); });
}

void Tt_company_info::btn8Click()
{
    const int i = m_cbb2->currentIndex();
    if (i < 0 || i > int(PartnerSearch::Bank))
        return;
    loadList(PartnerListSearch(PartnerSearch(i), m_rb1->isChecked(), m_cxtxtdt1->text()));
}

void Tt_company_info::filterClass(const QString& name)
{
    loadList(PartnerListOfClass(name));
}

void Tt_company_info::showContacts()
{
    if (listEmpty())
        return;
    showContactsOf(PartnerContactsOf(currentId()), currentName());
}

void Tt_company_info::btn21Click()
{
    if (m_mode == CompanyPickerMode::List || listEmpty())
        return;
    PartnerChoice c;
    c.companyid = currentId();
    c.companyinfo = currentName();
    c.khmc = m_grid->currentValue(QStringLiteral("khmc")).toString();
    m_choice = c;
    accept();
}

void Tt_company_info::openEditor(int editMode)
{
    const CompanyEditMode mode = CompanyEditMode(editMode);
    if (!maintenanceAllowed())
        return;
    if (mode != CompanyEditMode::Add && listEmpty())
        return;
    const int row = m_grid->currentRowIndex();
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

void Tt_company_info::btn5Click()
{
    openEditor(int(CompanyEditMode::Add));
}

void Tt_company_info::btn6Click()
{
    openEditor(int(CompanyEditMode::Modify));
}

void Tt_company_info::btn1Click()
{
    openEditor(int(CompanyEditMode::Copy));
}

void Tt_company_info::btn7Click()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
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
    m_grid->setCurrentRowIndex(std::min(row, m_grid->rowCount() - 1));
    clearContacts();
}

void Tt_company_info::btn4Click()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    const int companyid = currentId();
    Tt_company_fz f(CompanyContactEditMode::Add, companyid, this);
    OpenModal(f);
    showContacts();
}

void Tt_company_info::btn16Click()
{
    modifyContact<Tt_company_fz>(CompanyContactEditMode::Modify);
}

void Tt_company_info::btn17Click()
{
    if (!maintenanceAllowed() || contactsEmpty())
        return;
    const QString company = m_contacts->currentValue(QStringLiteral("company")).toString();
    if (!askYesNo(QStringLiteral("确定删除员工\"") + company + QStringLiteral("\"通讯信息吗?")))
        return;
    const int row = m_contacts->currentRowIndex();
    DeletePartnerContact(Db::main(), currentContactId());
    reloadContacts(row);
}

void Tt_company_info::btn3Click()
{
    loadContacts(AllPartnerContacts());
}

void Tt_company_info::btn2Click()
{
    RunScreenEntry(QStringLiteral("N509Click"), this);
}

void Tt_company_info::btn22Click()
{
    RunScreenEntry(QStringLiteral("N510Click"), this);
}

void Tt_company_info::btn14Click()
{
    ExportGridWithDialog(*m_grid, this);
}

std::optional<PartnerChoice> PickPartner(CompanyPickerMode mode, QWidget* opener)
{
    Tt_company_info f(mode, opener);
    OpenModal(f);
    return f.choice();
}

}  // namespace syt::ui
