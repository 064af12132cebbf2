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
    m_cxtxtdt9 = named(new QLineEdit(fields), "cxtxtdt9");
    m_cxtxtdt9->setMaximumWidth(60);
    m_cxtxtdt8 = rows.add(QStringLiteral("姓名"), named(new QLineEdit(fields), "cxtxtdt8"), Optional, m_cxtxtdt9);
    for (QLineEdit* e : {m_cxtxtdt8, m_cxtxtdt9}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("办公电话"), "cxtxtdt1");
    m_cxtxtdt2 = rows.add<QLineEdit>(QStringLiteral("移动电话"), "cxtxtdt2");
    m_cxtxtdt6 = rows.add<QLineEdit>(QStringLiteral("传真电话"), "cxtxtdt6");
    m_cxtxtdt7 = rows.add<QLineEdit>(QStringLiteral("住宅电话"), "cxtxtdt7");
    m_cxtxtdt4 = rows.add<QLineEdit>(QStringLiteral("电子邮件"), "cxtxtdt4");
    m_cxtxtdt5 = rows.add<QLineEdit>(QStringLiteral("毕业院校"), "cxtxtdt5");
    m_cbb2 = rows.add<QComboBox>(QStringLiteral("学历"), "cbb2");
    m_cbb2->addItems(EducationLevels());
    m_cbb2->setCurrentIndex(-1);
    m_cxtxtdt3 = rows.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    rows.stretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_btn1, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), &m_btn2, CloseScreen(this)}}));
}

void Tt_user_fz::FormShow()
{
    Guarded(this, [this] {
        if (m_mode == EmployeeContactEditMode::Add) {
            setWindowTitle(QStringLiteral("新增"));
            const std::optional<Employee> e = LoadEmployee(Db::main(), m_key);
            m_cxtxtdt8->setText(e ? e->name : QString());
            m_cxtxtdt9->setText(QString::number(m_key));
        } else {
            setWindowTitle(QStringLiteral("修改"));
            if (const std::optional<EmployeeContact> c = LoadContact(Db::main(), m_key)) {
                m_cxtxtdt9->setText(QString::number(c->userid));
                m_cxtxtdt8->setText(c->name);
                m_cxtxtdt1->setText(c->bgdh);
                m_cxtxtdt2->setText(c->yddh);
                m_cxtxtdt6->setText(c->czdh);
                m_cxtxtdt7->setText(c->zzdh);
                m_cxtxtdt4->setText(c->email);
                m_cxtxtdt5->setText(c->byyx);
                m_cbb2->setCurrentIndex(m_cbb2->findText(c->xl));
                m_cxtxtdt3->setText(c->bz);
            }
        }
    });
    m_cxtxtdt1->setFocus();
}

void Tt_user_fz::btn1Click()
{
    EmployeeContact c;
    c.bgdh = m_cxtxtdt1->text();
    c.yddh = m_cxtxtdt2->text();
    c.czdh = m_cxtxtdt6->text();
    c.zzdh = m_cxtxtdt7->text();
    c.email = m_cxtxtdt4->text();
    c.byyx = m_cxtxtdt5->text();
    c.xl = m_cbb2->currentText();
    c.bz = m_cxtxtdt3->text();
    if (m_mode == EmployeeContactEditMode::Add) {
        c.userid = m_cxtxtdt9->text().toInt();
        c.name = m_cxtxtdt8->text();
        AddContact(Db::main(), c);
    } else {
        c.id = m_key;
        ModifyContact(Db::main(), c);
    }
    ++m_saved;
}

bool Tt_user_fz::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
        b->click();
        return true;
    }
    focusNextChild();
    return true;
}

}  // namespace syt::ui
