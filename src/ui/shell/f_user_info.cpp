#include "ui/shell/f_user_info.h"

#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/masterdata/codetree.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "ui/kit/codetree.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/searchmode.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/screens.h"
#include "ui/kit/widgetutil.h"
#include "ui/shell/f_login.h"
#include "ui/shell/f_mm.h"
#include "ui/shell/f_user_fz.h"
#include "ui/shell/f_user_qx.h"
#include "ui/shell/f_user_wh.h"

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

const SearchModeSetting kSearch{.key = QStringLiteral("USERINFOCHAXUN"), .digitsItem = int(EmployeeSearch::Code)};

}  // namespace

Tt_user_info::Tt_user_info(EmployeePickerMode mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("t_user_info"));
    setWindowTitle(QStringLiteral("员工维护"));

    m_cxlbl5 = named(new QLabel(QStringLiteral("员工维护"), this), "cxlbl5");
    QFont tf = m_cxlbl5->font();
    tf.setPixelSize(21);
    tf.setBold(true);
    m_cxlbl5->setFont(tf);
    m_cxlbl5->setStyleSheet(QStringLiteral("color: blue;"));

    // Search bar.
    m_cbb2 = named(new QComboBox(this), "cbb2");
    m_cbb2->addItems(EmployeeSearchModes());
    m_rb1 = named(new QRadioButton(QStringLiteral("模糊查询"), this), "rb1");
    m_rb2 = named(new QRadioButton(QStringLiteral("精确查询"), this), "rb2");
    m_rb1->setChecked(true);
    m_cxtxtdt1 = named(new QLineEdit(this), "cxtxtdt1");
    m_btn8 = named(new QPushButton(QStringLiteral("查询"), this), "btn8");
    m_btn8->setAutoDefault(false);
    auto* search = new QHBoxLayout;
    search->addWidget(m_cbb2);
    search->addWidget(m_rb1);
    search->addWidget(m_rb2);
    search->addWidget(new QLabel(QStringLiteral("编码"), this));
    search->addWidget(m_cxtxtdt1, 1);
    search->addWidget(m_btn8);

    // Department tree and its panel.
    m_treeSide = named(new QWidget(this), "pnlTree");
    m_btn11 = named(new QPushButton(QStringLiteral("分类操作"), m_treeSide), "btn11");
    m_btn11->setAutoDefault(false);
    m_tree = new CodeTreeEditor(m_treeSide);
    m_tree->setObjectName(QStringLiteral("codetree"));
    m_tree->setTable(CodeTable::Departments);
    m_tree->setLabels(QStringLiteral("分类名称"), QStringLiteral("上级分类"), QStringLiteral("备注"));
    m_tree->modifyButton()->setObjectName(QStringLiteral("btn18"));
    m_tree->deleteButton()->setObjectName(QStringLiteral("btn19"));
    m_tree->setEditGuard([this] { return maintenanceAllowed(); });
    auto* treeLayout = new QVBoxLayout(m_treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_btn11);
    treeLayout->addWidget(m_tree, 1);
    m_treeSide->setMaximumWidth(240);

    // Employees.
    const bool list = m_mode == EmployeePickerMode::List;
    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setColumns({
        {QStringLiteral("部门"), QStringLiteral("bm"), 70},
        {QStringLiteral("用户编号"), QStringLiteral("userbh"), 60},
        {QStringLiteral("姓名"), QStringLiteral("name"), 70},
        {QStringLiteral("性别"), QStringLiteral("sex"), 40},
        {QStringLiteral("年龄"), QStringLiteral("age"), 40},
        {QStringLiteral("身份证"), QStringLiteral("sfz"), 120},
        {QStringLiteral("出生日期"), QStringLiteral("csrq"), 80, QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("职务"), QStringLiteral("zw"), 60},
        {QStringLiteral("工资"), QStringLiteral("jbgz"), 60, QString(), false, {}, list},
        {QStringLiteral("津贴"), QStringLiteral("jt"), 60, QString(), false, {}, list},
        {QStringLiteral("上岗日期"), QStringLiteral("sgrq"), 80, QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("备注"), QStringLiteral("bz"), 100},
    });
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("name")}});
    QHBoxLayout* empButtons = ButtonBar(this, {{"btn5", QStringLiteral("新增"), &m_btn5, [this] { btn5Click(); }},
                                               {"btn6", QStringLiteral("修改"), &m_btn6, [this] { btn6Click(); }},
                                               {"btn7", QStringLiteral("删除"), &m_btn7, [this] { btn7Click(); }},
                                               {"btn2", QStringLiteral("权限"), &m_btn2, [this] { btn2Click(); }},
                                               {"btn21", QStringLiteral("员工选择"), &m_btn21, [this] { pick(); }}});

    // Contacts.
    m_lbl1 = named(new QLabel(this), "lbl1");
    m_contacts = named(new Grid(this), "cxgrd2");
    m_contacts->setColumns({
        {QStringLiteral("代号"), QStringLiteral("userid"), 40},
        {QStringLiteral("办公电话"), QStringLiteral("bgdh"), 90},
        {QStringLiteral("传真电话"), QStringLiteral("czdh"), 90},
        {QStringLiteral("移动电话"), QStringLiteral("yddh"), 90},
        {QStringLiteral("住宅电话"), QStringLiteral("zzdh"), 90},
        {QStringLiteral("电子邮件"), QStringLiteral("email"), 110},
        {QStringLiteral("学历"), QStringLiteral("xl"), 50},
        {QStringLiteral("毕业院校"), QStringLiteral("byyx"), 90},
        {QStringLiteral("备注"), QStringLiteral("bz"), 90},
    });
    QHBoxLayout* contactButtons =
        ButtonBar(this, {{"btn4", QStringLiteral("新增"), &m_btn4, [this] { btn4Click(); }},
                         {"btn16", QStringLiteral("修改"), &m_btn16, [this] { btn16Click(); }},
                         {"btn17", QStringLiteral("删除"), &m_btn17, [this] { btn17Click(); }},
                         {"btn3", QStringLiteral("刷新"), &m_btn3, [this] { btn3Click(); }}},
                  m_lbl1);

    // The employee table prints the list's rows (never a password), the contact table
    // the contact list's rows.
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("pm1"));
    auto entry = [this](const char* name, const QString& text, const std::function<void()>& run) {
        QAction* a = m_printMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, run] { Guarded(this, run); });
    };
    const QString employees = QStringLiteral("用户信息");
    const QString contacts = QStringLiteral("用户联络信息");
    entry("N1", QStringLiteral("<员工信息表>设计"), [this, employees] { DesignReportTemplate(employees, GridRows(*m_grid), this); });
    entry("N2", QStringLiteral("<员工联系表>设计"), [this, contacts] { DesignReportTemplate(contacts, GridRows(*m_contacts), this); });
    m_printMenu->addSeparator();
    entry("N3", QStringLiteral("<员工信息表>打印"), [this, employees] { PrintReportTemplate(employees, GridRows(*m_grid), this); });
    entry("N4", QStringLiteral("<员工联系表>打印"), [this, contacts] { PrintReportTemplate(contacts, GridRows(*m_contacts), this); });
    QHBoxLayout* bottom =
        ButtonBar(this, {{"btn14", QStringLiteral("导出"), &m_btn14, [this] { btn14Click(); }},
                         {"btn13", QStringLiteral("打印"), &m_btn13, [this] { m_printMenu->popup(QCursor::pos()); }},
                         {"btn12", QStringLiteral("计算"), &m_btn12, [this] { StartCalculator(this); }},
                         {"btn10", QStringLiteral("帮助"), &m_btn10, [this] { OpenHelp(this); }},
                         {"btn9", QStringLiteral("退出"), &m_btn9, CloseScreen(this)}});

    auto* right = new QVBoxLayout;
    right->addWidget(m_grid, 3);
    right->addLayout(empButtons);
    right->addLayout(contactButtons);
    right->addWidget(m_contacts, 2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_treeSide);
    middle->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_cxlbl5);
    layout->addLayout(search);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    ConnectSearchMode(m_cbb2, m_cxtxtdt1, kSearch);
    OnClick(m_btn8, [this] { btn8Click(); });
    OnClick(m_btn11, [this] { m_tree->panel()->setVisible(!m_tree->panel()->isVisible()); });
    connect(m_tree, &CodeTreeEditor::nodeShown, this, [this](const QString& name) {
        Guarded(this, [this, name] { filterDepartment(name); });
    });
    connect(m_tree, &CodeTreeEditor::treeChanged, this, [this] { Guarded(this, [this] { rebuildScreen(); }); });
    connect(m_grid, &Grid::gridDoubleClicked, this, &Tt_user_info::pick);
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { Guarded(this, [this] { showContacts(); }); });
}

