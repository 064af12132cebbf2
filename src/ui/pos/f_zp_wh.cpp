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
    m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("赠品"), "cxtxtdt1", Required);
    m_cxclcdt1 = rows.add(QStringLiteral("消耗积分"), new NumberBox(box, "cxclcdt1", NumberRule::Whole()));
    m_cxclcdt2 = rows.add(QStringLiteral("成本"), new NumberBox(box, "cxclcdt2", {false, -1, 13, 2}));
    m_cxclcdt1->setNumber(0);
    m_cxclcdt2->setNumber(0);
    rows.stretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_btn1, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
}

void Tt_zp_wh::FormShow()
{
    if (m_mode == GiftEditMode::Change) {
        if (const std::optional<Gift> g = LoadGift(Db::main(), m_id)) {
            m_cxtxtdt1->setText(g->zpmc);
            m_cxclcdt1->setNumber(g->xfjf);
            m_cxclcdt2->setNumber(g->cb);
        }
    }
    m_cxtxtdt1->setFocus();
}

void Tt_zp_wh::btn1Click()
{
    Gift g;
    g.id = m_id;
    g.zpmc = m_cxtxtdt1->text();
    g.xfjf = m_cxclcdt1->figure();
    g.cb = m_cxclcdt2->figure();
    const GiftSaveResult r = m_mode == GiftEditMode::Add ? AddGift(Db::main(), g) : ChangeGift(Db::main(), g);
    if (!r.ok()) {
        ShowMessage(r.message, this);
        (r.status == GiftSaveResult::BadPoints ? m_cxclcdt1 : r.status == GiftSaveResult::BadCost ? m_cxclcdt2 : m_cxtxtdt1)
            ->setFocus();
        return;
    }
    accept();
}

bool Tt_zp_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    return EnterMovesOn(e, {m_cxtxtdt1, m_cxclcdt1, m_cxclcdt2}, m_btn1);
}

}  // namespace syt::ui
