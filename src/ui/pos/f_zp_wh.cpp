/*
 * Edits one gift: its name, the points it costs and its cost. In change mode FormShow fills the
 * fields from the stored gift. save builds a Gift from the fields and passes it to AddGift or
 * ChangeGift, and the dialog accepts only when the result is ok. A failed save shows the result's
 * message and puts focus on the field its status points to.
 */
#include "ui/pos/f_zp_wh.h"

#include "core/data/db.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/pos/member_ui.h"

#include <QPushButton>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

Tt_zp_wh::Tt_zp_wh(GiftEditMode mode, int giftId, QWidget* parent) : Tt_base_1(parent), m_mode(mode), m_id(giftId)
{
    setObjectName(QStringLiteral("t_zp_wh"));
    setWindowTitle(mode == GiftEditMode::Add ? QStringLiteral("新增赠品") : QStringLiteral("修改赠品"));
    resize(380, 200);
    auto* box = named(new QGroupBox(QStringLiteral("赠品"), this), "grp1");
    FormRows rows(box);
    m_gift = rows.add<QLineEdit>(QStringLiteral("赠品"), "cxtxtdt1", Required);
    m_points = rows.add(QStringLiteral("消耗积分"), new NumberBox(box, "cxclcdt1", NumberRule::Whole()));
    m_cost = rows.add(QStringLiteral("成本"), new NumberBox(box, "cxclcdt2", {false, -1, 13, 2}));
    // Both numbers start at 0, so a new gift begins from zeros, and a changed gift that cannot be
    // loaded keeps them.
    m_points->setNumber(0);
    m_cost->setNumber(0);
    rows.stretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
}

void Tt_zp_wh::FormShow()
{
    if (m_mode == GiftEditMode::Change) {
        // When the gift is not found, the fields stay empty and zero, and a save would then go to
        // ChangeGift with that id.
        if (const std::optional<Gift> g = LoadGift(Db::main(), m_id)) {
            m_gift->setText(g->zpmc);
            m_points->setNumber(g->xfjf);
            m_cost->setNumber(g->cb);
        }
    }
    m_gift->setFocus();
}

void Tt_zp_wh::save()
{
    Gift g;
    // m_id is 0 for an add and the edited gift's id for a change.
    g.id = m_id;
    g.zpmc = m_gift->text();
    g.xfjf = m_points->figure();
    g.cb = m_cost->figure();
    const GiftSaveResult r = m_mode == GiftEditMode::Add ? AddGift(Db::main(), g) : ChangeGift(Db::main(), g);
    if (!r.ok()) {
        // Focus goes to the points box on BadPoints and to the cost box on BadCost; every other
        // failure sends it to the name box.
        ShowMessage(r.message, this);
        (r.status == GiftSaveResult::BadPoints ? m_points : r.status == GiftSaveResult::BadCost ? m_cost : m_gift)
            ->setFocus();
        return;
    }
    accept();
}

bool Tt_zp_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // After the base keys, Enter is handed to EnterMovesOn with the name, points and cost boxes in
    // order and the save button last.
    return EnterMovesOn(e, {m_gift, m_points, m_cost}, m_save);
}

}  // namespace syt::ui