void Tt_user_info::FormShow()
{
    RestoreSearchMode(m_cbb2, m_cxtxtdt1, kSearch);
    rebuildScreen();
    applyLook();
}

void Tt_user_info::rebuildScreen()
{
    m_tree->rebuild();
    m_tree->panel()->setVisible(false);
    load(EmployeeListAll());
}

void Tt_user_info::applyLook()
{
    const EmployeePickTarget t = EmployeePickTargetOf(int(m_mode));
    if (m_mode == EmployeePickerMode::List) {
        m_cxlbl5->setText(QStringLiteral("员工维护"));
        setWindowTitle(QStringLiteral("员工维护"));
        m_btn21->setVisible(false);
        m_cxtxtdt1->setFocus();
        return;
    }
    m_cxlbl5->setText(QStringLiteral("员工选择"));
    setWindowTitle(QStringLiteral("员工选择"));
    m_btn21->setVisible(true);
    if (t.bare) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_btn2, m_btn5, m_btn6, m_btn7, m_btn4, m_btn16, m_btn17,
                                                          m_btn12, m_btn13, m_btn14, m_treeSide})
            w->setVisible(false);
    }
    m_grid->setFocus();
}

void Tt_user_info::load(const ListSql& s)
{
    m_last = s;
    m_grid->loadStatement(s.sql, s.params);
}

