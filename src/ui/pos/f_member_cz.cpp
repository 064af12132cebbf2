#include "ui/pos/f_member_cz.h"

#include "core/data/db.h"
#include "core/pos/members.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/pos/member_ui.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

Tt_member_cz::Tt_member_cz(MemberMoneyOpMode mode, const QString& card, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_card(card)
{
    setObjectName(QStringLiteral("t_member_cz"));
    setWindowTitle(MemberMoneyOpTitle(mode));
    resize(420, 320);
    auto* box = named(new QGroupBox(MemberMoneyOpTitle(mode), this), "grp1");
    FormRows rows(box);
    m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("会员"), "cxtxtdt1");
    m_cxtxtdt2 = rows.add<QLineEdit>(QStringLiteral("卡号"), "cxtxtdt2");
    m_cxtxtdt3 = rows.add<QLineEdit>(QStringLiteral("消费次数"), "cxtxtdt3");
    m_cxtxtdt4 = rows.add<QLineEdit>(QStringLiteral("积分"), "cxtxtdt4");
    m_cxtxtdt5 = rows.add<QLineEdit>(QStringLiteral("电子钱包"), "cxtxtdt5");
    for (QLineEdit* b : {m_cxtxtdt1, m_cxtxtdt2, m_cxtxtdt3, m_cxtxtdt4, m_cxtxtdt5}) {
        ShownOnly(b);
    }
    const QString label = MemberMoneyOpInputLabel(mode);
    if (mode == MemberMoneyOpMode::Transfer) {
        m_cxtxtdt6 = rows.add<QLineEdit>(label, "cxtxtdt6");
    } else if (mode == MemberMoneyOpMode::PointsConvert) {
        m_cxclcdt1 = new NumberBox(box, "cxclcdt1", NumberRule::Money());
        m_cxclcdt2 = new NumberBox(box, "cxclcdt2", NumberRule::Money());
        m_cxclcdt2->setNumber(0);
        auto* pair = new QWidget(box);
        auto* h = new QHBoxLayout(pair);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(m_cxclcdt1, 1);
        h->addWidget(new QLabel(QStringLiteral("转换充值"), pair));
        h->addWidget(m_cxclcdt2, 1);
        h->addWidget(new QLabel(QStringLiteral("元"), pair));
        rows.add(label, pair);
    } else {
        m_cxclcdt1 = rows.add(label, new NumberBox(box, "cxclcdt1", NumberRule::Money()));
    }
    if (m_cxclcdt1)
        m_cxclcdt1->setNumber(0);
    rows.stretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("确定(F2)"), nullptr, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("取消(Esc)"), nullptr, CloseScreen(this)}}));
}

void Tt_member_cz::FormShow()
{
    if (const std::optional<Member> m = FindMemberByCard(Db::main(), m_card)) {
        m_cxtxtdt1->setText(m->member);
        m_cxtxtdt2->setText(m->card);
        m_cxtxtdt3->setText(QString::number(m->xfcs));
        m_cxtxtdt4->setText(FloatToStr(m->jf));
        m_cxtxtdt5->setText(FloatToStr(m->dzqb));
    }
    if (m_cxtxtdt6) {
        m_cxtxtdt6->setFocus();
    } else {
        m_cxclcdt1->setFocus();
        m_cxclcdt1->selectAll();
    }
}

void Tt_member_cz::btn1Click()
{
    MemberMoneyOp op;
    op.mode = m_mode;
    op.card = m_cxtxtdt2->text();
    if (m_cxclcdt1)
        op.value = m_cxclcdt1->figure();
    if (m_cxclcdt2)
        op.money = m_cxclcdt2->figure();
    if (m_cxtxtdt6)
        op.targetCard = m_cxtxtdt6->text();
    const MemberOpResult r = RunMemberMoneyOp(Db::main(), op, Session::current().userid, Now());
    switch (r.status) {
    case MemberOpResult::Done:
        accept();
        return;
    case MemberOpResult::CardMissing:
        return;  // nothing to operate on; the dialog stays
    case MemberOpResult::BadMoney:
        ShowMessage(r.message, this);
        m_cxclcdt2->setFocus();
        return;
    case MemberOpResult::TargetMissing:
    case MemberOpResult::SameCard:
        ShowMessage(r.message, this);
        m_cxtxtdt6->setFocus();
        m_cxtxtdt6->selectAll();
        return;
    case MemberOpResult::BadValue:
    case MemberOpResult::BadPoints:
    case MemberOpResult::Stopped:
        ShowMessage(r.message, this);
        if (m_cxclcdt1)
            m_cxclcdt1->setFocus();
        return;
    }
}

bool Tt_member_cz::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() == Qt::Key_F2) {
        Guarded(this, [this] { btn1Click(); });
        return true;
    }
    if (m_cxclcdt2)
        return EnterMovesOn(e, {m_cxclcdt1, m_cxclcdt2});
    return false;
}

}  // namespace syt::ui
