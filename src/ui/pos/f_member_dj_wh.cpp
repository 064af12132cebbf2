/*
 * Edits one member level, either a new one or the level with the given id. In Change mode FormShow
 * fills the boxes from LoadMemberLevel. save builds a MemberLevel from the boxes and hands it to
 * AddMemberLevel or ChangeMemberLevel, and the returned status picks the box to fix. After a save
 * that passes those checks in Add mode the boxes are reset for the next level, while Change mode
 * leaves the dialog open with the saved values.
 */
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
    m_level = rows.add<QLineEdit>(QStringLiteral("会员等级"), "cxtxtdt1", Required);
    m_levelPoints = rows.add(QStringLiteral("等级积分"), new NumberBox(box, "cxclcdt1", NumberRule::Money()));
    // Points start at 0, so an untouched box saves 0 rather than nothing.
    m_levelPoints->setNumber(0);
    // Digits only; the range is checked on saving.
    m_levelDiscount = rows.add(QStringLiteral("等级折扣"), new NumberBox(box, "cxtxtdt2", NumberRule::Whole(3)), Required);
    m_levelDiscount->setPlaceholderText(QStringLiteral("1-100"));
    m_discountOn = named(new QCheckBox(LevelDiscountSwitchText(), box), "chk1");
    rows.addWide(m_discountOn);
    m_remark = rows.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt3");
    rows.stretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
}

void Tt_member_dj_wh::FormShow()
{
    if (m_mode == MemberLevelEditMode::Change) {
        // If no level loads, the boxes keep the constructor's defaults.
        if (const std::optional<MemberLevel> l = LoadMemberLevel(Db::main(), m_id)) {
            m_level->setText(l->hydj);
            m_levelPoints->setNumber(l->djjf);
            m_levelDiscount->setText(QString::number(l->djzk));
            m_discountOn->setChecked(l->zkqy);
            m_remark->setText(l->bz);
        }
    }
    m_level->setFocus();
}

void Tt_member_dj_wh::save()
{
    // An empty discount becomes a visible 0 before it is read, and the saver's DiscountOutOfRange
    // case then judges that 0 against the 1-100 the placeholder asks for.
    if (m_levelDiscount->text().isEmpty())
        m_levelDiscount->setText(QStringLiteral("0"));
    MemberLevel l;
    l.id = m_id;
    l.hydj = m_level->text();
    l.djjf = m_levelPoints->figure();
    // Text that is not a whole number gives 0 here.
    l.djzk = m_levelDiscount->text().toInt();
    l.zkqy = m_discountOn->isChecked();
    l.bz = m_remark->text();
    const LevelSaveResult r =
        m_mode == MemberLevelEditMode::Add ? AddMemberLevel(Db::main(), l) : ChangeMemberLevel(Db::main(), l);
    // The message is shown for every status, success included, before focus moves.
    ShowMessage(r.message, this);
    if (r.status == LevelSaveResult::MissingName) {
        m_level->setFocus();
        return;
    }
    if (r.status == LevelSaveResult::BadPoints) {
        m_levelPoints->setFocus();
        return;
    }
    if (r.status == LevelSaveResult::DiscountOutOfRange) {
        m_levelDiscount->setFocus();
        m_levelDiscount->selectAll();
        return;
    }
    // Add mode clears the boxes and the switch for the next level; Change mode keeps the saved
    // values and the dialog open.
    if (m_mode == MemberLevelEditMode::Add) {
        m_level->clear();
        m_levelPoints->setNumber(0);
        m_levelDiscount->clear();
        m_discountOn->setChecked(false);
        m_remark->clear();
        m_level->setFocus();
    }
}

bool Tt_member_dj_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // Enter walks name, points, discount, switch and remark, with m_save as the last step.
    return EnterMovesOn(e, {m_level, m_levelPoints, m_levelDiscount, m_discountOn, m_remark}, m_save);
}

}  // namespace syt::ui
