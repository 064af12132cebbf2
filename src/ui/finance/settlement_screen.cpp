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
    QPushButton* btn12 = PlainButton(this, "btn12", QStringLiteral("报表设计"));
    QPushButton* btn10 = PlainButton(this, "btn10", QStringLiteral("帮助"));
    for (QPushButton* b : {btn12, btn10}) {
        b->setFlat(true);
        bar->addWidget(b);
    }
    root->addWidget(top);

    // Entry panel.
    QFrame* pnl = SkyBluePanel(this, "pnl2");
    auto* g = new QGridLayout(pnl);
    g->setContentsMargins(8, 6, 8, 6);
    auto label = [&](const QString& t, int row, int col) { g->addWidget(new QLabel(t, pnl), row, col, Qt::AlignRight); };
    cxtxtdt5 = named(new QLineEdit(pnl), "cxtxtdt5");
    QPushButton* btn13 = PickerButton(pnl, "btn13", QStringLiteral("选择供货单位"));
    cxtxtdt3 = named(new QLineEdit(pnl), "cxtxtdt3");
    QPushButton* btn3 = PickerButton(pnl, "btn3", QStringLiteral("选择经办人"));
    cxclcdt3 = new NumberBox(pnl, "cxclcdt3", NumberRule::Amount());
    cxclcdt3->setText(QStringLiteral("0"));
    cxclcdt3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxtxtdt7 = named(new QLineEdit(pnl), "cxtxtdt7");
    cxtxtdt2 = named(new QLineEdit(pnl), "cxtxtdt2");
    cxdtdt1 = named(new DateBox(pnl), "cxdtdt1");
    label(payable(side) ? QStringLiteral("应付账户") : QStringLiteral("应收账户"), 0, 0);
    g->addWidget(cxtxtdt5, 0, 1);
    g->addWidget(btn13, 0, 2);
    label(QStringLiteral("经办人"), 0, 3);
    g->addWidget(cxtxtdt3, 0, 4);
    g->addWidget(btn3, 0, 5);
    label(QStringLiteral("结算金额"), 0, 6);
    g->addWidget(cxclcdt3, 0, 7);
    label(QStringLiteral("结算票号"), 1, 0);
    g->addWidget(cxtxtdt7, 1, 1, 1, 2);
    label(QStringLiteral("摘要"), 1, 3);
    g->addWidget(cxtxtdt2, 1, 4, 1, 2);
    label(QStringLiteral("发生日期"), 1, 6);
    g->addWidget(cxdtdt1, 1, 7);
    root->addWidget(pnl);

    // The open bills and the command column.
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    cxgrd1 = named(new Grid(this), "cxgrd1");
    cxgrd1->setIndicatorWidth(30);
    cxgrd1->setColumns({
        {QStringLiteral("单据类型"), QStringLiteral("ywlx"), 70, QString(), true},
        {QStringLiteral("流水"), QStringLiteral("bseqid"), 50},
        {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 150},
        {QStringLiteral("票据金额"), QStringLiteral("amount"), 80, QStringLiteral("0.00")},
        {QStringLiteral("已结算"), QStringLiteral("yjs"), 80, QStringLiteral("0.00")},
        {QStringLiteral("未结算"), QStringLiteral("wjs"), 80, QStringLiteral("0.00")},
        {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 80, QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("优惠金额"), QStringLiteral("yhje"), 70, payable(side) ? QString() : QStringLiteral("0.00")},
    });
    cxgrd1->setFooterItems(QVector<FooterItem>{{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("companyinfo")}} +
                           MoneySums({"amount", "yjs", "wjs", "yhje"}));
    body->addWidget(cxgrd1, 1);
    QFrame* commands = SkyBluePanel(this, "pnl3");
    commands->setFixedWidth(120);
    auto* col = new QVBoxLayout(commands);
    QPushButton* btn5 = PlainButton(commands, "btn5", QStringLiteral("  结算票据"));
    QPushButton* btn6 = PlainButton(commands, "btn6", payable(side) ? QStringLiteral("  应付历史") : QStringLiteral("  应收历史"));
    btn8 = PlainButton(commands, "btn8", QStringLiteral("审核结算(F8)"));
    QFont bold = btn8->font();
    bold.setBold(true);
    btn8->setFont(bold);
    QPalette red = btn8->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    btn8->setPalette(red);
    btn8->setMinimumHeight(36);
    col->addWidget(btn5);
    col->addWidget(btn6);
    col->addStretch(1);
    col->addWidget(btn8);
    body->addWidget(commands);
    root->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 4);
    bottom->addStretch(1);
    QPushButton* btn9 = PlainButton(this, "btn9", QStringLiteral("退出"));
    bottom->addWidget(btn9);
    root->addLayout(bottom);

    OnClick(btn12, [this] { btn12Click(); });
    OnClick(btn10, [this] { OpenHelp(this); });
    OnClick(btn13, [this] { btn13Click(); });
    OnClick(btn3, [this] { btn3Click(); });
    OnClick(btn5, [this] { btn5Click(); });
    OnClick(btn6, [this] { btn6Click(); });
    OnClick(btn8, [this] { btn8Click(); });
    OnClick(btn9, [this] { close(); });
    connect(cxgrd1, &QTableView::clicked, this, [this](const QModelIndex&) { gridCellClick(); });

    m_keys.picker(cxtxtdt5, [this] { btn13Click(); }, cxtxtdt3);
    m_keys.picker(cxtxtdt3, [this] { btn3Click(); }, cxclcdt3);
    m_keys.next(cxclcdt3, cxtxtdt7);
    if (payable(side)) {
        m_keys.next(cxdtdt1, cxtxtdt7);
        m_keys.next(cxtxtdt2, cxtxtdt7);
    }
}

