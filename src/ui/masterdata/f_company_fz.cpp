#include "ui/masterdata/f_company_fz.h"

#include "core/data/db.h"
#include "core/masterdata/partners.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_flwh.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

Tt_company_fz::Tt_company_fz(CompanyContactEditMode mode, int key, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_key(key)
{
    setObjectName(QStringLiteral("t_company_fz"));
    setWindowTitle(mode == CompanyContactEditMode::Add ? QStringLiteral("新增") : QStringLiteral("修改"));
    resize(440, 360);

    auto* box = named(new QGroupBox(QStringLiteral("客户辅助信息"), this), "grp1");
    box->setAutoFillBackground(true);
    QPalette cream = box->palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    box->setPalette(cream);
    m_btn8 = named(new QPushButton(QStringLiteral("..."), box), "btn8");
    m_btn8->setToolTip(QStringLiteral("模糊查询"));
    m_btn8->setAutoDefault(false);
    m_btn8->setFocusPolicy(Qt::NoFocus);
    FormRows rows(box);
    m_cxtxtdt8 = rows.add<QLineEdit>(QStringLiteral("联系人"), "cxtxtdt8", Required);
    m_cxtxtdt8->setReadOnly(true);
    m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("办公电话"), "cxtxtdt1");
    m_cxtxtdt2 = rows.add<QLineEdit>(QStringLiteral("移动电话"), "cxtxtdt2");
    m_cxtxtdt6 = rows.add<QLineEdit>(QStringLiteral("传真电话"), "cxtxtdt6");
    m_cxtxtdt7 = rows.add<QLineEdit>(QStringLiteral("住宅电话"), "cxtxtdt7");
    m_cbb2 = rows.add<QLineEdit>(QStringLiteral("部门"), "cbb2", Required, m_btn8);
    m_cbb2->setReadOnly(true);  // the department picker fills it; Backspace empties it
    m_cxtxtdt4 = rows.add<QLineEdit>(QStringLiteral("电子邮件"), "cxtxtdt4");
    m_cbb3 = rows.add<QComboBox>(QStringLiteral("职务"), "cbb3");
    m_cbb3->setEditable(true);
    m_cxtxtdt3 = rows.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    rows.stretch();
    m_cxtxtdt9 = named(new QLineEdit(box), "cxtxtdt9");
    m_cxtxtdt9->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), nullptr, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    OnClick(m_btn8, [this] { btn8Click(); });
}

void Tt_company_fz::FormShow()
{
    Guarded(this, [this] { fill(); });
    m_cxtxtdt1->setFocus();
}

void Tt_company_fz::fill()
{
    if (m_mode == CompanyContactEditMode::Add) {
        setWindowTitle(QStringLiteral("新增"));
        const std::optional<Partner> p = LoadPartner(Db::main(), m_key);
        m_cxtxtdt9->setText(QString::number(m_key));
        m_cxtxtdt8->setText(p ? p->companyinfo : QString());
    } else {
        setWindowTitle(QStringLiteral("修改"));
        if (const std::optional<PartnerContact> c = LoadPartnerContact(Db::main(), m_key)) {
            m_cxtxtdt9->setText(QString::number(c->companyid));
            m_cxtxtdt8->setText(c->company);
            m_cxtxtdt1->setText(c->bgdh);
            m_cxtxtdt2->setText(c->yddh);
            m_cxtxtdt6->setText(c->czdh);
            m_cxtxtdt7->setText(c->zzdh);
            m_cxtxtdt4->setText(c->email);
            m_cbb2->setText(c->bm);
            m_cbb3->setEditText(c->zw);
            m_cxtxtdt3->setText(c->bz);
        }
    }
}

void Tt_company_fz::btn8Click()
{
    if (const std::optional<QString> name = PickCategory(CategoryEditorMode::ContactDepartment, this))
        m_cbb2->setText(*name);
}

void Tt_company_fz::btn1Click()
{
    PartnerContact c;
    c.bgdh = m_cxtxtdt1->text();
    c.yddh = m_cxtxtdt2->text();
    c.czdh = m_cxtxtdt6->text();
    c.zzdh = m_cxtxtdt7->text();
    c.email = m_cxtxtdt4->text();
    c.bm = m_cbb2->text();
    c.zw = m_cbb3->currentText();
    c.bz = m_cxtxtdt3->text();
    if (m_mode == CompanyContactEditMode::Add) {
        c.companyid = m_cxtxtdt9->text().toInt();
        c.company = m_cxtxtdt8->text();
        AddPartnerContact(Db::main(), c);
    } else {
        c.id = m_key;
        ModifyPartnerContact(Db::main(), c);
    }
    ++m_saved;
}

bool Tt_company_fz::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    QWidget* f = focusWidget();
    if (f == m_cbb2 && e->key() == Qt::Key_Backspace) {
        m_cbb2->clear();
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (f == m_cbb2) {
        if (m_cbb2->text().trimmed().isEmpty())
            Guarded(this, [this] { btn8Click(); });
        else
            m_cxtxtdt4->setFocus();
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
