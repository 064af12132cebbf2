/*
 * Builds the points-for-gift dialog from two groups: the member group holds a typed card and its
 * read-only counters, and the gift group holds the gift, points and quantity. FormShow shows the
 * card given to the constructor, lookUpCard refreshes from the typed card, and pickGift copies a
 * picked gift's name, points and cost. redeem gathers card, gift, points and quantity into a
 * Redemption and hands it to RedeemGift with the session user and the current time. It then maps
 * each refusal status back to the box that needs correcting. Enter walks from card to gift to
 * points to the redeem button.
 */
#include "ui/pos/f_member_zp.h"

#include "core/data/db.h"
#include "core/pos/members.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/waitwindow.h"
#include "ui/pos/f_zp_detail.h"
#include "ui/pos/member_ui.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

namespace {

// Makes the small "..." button beside a box. NoFocus keeps keyboard focus on the boxes, so Tab and
// Enter never stop on the button.
QPushButton* pickerButton(QWidget* parent, const char* name, const QString& hint)
{
    QPushButton* b = MemberButton(parent, name, QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(28);
    return b;
}

}  // namespace

Tt_member_zp::Tt_member_zp(PointsRedeemMode mode, const QString& card, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_card(card)
{
    setObjectName(QStringLiteral("t_member_zp"));
    setWindowTitle(QStringLiteral("会员赠品兑换"));
    resize(520, 400);

    auto* member = named(new QGroupBox(QStringLiteral("会员信息(请先输入会员卡号查询会员信息)"), this), "grp1");
    FormRows m(member);
    QPushButton* lookup = pickerButton(member, "btn3", QStringLiteral("查询会员"));
    m_cardBox = m.add<QLineEdit>(QStringLiteral("卡号"), "cxtxtdt1", Optional, lookup);
    m_member = m.add<QLineEdit>(QStringLiteral("会员"), "cxtxtdt2");
    m_points = m.add<QLineEdit>(QStringLiteral("积分"), "cxclcdt1");
    m_visits = m.add<QLineEdit>(QStringLiteral("消费次数"), "cxclcdt2");
    m_wallet = m.add<QLineEdit>(QStringLiteral("电子钱包"), "cxclcdt3");
    m_redeemed = m.add<QLineEdit>(QStringLiteral("已兑积分"), "cxclcdt4");
    // In the member group only the card box is typed in; the other boxes are filled by showCard.
    for (QLineEdit* b : {m_member, m_points, m_visits, m_wallet, m_redeemed}) {
        ShownOnly(b);
    }

    auto* gift = named(new QGroupBox(QStringLiteral("兑换赠品"), this), "grp2");
    FormRows g(gift);
    QPushButton* picker = pickerButton(gift, "btn4", QStringLiteral("选择兑换赠品"));
    m_gift = g.add<QLineEdit>(QStringLiteral("兑换"), "cxtxtdt3", Required, picker);
    // Points and pieces take digits only.
    m_giftPoints = g.add(QStringLiteral("消耗积分"), new NumberBox(gift, "cxtxtdt4", NumberRule::Whole()));
    m_quantity = g.add(QStringLiteral("兑换数量"), new NumberBox(gift, "cxtxtdt5", NumberRule::Whole()));
    m_giftCost = g.add<QLineEdit>(QStringLiteral("单品成本"), "cxtxtdt6");
    ShownOnly(m_giftCost);  // the redemption takes the gift's own cost

    auto* tip = named(new QLabel(QStringLiteral("温馨提示:请直接输入兑换的赠品和所需积分，或点选查询自由选择赠品"), this), "lbl1");
    tip->setStyleSheet(QStringLiteral("color: red;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(member);
    layout->addWidget(gift);
    layout->addWidget(tip);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("确定兑换"), &m_redeem, [this] { redeem(); }},
                                       {"btn2", QStringLiteral("退出"), nullptr, CloseScreen(this)}}));
    OnClick(lookup, [this] { lookUpCard(); });
    OnClick(picker, [this] { pickGift(); });
}

void Tt_member_zp::FormShow()
{
    // Quantity starts at 1 on every show. An empty or unknown constructor card leaves the member
    // boxes blank and the counters at 0.
    m_quantity->setText(QStringLiteral("1"));
    showCard(m_card);
    m_gift->setFocus();
}

