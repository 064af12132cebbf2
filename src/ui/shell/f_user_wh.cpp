#include "ui/shell/f_user_wh.h"

#include "core/data/db.h"
#include "core/masterdata/employees.h"
#include "core/shell/passwords.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_flwh.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace syt::ui {


Tt_user_wh::Tt_user_wh(EmployeeEditMode mode, int userid, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_userid(userid)
{
    setObjectName(QStringLiteral("t_user_wh"));
    setWindowTitle(mode == EmployeeEditMode::Add ? QStringLiteral("新增") : QStringLiteral("修改"));
    resize(560, 380);

    auto* basic = named(new QGroupBox(QStringLiteral("基础信息"), this), "grp1");
    m_btn8 = named(new QPushButton(QStringLiteral("..."), basic), "btn8");
    m_btn8->setToolTip(QStringLiteral("模糊查询"));
    m_btn8->setAutoDefault(false);
    m_btn8->setFocusPolicy(Qt::NoFocus);
    FormRows rows(basic);
    m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("联系人"), "cxtxtdt1", Required);
    m_cbb2 = rows.add<QLineEdit>(QStringLiteral("部门"), "cbb2", Required, m_btn8);
    m_cbb2->setReadOnly(true);  // filled by the department picker only
    m_cbb1 = rows.add<QComboBox>(QStringLiteral("性别"), "cbb1");
    m_cbb1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_cbb1->setCurrentIndex(-1);
    m_cxclcdt1 = rows.add(QStringLiteral("年龄"), new NumberBox(basic, "cxclcdt1", NumberRule::Whole(3)));
    m_cxtxtdt2 = rows.add<QLineEdit>(QStringLiteral("身份证号"), "cxtxtdt2");
    m_cxdtdt1 = rows.add<DateBox>(QStringLiteral("出生日期"), "cxdtdt1");
    m_cbb3 = rows.add<QComboBox>(QStringLiteral("职务"), "cbb3");
    m_cbb3->setEditable(true);
    m_cxtxtdt4 = rows.add<QLineEdit>(QStringLiteral("编号"), "cxtxtdt4", Required);

    auto* other = named(new QGroupBox(QStringLiteral("其他情况"), this), "grp2");
    FormRows others(other);
    m_cxclcdt2 = others.add(QStringLiteral("基本工资"), new NumberBox(other, "cxclcdt2", NumberRule::Money()));
    m_cxclcdt3 = others.add(QStringLiteral("津贴"), new NumberBox(other, "cxclcdt3", NumberRule::Money()));
    for (NumberBox* b : {m_cxclcdt1, m_cxclcdt2, m_cxclcdt3})
        b->setNumber(0);
    m_cxtxtdt3 = others.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    m_cxdtdt2 = others.add<DateBox>(QStringLiteral("上岗日期"), "cxdtdt2");
    others.stretch();

    m_lbl1 = named(new QLabel(this), "lbl1");
    m_lbl1->setStyleSheet(QStringLiteral("color: red;"));

    auto* groups = new QHBoxLayout;
    groups->addWidget(basic, 1);
    groups->addWidget(other, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(ButtonBar(this,
                                {{"btn1", QStringLiteral("保存"), &m_btn1, [this] { btn1Click(); }},
                                 {"btn2", QStringLiteral("退出(Esc)"), &m_btn2, CloseScreen(this)}},
                                m_lbl1));
    OnClick(m_btn8, [this] { btn8Click(); });
}

void Tt_user_wh::FormShow()
{
    if (m_mode == EmployeeEditMode::Add) {
        setWindowTitle(QStringLiteral("新增"));
        m_lbl1->setText(QStringLiteral("注意:新增用户默认密码是：“") + DefaultPassword() + QStringLiteral("”"));
        m_cxtxtdt1->setFocus();
        return;
    }
    setWindowTitle(QStringLiteral("修改"));
    std::optional<Employee> e;
    Guarded(this, [this, &e] { e = LoadEmployee(Db::main(), m_userid); });
    if (!e)
        return;
    m_cxtxtdt1->setText(e->name);
    m_cxtxtdt4->setText(e->userbh);
    m_cbb1->setCurrentIndex(m_cbb1->findText(e->sex));
    m_cxtxtdt2->setText(e->sfz);
    m_cxclcdt1->setNumber(e->age);
    m_cbb2->setText(e->bm);
    m_cbb3->setEditText(e->zw);
    m_cxtxtdt3->setText(e->bz);
    m_cxdtdt1->setDateOrEmpty(e->csrq);
    m_cxdtdt2->setDateOrEmpty(e->sgrq);
    m_cxclcdt2->setNumber(e->jbgz);
    m_cxclcdt3->setNumber(e->jt);
    m_cxtxtdt1->setFocus();
}

void Tt_user_wh::btn8Click()
{
    if (const std::optional<QString> name = PickCategory(CategoryEditorMode::EmployeeDepartment, this))
        m_cbb2->setText(*name);
}

void Tt_user_wh::clearPersonal()
{
    m_cxtxtdt1->clear();
    m_cbb1->setCurrentIndex(-1);
    m_cxtxtdt2->clear();
    m_cbb3->setEditText(QString());
    m_cxclcdt1->setNumber(0);
    m_cxclcdt2->setNumber(0);
    m_cxclcdt3->setNumber(0);
    // The dates as on a fresh form: emptied boxes would store the next employee without them.
    m_cxdtdt1->setDate(QDate::currentDate());
    m_cxdtdt2->setDate(QDate::currentDate());
    m_cxtxtdt1->setFocus();
}

void Tt_user_wh::btn1Click()
{
    Employee e;
    e.userid = m_mode == EmployeeEditMode::Modify ? m_userid : 0;
    e.name = m_cxtxtdt1->text();
    e.bm = m_cbb2->text();
    e.sex = m_cbb1->currentText();
    e.age = int(m_cxclcdt1->number().value_or(0));
    e.sfz = m_cxtxtdt2->text();
    e.csrq = m_cxdtdt1->dateOrNull();
    e.zw = m_cbb3->currentText();
    e.userbh = m_cxtxtdt4->text();
    e.jbgz = m_cxclcdt2->figure();
    e.jt = m_cxclcdt3->figure();
    e.bz = m_cxtxtdt3->text();
    e.sgrq = m_cxdtdt2->dateOrNull();

    EmployeeSaveResult r = CheckEmployeeRequired(e);
    if (r.ok() && !Guarded(this, [this, &e, &r] {
            r = m_mode == EmployeeEditMode::Add ? AddEmployee(Db::main(), e, HashPassword(DefaultPassword()))
                                                : ModifyEmployee(Db::main(), e);
        }))
        return;
    if (!r.message.isEmpty())
        ShowMessage(r.message, this);
    switch (r.status) {
    case EmployeeSaveResult::MissingName:
        m_cxtxtdt1->setFocus();
        return;
    case EmployeeSaveResult::MissingDepartment:
        m_cbb2->setFocus();
        return;
    case EmployeeSaveResult::BadBasePay:
        m_cxclcdt2->setFocus();
        return;
    case EmployeeSaveResult::BadAllowance:
        m_cxclcdt3->setFocus();
        return;
    case EmployeeSaveResult::MissingNumber:
    case EmployeeSaveResult::NumberTaken:
        m_cxtxtdt4->setFocus();
        m_cxtxtdt4->selectAll();
        return;
    case EmployeeSaveResult::NameTaken:
        if (m_mode == EmployeeEditMode::Modify) {
            m_cxtxtdt1->setFocus();
            m_cxtxtdt1->selectAll();
            return;
        }
        break;  // an add empties the personal boxes as after a save
    case EmployeeSaveResult::Saved:
        ++m_saved;
        break;
    }
    if (m_mode == EmployeeEditMode::Add)
        clearPersonal();
}

bool Tt_user_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* f = focusWidget();
    if (f == m_cbb2) {
        if (m_cbb2->text().trimmed().isEmpty())
            btn8Click();
        else
            m_cbb1->setFocus();
        return true;
    }
    if (auto* b = qobject_cast<QPushButton*>(f)) {
        b->click();
        return true;
    }
    focusNextChild();
    return true;
}

}  // namespace syt::ui