void Tt_user_info::loadContacts(const ListSql& s)
{
    m_lastContacts = s;
    m_contacts->loadStatement(s.sql, s.params);
}

void Tt_user_info::reload()
{
    load(m_last);
}

bool Tt_user_info::listEmpty() const
{
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

int Tt_user_info::currentUserId() const
{
    return m_grid->currentValue(QStringLiteral("userid")).toInt();
}

QString Tt_user_info::currentName() const
{
    return m_grid->currentValue(QStringLiteral("name")).toString();
}

bool Tt_user_info::allowed(const std::function<EntryCheck()>& rule)
{
    EntryCheck c;
    if (!Guarded(this, [&c, &rule] { c = rule(); }))
        return false;
    if (!c.allowed)
        ShowMessage(c.refusal, this);
    return c.allowed;
}

bool Tt_user_info::maintenanceAllowed()
{
    return allowed([this] { return CheckEmployeeMaintenance(Db::main(), Session::current(), m_mode); });
}

void Tt_user_info::btn8Click()
{
    const int i = m_cbb2->currentIndex();
    const EmployeeSearch mode = i == 1 ? EmployeeSearch::Code : i == 2 ? EmployeeSearch::Name : EmployeeSearch::Pinyin;
    load(EmployeeListSearch(mode, m_rb1->isChecked(), m_cxtxtdt1->text()));
}

void Tt_user_info::filterDepartment(const QString& name)
{
    load(EmployeeListOfDepartment(name));
}

void Tt_user_info::showContacts()
{
    if (listEmpty())
        return;
    loadContacts(ContactsOf(currentUserId()));
    m_lbl1->setText(QStringLiteral("\"") + currentName() + QStringLiteral("\"联系信息:"));
}

void Tt_user_info::pick()
{
    if (m_mode == EmployeePickerMode::List || listEmpty())
        return;
    EmployeeChoice c;
    c.userid = currentUserId();
    c.userbh = m_grid->currentValue(QStringLiteral("userbh")).toString();
    c.name = currentName();
    m_choice = c;
    accept();
}

void Tt_user_info::btn5Click()
{
    if (!maintenanceAllowed())
        return;
    Tt_user_wh f(EmployeeEditMode::Add, 0, this);
    OpenModal(f);
    reload();
}

void Tt_user_info::btn6Click()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    const QString name = currentName();
    if (!allowed([&name] { return CheckEmployeeModify(name); }))
        return;
    const int row = m_grid->currentRowIndex();
    Tt_user_wh f(EmployeeEditMode::Modify, currentUserId(), this);
    OpenModal(f);
    reload();
    m_grid->setCurrentRowIndex(row);
}

