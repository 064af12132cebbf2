/*
 * Builds the account list screen: a grid of accounts with opening amount, income, spending and
 * balance, a column of editing buttons and a pick button. FormShow checks the right 账户管理 to show
 * or hide the editing buttons, then loads the grid. Each edit opens the Tt_yh_wh editor modally
 * and reloads afterwards, keeping the focus on the saved or edited account. In List mode a double
 * click opens the account's cash book. In every other mode a double click, Enter or the pick
 * button stores the focused account's name in m_choice and accepts the dialog, and PickAccount
 * hands that name back to its opener.
 */
#include "ui/finance/f_yh_detail.h"

#include "core/data/db.h"
#include "core/reports/finance_reports.h"
#include "core/shell/session.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/finance/f_yh_wh.h"
#include "ui/finance/finance_ui.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/shellrun.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace finance;
using namespace posting;

namespace {


}  // namespace

Tt_yh_detail::Tt_yh_detail(AccountPickerMode mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode)
{
    setWindowTitle(QStringLiteral("账户管理"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* top = named(new QFrame(this), "bvl1");
    top->setFrameShape(QFrame::Panel);
    top->setFrameShadow(QFrame::Raised);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(8, 2, 8, 2);
    bar->addWidget(FinanceTitle(this, QStringLiteral("账户管理")));
    bar->addStretch(1);
    QPushButton* exportButton = PlainButton(this, "btn14", QStringLiteral("导出"));
    QPushButton* printButton = PlainButton(this, "btn13", QStringLiteral("打印"));
    QPushButton* calculator = PlainButton(this, "btn12", QStringLiteral("计算"));
    QPushButton* help = PlainButton(this, "btn10", QStringLiteral("帮助"));
    for (QPushButton* b : {exportButton, printButton, calculator, help}) {
        b->setFlat(true);
        bar->addWidget(b);
    }
    root->addWidget(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setColumns({
        {QStringLiteral("账户名称"), QStringLiteral("yhname"), 140},
        {QStringLiteral("期初金额"), QStringLiteral("qcje"), 90, QStringLiteral("0.00")},
        {QStringLiteral("收入"), QStringLiteral("sr"), 90, QStringLiteral("0.00")},
        {QStringLiteral("支出"), QStringLiteral("zc"), 90, QStringLiteral("0.00")},
        {QStringLiteral("余额"), QStringLiteral("amount"), 90, QStringLiteral("0.00")},
        {QStringLiteral("摘要"), QStringLiteral("bz"), 200},
    });
    // The footer has a count under the name column followed by one money sum under each of the
    // four amount columns.
    m_grid->setFooterItems(QVector<FooterItem>{{FooterItem::Count, QString(), QStringLiteral("0"), QStringLiteral("yhname")}} +
                           MoneySums({"qcje", "sr", "zc", "amount"}));
    body->addWidget(m_grid, 1);

    QFrame* side = SkyBluePanel(this, "pnl1");
    side->setFixedWidth(110);
    auto* col = new QVBoxLayout(side);
    m_add = PlainButton(side, "btn7", QStringLiteral("新增"));
    m_modify = PlainButton(side, "btn5", QStringLiteral("修改"));
    m_delete = PlainButton(side, "btn6", QStringLiteral("删除"));
    m_pick = PlainButton(side, "btn21", QStringLiteral("账户选择"));
    for (QPushButton* b : {m_add, m_modify, m_delete})
        col->addWidget(b);
    // The stretch pushes 账户选择 to the bottom of the column, away from the editing buttons that
    // FormShow may hide.
    col->addStretch(1);
    col->addWidget(m_pick);
    body->addWidget(side);
    root->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 4);
    bottom->addStretch(1);
    QPushButton* quit = PlainButton(this, "btn9", QStringLiteral("退出"));
    bottom->addWidget(quit);
    root->addLayout(bottom);

    m_printMenu = named(new QMenu(this), "pm1");
    // The lambda reads the grid's rows only when a template is chosen, so each print sees the grid
    // as it is at that moment.
    AddReportTemplateMenu(m_printMenu, QStringLiteral("账户管理"), [this] { return GridRows(*m_grid); }, this);
    OnClick(exportButton, [this] { ExportGridWithDialog(*m_grid, this); });
    OnClick(printButton, [this] { m_printMenu->popup(QCursor::pos()); });
    OnClick(calculator, [this] { StartCalculator(this); });
    OnClick(help, [this] { OpenHelp(this); });
    OnClick(m_add, [this] { addAccount(); });
    OnClick(m_modify, [this] { modifyAccount(); });
    OnClick(m_delete, [this] { deleteAccount(); });
    OnClick(m_pick, [this] { pick(); });
    OnClick(quit, [this] { close(); });
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { gridDoubleClick(); }); });
}

