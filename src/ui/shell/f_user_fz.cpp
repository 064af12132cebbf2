#include "ui/shell/f_user_fz.h"

#include "core/data/db.h"
#include "core/masterdata/employees.h"
#include "ui/kit/msg.h"
#include "ui/kit/widgetutil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

Tt_user_fz::Tt_user_fz(EmployeeContactEditMode mode, int key, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_key(key)
{
    setObjectName(QStringLiteral("t_user_fz"));
    setWindowTitle(mode == EmployeeContactEditMode::Add ? QStringLiteral("新增") : QStringLiteral("修改"));
    resize(520, 300);

    m_cxtxtdt8 = named(new QLineEdit(this), "cxtxtdt8");
    m_cxtxtdt9 = named(new QLineEdit(this), "cxtxtdt9");
    for (QLineEdit* e : {m_cxtxtdt8, m_cxtxtdt9}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    m_cxtxtdt1 = named(new QLineEdit(this), "cxtxtdt1");
    m_cxtxtdt2 = named(new QLineEdit(this), "cxtxtdt2");
    m_cxtxtdt6 = named(new QLineEdit(this), "cxtxtdt6");
    m_cxtxtdt7 = named(new QLineEdit(this), "cxtxtdt7");
    m_cxtxtdt4 = named(new QLineEdit(this), "cxtxtdt4");
    m_cxtxtdt5 = named(new QLineEdit(this), "cxtxtdt5");
    m_cbb2 = named(new QComboBox(this), "cbb2");
    m_cbb2->addItems(EducationLevels());
    m_cbb2->setCurrentIndex(-1);
    m_cxtxtdt3 = named(new QLineEdit(this), "cxtxtdt3");
    m_btn1 = named(new QPushButton(QStringLiteral("保存"), this), "btn1");
    m_btn2 = named(new QPushButton(QStringLiteral("退出(Esc)"), this), "btn2");
    for (QPushButton* b : {m_btn1, m_btn2})
        b->setAutoDefault(false);

    auto* g = new QGridLayout;
    auto cell = [&](int row, int col, const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption, this), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    cell(0, 0, QStringLiteral("姓名"), m_cxtxtdt8);
    cell(0, 1, QStringLiteral("代号"), m_cxtxtdt9);
    cell(1, 0, QStringLiteral("办公电话"), m_cxtxtdt1);
    cell(1, 1, QStringLiteral("移动电话"), m_cxtxtdt2);
    cell(2, 0, QStringLiteral("传真电话"), m_cxtxtdt6);
    cell(2, 1, QStringLiteral("住宅电话"), m_cxtxtdt7);
    cell(3, 0, QStringLiteral("电子邮件"), m_cxtxtdt4);
    cell(3, 1, QStringLiteral("毕业院校"), m_cxtxtdt5);
    cell(4, 0, QStringLiteral("学历"), m_cbb2);
    cell(5, 0, QStringLiteral("备注"), m_cxtxtdt3);
    g->addWidget(m_cxtxtdt3, 5, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btn1);
    buttons->addWidget(m_btn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_btn1, &QPushButton::clicked, this, &Tt_user_fz::btn1Click);
    connect(m_btn2, &QPushButton::clicked, this, &QDialog::close);
}

void Tt_user_fz::FormShow()
{
    try {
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
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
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
    try {
        if (m_mode == EmployeeContactEditMode::Add) {
            c.userid = m_cxtxtdt9->text().toInt();
            c.name = m_cxtxtdt8->text();
            AddContact(Db::main(), c);
        } else {
            c.id = m_key;
            ModifyContact(Db::main(), c);
        }
        ++m_saved;
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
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
