/*
 * Lists the member levels and lets the user add, change and delete them, and in Pick mode choose
 * one. The grid is refilled from MemberLevelListSql on show and after each edit, keeping the
 * current row where it can. Add and change open Tt_member_dj_wh modally and reload when it
 * returns; delete asks first. In Pick mode the pick button, a double click or Enter in the grid
 * stores the current row's level and discount in m_choice and accepts, and PickMemberLevel returns
 * that choice.
 */
#include "ui/pos/f_member_dj.h"

#include "core/data/db.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/form.h"
#include "ui/pos/f_member_dj_wh.h"
#include "ui/pos/member_ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

Tt_member_dj::Tt_member_dj(MemberLevelMode mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("t_member_dj"));
    setWindowTitle(QStringLiteral("会员等级"));
    m_grid = named(new Grid(this), "cxgrd1");
    // pick reads hydj and djzk from the current row; ID is not among these columns but modify and
    // delete read it from the current row.
    m_grid->setColumns({
        {QStringLiteral("会员等级"), QStringLiteral("hydj"), 120},
        {QStringLiteral("等级积分"), QStringLiteral("djjf"), 90, QStringLiteral("0.00")},
        {QStringLiteral("等级折扣"), QStringLiteral("djzk"), 80},
        {QStringLiteral("启用折扣"), QStringLiteral("zkqy"), 70, QStringLiteral("\"√\";\"√\";\"\"")},
        {QStringLiteral("备注"), QStringLiteral("bz"), 240},
    });
    auto* buttons = new QHBoxLayout;
    QPushButton* add = MemberButton(this, "btn1", QStringLiteral("新增"));
    QPushButton* change = MemberButton(this, "btn2", QStringLiteral("修改"));
    QPushButton* remove = MemberButton(this, "btn3", QStringLiteral("删除"));
    m_pickButton = MemberButton(this, "btn4", QStringLiteral("选择会员等级"));
    QPushButton* quit = MemberButton(this, "btn5", QStringLiteral("退出(Esc)"));
    for (QPushButton* b : {add, change, remove, m_pickButton, quit})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(MemberScreenTitle(this, QStringLiteral("会员等级")));
    top->addLayout(MemberListToolBar(this, m_grid, QStringLiteral("会员等级"), false), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    OnClick(add, [this] { addLevel(); });
    OnClick(change, [this] { modifyLevel(); });
    OnClick(remove, [this] { deleteLevel(); });
    OnClick(m_pickButton, [this] { pick(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { doubleClick(); }); });
}

void Tt_member_dj::FormShow()
{
    // The pick button is built in every mode but shown only in Pick.
    m_pickButton->setVisible(m_mode == MemberLevelMode::Pick);
    reload();
    m_grid->setFocus();
}

void Tt_member_dj::reload()
{
    // The row is saved before the load and restored only if it is above 0 and inside the new row
    // count: row 3 of a list now holding 3 rows is dropped, since indexes end at 2.
    const int row = m_grid->currentRowIndex();
    m_grid->loadStatement(MemberLevelListSql());
    if (row > 0 && row < m_grid->rowCount())
        m_grid->setCurrentRowIndex(row);
}

bool Tt_member_dj::empty() const
{
    // Nothing to act on means no rows, or no current row (an index below 0).
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

void Tt_member_dj::addLevel()
{
    // A new level is opened with id 0; the grid reloads after the editor closes whether or not
    // anything was saved.
    Tt_member_dj_wh f(MemberLevelEditMode::Add, 0, this);
    OpenModal(f);
    reload();
}

void Tt_member_dj::modifyLevel()
{
    if (empty())
        return;
    Tt_member_dj_wh f(MemberLevelEditMode::Change, m_grid->currentValue(QStringLiteral("ID")).toInt(), this);
    OpenModal(f);
    reload();
}

void Tt_member_dj::deleteLevel()
{
    if (empty())
        return;
    const QString name = m_grid->currentValue(QStringLiteral("hydj")).toString();
    // Anything but Yes leaves the level in place.
    if (Msg(MemberLevelDeleteQuestion(name), QStringLiteral("小提示"), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // The question names the level, but the delete goes by its ID; the success message follows
    // once the call returns.
    DeleteMemberLevel(Db::main(), m_grid->currentValue(QStringLiteral("ID")).toInt());
    ShowMessage(QStringLiteral("删除成功！"), this);
    reload();
}

void Tt_member_dj::pick()
{
    // Outside Pick mode, or with no current row, nothing is chosen and the dialog stays open.
    if (m_mode != MemberLevelMode::Pick || empty())
        return;
    LevelPick p;
    p.hydj = m_grid->currentValue(QStringLiteral("hydj")).toString();
    p.djzk = m_grid->currentValue(QStringLiteral("djzk")).toInt();
    m_choice = p;
    accept();
}

void Tt_member_dj::doubleClick()
{
    // A double click picks in Pick mode and opens the editor on the row otherwise.
    if (m_mode == MemberLevelMode::Pick)
        pick();
    else
        modifyLevel();
}

bool Tt_member_dj::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // Enter in the grid picks only in Pick mode; elsewhere the key is reported unhandled.
    if (IsEnter(e) && InFocus(m_grid) && m_mode == MemberLevelMode::Pick) {
        Guarded(this, [this] { pick(); });
        return true;
    }
    return false;
}

std::optional<LevelPick> PickMemberLevel(QWidget* opener)
{
    // The dialog lives on the stack; m_choice stays empty unless pick ran, so closing it any other
    // way returns no level.
    Tt_member_dj f(MemberLevelMode::Pick, opener);
    OpenModal(f);
    return f.choice();
}

}  // namespace syt::ui
