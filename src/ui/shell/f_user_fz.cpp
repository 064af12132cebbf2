/*
 * Dialog that adds or rewrites one contact entry of an employee. In Add mode key is the employee's
 * userid: FormShow shows that employee's name and id read-only, and each save appends a new entry
 * built from the boxes. In Modify mode key is the entry's ID: FormShow fills every box from the
 * stored entry, and save rewrites it. m_saved counts the saves that returned normally.
 */
#include "ui/shell/f_user_fz.h"

#include "core/data/db.h"
#include "core/masterdata/employees.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/widgetutil.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

Tt_user_fz::Tt_user_fz(EmployeeContactEditMode mode, int key, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_key(key)
{
    setObjectName(QStringLiteral("t_user_fz"));
    setWindowTitle(mode == EmployeeContactEditMode::Add ? QStringLiteral("新增") : QStringLiteral("修改"));
    resize(420, 360);

    auto* fields = new QWidget(this);
    FormRows rows(fields);
    // The owner, beside his id; neither is typed.
    m_useridBox = named(new QLineEdit(fields), "cxtxtdt9");
    m_useridBox->setMaximumWidth(60);
    m_employee = rows.add(QStringLiteral("姓名"), named(new QLineEdit(fields), "cxtxtdt8"), Optional, m_useridBox);
    // Neither box takes focus, so walking with Enter passes over them.
    for (QLineEdit* e : {m_employee, m_useridBox}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    m_officePhone = rows.add<QLineEdit>(QStringLiteral("办公电话"), "cxtxtdt1");
    m_mobile = rows.add<QLineEdit>(QStringLiteral("移动电话"), "cxtxtdt2");
    m_fax = rows.add<QLineEdit>(QStringLiteral("传真电话"), "cxtxtdt6");
    m_homePhone = rows.add<QLineEdit>(QStringLiteral("住宅电话"), "cxtxtdt7");
    m_email = rows.add<QLineEdit>(QStringLiteral("电子邮件"), "cxtxtdt4");
    m_school = rows.add<QLineEdit>(QStringLiteral("毕业院校"), "cxtxtdt5");
    m_education = rows.add<QComboBox>(QStringLiteral("学历"), "cbb2");
    m_education->addItems(EducationLevels());
    // With index -1 the education combo starts blank, and currentText() is then empty.
    m_education->setCurrentIndex(-1);
    m_remark = rows.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    rows.stretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), &m_exit, CloseScreen(this)}}));
}

void Tt_user_fz::FormShow()
{
    // Loading runs inside Guarded; focus is set on the office phone afterwards in either case.
    Guarded(this, [this] {
        if (m_mode == EmployeeContactEditMode::Add) {
            setWindowTitle(QStringLiteral("新增"));
            // An unknown userid leaves the name empty but still shows the id.
            const std::optional<Employee> e = LoadEmployee(Db::main(), m_key);
            m_employee->setText(e ? e->name : QString());
            m_useridBox->setText(QString::number(m_key));
        } else {
            setWindowTitle(QStringLiteral("修改"));
            // When no entry is found, the boxes stay as the constructor left them.
            if (const std::optional<EmployeeContact> c = LoadContact(Db::main(), m_key)) {
                m_useridBox->setText(QString::number(c->userid));
                m_employee->setText(c->name);
                m_officePhone->setText(c->bgdh);
                m_mobile->setText(c->yddh);
                m_fax->setText(c->czdh);
                m_homePhone->setText(c->zzdh);
                m_email->setText(c->email);
                m_school->setText(c->byyx);
                // findText() returns -1 for a value not in EducationLevels(), which leaves the
                // combo blank.
                m_education->setCurrentIndex(m_education->findText(c->xl));
                m_remark->setText(c->bz);
            }
        }
    });
    m_officePhone->setFocus();
}

void Tt_user_fz::save()
{
    EmployeeContact c;
    c.bgdh = m_officePhone->text();
    c.yddh = m_mobile->text();
    c.czdh = m_fax->text();
    c.zzdh = m_homePhone->text();
    c.email = m_email->text();
    c.byyx = m_school->text();
    c.xl = m_education->currentText();
    c.bz = m_remark->text();
    // Add takes userid and name from the read-only boxes; Modify sends only the entry id with the
    // contact fields.
    if (m_mode == EmployeeContactEditMode::Add) {
        c.userid = m_useridBox->text().toInt();
        c.name = m_employee->text();
        AddContact(Db::main(), c);
    } else {
        c.id = m_key;
        ModifyContact(Db::main(), c);
    }
    // Skipped when AddContact or ModifyContact throws. The boxes are not cleared, so a second 保存
    // in Add mode stores the same values again.
    ++m_saved;
}

bool Tt_user_fz::FormKeyDown(QKeyEvent* e)
{
    // The base class handles keys first; only the keys it leaves are handled here.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // Enter on a focused button presses it; elsewhere Enter moves focus to the next field.
    if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
        b->click();
        return true;
    }
    focusNextChild();
    return true;
}

}  // namespace syt::ui
