/*
 * Edits one contact of a business partner. In Add mode the key is the partner's id: fill loads the
 * partner's name into the read-only cxtxtdt8 and keeps the id in the hidden cxtxtdt9. In the other
 * mode the key is the contact's own id, and every box is loaded from that contact. save builds a
 * PartnerContact from the boxes and either adds it under the hidden partner id or modifies the
 * contact with the key, counting each save in m_saved. The department is set only through the
 * category picker, and Enter moves through the fields.
 */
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
    m_departmentButton = named(new QPushButton(QStringLiteral("..."), box), "btn8");
    m_departmentButton->setToolTip(QStringLiteral("模糊查询"));
    m_departmentButton->setAutoDefault(false);
    m_departmentButton->setFocusPolicy(Qt::NoFocus);
    FormRows rows(box);
    // Read-only and Required, so it only ever shows the partner name that fill loaded and is never
    // typed into.
    m_partner = rows.add<QLineEdit>(QStringLiteral("联系人"), "cxtxtdt8", Required);
    m_partner->setReadOnly(true);
    m_officePhone = rows.add<QLineEdit>(QStringLiteral("办公电话"), "cxtxtdt1");
    m_mobile = rows.add<QLineEdit>(QStringLiteral("移动电话"), "cxtxtdt2");
    m_fax = rows.add<QLineEdit>(QStringLiteral("传真电话"), "cxtxtdt6");
    m_homePhone = rows.add<QLineEdit>(QStringLiteral("住宅电话"), "cxtxtdt7");
    m_department = rows.add<QLineEdit>(QStringLiteral("部门"), "cbb2", Required, m_departmentButton);
    m_department->setReadOnly(true);  // the department picker fills it; Backspace empties it
    m_email = rows.add<QLineEdit>(QStringLiteral("电子邮件"), "cxtxtdt4");
    m_post = rows.add<QComboBox>(QStringLiteral("职务"), "cbb3");
    m_post->setEditable(true);
    m_remark = rows.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    rows.stretch();
    m_partnerId = named(new QLineEdit(box), "cxtxtdt9");
    m_partnerId->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), nullptr, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    OnClick(m_departmentButton, [this] { pickDepartment(); });
}

void Tt_company_fz::FormShow()
{
    Guarded(this, [this] { fill(); });
    m_officePhone->setFocus();
}

void Tt_company_fz::fill()
{
    if (m_mode == CompanyContactEditMode::Add) {
        setWindowTitle(QStringLiteral("新增"));
        // A partner that is not found leaves the name box empty, but the hidden id is still set to
        // the key.
        const std::optional<Partner> p = LoadPartner(Db::main(), m_key);
        m_partnerId->setText(QString::number(m_key));
        m_partner->setText(p ? p->companyinfo : QString());
    } else {
        setWindowTitle(QStringLiteral("修改"));
        // A contact that is not found leaves every box empty, including the hidden partner id.
        if (const std::optional<PartnerContact> c = LoadPartnerContact(Db::main(), m_key)) {
            m_partnerId->setText(QString::number(c->companyid));
            m_partner->setText(c->company);
            m_officePhone->setText(c->bgdh);
            m_mobile->setText(c->yddh);
            m_fax->setText(c->czdh);
            m_homePhone->setText(c->zzdh);
            m_email->setText(c->email);
            m_department->setText(c->bm);
            m_post->setEditText(c->zw);
            m_remark->setText(c->bz);
        }
    }
}

void Tt_company_fz::pickDepartment()
{
    if (const std::optional<QString> name = PickCategory(CategoryEditorMode::ContactDepartment, this))
        m_department->setText(*name);
}

void Tt_company_fz::save()
{
    PartnerContact c;
    c.bgdh = m_officePhone->text();
    c.yddh = m_mobile->text();
    c.czdh = m_fax->text();
    c.zzdh = m_homePhone->text();
    c.email = m_email->text();
    c.bm = m_department->text();
    c.zw = m_post->currentText();
    c.bz = m_remark->text();
    if (m_mode == CompanyContactEditMode::Add) {
        // The partner id comes back from the hidden box; QString::toInt gives 0 if that box was
        // never filled.
        c.companyid = m_partnerId->text().toInt();
        c.company = m_partner->text();
        AddPartnerContact(Db::main(), c);
    } else {
        // Only the key identifies the contact here; companyid and company stay at PartnerContact's
        // defaults.
        c.id = m_key;
        ModifyPartnerContact(Db::main(), c);
    }
    ++m_saved;
}

bool Tt_company_fz::FormKeyDown(QKeyEvent* e)
{
    // The base form handles its keys first, and any key it takes never reaches the rules below.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    QWidget* f = focusWidget();
    // The read-only box ignores typing, so Backspace is handled here to empty it.
    if (f == m_department && e->key() == Qt::Key_Backspace) {
        m_department->clear();
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // Enter on an empty department opens the picker; with a department already set, it moves on to
    // the e-mail box.
    if (f == m_department) {
        if (m_department->text().trimmed().isEmpty())
            Guarded(this, [this] { pickDepartment(); });
        else
            m_email->setFocus();
        return true;
    }
    if (auto* b = qobject_cast<QPushButton*>(f)) {
        b->click();
        return true;
    }
    // Any other Enter acts like Tab, while other keys return false.
    focusNextChild();
    return true;
}

}  // namespace syt::ui
