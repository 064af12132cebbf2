/*
 * Employee screen built on ListPickerScreen, with a department tree, an employee grid, and a grid
 * of the selected employee's contacts. m_mode decides whether it is the plain maintenance list or
 * a picker that stores the chosen row in m_choice and closes through accept. Each maintenance
 * button first passes maintenanceAllowed or another allowed() check, then opens a modal editor
 * (Tt_user_wh, Tt_user_fz, Tt_user_qx) and reloads the grid or the contacts.
 * RegisterEmployeeScreens registers this screen, Tt_mm, a name picker and the login's user picker.
 */
#include "ui/shell/f_user_info.h"

#include "core/data/db.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "ui/kit/codetree.h"
#include "ui/kit/form.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/screens.h"
#include "ui/kit/widgetutil.h"
#include "ui/shell/f_login.h"
#include "ui/shell/f_mm.h"
#include "ui/shell/f_user_fz.h"
#include "ui/shell/f_user_qx.h"
#include "ui/shell/f_user_wh.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

Tt_user_info::Tt_user_info(EmployeePickerMode mode, QWidget* parent)
    : ListPickerScreen({.key = QStringLiteral("USERINFOCHAXUN"), .digitsItem = int(EmployeeSearch::Code)}, parent),
      m_mode(mode)
{
    setObjectName(QStringLiteral("t_user_info"));
    setWindowTitle(QStringLiteral("员工维护"));

    makeTitle(QStringLiteral("员工维护"));

    // Search bar.
    makeSearchBox(EmployeeSearchModes());
    QHBoxLayout* search = searchRow();

    // Department tree and its panel.
    QWidget* side = makeTreeSide(240);
    makePanelButton(side);
    makeTree(side, CodeTable::Departments);
    auto* treeLayout = new QVBoxLayout(side);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_treeButton);
    treeLayout->addWidget(m_tree, 1);

    // Employees.
    const bool list = m_mode == EmployeePickerMode::List;
    makeList("cxgrd1",
             {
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
             },
             QStringLiteral("name"));
    QHBoxLayout* empButtons = ButtonBar(this, {{"btn5", QStringLiteral("新增"), &m_add, [this] { addEmployee(); }},
                                               {"btn6", QStringLiteral("修改"), &m_modify, [this] { modifyEmployee(); }},
                                               {"btn7", QStringLiteral("删除"), &m_delete, [this] { deleteEmployee(); }},
                                               {"btn2", QStringLiteral("权限"), &m_rights, [this] { editRights(); }},
                                               {"btn21", QStringLiteral("员工选择"), &m_pickButton, [this] { pick(); }}});

    // Contacts.
    makeStatus();
    makeContacts("cxgrd2", {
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
        ButtonBar(this, {{"btn4", QStringLiteral("新增"), &m_addContact, [this] { addContact(); }},
                         {"btn16", QStringLiteral("修改"), &m_modifyContact, [this] { editContact(); }},
                         {"btn17", QStringLiteral("删除"), &m_deleteContact, [this] { deleteContact(); }},
                         {"btn3", QStringLiteral("刷新"), &m_allContacts, [this] { showAllContacts(); }}},
                  m_contactsCaption);

    // The employee table prints the list's rows (never a password), the contact table
    // the contact list's rows.
    makePrintMenu({{QStringLiteral("员工信息表"), QStringLiteral("用户信息"), "N1", "N3", [this] { return GridRows(*m_grid); }},
                   {QStringLiteral("员工联系表"), QStringLiteral("用户联络信息"), "N2", "N4",
                    [this] { return GridRows(*m_contacts); }}});
    QHBoxLayout* bottom = makeTools();
    m_quit = PlainButton(this, "btn9", QStringLiteral("退出"));
    OnClick(m_quit, CloseScreen(this));
    bottom->addWidget(m_quit);

    auto* right = new QVBoxLayout;
    right->addWidget(m_grid, 3);
    right->addLayout(empButtons);
    right->addLayout(contactButtons);
    right->addWidget(m_contacts, 2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(side);
    middle->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(search);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // Clicking a row loads its contacts; Guarded keeps any failure from escaping the slot.
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { Guarded(this, [this] { showContacts(); }); });
}

// Data is loaded before applyLook, so the title, the hidden buttons and the focus are applied to a
// filled screen.
void Tt_user_info::FormShow()
{
    restoreSearchMode();
    rebuildScreen();
    applyLook();
}

void Tt_user_info::rebuildScreen()
{
    rebuildTree();
    loadList(EmployeeListAll());
}

void Tt_user_info::applyLook()
{
    const EmployeePickTarget t = EmployeePickTargetOf(int(m_mode));
    if (m_mode == EmployeePickerMode::List) {
        m_title->setText(QStringLiteral("员工维护"));
        setWindowTitle(QStringLiteral("员工维护"));
        m_pickButton->setVisible(false);
        m_searchText->setFocus();
        return;
    }
    m_title->setText(QStringLiteral("员工选择"));
    setWindowTitle(QStringLiteral("员工选择"));
    m_pickButton->setVisible(true);
    // A bare target leaves only the search, the grid and the pick button; maintenance, tools and
    // the tree side are hidden.
    if (t.bare) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_rights, m_add, m_modify, m_delete, m_addContact, m_modifyContact,
                                                          m_deleteContact, m_calculatorButton, m_printButton, m_exportButton,
                                                          m_treeSide})
            w->setVisible(false);
    }
    m_grid->setFocus();
}

