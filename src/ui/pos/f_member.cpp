/*
 * Lists members in a grid and offers the member operations from a side panel, in a role set by
 * MemberPickerMode. Manage lists every member, and a double-click edits. Any other mode loads
 * MemberPickerList(filter), and a double-click or a typed key picks the current row into m_choice
 * and accepts. Every list goes through load(), which keeps the ListSql in m_last so that reload()
 * can rerun the same query after a child dialog and restore the row. Operations read the current
 * row through current(), which reloads that member from the database.
 */
#include "ui/pos/f_member.h"

#include "core/data/inifile.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "core/reports/member_reports.h"
#include "core/util/clock.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/searchmode.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/pos/f_member_cz.h"
#include "ui/pos/f_member_dj.h"
#include "ui/pos/f_member_gz.h"
#include "ui/pos/f_member_wh.h"
#include "ui/pos/f_member_xs_detail.h"
#include "ui/pos/f_member_xs_hz.h"
#include "ui/pos/f_member_zp.h"
#include "ui/pos/member_ui.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

namespace {

// One setting key serves both ConnectSearchMode and RestoreSearchMode, so the chosen search mode
// comes back on the next showing.
const SearchModeSetting kSearch{.key = QStringLiteral("MEMBERCHAXUN")};

}  // namespace

Tt_member::Tt_member(MemberPickerMode mode, const QString& filter, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_filter(filter)
{
    setObjectName(QStringLiteral("t_member"));
    setWindowTitle(QStringLiteral("会员管理"));

    // Search bar.
    m_searchField = named(new QComboBox(this), "cbb2");
    // The combo's entries follow the order of MemberSearchFields, and query() passes the combo's
    // index to MemberSearch, so the two stay in step.
    for (const reports::SearchKey& f : MemberSearchFields())
        m_searchField->addItem(f.caption);
    m_fuzzy = named(new QRadioButton(QStringLiteral("模糊查询"), this), "rb1");
    m_exact = named(new QRadioButton(QStringLiteral("精确查询"), this), "rb2");
    m_fuzzy->setChecked(true);
    m_searchText = named(new QLineEdit(this), "cxtxtdt1");
    QPushButton* search = MemberButton(this, "btn8", QStringLiteral("查询"));
    search->setToolTip(QStringLiteral("模糊查询"));
    QPushButton* birthdays = MemberButton(this, "btn7", QStringLiteral("生日提醒"));
    birthdays->setToolTip(QStringLiteral("三天内会员生日提醒"));
    auto* searchBar = new QHBoxLayout;
    searchBar->addWidget(new QLabel(QStringLiteral("查询方式:"), this));
    searchBar->addWidget(m_searchField);
    searchBar->addWidget(m_fuzzy);
    searchBar->addWidget(m_exact);
    searchBar->addWidget(new QLabel(QStringLiteral("编码"), this));
    searchBar->addWidget(m_searchText, 1);
    searchBar->addWidget(search);
    searchBar->addWidget(birthdays);

    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setColumns({
        {QStringLiteral("等级"), QStringLiteral("hydj"), 60},
        {QStringLiteral("卡号"), QStringLiteral("card"), 80},
        {QStringLiteral("会员"), QStringLiteral("member"), 70},
        {QStringLiteral("性别"), QStringLiteral("sex"), 40},
        {QStringLiteral("年龄"), QStringLiteral("age"), 40},
        {QStringLiteral("消费次数"), QStringLiteral("xfcs"), 60},
        {QStringLiteral("积分"), QStringLiteral("jf"), 60, QStringLiteral("0.00")},
        {QStringLiteral("已兑积分"), QStringLiteral("ydjf"), 60, QStringLiteral("0.00")},
        {QStringLiteral("电子钱包"), QStringLiteral("dzqb"), 70, QStringLiteral("0.00")},
        {QStringLiteral("充值次数"), QStringLiteral("czcs"), 60},
        {QStringLiteral("手机"), QStringLiteral("sj"), 90},
        {QStringLiteral("电话"), QStringLiteral("dh"), 80},
        {QStringLiteral("出生日期"), QStringLiteral("csrq"), 80, QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("身份证"), QStringLiteral("sfz"), 130},
        {QStringLiteral("地址"), QStringLiteral("address"), 120},
        {QStringLiteral("建档日期"), QStringLiteral("jdrq"), 80, QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("停用"), QStringLiteral("ty"), 40, QStringLiteral("\"√\";\"√\";\"\"")},
        {QStringLiteral("备注"), QStringLiteral("bz"), 100},
    });
    // The footer counts the rows by the member column.
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("member")}});

    // The button panel.
    m_buttons = named(new QFrame(this), "pnl1");
    auto* panel = new QVBoxLayout(m_buttons);
    panel->setContentsMargins(0, 0, 0, 0);
    // Adds a panel button with its click handler and returns it, so the pick button can be kept
    // for showing or hiding later.
    auto add = [this, panel](const char* name, const QString& caption, std::function<void()> fn) {
        QPushButton* b = MemberButton(m_buttons, name, caption);
        panel->addWidget(b);
        OnClick(b, std::move(fn));
        return b;
    };
    add("btn1", QStringLiteral("新增"), [this] { addMember(); });
    add("btn2", QStringLiteral("修改"), [this] { modifyMember(); });
    add("btn3", QStringLiteral("删除"), [this] { deleteMember(); });
    m_pickButton = add("btn4", QStringLiteral("会员选择"), [this] { pick(); });
    panel->addSpacing(8);
    add("btn15", QStringLiteral("会员充值"), [this] { moneyOp(MemberMoneyOpMode::Recharge); });
    add("btn16", QStringLiteral("积分转换"), [this] { moneyOp(MemberMoneyOpMode::PointsConvert); });
    add("btn17", QStringLiteral("积分调整"), [this] { moneyOp(MemberMoneyOpMode::PointsAdjust); });
    add("btn18", QStringLiteral("现金奖励"), [this] { moneyOp(MemberMoneyOpMode::CashReward); });
    add("btn19", QStringLiteral("会员过户"), [this] { moneyOp(MemberMoneyOpMode::Transfer); });
    add("btn20", QStringLiteral("会员赠品"), [this] { redeemGift(); });
    panel->addSpacing(8);
    add("btn21", QStringLiteral("会员等级"), [this] { editLevels(); });
    add("btn22", QStringLiteral("销售汇总"), [this] { salesSummary(); });
    add("btn23", QStringLiteral("销售明细"), [this] { salesDetail(); });
    add("btn24", QStringLiteral("会员跟踪"), [this] { tracking(); });
    panel->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(MemberScreenTitle(this, QStringLiteral("会员管理")));
    top->addLayout(MemberListToolBar(this, m_grid, QStringLiteral("会员信息")), 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addWidget(m_buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(searchBar);
    layout->addLayout(middle, 1);

    OnClick(search, [this] { query(); });
    OnClick(birthdays, [this] { showBirthdays(); });
    ConnectSearchMode(m_searchField, m_searchText, kSearch);
    // The double-click action runs inside Guarded, like the keyboard pick and the search.
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] {
        Guarded(this, [this] {
            if (m_mode == MemberPickerMode::Manage)
                modifyMember();
            else
                pick();
        });
    });
}

