#include "ui/masterdata/f_company_info.h"

#include "core/masterdata/codetree.h"
#include "core/shell/session.h"
#include "ui/kit/codetree.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/searchmode.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_company_fz.h"
#include "ui/masterdata/f_company_wh.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

const QString kKey = QStringLiteral("COMPANYINFOCHAXUN");
const QString kPartnerTemplate = QStringLiteral("客户信息");
const QString kContactTemplate = QStringLiteral("客户联系信息");

}  // namespace

Tt_company_info::Tt_company_info(CompanyPickerMode mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("t_company_info"));
    setWindowTitle(QStringLiteral("客户信息"));
    resize(960, 600);

    m_cxlbl5 = named(new QLabel(QStringLiteral("客户信息"), this), "cxlbl5");
    QFont tf = m_cxlbl5->font();
    tf.setPixelSize(21);
    tf.setBold(true);
    m_cxlbl5->setFont(tf);
    m_cxlbl5->setStyleSheet(QStringLiteral("color: blue;"));

    // Top bar.
    QPushButton* btn14 = PlainButton(this, "btn14", QStringLiteral("导出"));
    QPushButton* btn13 = PlainButton(this, "btn13", QStringLiteral("打印"));
    QPushButton* btn12 = PlainButton(this, "btn12", QStringLiteral("计算"));
    QPushButton* btn10 = PlainButton(this, "btn10", QStringLiteral("帮助"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_cxlbl5);
    top->addStretch();
    for (QPushButton* b : {btn14, btn13, btn12, btn10})
        top->addWidget(b);
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("pm1"));
    // Both templates print the partner list (the contact table lists each partner's
    // contact person, address and province).
    auto entry = [this](const char* name, const QString& text, std::function<void()> run) {
        QAction* a = m_printMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, run] { Guarded(this, run); });
    };
    entry("N1", QStringLiteral("<客户信息表>设计"), [this] { DesignReportTemplate(kPartnerTemplate, GridRows(*m_grid), this); });
    entry("N4", QStringLiteral("<客户联系表>设计"), [this] { DesignReportTemplate(kContactTemplate, GridRows(*m_grid), this); });
    m_printMenu->addSeparator();
    entry("N3", QStringLiteral("<客户信息表>打印"), [this] { PrintReportTemplate(kPartnerTemplate, GridRows(*m_grid), this); });
    entry("N5", QStringLiteral("<客户联系表>打印"), [this] { PrintReportTemplate(kContactTemplate, GridRows(*m_grid), this); });

    // Class tree and its panel.
    m_treeSide = named(new QWidget(this), "pnlTree");
    m_btn11 = PlainButton(m_treeSide, "btn11", QStringLiteral("分类操作"));
    m_tree = new CodeTreeEditor(m_treeSide);
    m_tree->setObjectName(QStringLiteral("codetree"));
    m_tree->setTable(CodeTable::PartnerClasses);
    m_tree->setLabels(QStringLiteral("分类名称"), QStringLiteral("上级分类"), QStringLiteral("备注"));
    m_tree->setExpandOnRebuild(false);
    m_tree->setNoParent(NoParent::UnderAll);
    m_tree->addButton()->setObjectName(QStringLiteral("btn20"));
    m_tree->modifyButton()->setObjectName(QStringLiteral("btn18"));
    m_tree->deleteButton()->setObjectName(QStringLiteral("btn19"));
    m_tree->setEditGuard([this] { return maintenanceAllowed(); });
    auto* treeLayout = new QVBoxLayout(m_treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_tree, 1);
    treeLayout->addWidget(m_btn11);
    m_treeSide->setMaximumWidth(220);

    // Partners.
    m_grid = named(new Grid(this), "cxgrd2");
    m_grid->setColumns({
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
    });
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("companyinfo")}});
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
    m_lbl1 = named(new QLabel(this), "lbl1");
    QPushButton* btn3 = PlainButton(this, "btn3", QStringLiteral("刷新"));
    m_contacts = named(new Grid(this), "cxgrd1");
    m_contacts->setColumns({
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
    m_cbb2 = named(new QComboBox(this), "cbb2");
    m_cbb2->addItems(PartnerSearchModes());
    m_rb1 = named(new QRadioButton(QStringLiteral("模糊查询"), this), "rb1");
    m_rb2 = named(new QRadioButton(QStringLiteral("精确查询"), this), "rb2");
    m_rb1->setChecked(true);
    m_cxtxtdt1 = named(new QLineEdit(this), "cxtxtdt1");
    QPushButton* btn8 = PlainButton(this, "btn8", QStringLiteral("查询"));
    QPushButton* btn9 = PlainButton(this, "btn9", QStringLiteral("退出"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("查询方式"), this));
    search->addWidget(m_cbb2);
    search->addWidget(new QLabel(QStringLiteral("编码"), this));
    search->addWidget(m_cxtxtdt1, 1);
    search->addWidget(m_rb1);
    search->addWidget(m_rb2);
    search->addWidget(btn8);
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
    middle->addWidget(m_treeSide);
    middle->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(search);

    ConnectSearchMode(m_cbb2, m_cxtxtdt1, {.key = kKey, .digitsItem = int(PartnerSearch::Code)});
    connect(m_btn11, &QPushButton::clicked, this, [this] { m_tree->panel()->setVisible(!m_tree->panel()->isVisible()); });
    connect(m_tree, &CodeTreeEditor::nodeShown, this, &Tt_company_info::filterClass);
    connect(m_tree, &CodeTreeEditor::treeChanged, this, &Tt_company_info::rebuildScreen);
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] {
        if (m_mode != CompanyPickerMode::List)
            btn21Click();
    });
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { showContacts(); });
    OnClick(btn8, [this] { btn8Click(); });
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
    OnClick(btn14, [this] { btn14Click(); });
    OnClick(btn13, [this] { m_printMenu->popup(QCursor::pos()); });
    OnClick(btn12, [] { StartCalculator(); });
    OnClick(btn10, [] { OpenHelp(); });
    OnClick(btn9, CloseScreen(this));
}