int Tt_user_info::currentUserId() const
{
    // Returns 0 when the grid has no current value.
    return m_grid->currentValue(QStringLiteral("userid")).toInt();
}

QString Tt_user_info::currentName() const
{
    return m_grid->currentValue(QStringLiteral("name")).toString();
}

bool Tt_user_info::maintenanceAllowed()
{
    return allowed([this] { return CheckEmployeeMaintenance(Db::main(), Session::current(), m_mode); });
}

void Tt_user_info::query()
{
    const int i = m_searchField->currentIndex();
    // Index 1 searches by code, 2 by name, and any other index, including 0 and -1, by pinyin.
    const EmployeeSearch mode = i == 1 ? EmployeeSearch::Code : i == 2 ? EmployeeSearch::Name : EmployeeSearch::Pinyin;
    loadList(EmployeeListSearch(mode, m_fuzzy->isChecked(), m_searchText->text()));
}

void Tt_user_info::filterDepartment(const QString& name)
{
    loadList(EmployeeListOfDepartment(name));
}

void Tt_user_info::showContacts()
{
    // With an empty list the contact grid keeps what it showed.
    if (listEmpty())
        return;
    showContactsOf(ContactsOf(currentUserId()), currentName());
}

void Tt_user_info::gridEnter()
{
    // Enter picks the row in every mode except Attendance; in List mode pick() itself returns at
    // once.
    if (m_mode != EmployeePickerMode::Attendance)
        pick();
}

void Tt_user_info::pick()
{
    // List mode never picks, so m_choice stays unset unless a row is actually chosen in a picker
    // mode.
    if (m_mode == EmployeePickerMode::List || listEmpty())
        return;
    EmployeeChoice c;
    c.userid = currentUserId();
    c.userbh = m_grid->currentValue(QStringLiteral("userbh")).toString();
    c.name = currentName();
    m_choice = c;
    accept();
}

void Tt_user_info::addEmployee()
{
    if (!maintenanceAllowed())
        return;
    // Add mode takes key 0; the list is reloaded however the editor closed.
    Tt_user_wh f(EmployeeEditMode::Add, 0, this);
    OpenModal(f);
    reloadList();
}

void Tt_user_info::modifyEmployee()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    const QString name = currentName();
    // A per-name check runs in addition to the maintenance right.
    if (!allowed([&name] { return CheckEmployeeModify(name); }))
        return;
    // The cursor is restored by row position rather than by employee, so it can land on another
    // row if the reload reorders the list.
    const int row = m_grid->currentRowIndex();
    Tt_user_wh f(EmployeeEditMode::Modify, currentUserId(), this);
    OpenModal(f);
    reloadList();
    m_grid->setCurrentRowIndex(row);
}