void Tt_yh_detail::FormShow()
{
    // A user without the right picks from the list but keeps no accounts.
    bool keeps = false;
    // If the right check throws, the error is shown and keeps stays false, so the editing buttons
    // are hidden.
    try {
        keeps = CheckRight(Db::main(), Session::current().userid, QStringLiteral("账户管理")).allowed;
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
    for (QPushButton* b : {m_add, m_modify, m_delete})
        b->setVisible(keeps);
    reload();
    m_grid->setFocus();
}

void Tt_yh_detail::FormClose()
{
    m_grid->saveLayout();
}

void Tt_yh_detail::reload(qint64 focusId)
{
    // The row is taken before loading; it is used only when a focusId is given but is no longer in
    // the list.
    const int row = m_grid->currentRowIndex();
    m_grid->loadStatement(AccountListStatement());
    // Without a focus id the method returns right after loading and does not set the current row
    // itself.
    if (focusId == 0)
        return;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->rows()->value(r, QStringLiteral("ID")).toLongLong() == focusId) {
            m_grid->setCurrentRowIndex(r);
            return;
        }
    }
    // For example, with row 5 remembered and 3 rows left, row 2 becomes current. On an empty grid
    // this passes -1.
    m_grid->setCurrentRowIndex(std::min(row, m_grid->rowCount() - 1));
}

void Tt_yh_detail::pick()
{
    // List mode never picks. Without a focused row nothing happens, and m_choice stays empty.
    if (m_mode == AccountPickerMode::List || m_grid->currentRowIndex() < 0)
        return;
    m_choice = m_grid->currentValue(QStringLiteral("yhname")).toString();
    // accept closes the modal dialog; PickAccount then reads m_choice.
    accept();
}

void Tt_yh_detail::gridDoubleClick()
{
    if (m_mode != AccountPickerMode::List) {
        pick();
        return;
    }
    // Opening the cash book needs a focused row and the right 收支一览表.
    if (m_grid->currentRowIndex() < 0 || !RightCheck(QStringLiteral("收支一览表"), RefusalWording::A, this))
        return;
    reports::ReportOpen open;
    // The cash book is opened in Account mode, keyed by the account's name rather than its ID.
    open.mode = int(reports::CashBookMode::Account);
    open.key = m_grid->currentValue(QStringLiteral("yhname")).toString();
    Tt_sz_detail cashBook(open, this);
    OpenModal(cashBook);
}

void Tt_yh_detail::addAccount()
{
    Tt_yh_wh editor(AccountEditMode::Add, 0, this);
    OpenModal(editor);
    // lastSaved is 0 when nothing was saved, so the list only reloads. After several adds in one
    // session, the focus goes to the last account added.
    reload(editor.lastSaved());
}

void Tt_yh_detail::modifyAccount()
{
    if (m_grid->currentRowIndex() < 0)
        return;
    const qint64 id = m_grid->currentValue(QStringLiteral("ID")).toLongLong();
    Tt_yh_wh editor(AccountEditMode::Modify, id, this);
    OpenModal(editor);
    // The list reloads on the same id even if the editor was closed without saving.
    reload(id);
}

void Tt_yh_detail::deleteAccount()
{
    if (m_grid->currentRowIndex() < 0)
        return;
    const qint64 id = m_grid->currentValue(QStringLiteral("ID")).toLongLong();
    const QString name = m_grid->currentValue(QStringLiteral("yhname")).toString();
    // The core decides whether the account may go; a refusal is shown before any question is
    // asked.
    const EntryCheck check = CheckAccountDelete(Db::main(), id);
    if (!check.allowed) {
        ShowMessage(check.refusal, this);
        return;
    }
    if (Msg(AccountDeleteQuestion(name), QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            this)
        != QMessageBox::Yes)
        return;
    // Only posting::Refusal is caught here; other exceptions leave the method before the reload.
    try {
        DeleteAccount(Db::main(), id);
    } catch (const posting::Refusal& r) {
        ShowMessage(r.message(), this);
    }
    // The reload also runs after a refusal, so the grid shows the database as it is now.
    reload();
}

bool Tt_yh_detail::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // Enter in the grid is consumed in every mode, including List mode, where it does nothing.
    if (IsEnterKey(e) && m_grid->hasFocus()) {
        if (m_mode != AccountPickerMode::List)
            Guarded(this, [this] { pick(); });
        return true;
    }
    return false;
}

// The result is empty when the picker closes without a pick, and always in List mode.
std::optional<QString> PickAccount(AccountPickerMode mode, QWidget* opener)
{
    Tt_yh_detail picker(mode, opener);
    OpenModal(picker);
    return picker.choice();
}

}  // namespace syt::ui
