/*
 * Edits one member card, new or existing, on a two-tab form whose second tab is empty. The basic
 * fields sit in two columns beside a column of read-only counters, and the level box is filled
 * only through the level picker, which also writes the level discount into 等级折扣. save reads the
 * boxes through fromBoxes and passes them to AddMember or ChangeMember with today's date; a change
 * closes the dialog, while an add clears the form for the next card. FormKeyDown moves Enter
 * through the fields and gives the level and card boxes their own Enter handling.
 */
#include "ui/pos/f_member_wh.h"

#include "core/data/db.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/pos/f_member_dj.h"
#include "ui/pos/member_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

namespace {

// Counters are shown right-aligned and never edited; of them fromBoxes reads back only 等级折扣.
QLineEdit* counter(QLineEdit* box)
{
    ShownOnly(box)->setAlignment(Qt::AlignRight);
    return box;
}

}  // namespace

Tt_member_wh::Tt_member_wh(MemberEditMode mode, int memberid, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_memberid(memberid)
{
    setObjectName(QStringLiteral("t_member_wh"));
    setWindowTitle(mode == MemberEditMode::Add ? QStringLiteral("会员新增") : QStringLiteral("会员修改"));
    resize(640, 400);

    auto* tabs = named(new QTabWidget(this), "pgc1");
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("基本信息"));
    tabs->addTab(new QWidget(tabs), QStringLiteral("辅助信息"));

    auto* basic = named(new QGroupBox(QStringLiteral("基础项目"), page), "grp1");
    auto* left = new QWidget(basic);
    FormRows l(left);
    m_member = l.add<QLineEdit>(QStringLiteral("会员"), "cxtxtdt1", Required);
    m_card = l.add<QLineEdit>(QStringLiteral("卡号"), "cxtxtdt2", Required);
    m_sex = l.add<QComboBox>(QStringLiteral("性别"), "cbb1");
    // Editable, so a value other than 男 or 女 can be typed or loaded; fromBoxes takes the current
    // text.
    m_sex->setEditable(true);
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_age = l.add(QStringLiteral("年龄"), new NumberBox(left, "cxclcdt1", NumberRule::Whole(3)));
    m_age->setNumber(0);
    m_sfz = l.add<QLineEdit>(QStringLiteral("身份证"), "cxtxtdt3");
    m_address = l.add<QLineEdit>(QStringLiteral("地址"), "cxtxtdt4");
    l.stretch();
    auto* right = new QWidget(basic);
    FormRows r(right);
    auto* levelButton = MemberButton(right, "btn3", QStringLiteral("..."));
    levelButton->setFocusPolicy(Qt::NoFocus);
    levelButton->setFixedWidth(28);
    levelButton->setToolTip(QStringLiteral("选择会员等级"));
    // The trailing ... button opens the level picker, and it takes no focus, so the Enter walk
    // passes it by.
    m_level = r.add<QLineEdit>(QStringLiteral("等级"), "cxtxtdt5", Required, levelButton);
    m_level->setReadOnly(true);  // the level picker fills it; Backspace empties it
    m_sj = r.add<QLineEdit>(QStringLiteral("手机"), "cxtxtdt6");
    m_dh = r.add<QLineEdit>(QStringLiteral("电话"), "cxtxtdt7");
    m_csrq = r.add<DateBox>(QStringLiteral("出生日期"), "cxdtdt1");
    m_bz = r.add<QLineEdit>(QStringLiteral("备注"), "cxtxtdt8");
    m_ty = named(new QCheckBox(QStringLiteral("停用"), right), "chk1");
    r.addWide(m_ty);
    r.stretch();
    auto* basicLayout = new QHBoxLayout(basic);
    basicLayout->addWidget(left, 1);
    basicLayout->addWidget(right, 1);

    auto* counters = named(new QGroupBox(QStringLiteral("积分与充值卡"), page), "grp2");
    FormRows c(counters);
    m_xfcs = counter(c.add<QLineEdit>(QStringLiteral("消费次数"), "cxclcdt2"));
    m_jf = counter(c.add<QLineEdit>(QStringLiteral("积分"), "cxclcdt3"));
    m_ydjf = counter(c.add<QLineEdit>(QStringLiteral("已兑积分"), "cxclcdt4"));
    m_dzqb = counter(c.add<QLineEdit>(QStringLiteral("电子钱包"), "cxclcdt5"));
    m_czcs = counter(c.add<QLineEdit>(QStringLiteral("充值次数"), "cxclcdt6"));
    // 等级折扣 is read back on saving, so it is kept in step with 等级 by pickLevel and by Backspace in
    // the level box.
    m_djzk = counter(c.add<QLineEdit>(QStringLiteral("等级折扣"), "cxclcdt7"));
    m_id = counter(c.add<QLineEdit>(QStringLiteral("代号"), "cxtxtdt9"));
    c.stretch();

    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(basic, 3);
    pageLayout->addWidget(counters, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    OnClick(levelButton, [this] { pickLevel(); });
}

void Tt_member_wh::FormShow()
{
    if (m_mode == MemberEditMode::Add) {
        // A new card starts from the cleared form with 停用 unticked.
        clearForNext();
        m_ty->setChecked(false);
        return;
    }
    const std::optional<Member> m = LoadMember(Db::main(), m_memberid);
    // If no member loads, the boxes stay as built and focus is not moved.
    if (!m)
        return;
    m_level->setText(m->hydj);
    m_djzk->setText(FloatToStr(m->djzk));
    m_id->setText(QString::number(m->memberid));
    m_card->setText(m->card);
    m_member->setText(m->member);
    m_sex->setEditText(m->sex);
    m_age->setNumber(m->age);
    m_csrq->setDateOrEmpty(m->csrq);
    m_sfz->setText(m->sfz);
    m_sj->setText(m->sj);
    m_dh->setText(m->dh);
    m_address->setText(m->address);
    m_bz->setText(m->bz);
    m_ty->setChecked(m->ty);
    m_xfcs->setText(QString::number(m->xfcs));
    m_czcs->setText(QString::number(m->czcs));
    m_jf->setText(FloatToStr(m->jf));
    m_ydjf->setText(FloatToStr(m->ydjf));
    // The wallet is shown with two decimals; the other amounts go through FloatToStr.
    m_dzqb->setText(Fmt2(m->dzqb));
    m_member->setFocus();
}

void Tt_member_wh::clearForNext()
{
    for (QLineEdit* b : {m_member, m_card, m_sfz, m_address, m_level, m_sj, m_dh, m_bz, m_id})
        b->clear();
    m_sex->setEditText(QString());
    m_age->setNumber(0);
    // The birth date starts at today rather than empty, so an untouched new card is saved with
    // today's date.
    m_csrq->setDate(Now().date());
    m_djzk->setText(QStringLiteral("0"));
    for (QLineEdit* b : {m_xfcs, m_jf, m_ydjf, m_czcs})
        b->setText(QStringLiteral("0"));
    m_dzqb->setText(QStringLiteral("0.00"));
    m_member->setFocus();
}

Member Tt_member_wh::fromBoxes() const
{
    Member m;
    // The id comes from the constructor, not from the 代号 box.
    m.memberid = m_memberid;
    m.card = m_card->text();
    m.member = m_member->text();
    m.hydj = m_level->text();
    // A discount that does not parse is saved as 0.
    m.djzk = StrToFloatDef(m_djzk->text(), 0);
    m.sex = m_sex->currentText();
    // An empty age box gives 0.
    m.age = int(m_age->number().value_or(0));
    m.csrq = m_csrq->dateOrNull();
    m.sfz = m_sfz->text();
    m.sj = m_sj->text();
    m.dh = m_dh->text();
    m.address = m_address->text();
    m.bz = m_bz->text();
    m.ty = m_ty->isChecked();
    return m;
}

void Tt_member_wh::save()
{
    const Member m = fromBoxes();
    const QDate today = Now().date();
    const MemberSaveResult r =
        m_mode == MemberEditMode::Add ? AddMember(Db::main(), m, today) : ChangeMember(Db::main(), m, today);
    // Only these failure statuses keep the form as typed; Saved goes on below.
    switch (r.status) {
    case MemberSaveResult::MissingCard:
    case MemberSaveResult::CardTaken:
        ShowMessage(r.message, this);
        m_card->setFocus();
        m_card->selectAll();
        return;
    case MemberSaveResult::MissingLevel:
        ShowMessage(r.message, this);
        m_level->setFocus();
        return;
    case MemberSaveResult::Saved:
        break;
    }
    // A change closes the dialog at once without showing r.message; an add clears the boxes first,
    // then shows the message and returns focus to 会员 for the next card.
    if (m_mode == MemberEditMode::Change) {
        accept();
        return;
    }
    clearForNext();
    ShowMessage(r.message, this);
    m_member->setFocus();
}

void Tt_member_wh::pickLevel()
{
    // A cancelled picker leaves level, discount and focus as they were.
    if (const std::optional<LevelPick> p = PickMemberLevel(this)) {
        m_level->setText(p->hydj);
        m_djzk->setText(QString::number(p->djzk));
        m_sj->setFocus();
    }
}

bool Tt_member_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // The read-only level box handles its own keys: Backspace clears level and discount together,
    // and Enter opens the picker when the box is empty or moves to 手机 when it is filled; any other
    // key there is reported unhandled.
    if (InFocus(m_level)) {
        if (e->key() == Qt::Key_Backspace) {
            m_level->clear();
            m_djzk->setText(QStringLiteral("0"));
            return true;
        }
        if (IsEnter(e)) {
            if (m_level->text().isEmpty())
                Guarded(this, [this] { pickLevel(); });
            else
                m_sj->setFocus();
            return true;
        }
        return false;
    }
    // A card that is empty or only spaces stops Enter on 卡号 with a prompt, so the walk cannot
    // leave it blank.
    if (IsEnter(e) && InFocus(m_card) && m_card->text().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请输入会员卡号"), this);
        m_card->setFocus();
        return true;
    }
    // Enter from 地址 lands on 等级, whose own branch above then takes over; m_save is passed as the
    // last step after 备注.
    return EnterMovesOn(e, {m_member, m_card, m_sex, m_age, m_sfz, m_address, m_level, m_sj, m_dh, m_csrq, m_bz}, m_save);
}

}  // namespace syt::ui
