/*
 * Runs the data-initialisation screen: one tab of buttons, each bound to an InitOp, and one tab
 * listing earlier runs from the log. The four batch operations each own a start and end picker
 * kept in m_ranges; FormShow reloads the log and resets every pair to today from 00:00:00 to
 * 23:59:59. A click goes through run, which lets CheckInitRange refuse, asks with the operation's
 * own confirm text, runs RunInitOperation under the wait window with the current user and time,
 * and shows that operation's success or failure text.
 */
#include "ui/admin/f_csh.h"

#include "core/shell/session.h"
#include "core/util/clock.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/waitwindow.h"

#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace syt::ui {

using namespace admin;

namespace {

// Captions are left-aligned with padding, and the tables below give them leading spaces too.
QPushButton* opButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 8px;"));
    return b;
}

// Shows seconds, so the end of a day can be set to 23:59:59.
QDateTimeEdit* picker(QWidget* parent, const char* name)
{
    auto* d = named(new QDateTimeEdit(parent), name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    d->setCalendarPopup(true);
    d->setMinimumWidth(170);
    return d;
}

}  // namespace

Tt_csh::Tt_csh(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("Tt_csh"));
    setWindowTitle(QStringLiteral("数据初始化"));

    m_pages = named(new QTabWidget(this), "rzpgcntrl1");
    m_pages->addTab(systemPage(), QStringLiteral("系统初始化"));

    auto* logPage = named(new QWidget(m_pages), "rztbsht2");
    m_grid = named(new Grid(logPage), "cxgrd1");
    // Each column is caption, field, width and an optional display format; czrq is shown to the
    // second.
    m_grid->setColumns({{QStringLiteral("时间"), QStringLiteral("czrq"), 150, QStringLiteral("yyyy-MM-dd hh:mm:ss")},
                        {QStringLiteral("操作员"), QStringLiteral("name"), 90},
                        {QStringLiteral("操作内容"), QStringLiteral("czzy"), 420}});
    // Counts rows over czrq, starting from the text 记录:0 before anything is loaded.
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("czrq")}});
    m_grid->setIndicatorWidth(30);
    auto* logLayout = new QVBoxLayout(logPage);
    logLayout->addWidget(m_grid);
    m_pages->addTab(logPage, QStringLiteral("日志"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    auto* bottom = named(new QFrame(this), "pnl1");
    bottom->setLayout(ButtonBar(this, {{"btn1", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    layout->addWidget(bottom);
}

QWidget* Tt_csh::systemPage()
{
    auto* page = named(new QWidget(m_pages), "rztbsht1");
    auto* col = new QVBoxLayout(page);

    auto* whole = named(new QGroupBox(QStringLiteral("数据初始化"), page), "rzgrpbx1");
    auto* wholeGrid = new QGridLayout(whole);
    // Each entry names its button, caption and operation; the loop below builds and wires one
    // button per entry.
    const struct {
        const char* name;
        const char* caption;
        InitOp op;
    } tables[] = {{"rzbtbtn2", "  商品信息初始化", InitOp::Goods},
                  {"rzbtbtn3", "  客户信息初始化", InitOp::Customers},
                  {"rzbtbtn4", "  用户信息初始化", InitOp::Users},
                  {"rzbtbtn5", "  会员信息初始化", InitOp::Members}};
    int i = 0;
    for (const auto& t : tables) {
        QPushButton* b = opButton(whole, t.name, QString::fromUtf8(t.caption));
        // The op is copied into the lambda because the loop entry is gone once the loop ends.
        OnClick(b, [this, op = t.op] { run(op); });
        // All four table buttons go in row 0, columns 0 to 3, which is why the line below spans
        // four columns.
        wholeGrid->addWidget(b, 0, i++);
    }
    auto* line = new QFrame(whole);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    wholeGrid->addWidget(line, 1, 0, 1, 4);
    QPushButton* system = opButton(whole, "rzbtbtn1", QStringLiteral("  系统数据初始化"));
    OnClick(system, [this] { run(InitOp::System); });
    wholeGrid->addWidget(system, 2, 0, 1, 2);
    col->addWidget(whole);

    auto* dated = named(new QGroupBox(QStringLiteral("批量初始化"), page), "rzgrpbx2");
    auto* datedGrid = new QGridLayout(dated);
    const struct {
        const char* name;
        const char* caption;
        InitOp op;
        const char* start;
        const char* end;
    } ranges[] = {{"rzbtbtn6", "  [采购明]细初始化", InitOp::PurchaseLines, "dtp1", "dtp2"},
                  {"rzbtbtn7", "  [销售明细]初始化", InitOp::SalesLines, "dtp3", "dtp4"},
                  {"rzbtbtn8", "  [盈亏明细]初始化", InitOp::GainLossLines, "dtp5", "dtp6"},
                  {"rzbtbtn9", "  [报溢明细]初始化", InitOp::SurplusLines, "dtp7", "dtp8"}};
    int row = 0;
    for (const auto& r : ranges) {
        QPushButton* b = opButton(dated, r.name, QString::fromUtf8(r.caption));
        OnClick(b, [this, op = r.op] { run(op); });
        QDateTimeEdit* start = picker(dated, r.start);
        QDateTimeEdit* end = picker(dated, r.end);
        // Only these four operations get an entry, so rangeOf returns nullopt for every other one.
        m_ranges.insert(r.op, {start, end});
        datedGrid->addWidget(b, row, 0);
        datedGrid->addWidget(new QLabel(QStringLiteral("起止"), dated), row, 1);
        datedGrid->addWidget(start, row, 2);
        datedGrid->addWidget(new QLabel(QStringLiteral("终止"), dated), row, 3);
        datedGrid->addWidget(end, row, 4);
        ++row;
    }
    // The empty fifth column takes the stretch, keeping the pickers packed to the left.
    datedGrid->setColumnStretch(5, 1);
    col->addWidget(dated);

    auto* stock = named(new QGroupBox(QStringLiteral("库存初始化"), page), "rzgrpbx3");
    auto* stockGrid = new QGridLayout(stock);
    const struct {
        const char* name;
        const char* caption;
        InitOp op;
    } clears[] = {{"rzbtbtn10", "  [库存状况]清零", InitOp::StockAll},
                  {"rzbtbtn12", " [库存状况]0库存清零", InitOp::StockZero},
                  {"rzbtbtn11", "  [库存分布]清零", InitOp::StoreAll},
                  {"rzbtbtn13", "[库存分布]0库存清零", InitOp::StoreZero}};
    i = 0;
    for (const auto& c : clears) {
        QPushButton* b = opButton(stock, c.name, QString::fromUtf8(c.caption));
        OnClick(b, [this, op = c.op] { run(op); });
        // Two per row: i 0 and 1 fill row 0, i 2 and 3 fill row 1, so the two [库存分布] buttons sit
        // below the [库存状况] ones.
        stockGrid->addWidget(b, i / 2, i % 2);
        ++i;
    }
    col->addWidget(stock);
    col->addStretch(1);
    return page;
}

void Tt_csh::FormShow()
{
    // Reloaded on every show so that a run made since the last visit appears.
    m_grid->loadStatement(InitLogListSql());
    const QDate today = Now().date();
    for (const auto& [start, end] : m_ranges) {
        start->setDateTime(QDateTime(today, QTime(0, 0)));
        end->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    }
}

std::optional<DateRange> Tt_csh::rangeOf(InitOp op) const
{
    const auto it = m_ranges.constFind(op);
    if (it == m_ranges.constEnd())
        return std::nullopt;
    // The pickers are read at the moment of the call, so the range is whatever is shown when the
    // button is pressed.
    return DateRange{it->first->dateTime(), it->second->dateTime()};
}

void Tt_csh::run(InitOp op)
{
    const InitOperation& o = InitOperationOf(op);
    const std::optional<DateRange> range = rangeOf(op);
    // An empty text means the operation may go ahead; operations without pickers pass nullopt and
    // CheckInitRange decides for them too.
    const QString refusal = CheckInitRange(o, range);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, this);
        // Focus goes to the start picker, and only for operations that have pickers.
        if (range)
            m_ranges.value(op).first->setFocus();
        return;
    }
    if (Msg(o.confirm, QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this) !=
        QMessageBox::Yes)
        return;
    try {
        WaitGuard wait(o.wait);
        // The current user and time are passed in so the operation can log who ran it and when.
        RunInitOperation(Db::main(), op, Session::current().userid, Now(), range);
    } catch (const std::exception&) {
        // Everything was rolled back; the database's own words mean nothing to the shop.
        ShowMessage(o.failure, this);
        return;
    }
    ShowMessage(o.success, this);
}

}  // namespace syt::ui