void Tt_member::FormShow()
{
    RestoreSearchMode(m_searchField, m_searchText, kSearch);
    // The pick button shows only when the screen is a picker.
    m_pickButton->setVisible(m_mode != MemberPickerMode::Manage);
    if (m_mode == MemberPickerMode::Manage) {
        load(MemberListAll());
        m_searchText->setFocus();
        return;
    }
    // A picker without the right 会员管理 only picks.
    m_buttons->setVisible(HasRight(Db::main(), Session::current().userid, QStringLiteral("会员管理")));
    load(MemberPickerList(m_filter));
    m_grid->setFocus();
}

void Tt_member::load(const ListSql& s)
{
    // The query is remembered before the grid loads it, so reload() repeats exactly this list.
    m_last = s;
    m_grid->loadStatement(s.sql, s.params);
}

void Tt_member::reload()
{
    const int row = m_grid->currentRowIndex();
    load(m_last);
    // Only a row past the first that still exists after loading is restored; otherwise the grid
    // keeps the current row it chose itself.
    if (row > 0 && row < m_grid->rowCount())
        m_grid->setCurrentRowIndex(row);
}

bool Tt_member::empty() const
{
    // True with no rows, or with rows but no current row.
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

std::optional<Member> Tt_member::current() const
{
    if (empty())
        return std::nullopt;
    // The member is reloaded by the memberid column of the current row, so the fields are as
    // stored, not as the grid last showed them.
    return LoadMember(Db::main(), m_grid->currentValue(QStringLiteral("memberid")).toInt());
}

void Tt_member::query()
{
    load(MemberSearch(m_searchField->currentIndex(), m_fuzzy->isChecked(), m_searchText->text()));
}

void Tt_member::showBirthdays()
{
    load(MemberBirthdays(Now().date()));
}

void Tt_member::addMember()
{
    Tt_member_wh f(MemberEditMode::Add, 0, this);
    OpenModal(f);
    // After an add, every member is listed whatever the search was, and the last row is made
    // current.
    load(MemberListAll());
    m_grid->setCurrentRowIndex(m_grid->rowCount() - 1);
}

void Tt_member::modifyMember()
{
    const std::optional<Member> m = current();
    if (!m)
        return;
    Tt_member_wh f(MemberEditMode::Change, m->memberid, this);
    OpenModal(f);
    reload();
}

void Tt_member::deleteMember()
{
    const std::optional<Member> m = current();
    if (!m)
        return;
    // Nothing is deleted unless the answer is Yes.
    if (Msg(MemberDeleteQuestion(m->member), QStringLiteral("小提示"), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    DeleteMember(Db::main(), m->memberid);
    reload();
}

void Tt_member::pick()
{
    // In Manage mode picking does nothing, even from a key or a double-click.
    if (m_mode == MemberPickerMode::Manage)
        return;
    const std::optional<Member> m = current();
    if (!m) {
        ShowMessage(EmptyMemberPickText(), this);
        return;
    }
    // A member with ty set is refused with StoppedCardText and the grid keeps the focus.
    if (m->ty) {
        ShowMessage(StoppedCardText(m->card), this);
        m_grid->setFocus();
        return;
    }
    // The choice is set before accept, so PickMember finds it after the dialog closes.
    m_choice = PickOf(*m);
    accept();
}

void Tt_member::moneyOp(MemberMoneyOpMode mode)
{
    const std::optional<Member> m = current();
    if (!m)
        return;
    // The same ty check as pick guards every money operation.
    if (m->ty) {
        ShowMessage(StoppedCardText(m->card), this);
        m_grid->setFocus();
        return;
    }
    Tt_member_cz f(mode, m->card, this);
    OpenModal(f);
    reload();
}

void Tt_member::redeemGift()
{
    const std::optional<Member> m = current();
    // The gift screen opens even with no current row, with an empty card.
    Tt_member_zp f(PointsRedeemMode::MemberList, m ? m->card : QString(), this);
    OpenModal(f);
    reload();
}

void Tt_member::editLevels()
{
    Tt_member_dj f(MemberLevelMode::Maintain, this);
    OpenModal(f);
}

// A member report of the current card, after its right check; the summary opens also on
// an empty list (it then shows nothing until queried), the others need a card.
template <class Screen>
void Tt_member::openReport(const QString& right, int mode, bool needsCard, bool byCard)
{
    // The right check comes first, so a refused right opens nothing even when a card is selected.
    if (!RightCheck(right, RefusalWording::B, this))
        return;
    const std::optional<Member> m = current();
    if (!m && needsCard)
        return;
    reports::ReportOpen o;
    o.mode = mode;
    // byCard keys the report by the card text, otherwise by the memberid. With no member the key
    // is an empty string or 0. The summary passes false and true, so it opens keyed by an empty
    // card on an empty list.
    o.key = byCard ? QVariant(m ? m->card : QString()) : QVariant(m ? m->memberid : 0);
    Screen f(o, this);
    OpenModal(f);
}

void Tt_member::salesSummary()
{
    openReport<Tt_member_xs_hz>(QStringLiteral("会员消费汇总"), int(reports::MemberSalesSummaryMode::MemberList), false,
                                true);
}

void Tt_member::salesDetail()
{
    openReport<Tt_member_xs_detail>(QStringLiteral("会员消费明细"), int(reports::MemberSalesDetailMode::MemberList),
                                    true, false);
}

void Tt_member::tracking()
{
    openReport<Tt_member_gz>(QStringLiteral("会员跟踪"), int(reports::MemberTrackingMode::MemberList), true, false);
}

bool Tt_member::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // Enter in the search text runs the query instead of moving the focus.
    if (IsEnter(e) && InFocus(m_searchText)) {
        Guarded(this, [this] { query(); });
        return true;
    }
    // A picker takes any character typed in the grid as the pick.
    const QString t = e->text();
    // Only printable text or Enter counts; a key with empty text, such as an arrow, is left to the
    // grid.
    if (m_mode != MemberPickerMode::Manage && InFocus(m_grid) && !t.isEmpty() && (t.at(0).isPrint() || IsEnter(e))) {
        Guarded(this, [this] { pick(); });
        return true;
    }
    return false;
}

std::optional<MemberPick> PickMember(MemberPickerMode mode, const QString& filter, QWidget* opener)
{
    // Opens the picker modally and returns f.choice() once the dialog closes; in the shown code
    // only pick() sets that choice.
    Tt_member f(mode, filter, opener);
    OpenModal(f);
    return f.choice();
}

}  // namespace syt::ui