void Tt_user_info::deleteEmployee()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    const QString name = currentName();
    if (!allowed([&name] { return CheckEmployeeDelete(name); }))
        return;
    if (!askYesNo(QStringLiteral("确定删除员工\"") + name + QStringLiteral("\"信息吗?")))
        return;
    const int userid = currentUserId();
    // On failure Guarded reports the error with this prefix and the list stays as it is.
    if (!Guarded(this, [userid] { DeleteEmployee(Db::main(), userid); }, QStringLiteral("删除员工失败：")))
        return;
    reloadList();
    // The contacts shown belonged to the deleted employee, so they are cleared.
    clearContacts();
}

void Tt_user_info::editRights()
{
    // The rights editor requires a non-empty list but is not opened for the current row.
    if (listEmpty() || !allowed([] { return CheckRightsEditorEntry(Db::main(), Session::current()); }))
        return;
    Tt_user_qx f(this);
    OpenModal(f);
}

void Tt_user_info::addContact()
{
    if (!maintenanceAllowed() || listEmpty())
        return;
    const int userid = currentUserId();
    Tt_user_fz f(EmployeeContactEditMode::Add, userid, this);
    OpenModal(f);
    // The userid captured before the dialog is used, so every entry saved in it shows, even after
    // several saves.
    showContactsOf(ContactsOf(userid), currentName());
}

void Tt_user_info::editContact()
{
    modifyContact<Tt_user_fz>(EmployeeContactEditMode::Modify);
}

void Tt_user_info::deleteContact()
{
    if (!maintenanceAllowed() || contactsEmpty())
        return;
    const QString name = m_contacts->currentValue(QStringLiteral("name")).toString();
    if (!askYesNo(QStringLiteral("确定删除员工\"") + name + QStringLiteral("\"通讯信息吗?")))
        return;
    // m_lastContacts reloads whichever set was shown last, one employee's contacts or all of them,
    // so the view keeps its scope.
    DeleteContact(Db::main(), currentContactId());
    loadContacts(m_lastContacts);
}

void Tt_user_info::showAllContacts()
{
    // Shows every employee's contacts, not just the current employee's.
    loadContacts(AllContacts());
}

void Tt_user_info::exportList()
{
    ExportGridWithDialog(*m_grid, this);
}

std::optional<EmployeeChoice> PickEmployee(EmployeePickerMode mode, QWidget* opener)
{
    Tt_user_info f(mode, opener);
    OpenModal(f);
    // The result is empty when the picker was closed without a pick.
    return f.choice();
}

void RegisterEmployeeScreens()
{
    RegisterScreen(QStringLiteral("Tt_user_info"), [](QWidget* p, const ScreenArgs& a) {
        // A mode of 0 or less opens the plain List mode.
        return std::make_unique<Tt_user_info>(a.mode > 0 ? EmployeePickerMode(a.mode) : EmployeePickerMode::List, p);
    });
    // The document, stock and till screens pick their handler by name.
    RegisterNamePicker(QStringLiteral("Tt_user_info"), [](int mode, QWidget* opener) -> std::optional<QString> {
        // Name pickers receive only the chosen employee's name.
        if (const std::optional<EmployeeChoice> c = PickEmployee(EmployeePickerMode(mode), opener))
            return c->name;
        return std::nullopt;
    });
    RegisterScreen(QStringLiteral("Tt_mm"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_mm>(p); });
    SetLoginUserPicker([](QWidget* parent, QString* userbh, QString* name) {
        // Fills userbh and name for the login and returns false when nothing was picked.
        const std::optional<EmployeeChoice> c = PickEmployee(EmployeePickerMode::Login, parent);
        if (!c)
            return false;
        *userbh = c->userbh;
        *name = c->name;
        return true;
    });
}

}  // namespace syt::ui
