/*
 * Lists every gift in a grid and serves both as the gift maintenance screen and as a picker. Add
 * and change open the Tt_zp_wh editor modally, delete asks first, and each of these reloads the
 * grid afterwards. A pick loads the current row's gift by its ID into m_choice and accepts the
 * dialog. PickGift opens the screen modally and hands back that choice.
 */
#include "ui/pos/f_zp_detail.h"

#include "core/data/db.h"
#include "core/reports/member_reports.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/pos/f_member_gz.h"
#include "ui/pos/f_zp_wh.h"
#include "ui/pos/member_ui.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

Tt_zp_detail::Tt_zp_detail(GiftPickerMode mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("t_zp_detail"));
    setWindowTitle(QStringLiteral("会员赠品"));
    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setColumns({
        {QStringLiteral("赠品名称"), QStringLiteral("zpmc"), 160},
        {QStringLiteral("兑换积分比例"), QStringLiteral("xfjf"), 90},
        {QStringLiteral("成本"), QStringLiteral("cb"), 80},
        {QStringLiteral("已兑数量"), QStringLiteral("ydsl"), 80},
        {QStringLiteral("成本金额"), QStringLiteral("cbje"), 90, QStringLiteral("0.00")},
    });
    // The footer counts the rows under the name column and sums the redeemed quantities and the
    // cost amounts, so the totals follow each reload.
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("zpmc")},
                            {FooterItem::Sum, QStringLiteral("ydsl"), QStringLiteral("0"), QStringLiteral("ydsl")},
                            {FooterItem::Sum, QStringLiteral("cbje"), QStringLiteral("0.00"), QStringLiteral("cbje")}});
    auto* buttons = new QHBoxLayout;
    auto add = [this, buttons](const char* name, const QString& caption, std::function<void()> fn) {
        QPushButton* b = MemberButton(this, name, caption);
        buttons->addWidget(b);
        OnClick(b, std::move(fn));
    };
    add("btn1", QStringLiteral("新增赠品"), [this] { addGift(); });
    add("btn2", QStringLiteral("修改赠品"), [this] { modifyGift(); });
    add("btn3", QStringLiteral("选择赠品"), [this] { pick(); });
    add("btn4", QStringLiteral("删除赠品"), [this] { deleteGift(); });
    add("btn5", QStringLiteral("会员兑换历史跟踪"), [this] { redemptionHistory(); });
    buttons->addStretch(1);
    add("btn9", QStringLiteral("退出(Esc)"), [this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemberScreenTitle(this, QStringLiteral("会员赠品")));
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // A double click runs the same pick as Enter in the grid and the 选择赠品 button, wrapped in
    // Guarded as the key path is.
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { pick(); }); });
}

void Tt_zp_detail::FormShow()
{
    reload();
    m_grid->setFocus();
}

// Remembers the current row before reloading and restores it only when it is above 0 and still
// inside the new row count. For example, row 5 after a delete that leaves 3 rows is not restored,
// and row 0 is left to the grid.
void Tt_zp_detail::reload()
{
    const int row = m_grid->currentRowIndex();
    const ListSql s = GiftListAll();
    m_grid->loadStatement(s.sql, s.params);
    if (row > 0 && row < m_grid->rowCount())
        m_grid->setCurrentRowIndex(row);
}

// True when there are no rows or no row is current; every action except adding checks it first and
// then does nothing.
bool Tt_zp_detail::empty() const
{
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

int Tt_zp_detail::currentId() const
{
    // The ID is read from the current row's data; it is not one of the shown columns.
    return m_grid->currentValue(QStringLiteral("ID")).toInt();
}

void Tt_zp_detail::addGift()
{
    // A new gift is edited with id 0. The grid reloads whether or not the editor saved.
    Tt_zp_wh f(GiftEditMode::Add, 0, this);
    OpenModal(f);
    reload();
}

void Tt_zp_detail::modifyGift()
{
    if (empty())
        return;
    Tt_zp_wh f(GiftEditMode::Change, currentId(), this);
    OpenModal(f);
    reload();
}

void Tt_zp_detail::pick()
{
    if (empty())
        return;
    // m_choice is overwritten even when the gift is not found, so a failed load clears an earlier
    // choice and keeps the dialog open.
    m_choice = LoadGift(Db::main(), currentId());
    if (m_choice)
        accept();
}

void Tt_zp_detail::deleteGift()
{
    if (empty())
        return;
    // The question names the gift; only Yes goes on to delete.
    if (Msg(GiftDeleteQuestion(m_grid->currentValue(QStringLiteral("zpmc")).toString()), QStringLiteral("小提示"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    DeleteGift(Db::main(), currentId());
    reload();
}

void Tt_zp_detail::redemptionHistory()
{
    // Needs the 会员跟踪 right; a refusal opens nothing.
    if (empty() || !RightCheck(QStringLiteral("会员跟踪"), RefusalWording::B, this))
        return;
    reports::ReportOpen o;
    // The tracking screen opens in its gift mode, keyed by the gift's name rather than its ID.
    o.mode = int(reports::MemberTrackingMode::Gift);
    o.key = m_grid->currentValue(QStringLiteral("zpmc")).toString();
    Tt_member_gz f(o, this);
    OpenModal(f);
}

bool Tt_zp_detail::FormKeyDown(QKeyEvent* e)
{
    // The base class handles its keys first; only Enter with the grid focused is taken here.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (IsEnter(e) && InFocus(m_grid)) {
        Guarded(this, [this] { pick(); });
        return true;
    }
    return false;
}

std::optional<Gift> PickGift(QWidget* opener)
{
    // Returns an empty optional when the dialog closes without a pick.
    Tt_zp_detail f(GiftPickerMode::Pick, opener);
    OpenModal(f);
    return f.choice();
}

}  // namespace syt::ui
