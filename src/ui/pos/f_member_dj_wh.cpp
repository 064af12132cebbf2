#include "ui/pos/f_member_dj_wh.h"

#include "core/data/db.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/pos/member_ui.h"

#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

Tt_member_dj_wh::Tt_member_dj_wh(MemberLevelEditMode mode, int levelId, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_id(levelId)
{
    setObjectName(QStringLiteral("t_member_dj_wh"));
    setWindowTitle(mode == MemberLevelEditMode::Add ? QStringLiteral("会员等级新增") : QStringLiteral("会员等级修改"));
    resize(480, 280);
    auto* box = named(new QGroupBox(QStringLiteral("会员等级"), this), "grp1");
    FormRows rows(box);
    m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("会员等级"), "cxtxtdt1", Required);
    m_cxclcdt1 = rows.add(QStringLiteral("等级积分"), new NumberBox(box, "cxclcdt1", NumberRule::Money()));
    m_cxclcdt1->setNumber(0);
    // Digits only; the range is checked on saving.
    m_cxtxtdt2 = rows.add(QStringLiteral("等级折扣"), new NumberBox(box, "cxtxtdt2", NumberRule::Whole(3)), Required);
    m_cxtxtdt2->setPlaceholderText(QStringLiteral("1-100"));
    m_chk1 = named(new QCheckBox(LevelDiscountSwitchText(), box), "chk1");
    rows.addWide(m_chk1);
    m_cxtxtdt3 = rows.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    rows.stretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_btn1, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
}

void Tt_member_dj_wh::FormShow()
{
    if (m_mode == MemberLevelEditMode::Change) {
        if (const std::optional<MemberLevel> l = LoadMemberLevel(Db::main(), m_id)) {
            m_cxtxtdt1->setText(l->hydj);
            m_cxclcdt1->setNumber(l->djjf);
            m_cxtxtdt2->setText(QString::number(l->djzk));
            m_chk1->setChecked(l->zkqy);
            m_cxtxtdt3->setText(l->bz);
        }
    }
    m_cxtxtdt1->setFocus();
}

void Tt_member_dj_wh::btn1Click()
{
    if (m_cxtxtdt2->text().isEmpty())
        m_cxtxtdt2->setText(QStringLiteral("0"));
    MemberLevel l;
    l.id = m_id;
    l.hydj = m_cxtxtdt1->text();
    l.djjf = m_cxclcdt1->figure();
    l.djzk = m_cxtxtdt2->text().toInt();
    l.zkqy = m_chk1->isChecked();
    l.bz = m_cxtxtdt3->text();
    const LevelSaveResult r =
        m_mode == MemberLevelEditMode::Add ? AddMemberLevel(Db::main(), l) : ChangeMemberLevel(Db::main(), l);
    ShowMessage(r.message, this);
    if (r.status == LevelSaveResult::MissingName) {
        m_cxtxtdt1->setFocus();
        return;
    }
    if (r.status == LevelSaveResult::BadPoints) {
        m_cxclcdt1->setFocus();
        return;
    }
    if (r.status == LevelSaveResult::DiscountOutOfRange) {
        m_cxtxtdt2->setFocus();
        m_cxtxtdt2->selectAll();
        return;
    }
    if (m_mode == MemberLevelEditMode::Add) {
        m_cxtxtdt1->clear();
        m_cxclcdt1->setNumber(0);
        m_cxtxtdt2->clear();
        m_chk1->setChecked(false);
        m_cxtxtdt3->clear();
        m_cxtxtdt1->setFocus();
    }
}

bool Tt_member_dj_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    return EnterMovesOn(e, {m_cxtxtdt1, m_cxclcdt1, m_cxtxtdt2, m_chk1, m_cxtxtdt3}, m_btn1);
}

}  // namespace syt::ui