void SettlementScreen::FormShow()
{
    reload();
    cxdtdt1->setDate(Now().date());
    cxtxtdt5->setFocus();
}

void SettlementScreen::FormClose()
{
    cxgrd1->saveLayout();
}

void SettlementScreen::reload(qint64 focusId, int index)
{
    cxgrd1->loadStatement(OpenBillsStatement(m_side));
    for (int r = 0; focusId && r < cxgrd1->rowCount(); ++r) {
        if (cxgrd1->rows()->value(r, QStringLiteral("ID")).toLongLong() == focusId) {
            cxgrd1->setCurrentRowIndex(r);
            return;
        }
    }
    // The bill left the list: its neighbour becomes current.
    cxgrd1->setCurrentRowIndex(std::min(index, cxgrd1->rowCount() - 1));
}

void SettlementScreen::gridCellClick()
{
    if (cxgrd1->currentRowIndex() < 0)
        return;
    cxclcdt3->setText(OpenAmountText(cxgrd1->currentValue(QStringLiteral("wjs")).toDouble()));
}

void SettlementScreen::btn13Click()
{
    const AccountPickerMode mode = payable(m_side) ? AccountPickerMode::YfjsDetail : AccountPickerMode::YsjsDetail;
    if (const std::optional<QString> name = PickAccount(mode, this)) {
        cxtxtdt5->setText(*name);
        cxtxtdt3->setFocus();
    }
}

void SettlementScreen::btn3Click()
{
    const EmployeePickerMode mode = payable(m_side) ? EmployeePickerMode::YfjsDetail : EmployeePickerMode::YsjsDetail;
    if (const std::optional<QString> name = PickEmployeeName(int(mode), this)) {
        cxtxtdt3->setText(*name);
        cxclcdt3->setFocus();
        cxclcdt3->selectAll();
    }
}

void SettlementScreen::btn8Click()
{
    const int index = cxgrd1->currentRowIndex();
    if (index < 0)
        return;  // no bill to settle
    SettlementEntry e;
    e.side = m_side;
    e.billId = cxgrd1->currentValue(QStringLiteral("ID")).toLongLong();
    e.account = cxtxtdt5->text();
    e.handler = cxtxtdt3->text();
    e.amount = cxclcdt3->text();
    e.remark = cxtxtdt2->text();
    e.date = cxdtdt1->dateOrNull();
    std::optional<SettlementDone> done;
    try {
        done = SettleBill(Db::main(), e);
    } catch (const posting::Refusal& r) {
        ShowRefusal(r, {{EntryField::Account, cxtxtdt5}, {EntryField::Handler, cxtxtdt3}, {EntryField::Settled, cxclcdt3}},
                    this);
        if (r.field() == EntryField::None)
            reload(0, index);  // the bill went meanwhile
        return;
    } catch (const std::exception& ex) {
        ShowError(ex, this, QStringLiteral("结算失败，没有记下任何数据：\n"));
        return;
    }
    if (!done)
        return;
    // A settled bill leaves the list; the amount must not go on to its neighbour.
    if (done->cleared)
        cxclcdt3->setText(QStringLiteral("0"));
    reload(done->bill.id, index);
    ShowMessage(SettlementDoneText(), this);
}

void SettlementScreen::btn5Click()
{
    if (cxgrd1->currentRowIndex() < 0) {
        ShowMessage(QStringLiteral("请单击选择一张需要查询明细的单据"), this);
        cxgrd1->setFocus();
        return;
    }
    OpenRowDocument(*cxgrd1,
                    int(payable(m_side) ? reports::DocumentRegisterMode::FromPayableSettlement
                                        : reports::DocumentRegisterMode::FromReceivableSettlement),
                    this);
}

void SettlementScreen::btn6Click()
{
    if (!RightCheck(payable(m_side) ? QStringLiteral("应付明细") : QStringLiteral("应收明细"), RefusalWording::A, this))
        return;
    reports::ReportOpen open;
    open.mode = int(reports::PayableDetailMode::FromSettlement);
    open.key = cxgrd1->currentRowIndex() < 0 ? 0 : cxgrd1->currentValue(QStringLiteral("bseqid")).toLongLong();
    if (payable(m_side)) {
        Tt_yf_detail history(open, this);
        OpenModal(history);
    } else {
        Tt_ys_detail history(open, this);
        OpenModal(history);
    }
}

void SettlementScreen::btn12Click()
{
    DesignReportTemplate(titleOf(m_side), GridRows(*cxgrd1), this);
}

bool SettlementScreen::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() == Qt::Key_F8) {
        Guarded(this, [this] { btn8Click(); });
        return true;
    }
    return m_keys.handle(e, focusWidget());
}

}  // namespace syt::ui