void Tt_user_info::btn7Click()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    const QString name = currentName();
    if (!allowed([&name] { return CheckEmployeeDelete(name); }))
        return;
    if (Msg(QStringLiteral("确定删除员工\"") + name + QStringLiteral("\"信息吗?"), QStringLiteral("小提示"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    const int userid = currentUserId();
    if (!Guarded(this, [userid] { DeleteEmployee(Db::main(), userid); }, QStringLiteral("删除员工失败：")))
        return;
    reload();
    m_contacts->clear();
    m_lbl1->clear();
}

void Tt_user_info::btn2Click()
{
    if (listEmpty() || !allowed([] { return CheckRightsEditorEntry(Db::main(), Session::current()); }))
        return;
    Tt_user_qx f(this);
    OpenModal(f);
}

void Tt_user_info::btn4Click()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    const int userid = currentUserId();
    Tt_user_fz f(EmployeeContactEditMode::Add, userid, this);
    OpenModal(f);
    loadContacts(ContactsOf(userid));
    m_lbl1->setText(QStringLiteral("\"") + currentName() + QStringLiteral("\"联系信息:"));
}

void Tt_user_info::btn16Click()
{
    if (!maintenanceAllowed() || m_contacts->rowCount() == 0 || m_contacts->currentRowIndex() < 0)
        return;
    const int row = m_contacts->currentRowIndex();
    Tt_user_fz f(EmployeeContactEditMode::Modify, m_contacts->currentValue(QStringLiteral("ID")).toInt(), this);
    OpenModal(f);
    loadContacts(m_lastContacts);
    m_contacts->setCurrentRowIndex(row);
}

void Tt_user_info::btn17Click()
{
    if (!maintenanceAllowed() || m_contacts->rowCount() == 0 || m_contacts->currentRowIndex() < 0)
        return;
    const QString name = m_contacts->currentValue(QStringLiteral("name")).toString();
    if (Msg(QStringLiteral("确定删除员工\"") + name + QStringLiteral("\"通讯信息吗?"), QStringLiteral("小提示"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    DeleteContact(Db::main(), m_contacts->currentValue(QStringLiteral("ID")).toInt());
    loadContacts(m_lastContacts);
}

void Tt_user_info::btn3Click()
{
    loadContacts(AllContacts());
}

void Tt_user_info::btn14Click()
{
    ExportGridWithDialog(*m_grid, this);
}

bool Tt_user_info::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* f = focusWidget();
    if (f == m_cxtxtdt1) {
        btn8Click();
        return true;
    }
    if (f == m_grid) {
        if (m_mode == EmployeePickerMode::List)
            m_cxtxtdt1->setFocus();
        else if (m_mode != EmployeePickerMode::Attendance)
            pick();
        return true;
    }
    return false;
}

std::optional<EmployeeChoice> PickEmployee(EmployeePickerMode mode, QWidget* opener)
{
    Tt_user_info f(mode, opener);
    OpenModal(f);
    return f.choice();
}

void RegisterEmployeeScreens()
{
    RegisterScreen(QStringLiteral("Tt_user_info"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_user_info>(a.mode > 0 ? EmployeePickerMode(a.mode) : EmployeePickerMode::List, p);
    });
    // The document, stock and till screens pick their handler by name.
    RegisterNamePicker(QStringLiteral("Tt_user_info"), [](int mode, QWidget* opener) -> std::optional<QString> {
        if (const std::optional<EmployeeChoice> c = PickEmployee(EmployeePickerMode(mode), opener))
            return c->name;
        return std::nullopt;
    });
    RegisterScreen(QStringLiteral("Tt_mm"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_mm>(p); });
    SetLoginUserPicker([](QWidget* parent, QString* userbh, QString* name) {
        const std::optional<EmployeeChoice> c = PickEmployee(EmployeePickerMode::Login, parent);
        if (!c)
            return false;
        *userbh = c->userbh;
        *name = c->name;
        return true;
    });
}

}  // namespace syt::ui
