/*
 * Settles the open bills of one side, payables or receivables, chosen at construction. An entry
 * panel holds the account, handler, amount, bill number, remark and date, and the grid below lists
 * the side's open bills from OpenBillsStatement. Clicking a bill copies its open amount into the
 * amount box. settle, run by the button or F8, builds a SettlementEntry from the boxes and the
 * focused bill and passes it to SettleBill, then reloads and keeps that bill or its neighbour
 * current. FormKeyDown gives the base class the key first, then handles F8, then passes the key to
 * EntryKeys.
 */
#include "ui/finance/settlement_screen.h"

#include "core/data/db.h"
#include "core/finance/accounts.h"
#include "core/finance/settlement.h"
#include "core/masterdata/employees.h"
#include "core/reports/finance_reports.h"
#include "core/util/clock.h"
#include "ui/finance/f_yf_detail.h"
#include "ui/finance/f_yh_detail.h"
#include "ui/finance/f_ys_detail.h"
#include "ui/kit/screens.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/shellrun.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace finance;
using namespace posting;

namespace {

bool payable(Side side)
{
    return side == Side::Payable;
}

QString titleOf(Side side)
{
    return payable(side) ? QStringLiteral("应付结算") : QStringLiteral("应收结算");
}

}  // namespace

SettlementScreen::SettlementScreen(Side side, QWidget* parent) : Tt_base_1(parent), m_side(side)
{
    setWindowTitle(titleOf(side));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* top = named(new QFrame(this), "bvl1");
    top->setFrameShape(QFrame::Panel);
    top->setFrameShadow(QFrame::Raised);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(8, 2, 8, 2);
    bar->addWidget(FinanceTitle(this, titleOf(side)));
    bar->addStretch(1);
    QPushButton* design = PlainButton(this, "btn12", QStringLiteral("报表设计"));
    QPushButton* help = PlainButton(this, "btn10", QStringLiteral("帮助"));
    for (QPushButton* b : {design, help}) {
        b->setFlat(true);
        bar->addWidget(b);
    }
    root->addWidget(top);

    // Entry panel.
    QFrame* pnl = SkyBluePanel(this, "pnl2");
    auto* g = new QGridLayout(pnl);
    g->setContentsMargins(8, 6, 8, 6);
    // Adds a right-aligned caption at the given grid cell of the panel.
    auto label = [&](const QString& t, int row, int col) { g->addWidget(new QLabel(t, pnl), row, col, Qt::AlignRight); };
    m_account = named(new QLineEdit(pnl), "cxtxtdt5");
    QPushButton* accountButton = PickerButton(pnl, "btn13", QStringLiteral("选择供货单位"));
    m_handler = named(new QLineEdit(pnl), "cxtxtdt3");
    QPushButton* handlerButton = PickerButton(pnl, "btn3", QStringLiteral("选择经办人"));
    m_amount = new NumberBox(pnl, "cxclcdt3", NumberRule::Paid());
    m_amount->setText(QStringLiteral("0"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_billNo = named(new QLineEdit(pnl), "cxtxtdt7");
    m_remark = named(new QLineEdit(pnl), "cxtxtdt2");
    m_date = named(new DateBox(pnl), "cxdtdt1");
    label(payable(side) ? QStringLiteral("应付账户") : QStringLiteral("应收账户"), 0, 0);
    g->addWidget(m_account, 0, 1);
    g->addWidget(accountButton, 0, 2);
    label(QStringLiteral("经办人"), 0, 3);
    g->addWidget(m_handler, 0, 4);
    g->addWidget(handlerButton, 0, 5);
    label(QStringLiteral("结算金额"), 0, 6);
    g->addWidget(m_amount, 0, 7);
    label(QStringLiteral("结算票号"), 1, 0);
    g->addWidget(m_billNo, 1, 1, 1, 2);
    label(QStringLiteral("摘要"), 1, 3);
    g->addWidget(m_remark, 1, 4, 1, 2);
    label(QStringLiteral("发生日期"), 1, 6);
    g->addWidget(m_date, 1, 7);
    root->addWidget(pnl);

    // The open bills and the command column.
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setIndicatorWidth(30);
    // The discount column gets the "0.00" format only on the receivables side; on payables it has
    // no format.
    m_grid->setColumns({
        {QStringLiteral("单据类型"), QStringLiteral("ywlx"), 70, QString(), true},
        {QStringLiteral("流水"), QStringLiteral("bseqid"), 50},
        {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 150},
        {QStringLiteral("票据金额"), QStringLiteral("amount"), 80, QStringLiteral("0.00")},
        {QStringLiteral("已结算"), QStringLiteral("yjs"), 80, QStringLiteral("0.00")},
        {QStringLiteral("未结算"), QStringLiteral("wjs"), 80, QStringLiteral("0.00")},
        {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 80, QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("优惠金额"), QStringLiteral("yhje"), 70, payable(side) ? QString() : QStringLiteral("0.00")},
    });
    // A record count under the company column, then money sums under the four amount columns.
    m_grid->setFooterItems(QVector<FooterItem>{{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("companyinfo")}} +
                           MoneySums({"amount", "yjs", "wjs", "yhje"}));
    body->addWidget(m_grid, 1);
    QFrame* commands = SkyBluePanel(this, "pnl3");
    commands->setFixedWidth(120);
    auto* col = new QVBoxLayout(commands);
    QPushButton* documentButton = PlainButton(commands, "btn5", QStringLiteral("  结算票据"));
    QPushButton* historyButton =
        PlainButton(commands, "btn6", payable(side) ? QStringLiteral("  应付历史") : QStringLiteral("  应收历史"));
    m_settle = PlainButton(commands, "btn8", QStringLiteral("审核结算(F8)"));
    QFont bold = m_settle->font();
    bold.setBold(true);
    m_settle->setFont(bold);
    QPalette red = m_settle->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    m_settle->setPalette(red);
    m_settle->setMinimumHeight(36);
    col->addWidget(documentButton);
    col->addWidget(historyButton);
    col->addStretch(1);
    col->addWidget(m_settle);
    body->addWidget(commands);
    root->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 4);
    bottom->addStretch(1);
    QPushButton* quit = PlainButton(this, "btn9", QStringLiteral("退出"));
    bottom->addWidget(quit);
    root->addLayout(bottom);

    OnClick(design, [this] { designReport(); });
    OnClick(help, [this] { OpenHelp(this); });
    OnClick(accountButton, [this] { pickAccount(); });
    OnClick(handlerButton, [this] { pickHandler(); });
    OnClick(documentButton, [this] { openDocument(); });
    OnClick(historyButton, [this] { showHistory(); });
    OnClick(m_settle, [this] { settle(); });
    OnClick(quit, [this] { close(); });
    // The amount box follows every click on a cell, not only clicks on the open-amount column.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex&) { gridCellClick(); });

    // Enter moves from account to handler, then to amount, then to bill number. Only the payables
    // side also sends Enter from the date and remark boxes to the bill number; on receivables
    // EntryKeys leaves those keys unused.
    m_keys.picker(m_account, [this] { pickAccount(); }, m_handler);
    m_keys.picker(m_handler, [this] { pickHandler(); }, m_amount);
    m_keys.next(m_amount, m_billNo);
    if (payable(side)) {
        m_keys.next(m_date, m_billNo);
        m_keys.next(m_remark, m_billNo);
    }
}

void SettlementScreen::FormShow()
{
    reload();
    // The date is set after the reload, to today by the shared clock.
    m_date->setDate(Now().date());
    m_account->setFocus();
}

void SettlementScreen::FormClose()
{
    m_grid->saveLayout();
}

void SettlementScreen::reload(qint64 focusId, int index)
{
    m_grid->loadStatement(OpenBillsStatement(m_side));
    // A focusId of 0 skips the search entirely, and the row index decides the current row.
    for (int r = 0; focusId && r < m_grid->rowCount(); ++r) {
        if (m_grid->rows()->value(r, QStringLiteral("ID")).toLongLong() == focusId) {
            m_grid->setCurrentRowIndex(r);
            return;
        }
    }
    // The bill left the list: its neighbour becomes current.
    m_grid->setCurrentRowIndex(std::min(index, m_grid->rowCount() - 1));
}

void SettlementScreen::gridCellClick()
{
    if (m_grid->currentRowIndex() < 0)
        return;
    // The bill's unsettled amount goes through Money::Shown and OpenAmountText before it fills the
    // amount box.
    m_amount->setText(OpenAmountText(Money::Shown(m_grid->currentValue(QStringLiteral("wjs")).toDouble())));
}

void SettlementScreen::pickAccount()
{
    // The picker mode follows the side, so the account picker knows which settlement screen opened
    // it.
    const AccountPickerMode mode = payable(m_side) ? AccountPickerMode::YfjsDetail : AccountPickerMode::YsjsDetail;
    if (const std::optional<QString> name = PickAccount(mode, this)) {
        m_account->setText(*name);
        m_handler->setFocus();
    }
}

void SettlementScreen::pickHandler()
{
    const EmployeePickerMode mode = payable(m_side) ? EmployeePickerMode::YfjsDetail : EmployeePickerMode::YsjsDetail;
    if (const std::optional<QString> name = PickEmployeeName(int(mode), this)) {
        m_handler->setText(*name);
        m_amount->setFocus();
        m_amount->selectAll();
    }
}

void SettlementScreen::settle()
{
    const int index = m_grid->currentRowIndex();
    if (index < 0)
        return;  // no bill to settle
    // The boxes go to the core as they stand, with the date possibly null. Checking is left to
    // SettleBill, whose refusals name the field at fault.
    SettlementEntry e;
    e.side = m_side;
    e.billId = m_grid->currentValue(QStringLiteral("ID")).toLongLong();
    e.account = m_account->text();
    e.handler = m_handler->text();
    e.amount = m_amount->text();
    e.remark = m_remark->text();
    e.date = m_date->dateOrNull();
    std::optional<SettlementDone> done;
    try {
        done = SettleBill(Db::main(), e);
    } catch (const posting::Refusal& r) {
        // A refusal on the account, the handler or the amount focuses that box. Other fields keep
        // the focus where it is.
        ShowRefusal(r, {{EntryField::Account, m_account}, {EntryField::Handler, m_handler}, {EntryField::Settled, m_amount}},
                    this);
        if (r.field() == EntryField::None)
            reload(0, index);  // the bill went meanwhile
        return;
    } catch (const std::exception& ex) {
        // Any other failure is shown with a prefix saying that nothing was recorded.
        ShowError(ex, this, QStringLiteral("结算失败，没有记下任何数据：\n"));
        return;
    }
    // An empty result leaves the screen as it is: no reload and no message.
    if (!done)
        return;
    // A settled bill leaves the list; the amount must not go on to its neighbour.
    if (done->cleared)
        m_amount->setText(QStringLiteral("0"));
    // A bill only partly settled stays in the list and keeps the focus. A cleared bill is gone, so
    // the row at the old index becomes current.
    reload(done->bill.id, index);
    ShowMessage(SettlementDoneText(), this);
}

void SettlementScreen::openDocument()
{
    // Without a focused bill, the user is asked to click one and the focus moves to the grid.
    if (m_grid->currentRowIndex() < 0) {
        ShowMessage(QStringLiteral("请单击选择一张需要查询明细的单据"), this);
        m_grid->setFocus();
        return;
    }
    OpenRowDocument(*m_grid,
                    int(payable(m_side) ? reports::DocumentRegisterMode::FromPayableSettlement
                                        : reports::DocumentRegisterMode::FromReceivableSettlement),
                    this);
}

void SettlementScreen::showHistory()
{
    if (!RightCheck(payable(m_side) ? QStringLiteral("应付明细") : QStringLiteral("应收明细"), RefusalWording::A, this))
        return;
    reports::ReportOpen open;
    open.mode = int(reports::PayableDetailMode::FromSettlement);
    // The history is keyed by the focused bill's bseqid, or by 0 when no bill is focused.
    open.key = m_grid->currentRowIndex() < 0 ? 0 : m_grid->currentValue(QStringLiteral("bseqid")).toLongLong();
    if (payable(m_side)) {
        Tt_yf_detail history(open, this);
        OpenModal(history);
    } else {
        Tt_ys_detail history(open, this);
        OpenModal(history);
    }
}

void SettlementScreen::designReport()
{
    // The designer receives the grid's current rows under the side's title.
    DesignReportTemplate(titleOf(m_side), GridRows(*m_grid), this);
}

bool SettlementScreen::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // F8 is checked only after the base class has declined the key.
    if (e->key() == Qt::Key_F8) {
        Guarded(this, [this] { settle(); });
        return true;
    }
    // The focused widget is passed as it is; EntryKeys climbs from it to the registered control.
    return m_keys.handle(e, focusWidget());
}

}  // namespace syt::ui
