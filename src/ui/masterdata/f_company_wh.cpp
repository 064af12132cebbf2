/*
 * The partner editor dialog. The constructor builds labelled rows, with name and class required
 * and class filled only through the category picker, plus a 保存/退出 bar. FormShow loads the given
 * partner for Modify and Copy and fills the boxes. save gathers the boxes into a Partner, checks
 * the required fields, then modifies or adds by mode and counts successes in m_saved. The result's
 * status then sets the focus, closes the dialog or clears the boxes. FormKeyDown turns Enter into
 * moving on, pressing the focused button or opening the class picker.
 */
#include "ui/masterdata/f_company_wh.h"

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

namespace {

QString titleOf(CompanyEditMode mode)
{
    switch (mode) {
    case CompanyEditMode::Add: return QStringLiteral("新增");
    case CompanyEditMode::Modify: return QStringLiteral("修改");
    case CompanyEditMode::Copy: return QStringLiteral("复制新增");
    }
    // Reached only for a value outside the three modes; the title is then empty.
    return QString();
}

}  // namespace

Tt_company_wh::Tt_company_wh(CompanyEditMode mode, int companyid, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_companyid(companyid)
{
    setObjectName(QStringLiteral("t_company_wh"));
    setWindowTitle(titleOf(mode));
    resize(460, 380);

    auto* box = named(new QGroupBox(QStringLiteral("客户信息"), this), "grp1");
    m_classButton = named(new QPushButton(QStringLiteral("..."), box), "btn8");
    m_classButton->setToolTip(QStringLiteral("模糊查询"));
    m_classButton->setAutoDefault(false);
    // With no focus, the picker button stays out of the focus chain, so Enter moves from the class
    // box straight to the address. The picker opens by click or by Enter on an empty class box.
    m_classButton->setFocusPolicy(Qt::NoFocus);
    FormRows rows(box);
    m_name = rows.add<QLineEdit>(QStringLiteral("单位名称"), "cxtxtdt1", Required);
    m_class = rows.add<QLineEdit>(QStringLiteral("类别"), "cbb2", Required, m_classButton);
    m_class->setReadOnly(true);  // the class picker fills it; Backspace empties it
    m_address = rows.add<QLineEdit>(QStringLiteral("地址"), "cxtxtdt2");
    m_province = rows.add<QComboBox>(QStringLiteral("省份"), "cbb1");
    m_province->setEditable(true);
    m_bank = rows.add<QLineEdit>(QStringLiteral("开户银行"), "cxtxtdt4");
    m_accountNo = rows.add<QLineEdit>(QStringLiteral("账号"), "cxtxtdt5");
    m_accountHolder = rows.add<QLineEdit>(QStringLiteral("开户名称"), "cxtxtdt6");
    m_taxNo = rows.add<QLineEdit>(QStringLiteral("税号"), "cxtxtdt7");
    m_remark = rows.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    rows.stretch();
    // The hidden id box is only written in FormShow; save takes the id from m_companyid, not from
    // this box.
    m_id = named(new QLineEdit(box), "cxtxtdt8");
    m_id->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), nullptr, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    OnClick(m_classButton, [this] { pickClass(); });
}

void Tt_company_wh::FormShow()
{
    setWindowTitle(titleOf(m_mode));
    std::optional<Partner> p;
    // Add never loads. If no partner lands in p, the boxes stay as the constructor built them.
    if (m_mode != CompanyEditMode::Add)
        Guarded(this, [&] { p = LoadPartner(Db::main(), m_companyid); });
    if (p) {
        m_name->setText(p->companyinfo);
        m_class->setText(p->khmc);
        m_address->setText(p->address);
        m_bank->setText(p->khh);
        m_accountNo->setText(p->zh);
        m_accountHolder->setText(p->khxm);
        m_taxNo->setText(p->sh);
        m_id->setText(QString::number(p->companyid));
        // The province is free text and may be absent from the combo's items, so it goes in as
        // edit text.
        m_province->setEditText(p->sf);
        m_remark->setText(p->bz);
    }
    m_name->setFocus();
}

void Tt_company_wh::pickClass()
{
    if (const std::optional<QString> name = PickCategory(CategoryEditorMode::PartnerClass, this))
        m_class->setText(*name);
}

void Tt_company_wh::save()
{
    Partner p;
    // Only Modify keeps the id; Add and Copy pass 0, so a new partner is written.
    p.companyid = m_mode == CompanyEditMode::Modify ? m_companyid : 0;
    p.companyinfo = m_name->text();
    p.khmc = m_class->text();
    p.address = m_address->text();
    p.sf = m_province->currentText();
    p.khh = m_bank->text();
    p.zh = m_accountNo->text();
    p.khxm = m_accountHolder->text();
    p.sh = m_taxNo->text();
    p.bz = m_remark->text();

    // The database is only touched when the required check passes. r holds whichever result came
    // last, so one switch handles both outcomes.
    PartnerSaveResult r = CheckPartnerRequired(p);
    if (r.ok())
        r = m_mode == CompanyEditMode::Modify ? ModifyPartner(Db::main(), p) : AddPartner(Db::main(), p);
    if (r.ok()) {
        ++m_saved;
        ShowMessage(QStringLiteral("操作成功！"), this);
    } else {
        ShowMessage(r.message, this);
    }
    // A missing name or class moves the focus to that box, and Gone does nothing more. NameTaken
    // in Modify or Copy selects the name for retyping, while in Add it falls through to clearing.
    // Saved closes a Copy, clears the boxes in Add and leaves Modify open with its values.
    switch (r.status) {
    case PartnerSaveResult::MissingName:
        m_name->setFocus();
        return;
    case PartnerSaveResult::MissingClass:
        m_class->setFocus();
        return;
    case PartnerSaveResult::Gone:
        return;
    case PartnerSaveResult::NameTaken:
        if (m_mode != CompanyEditMode::Add) {
            m_name->setFocus();
            m_name->selectAll();
            return;
        }
        break;  // an add empties the boxes as after a save
    case PartnerSaveResult::Saved:
        if (m_mode == CompanyEditMode::Copy) {
            accept();
            return;
        }
        break;
    }
    if (m_mode == CompanyEditMode::Add) {
        // The class and remark boxes are not in this list, so the next partner starts with the
        // same class and remark.
        for (QLineEdit* e : {m_name, m_address, m_bank, m_accountNo, m_accountHolder, m_taxNo})
            e->clear();
        m_province->setEditText(QString());
        m_name->setFocus();
    }
}

bool Tt_company_wh::FormKeyDown(QKeyEvent* e)
{
    // Keys that the base class handles are not looked at here.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    QWidget* f = focusWidget();
    // The class box is read-only, so Backspace is the only key that empties it.
    if (f == m_class && e->key() == Qt::Key_Backspace) {
        m_class->clear();
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // Enter on an empty class opens the picker instead of moving on. Once a class is set, Enter
    // moves on as in the other boxes.
    if (f == m_class && m_class->text().trimmed().isEmpty()) {
        Guarded(this, [this] { pickClass(); });
        return true;
    }
    if (auto* b = qobject_cast<QPushButton*>(f)) {
        b->click();
        return true;
    }
    // Any other Enter moves the focus to the next field and counts as handled.
    focusNextChild();
    return true;
}

}  // namespace syt::ui
