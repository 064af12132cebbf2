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
    m_btn8 = named(new QPushButton(QStringLiteral("..."), box), "btn8");
    m_btn8->setToolTip(QStringLiteral("模糊查询"));
    m_btn8->setAutoDefault(false);
    m_btn8->setFocusPolicy(Qt::NoFocus);
    FormRows rows(box);
    m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("单位名称"), "cxtxtdt1", Required);
    m_cbb2 = rows.add<QLineEdit>(QStringLiteral("类别"), "cbb2", Required, m_btn8);
    m_cbb2->setReadOnly(true);  // the class picker fills it; Backspace empties it
    m_cxtxtdt2 = rows.add<QLineEdit>(QStringLiteral("地址"), "cxtxtdt2");
    m_cbb1 = rows.add<QComboBox>(QStringLiteral("省份"), "cbb1");
    m_cbb1->setEditable(true);
    m_cxtxtdt4 = rows.add<QLineEdit>(QStringLiteral("开户银行"), "cxtxtdt4");
    m_cxtxtdt5 = rows.add<QLineEdit>(QStringLiteral("账号"), "cxtxtdt5");
    m_cxtxtdt6 = rows.add<QLineEdit>(QStringLiteral("开户名称"), "cxtxtdt6");
    m_cxtxtdt7 = rows.add<QLineEdit>(QStringLiteral("税号"), "cxtxtdt7");
    m_cxtxtdt3 = rows.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    rows.stretch();
    m_cxtxtdt8 = named(new QLineEdit(box), "cxtxtdt8");
    m_cxtxtdt8->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), nullptr, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    OnClick(m_btn8, [this] { btn8Click(); });
}

void Tt_company_wh::FormShow()
{
    setWindowTitle(titleOf(m_mode));
    std::optional<Partner> p;
    if (m_mode != CompanyEditMode::Add)
        Guarded(this, [&] { p = LoadPartner(Db::main(), m_companyid); });
    if (p) {
        m_cxtxtdt1->setText(p->companyinfo);
        m_cbb2->setText(p->khmc);
        m_cxtxtdt2->setText(p->address);
        m_cxtxtdt4->setText(p->khh);
        m_cxtxtdt5->setText(p->zh);
        m_cxtxtdt6->setText(p->khxm);
        m_cxtxtdt7->setText(p->sh);
        m_cxtxtdt8->setText(QString::number(p->companyid));
        m_cbb1->setEditText(p->sf);
        m_cxtxtdt3->setText(p->bz);
    }
    m_cxtxtdt1->setFocus();
}

void Tt_company_wh::btn8Click()
{
    if (const std::optional<QString> name = PickCategory(CategoryEditorMode::PartnerClass, this))
        m_cbb2->setText(*name);
}

void Tt_company_wh::btn1Click()
{
    Partner p;
    p.companyid = m_mode == CompanyEditMode::Modify ? m_companyid : 0;
    p.companyinfo = m_cxtxtdt1->text();
    p.khmc = m_cbb2->text();
    p.address = m_cxtxtdt2->text();
    p.sf = m_cbb1->currentText();
    p.khh = m_cxtxtdt4->text();
    p.zh = m_cxtxtdt5->text();
    p.khxm = m_cxtxtdt6->text();
    p.sh = m_cxtxtdt7->text();
    p.bz = m_cxtxtdt3->text();

    PartnerSaveResult r = CheckPartnerRequired(p);
    if (r.ok())
        r = m_mode == CompanyEditMode::Modify ? ModifyPartner(Db::main(), p) : AddPartner(Db::main(), p);
    if (r.ok()) {
        ++m_saved;
        ShowMessage(QStringLiteral("操作成功！"), this);
    } else {
        ShowMessage(r.message, this);
    }
    switch (r.status) {
    case PartnerSaveResult::MissingName:
        m_cxtxtdt1->setFocus();
        return;
    case PartnerSaveResult::MissingClass:
        m_cbb2->setFocus();
        return;
    case PartnerSaveResult::Gone:
        return;
    case PartnerSaveResult::NameTaken:
        if (m_mode != CompanyEditMode::Add) {
            m_cxtxtdt1->setFocus();
            m_cxtxtdt1->selectAll();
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
        for (QLineEdit* e : {m_cxtxtdt1, m_cxtxtdt2, m_cxtxtdt4, m_cxtxtdt5, m_cxtxtdt6, m_cxtxtdt7})
            e->clear();
        m_cbb1->setEditText(QString());
        m_cxtxtdt1->setFocus();
    }
}

bool Tt_company_wh::FormKeyDown(QKeyEvent* e)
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
    if (f == m_cbb2 && m_cbb2->text().trimmed().isEmpty()) {
        Guarded(this, [this] { btn8Click(); });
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
