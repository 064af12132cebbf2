/*
 * Edits one employee record in a dialog. The constructor lays out two groups of boxes and the
 * 保存/退出 bar; FormShow fills them, with a default-password notice in add mode or the record of
 * m_userid in modify mode. save gathers the boxes into an Employee, checks the required fields,
 * then adds or rewrites it, shows the result's message, moves focus to the box at fault, counts
 * each success in m_saved and, when adding, empties the personal boxes for the next entry. The
 * department box is read-only and filled only by pickDepartment's category picker; FormKeyDown
 * makes Enter walk through the boxes.
 */
#include "ui/shell/f_user_wh.h"

#include "core/data/db.h"
#include "core/masterdata/employees.h"
#include "core/shell/passwords.h"
#include "core/util/clock.h"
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
    m_departmentButton = named(new QPushButton(QStringLiteral("..."), basic), "btn8");
    m_departmentButton->setToolTip(QStringLiteral("模糊查询"));
    m_departmentButton->setAutoDefault(false);
    // Without focus the "..." button stays out of the key order; from the department box Enter
    // goes to 性别 or opens the picker instead.
    m_departmentButton->setFocusPolicy(Qt::NoFocus);
    FormRows rows(basic);
    m_name = rows.add<QLineEdit>(QStringLiteral("联系人"), "cxtxtdt1", Required);
    m_department = rows.add<QLineEdit>(QStringLiteral("部门"), "cbb2", Required, m_departmentButton);
    m_department->setReadOnly(true);  // filled by the department picker only
    m_sex = rows.add<QComboBox>(QStringLiteral("性别"), "cbb1");
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // Index -1 leaves sex blank, so currentText() saves an empty string unless one is chosen.
    m_sex->setCurrentIndex(-1);
    m_age = rows.add(QStringLiteral("年龄"), new NumberBox(basic, "cxclcdt1", NumberRule::Whole(3)));
    m_idCard = rows.add<QLineEdit>(QStringLiteral("身份证号"), "cxtxtdt2");
    m_birthDate = rows.add<DateBox>(QStringLiteral("出生日期"), "cxdtdt1");
    m_post = rows.add<QComboBox>(QStringLiteral("职务"), "cbb3");
    m_post->setEditable(true);
    m_loginNo = rows.add<QLineEdit>(QStringLiteral("编号"), "cxtxtdt4", Required);

    auto* other = named(new QGroupBox(QStringLiteral("其他情况"), this), "grp2");
    FormRows others(other);
    m_basePay = others.add(QStringLiteral("基本工资"), new NumberBox(other, "cxclcdt2", NumberRule::Money()));
    m_allowance = others.add(QStringLiteral("津贴"), new NumberBox(other, "cxclcdt3", NumberRule::Money()));
    // The number boxes start at 0, so an untouched box saves 0.
    for (NumberBox* b : {m_age, m_basePay, m_allowance})
        b->setNumber(0);
    m_remark = others.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    m_startDate = others.add<DateBox>(QStringLiteral("上岗日期"), "cxdtdt2");
    others.stretch();

    m_note = named(new QLabel(this), "lbl1");
    m_note->setStyleSheet(QStringLiteral("color: red;"));

    auto* groups = new QHBoxLayout;
    groups->addWidget(basic, 1);
    groups->addWidget(other, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(ButtonBar(this,
                                {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                 {"btn2", QStringLiteral("退出(Esc)"), &m_exit, CloseScreen(this)}},
                                m_note));
    OnClick(m_departmentButton, [this] { pickDepartment(); });
}

void Tt_user_wh::FormShow()
{
    if (m_mode == EmployeeEditMode::Add) {
        setWindowTitle(QStringLiteral("新增"));
        m_note->setText(QStringLiteral("注意:新增用户默认密码是：“") + DefaultPassword() + QStringLiteral("”"));
        m_name->setFocus();
        return;
    }
    setWindowTitle(QStringLiteral("修改"));
    std::optional<Employee> e;
    // A failed load shows its error through Guarded and leaves e empty: the boxes stay blank under
    // the title 修改.
    Guarded(this, [this, &e] { e = LoadEmployee(Db::main(), m_userid); });
    if (!e)
        return;
    m_name->setText(e->name);
    m_loginNo->setText(e->userbh);
    // findText gives -1 for a stored sex matching neither item, which leaves the box blank.
    m_sex->setCurrentIndex(m_sex->findText(e->sex));
    m_idCard->setText(e->sfz);
    m_age->setNumber(e->age);
    m_department->setText(e->bm);
    m_post->setEditText(e->zw);
    m_remark->setText(e->bz);
    // A null stored date leaves the box empty, and save's dateOrNull writes null back, so a
    // missing date survives an edit.
    m_birthDate->setDateOrEmpty(e->csrq);
    m_startDate->setDateOrEmpty(e->sgrq);
    m_basePay->setNumber(e->jbgz);
    m_allowance->setNumber(e->jt);
    m_name->setFocus();
}

