/*
 * Builds the dialog for one money or points operation on a member card and runs it. The
 * constructor lays out five read-only boxes that show the card, then one input whose shape depends
 * on the mode: a target card box for Transfer, a points box paired with a money box for
 * PointsConvert, or a single number box otherwise. FormShow fills the read-only boxes from the
 * card passed in. confirm packs the inputs into a MemberMoneyOp for RunMemberMoneyOp, and the
 * returned status decides whether the dialog closes or which box takes focus.
 */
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
    m_member = rows.add<QLineEdit>(QStringLiteral("会员"), "cxtxtdt1");
    m_cardBox = rows.add<QLineEdit>(QStringLiteral("卡号"), "cxtxtdt2");
    m_visits = rows.add<QLineEdit>(QStringLiteral("消费次数"), "cxtxtdt3");
    m_points = rows.add<QLineEdit>(QStringLiteral("积分"), "cxtxtdt4");
    m_wallet = rows.add<QLineEdit>(QStringLiteral("电子钱包"), "cxtxtdt5");
    // These boxes only show the card's state; of them, confirm reads back just 卡号, as the
    // operation's card.
    for (QLineEdit* b : {m_member, m_cardBox, m_visits, m_points, m_wallet}) {
        ShownOnly(b);
    }
    const QString label = MemberMoneyOpInputLabel(mode);
    // The branches set exactly one of m_targetCard and m_value, and m_money only in PointsConvert;
    // FormShow, confirm and FormKeyDown test these pointers rather than the mode.
    if (mode == MemberMoneyOpMode::Transfer) {
        m_targetCard = rows.add<QLineEdit>(label, "cxtxtdt6");
    } else if (mode == MemberMoneyOpMode::PointsConvert) {
        // Points use the Money rule and the money they convert to uses the Tender rule, the same
        // split the single-box branch below makes.
        m_value = new NumberBox(box, "cxclcdt1", NumberRule::Money());
        m_money = new NumberBox(box, "cxclcdt2", NumberRule::Tender());
        m_money->setNumber(0);
        auto* pair = new QWidget(box);
        auto* h = new QHBoxLayout(pair);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(m_value, 1);
        h->addWidget(new QLabel(QStringLiteral("转换充值"), pair));
        h->addWidget(m_money, 1);
        h->addWidget(new QLabel(QStringLiteral("元"), pair));
        rows.add(label, pair);
    } else {
        // Money into the wallet is to the cent; points may be typed as they are.
        const bool money = mode == MemberMoneyOpMode::Recharge || mode == MemberMoneyOpMode::CashReward;
        m_value = rows.add(label, new NumberBox(box, "cxclcdt1", money ? NumberRule::Tender() : NumberRule::Money()));
    }
    // Every number input starts at zero, which FormShow selects so typing replaces it.
    if (m_value)
        m_value->setNumber(0);
    rows.stretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("确定(F2)"), nullptr, [this] { confirm(); }},
                                       {"btn2", QStringLiteral("取消(Esc)"), nullptr, CloseScreen(this)}}));
}

void Tt_member_cz::FormShow()
{
    // If no card matches m_card, the read-only boxes stay empty and confirm then sends an empty
    // 卡号.
    if (const std::optional<Member> m = FindMemberByCard(Db::main(), m_card)) {
        m_member->setText(m->member);
        m_cardBox->setText(m->card);
        m_visits->setText(QString::number(m->xfcs));
        m_points->setText(FloatToStr(m->jf));
        m_wallet->setText(FloatToStr(m->dzqb));
    }
    if (m_targetCard) {
        m_targetCard->setFocus();
    } else {
        m_value->setFocus();
        m_value->selectAll();
    }
}

void Tt_member_cz::confirm()
{
    MemberMoneyOp op;
    op.mode = m_mode;
    // The card is read from the shown box, so it is the card FindMemberByCard found, not the raw
    // m_card.
    op.card = m_cardBox->text();
    if (m_value)
        op.value = m_value->figure();
    if (m_money)
        op.money = m_money->figure();
    if (m_targetCard)
        op.targetCard = m_targetCard->text();
    // The operation gets the session's user id and the current time; only Done closes the dialog,
    // and every other status leaves it open.
    const MemberOpResult r = RunMemberMoneyOp(Db::main(), op, Session::current().userid, Now());
    switch (r.status) {
    case MemberOpResult::Done:
        accept();
        return;
    case MemberOpResult::CardMissing:
        return;  // nothing to operate on; the dialog stays
    // m_money exists only in PointsConvert mode.
    case MemberOpResult::BadMoney:
        ShowMessage(r.message, this);
        m_money->setFocus();
        return;
    // The target card box exists only in Transfer mode.
    case MemberOpResult::TargetMissing:
    case MemberOpResult::SameCard:
        ShowMessage(r.message, this);
        m_targetCard->setFocus();
        m_targetCard->selectAll();
        return;
    case MemberOpResult::BadValue:
    case MemberOpResult::BadPoints:
    case MemberOpResult::Stopped:
        ShowMessage(r.message, this);
        // A Transfer dialog has no value box, so focus moves only when m_value was built.
        if (m_value)
            m_value->setFocus();
        return;
    }
}

bool Tt_member_cz::FormKeyDown(QKeyEvent* e)
{
    // Keys the base form handles never reach the checks below.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() == Qt::Key_F2) {
        Guarded(this, [this] { confirm(); });
        return true;
    }
    // Only PointsConvert has a key walk, where Enter moves from the points box to the money box;
    // other modes report the key as unhandled.
    if (m_money)
        return EnterMovesOn(e, {m_value, m_money});
    return false;
}

}  // namespace syt::ui
