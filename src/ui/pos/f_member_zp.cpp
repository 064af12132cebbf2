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
    m_cxtxtdt1 = m.add<QLineEdit>(QStringLiteral("卡号"), "cxtxtdt1", Optional, lookup);
    m_cxtxtdt2 = m.add<QLineEdit>(QStringLiteral("会员"), "cxtxtdt2");
    m_cxclcdt1 = m.add<QLineEdit>(QStringLiteral("积分"), "cxclcdt1");
    m_cxclcdt2 = m.add<QLineEdit>(QStringLiteral("消费次数"), "cxclcdt2");
    m_cxclcdt3 = m.add<QLineEdit>(QStringLiteral("电子钱包"), "cxclcdt3");
    m_cxclcdt4 = m.add<QLineEdit>(QStringLiteral("已兑积分"), "cxclcdt4");
    for (QLineEdit* b : {m_cxtxtdt2, m_cxclcdt1, m_cxclcdt2, m_cxclcdt3, m_cxclcdt4}) {
        ShownOnly(b);
    }

    auto* gift = named(new QGroupBox(QStringLiteral("兑换赠品"), this), "grp2");
    FormRows g(gift);
    QPushButton* picker = pickerButton(gift, "btn4", QStringLiteral("选择兑换赠品"));
    m_cxtxtdt3 = g.add<QLineEdit>(QStringLiteral("兑换"), "cxtxtdt3", Required, picker);
    // Points and pieces take digits only.
    m_cxtxtdt4 = g.add(QStringLiteral("消耗积分"), new NumberBox(gift, "cxtxtdt4", NumberRule::Whole()));
    m_cxtxtdt5 = g.add(QStringLiteral("兑换数量"), new NumberBox(gift, "cxtxtdt5", NumberRule::Whole()));
    m_cxtxtdt6 = g.add<QLineEdit>(QStringLiteral("单品成本"), "cxtxtdt6");
    ShownOnly(m_cxtxtdt6);  // the redemption takes the gift's own cost

    auto* tip = named(new QLabel(QStringLiteral("温馨提示:请直接输入兑换的赠品和所需积分，或点选查询自由选择赠品"), this), "lbl1");
    tip->setStyleSheet(QStringLiteral("color: red;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(member);
    layout->addWidget(gift);
    layout->addWidget(tip);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("确定兑换"), &m_btn1, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("退出"), nullptr, CloseScreen(this)}}));
    OnClick(lookup, [this] { btn3Click(); });
    OnClick(picker, [this] { btn4Click(); });
}

void Tt_member_zp::FormShow()
{
    m_cxtxtdt5->setText(QStringLiteral("1"));
    showCard(m_card);
    m_cxtxtdt3->setFocus();
}

void Tt_member_zp::showCard(const QString& card)
{
    const std::optional<Member> m = FindMemberByCard(Db::main(), card);
    m_cxtxtdt1->setText(m ? m->card : QString());
    m_cxtxtdt2->setText(m ? m->member : QString());
    m_cxclcdt1->setText(FloatToStr(m ? m->jf : 0));
    m_cxclcdt2->setText(QString::number(m ? m->xfcs : 0));
    m_cxclcdt3->setText(Fmt2(m ? m->dzqb : 0));
    m_cxclcdt4->setText(FloatToStr(m ? m->ydjf : 0));
}

void Tt_member_zp::btn3Click()
{
    const QString card = m_cxtxtdt1->text().trimmed();
    if (card.isEmpty()) {
        ShowMessage(RedeemCardBlankText(), this);
        return;
    }
    if (!FindMemberByCard(Db::main(), card)) {
        ShowMessage(RedeemCardUnknownText(), this);
        showCard(QString());
        m_cxtxtdt1->setFocus();
        return;
    }
    showCard(card);
}

void Tt_member_zp::btn4Click()
{
    if (const std::optional<Gift> g = PickGift(this)) {
        m_cxtxtdt3->setText(g->zpmc);
        m_cxtxtdt4->setText(FloatToStr(g->xfjf));
        m_cxtxtdt6->setText(FloatToStr(g->cb));
        m_cxtxtdt4->setFocus();
    }
}

void Tt_member_zp::btn1Click()
{
    if (m_cxtxtdt3->text().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请输入兑换的礼品名称"), this);
        m_cxtxtdt3->setFocus();
        return;
    }
    if (m_cxtxtdt4->text().isEmpty())
        m_cxtxtdt4->setText(QStringLiteral("0"));
    if (m_cxtxtdt5->text().isEmpty())
        m_cxtxtdt5->setText(QStringLiteral("1"));
    Redemption r;
    r.card = m_cxtxtdt1->text();
    r.gift = m_cxtxtdt3->text();
    r.points = m_cxtxtdt4->figure();
    r.quantity = m_cxtxtdt5->figure();
    RedeemResult result;
    try {
        const WaitGuard wait(RedeemWaitText());
        result = RedeemGift(Db::main(), r, Session::current().userid, Now());
    } catch (const std::exception& e) {
        ShowFailure(RedeemFailedText(), e, this);
        return;
    }
    switch (result.status) {
    case RedeemResult::Done:
        accept();
        return;
    case RedeemResult::MissingGift:
        ShowMessage(result.message, this);
        m_cxtxtdt3->setFocus();
        return;
    case RedeemResult::CardMissing:
        ShowMessage(result.message, this);
        m_cxtxtdt1->setFocus();
        return;
    case RedeemResult::BadQuantity:
        ShowMessage(result.message, this);
        m_cxtxtdt5->setFocus();
        return;
    case RedeemResult::BadPoints:
        ShowMessage(result.message, this);
        m_cxtxtdt4->setFocus();
        m_cxtxtdt4->selectAll();
        return;
    }
}

bool Tt_member_zp::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (!IsEnter(e))
        return false;
    if (InFocus(m_cxtxtdt1)) {
        Guarded(this, [this] { btn3Click(); });
        return true;
    }
    if (InFocus(m_cxtxtdt3)) {
        if (m_cxtxtdt3->text().trimmed().isEmpty())
            Guarded(this, [this] { btn4Click(); });
        else
            m_cxtxtdt4->setFocus();
        return true;
    }
    if (InFocus(m_cxtxtdt4) || InFocus(m_cxtxtdt5) || InFocus(m_cxtxtdt6)) {
        m_btn1->setFocus();
        return true;
    }
    return false;
}

void RunPointsRedemption(const QString& card, QWidget* opener)
{
    if (!RightCheck(QStringLiteral("会员管理"), RefusalWording::A, opener))
        return;
    Tt_member_zp f(PointsRedeemMode::Pos, card, opener);
    OpenModal(f);
}

}  // namespace syt::ui