void Tt_user_wh::pickDepartment()
{
    if (const std::optional<QString> name = PickCategory(CategoryEditorMode::EmployeeDepartment, this))
        m_department->setText(*name);
}

void Tt_user_wh::clearPersonal()
{
    m_name->clear();
    m_sex->setCurrentIndex(-1);
    m_idCard->clear();
    m_post->setEditText(QString());
    m_age->setNumber(0);
    m_basePay->setNumber(0);
    m_allowance->setNumber(0);
    // The dates as on a fresh form: emptied boxes would store the next employee without them.
    m_birthDate->setDate(Now().date());
    m_startDate->setDate(Now().date());
    m_name->setFocus();
}

void Tt_user_wh::save()
{
    Employee e;
    // An add sends userid 0; a modify rewrites the employee the dialog was opened for.
    e.userid = m_mode == EmployeeEditMode::Modify ? m_userid : 0;
    e.name = m_name->text();
    e.bm = m_department->text();
    e.sex = m_sex->currentText();
    // An empty age box counts as 0.
    e.age = int(m_age->number().value_or(0));
    e.sfz = m_idCard->text();
    e.csrq = m_birthDate->dateOrNull();
    e.zw = m_post->currentText();
    e.userbh = m_loginNo->text();
    e.jbgz = m_basePay->figure();
    e.jt = m_allowance->figure();
    e.bz = m_remark->text();
    e.sgrq = m_startDate->dateOrNull();

    // The database is touched only when the required check passes; a database failure is shown by
    // Guarded and returns with every box as entered, otherwise r holds the check's or the
    // database's result.
    EmployeeSaveResult r = CheckEmployeeRequired(e);
    if (r.ok() && !Guarded(this, [this, &e, &r] {
            r = m_mode == EmployeeEditMode::Add ? AddEmployee(Db::main(), e, HashPassword(DefaultPassword()))
                                                : ModifyEmployee(Db::main(), e);
        }))
        return;
    // The message shows for any status that carries one, success included.
    if (!r.message.isEmpty())
        ShowMessage(r.message, this);
    // Each refusal focuses the box to correct and returns with the entries kept; the number cases
    // also select the text so typing replaces it.
    switch (r.status) {
    case EmployeeSaveResult::MissingName:
        m_name->setFocus();
        return;
    case EmployeeSaveResult::MissingDepartment:
        m_department->setFocus();
        return;
    case EmployeeSaveResult::BadBasePay:
        m_basePay->setFocus();
        return;
    case EmployeeSaveResult::BadAllowance:
        m_allowance->setFocus();
        return;
    case EmployeeSaveResult::MissingNumber:
    case EmployeeSaveResult::NumberTaken:
        m_loginNo->setFocus();
        m_loginNo->selectAll();
        return;
    case EmployeeSaveResult::NameTaken:
        // In add mode a taken name falls through to clearPersonal without counting a save.
        if (m_mode == EmployeeEditMode::Modify) {
            m_name->setFocus();
            m_name->selectAll();
            return;
        }
        break;  // an add empties the personal boxes as after a save
    case EmployeeSaveResult::Saved:
        // Only this case counts: three successful adds leave savedCount() at 3.
        ++m_saved;
        break;
    }
    // clearPersonal keeps department, login number and remark, so a series of adds in one
    // department only retypes the rest; modify mode leaves every box as it is.
    if (m_mode == EmployeeEditMode::Add)
        clearPersonal();
}

bool Tt_user_wh::FormKeyDown(QKeyEvent* e)
{
    // The base class's handling comes first; only Return and Enter are taken here.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* f = focusWidget();
    // The box is read-only, so Enter on an empty department opens the picker, and on a filled one
    // moves on to 性别.
    if (f == m_department) {
        if (m_department->text().trimmed().isEmpty())
            pickDepartment();
        else
            m_sex->setFocus();
        return true;
    }
    // Enter on a focused button clicks it rather than moving on.
    if (auto* b = qobject_cast<QPushButton*>(f)) {
        b->click();
        return true;
    }
    // Any other box passes focus to the next one; returning true consumes the key.
    focusNextChild();
    return true;
}

}  // namespace syt::ui
