/*
 * The price strategy picker dialog. A grid lists the strategies from PriceStrategyList, and each
 * move of its current row copies that row's name, remark and id into the edit boxes. A pick (the
 * button, a double click, or Enter in the grid) stores the current row as the choice, tries to
 * remember it for the mode, and accepts the dialog. PickPriceStrategy opens the dialog modally and
 * returns that choice, which stays empty if the dialog closes without a pick. Adding, renaming and
 * deleting act only in modes where StrategyPickerMaintains holds, and each one reloads the grid.
 */
#include "ui/masterdata/f_price_cl.h"

#include "core/data/db.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/widgetutil.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

Tt_price_cl::Tt_price_cl(int mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("t_price_cl"));
    setWindowTitle(QStringLiteral("价格策略"));
    resize(520, 420);

    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setColumns({{QStringLiteral("价格策略"), QStringLiteral("jgcl"), 160},
                        {QStringLiteral("备注"), QStringLiteral("bz"), 240}});

    m_pick = named(new QWidget(this), "pnl1");
    auto* pickRow = ButtonBar(m_pick, {{"btn1", QStringLiteral("策略选择"), &m_pickButton, [this] { pickStrategy(); }}});
    pickRow->setContentsMargins(0, 0, 0, 0);
    m_pick->setLayout(pickRow);

    m_edit = named(new QGroupBox(QStringLiteral("策略维护"), this), "pnl2");
    FormRows rows(m_edit);
    m_name = rows.add<QLineEdit>(QStringLiteral("价格策略"), "cbb1", Required);
    m_remark = rows.add<QLineEdit>(QStringLiteral("策略摘要"), "cxtxtdt1");
    m_id = named(new QLineEdit(m_edit), "cxtxtdt2");
    m_id->setVisible(false);
    rows.addWide(m_id);
    auto* editButtons = new QWidget(m_edit);
    editButtons->setLayout(ButtonBar(editButtons, {{"btn5", QStringLiteral("新增"), nullptr, [this] { addStrategy(); }},
                                                   {"btn6", QStringLiteral("修改"), nullptr, [this] { modifyStrategy(); }},
                                                   {"btn7", QStringLiteral("删除"), nullptr, [this] { deleteStrategy(); }},
                                                   {"btn4", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    rows.addWide(editButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pick);
    layout->addWidget(m_edit);

    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { pickStrategy(); }); });
    // Every move of the current row shows its strategy, so a rename acts on what is shown.
    connect(m_grid, &Grid::currentRowChanged, this, [this] { showCurrent(); });
}

void Tt_price_cl::FormShow()
{
    const bool maintains = StrategyPickerMaintains(m_mode);
    // The maintenance panel is shown only in maintaining modes, but the pick panel is always
    // shown.
    m_edit->setVisible(maintains);
    m_pick->setVisible(true);
    reload();
    m_grid->setFocus();
}

void Tt_price_cl::reload(int focusId)
{
    const ListSql s = PriceStrategyList();
    m_grid->loadStatement(s.sql, s.params);
    // When several rows carry focusId, the loop does not stop at the first match, so the last one
    // becomes current.
    if (focusId > 0) {
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            if (m_grid->rows()->value(r, QStringLiteral("jgclid")).toInt() == focusId)
                m_grid->setCurrentRowIndex(r);
        }
    }
    // showCurrent is called here so the boxes match the row chosen above.
    showCurrent();
}

bool Tt_price_cl::listEmpty() const
{
    // An empty grid and a grid with no current row both count as empty. This blocks renaming and
    // deleting, and a pick then returns id 0 with an empty name.
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

void Tt_price_cl::showCurrent()
{
    // Only the hidden id is cleared, so any name and remark already typed stay in place for a new
    // entry.
    if (listEmpty()) {
        m_id->clear();
        return;
    }
    m_name->setText(m_grid->currentValue(QStringLiteral("jgcl")).toString());
    m_remark->setText(m_grid->currentValue(QStringLiteral("bz")).toString());
    m_id->setText(QString::number(m_grid->currentValue(QStringLiteral("jgclid")).toInt()));
}

void Tt_price_cl::pickStrategy()
{
    PriceStrategyChoice c;
    if (!listEmpty()) {
        c.jgclid = m_grid->currentValue(QStringLiteral("jgclid")).toInt();
        c.jgcl = m_grid->currentValue(QStringLiteral("jgcl")).toString();
    }
    m_choice = c;
    try {
        RememberStrategy(m_mode, c.jgcl);
    } catch (const std::exception& e) {
        // The pick stands; only the remembered strategy is lost.
        ShowError(e, this, QStringLiteral("无法保存价格策略设置："));
    }
    accept();
}

void Tt_price_cl::addStrategy()
{
    if (!StrategyPickerMaintains(m_mode))
        return;
    // On failure the message is shown and the boxes keep their text for correction. On success the
    // grid reloads onto the new row.
    const StrategyEdit r = AddPriceStrategy(Db::main(), m_name->text(), m_remark->text());
    if (!r.ok()) {
        ShowMessage(r.message, this);
        m_name->setFocus();
        return;
    }
    reload(r.jgclid);
    // The boxes are cleared after reload, because reload's showCurrent has just filled them from
    // the row.
    m_name->clear();
    m_remark->clear();
}

void Tt_price_cl::modifyStrategy()
{
    if (!StrategyPickerMaintains(m_mode) || listEmpty())
        return;
    // The id is read before reload replaces the rows, so reload(id) can return to the renamed
    // strategy.
    const int id = m_grid->currentValue(QStringLiteral("jgclid")).toInt();
    const StrategyEdit r = RenamePriceStrategy(Db::main(), id, m_name->text(), m_remark->text());
    if (!r.ok()) {
        ShowMessage(r.message, this);
        m_name->setFocus();
        return;
    }
    reload(id);
    m_name->clear();
    m_remark->clear();
}

void Tt_price_cl::deleteStrategy()
{
    if (!StrategyPickerMaintains(m_mode) || listEmpty())
        return;
    const QString name = m_grid->currentValue(QStringLiteral("jgcl")).toString();
    if (Msg(DeleteStrategyQuestion(name), QStringLiteral("小提示"), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // The id comes from the current row once the question has been answered Yes.
    DeletePriceStrategy(Db::main(), m_grid->currentValue(QStringLiteral("jgclid")).toInt());
    // No focus id is passed, because the deleted row no longer exists.
    reload();
}

bool Tt_price_cl::FormKeyDown(QKeyEvent* e)
{
    // The base form handles keys first. Enter picks only while the grid itself has focus, so Enter
    // in the edit boxes is left alone.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == m_grid) {
        Guarded(this, [this] { pickStrategy(); });
        return true;
    }
    return false;
}

std::optional<PriceStrategyChoice> PickPriceStrategy(PriceStrategyPickerMode mode, QWidget* opener)
{
    Tt_price_cl f(mode, opener);
    OpenModal(f);
    // The choice is read after the modal loop returns, while the dialog object still exists.
    return f.choice();
}

}  // namespace syt::ui