void Tt_company_info::FormShow()
{
    RestoreSearchMode(m_cbb2, m_cxtxtdt1, {.key = kKey, .digitsItem = int(PartnerSearch::Code)}, MissingMode::WriteFirst);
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
    m_tree->rebuild();
    m_tree->panel()->setVisible(false);
    load(PartnerListAll());
}

void Tt_company_info::load(const ListSql& s)
{
    m_last = s;
    m_grid->loadStatement(s.sql, s.params);
}

void Tt_company_info::loadContacts(const ListSql& s)
{
    m_lastContacts = s;
    m_contacts->loadStatement(s.sql, s.params);
}

bool Tt_company_info::listEmpty() const
{
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

bool Tt_company_info::contactsEmpty() const
{
    return m_contacts->rowCount() == 0 || m_contacts->currentRowIndex() < 0;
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
    EntryCheck c;
    if (!Guarded(this, [this, &c] { c = CheckPartnerMaintenance(Db::main(), Session::current(), m_mode); }))
        return false;
    if (!c.allowed)
        ShowMessage(c.refusal, this);
    return c.allowed;
}

void Tt_company_info::btn8Click()
{
    const int i = m_cbb2->currentIndex();
    if (i < 0 || i > int(PartnerSearch::Bank))
        return;
    load(PartnerListSearch(PartnerSearch(i), m_rb1->isChecked(), m_cxtxtdt1->text()));
}

void Tt_company_info::filterClass(const QString& name)
{
    load(PartnerListOfClass(name));
}

void Tt_company_info::showContacts()
{
    if (listEmpty())
        return;
    loadContacts(PartnerContactsOf(currentId()));
    m_lbl1->setText(QStringLiteral("\"") + currentName() + QStringLiteral("\"联系信息:"));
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
        load(m_last);
        m_grid->setCurrentRowIndex(row);
    } else {
        // New partners show among all partners, whatever filter was on.
        load(PartnerListAll());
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
    if (Msg(QStringLiteral("确定删除\"") + currentName() + QStringLiteral("\"信息吗?"), QStringLiteral("小提示"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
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
    load(m_last);
    m_grid->setCurrentRowIndex(std::min(row, m_grid->rowCount() - 1));
    m_contacts->clear();
    m_lbl1->clear();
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
    if (!maintenanceAllowed() || contactsEmpty())
        return;
    const int row = m_contacts->currentRowIndex();
    Tt_company_fz f(CompanyContactEditMode::Modify, m_contacts->currentValue(QStringLiteral("ID")).toInt(), this);
    OpenModal(f);
    loadContacts(m_lastContacts);
    m_contacts->setCurrentRowIndex(row);
}

void Tt_company_info::btn17Click()
{
    if (!maintenanceAllowed() || contactsEmpty())
        return;
    const QString company = m_contacts->currentValue(QStringLiteral("company")).toString();
    if (Msg(QStringLiteral("确定删除员工\"") + company + QStringLiteral("\"通讯信息吗?"), QStringLiteral("小提示"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    const int row = m_contacts->currentRowIndex();
    DeletePartnerContact(Db::main(), m_contacts->currentValue(QStringLiteral("ID")).toInt());
    loadContacts(m_lastContacts);
    m_contacts->setCurrentRowIndex(std::min(row, m_contacts->rowCount() - 1));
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

bool Tt_company_info::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* f = focusWidget();
    if (f == m_cxtxtdt1) {
        Guarded(this, [this] { btn8Click(); });
        return true;
    }
    if (f == m_grid) {
        if (m_mode == CompanyPickerMode::List)
            m_cxtxtdt1->setFocus();
        else
            btn21Click();
        return true;
    }
    return false;
}

std::optional<PartnerChoice> PickPartner(CompanyPickerMode mode, QWidget* opener)
{
    Tt_company_info f(mode, opener);
    OpenModal(f);
    return f.choice();
}

}  // namespace syt::ui