void Tt_member_zp::showCard(const QString& card)
{
    // With no member found, every box is blanked and each counter shows 0, so nothing of a
    // previously shown card survives. With a member, the card box gets the stored card text in
    // place of what was typed.
    const std::optional<Member> m = FindMemberByCard(Db::main(), card);
    m_cardBox->setText(m ? m->card : QString());
    m_member->setText(m ? m->member : QString());
    m_points->setText(FloatToStr(m ? m->jf : 0));
    m_visits->setText(QString::number(m ? m->xfcs : 0));
    m_wallet->setText(Fmt2(m ? m->dzqb : 0));
    m_redeemed->setText(FloatToStr(m ? m->ydjf : 0));
}

void Tt_member_zp::lookUpCard()
{
    const QString card = m_cardBox->text().trimmed();
    if (card.isEmpty()) {
        ShowMessage(RedeemCardBlankText(), this);
        return;
    }
    // showCard with an empty card blanks the card box too, so a following redeem does not send the
    // rejected card.
    if (!FindMemberByCard(Db::main(), card)) {
        ShowMessage(RedeemCardUnknownText(), this);
        showCard(QString());
        m_cardBox->setFocus();
        return;
    }
    showCard(card);
}

void Tt_member_zp::pickGift()
{
    // A cancelled picker changes nothing. A pick fills the points and cost from the gift, then
    // moves focus to the points so they can still be changed before redeeming.
    if (const std::optional<Gift> g = PickGift(this)) {
        m_gift->setText(g->zpmc);
        m_giftPoints->setText(FloatToStr(g->xfjf));
        m_giftCost->setText(FloatToStr(g->cb));
        m_giftPoints->setFocus();
    }
}

void Tt_member_zp::redeem()
{
    if (m_gift->text().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请输入兑换的礼品名称"), this);
        m_gift->setFocus();
        return;
    }
    // Empty points become 0 and empty quantity becomes 1 before figure() reads them, so the boxes
    // show exactly what is sent.
    if (m_giftPoints->text().isEmpty())
        m_giftPoints->setText(QStringLiteral("0"));
    if (m_quantity->text().isEmpty())
        m_quantity->setText(QStringLiteral("1"));
    Redemption r;
    r.card = m_cardBox->text();
    r.gift = m_gift->text();
    r.points = m_giftPoints->figure();
    r.quantity = m_quantity->figure();
    RedeemResult result;
    // RedeemGift reports its refusals as a status. Only an exception lands in the catch, and then
    // the dialog stays open with the boxes as typed.
    try {
        const WaitGuard wait(RedeemWaitText());
        result = RedeemGift(Db::main(), r, Session::current().userid, Now());
    } catch (const std::exception& e) {
        ShowFailure(RedeemFailedText(), e, this);
        return;
    }
    // Done closes the dialog. Each refusal shows its message and focuses the box to correct;
    // BadPoints also selects the points for retyping.
    switch (result.status) {
    case RedeemResult::Done:
        accept();
        return;
    case RedeemResult::MissingGift:
        ShowMessage(result.message, this);
        m_gift->setFocus();
        return;
    case RedeemResult::CardMissing:
        ShowMessage(result.message, this);
        m_cardBox->setFocus();
        return;
    case RedeemResult::BadQuantity:
        ShowMessage(result.message, this);
        m_quantity->setFocus();
        return;
    case RedeemResult::BadPoints:
        ShowMessage(result.message, this);
        m_giftPoints->setFocus();
        m_giftPoints->selectAll();
        return;
    }
}

bool Tt_member_zp::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (!IsEnter(e))
        return false;
    // Enter on the card runs the same lookup as the button. Enter from points, quantity or cost
    // only moves focus to the redeem button and does not redeem by itself.
    if (InFocus(m_cardBox)) {
        Guarded(this, [this] { lookUpCard(); });
        return true;
    }
    if (InFocus(m_gift)) {
        if (m_gift->text().trimmed().isEmpty())
            Guarded(this, [this] { pickGift(); });
        else
            m_giftPoints->setFocus();
        return true;
    }
    if (InFocus(m_giftPoints) || InFocus(m_quantity) || InFocus(m_giftCost)) {
        m_redeem->setFocus();
        return true;
    }
    return false;
}

void RunPointsRedemption(const QString& card, QWidget* opener)
{
    // The right is checked before the dialog is built, and a refusal returns without opening
    // anything. The till always opens the dialog in Pos mode.
    if (!RightCheck(QStringLiteral("会员管理"), RefusalWording::A, opener))
        return;
    Tt_member_zp f(PointsRedeemMode::Pos, card, opener);
    OpenModal(f);
}

}  // namespace syt::ui
