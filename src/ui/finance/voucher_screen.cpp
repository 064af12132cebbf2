/*
 * Builds the five money-voucher screens from one table of captions and picker modes. layoutOf
 * picks the Layout for the screen; the constructor lays out the boxes, wires the pickers and sets
 * the Enter chain; and save gathers the boxes into a VoucherEntry for PostVoucher. When the layout
 * names kinds, the radio buttons choose the voucher kind through kind() and relabel the account
 * and amount captions. 账户存取 has no partner box: its account box and picker button carry the names
 * cxtxtdt1 and btn2 that the other screens give the partner, and 明细 keys the cash book by account
 * instead of partner.
 */
#include "ui/finance/voucher_screen.h"

#include "core/data/db.h"
#include "core/finance/accounts.h"
#include "core/masterdata/employees.h"
#include "core/masterdata/partners.h"
#include "core/reportdef/periods.h"
#include "core/reports/finance_reports.h"
#include "core/util/clock.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/finance/f_yh_detail.h"
#include "ui/kit/screens.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/shellrun.h"
#include "ui/masterdata/f_company_info.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace finance;
using namespace posting;

namespace {

// What the five screens show and which modes their pickers and the cash book get.
struct Layout {
    // Used three times: as the window title, as the heading text and as the template name that
    // 报表设计 designs.
    QString title;
    QString firstKind, secondKind;      // the radio buttons rb1, rb2; empty: no kind choice
    QString account1, account2;         // the account label with the first / second kind chosen
    QString amount1, amount2;
    // The captions shown before any radio toggles; relabel replaces them with the per-kind
    // captions once rb1 toggles.
    QString accountAtStart, amountAtStart;
    QString memo;
    int companyPickerMode = 0;          // 0: no partner box
    // These three modes are passed to PickAccount, PickEmployeeName and the cash-book report, so
    // each screen's pickers and 明细 list only what belongs to it.
    AccountPickerMode accountPickerMode;
    EmployeePickerMode employeePickerMode;
    reports::CashBookMode cashBookMode;
};

// Each Layout is a function-local static built on first call and returned by reference, so the
// reference stays valid for the screen's life. Qtzc, and any value the switch does not list, gets
// the 其它支出单 layout.
const Layout& layoutOf(finance::VoucherScreen s)
{
    using VS = finance::VoucherScreen;
    static const Layout yhcq{QStringLiteral("账户存取"), QStringLiteral("存入"), QStringLiteral("取出"),
                             QStringLiteral("存入账户"), QStringLiteral("取出账户"), QStringLiteral("存入金额"),
                             QStringLiteral("取出金额"), QStringLiteral("存入账户"), QStringLiteral("存入金额"),
                             QStringLiteral("摘要"), 0, AccountPickerMode::YhCq, EmployeePickerMode::YhCq,
                             reports::CashBookMode::YhCq};
    static const Layout dwjr{QStringLiteral("对外借入单"), QStringLiteral("借入"), QStringLiteral("还款"),
                             QStringLiteral("收款账户"), QStringLiteral("还款账户"), QStringLiteral("借入金额"),
                             QStringLiteral("还款金额"), QStringLiteral("收款账户"), QStringLiteral("借入金额"),
                             QStringLiteral("摘要"), int(CompanyPickerMode::Dwjr), AccountPickerMode::Dwjr,
                             EmployeePickerMode::Dwjr, reports::CashBookMode::Dwjr};
    static const Layout dwjc{QStringLiteral("对外借出单"), QStringLiteral("借出"), QStringLiteral("收回"),
                             QStringLiteral("借出账户"), QStringLiteral("收回账户"), QStringLiteral("借出金额"),
                             QStringLiteral("收回金额"), QStringLiteral("支出账户"), QStringLiteral("借出金额"),
                             QStringLiteral("摘要"), int(CompanyPickerMode::Dwjc), AccountPickerMode::Dwjc,
                             EmployeePickerMode::Dwjc, reports::CashBookMode::Dwjc};
    // Income and expense have one kind each: empty kind captions mean no radio buttons, and the
    // four per-kind captions stay unused.
    static const Layout qtsr{QStringLiteral("其它收入单"), QString(), QString(), QString(), QString(), QString(),
                             QString(), QStringLiteral("收入账户"), QStringLiteral("收入金额"), QStringLiteral("收入摘要"),
                             int(CompanyPickerMode::Qtsr), AccountPickerMode::Qtsr, EmployeePickerMode::Qtsr,
                             reports::CashBookMode::Qtsr};
    static const Layout qtzc{QStringLiteral("其它支出单"), QString(), QString(), QString(), QString(), QString(),
                             QString(), QStringLiteral("支出账户"), QStringLiteral("支出金额"), QStringLiteral("支出摘要"),
                             int(CompanyPickerMode::Qtzc), AccountPickerMode::Qtzc, EmployeePickerMode::Qtzc,
                             reports::CashBookMode::Qtzc};
    switch (s) {
    case VS::YhCq:
        return yhcq;
    case VS::Dwjr:
        return dwjr;
    case VS::Dwjc:
        return dwjc;
    case VS::Qtsr:
        return qtsr;
    case VS::Qtzc:
        break;
    }
    return qtzc;
}

}  // namespace

VoucherScreen::VoucherScreen(finance::VoucherScreen screen, QWidget* parent) : Tt_base_1(parent), m_screen(screen)
{
    const Layout& l = layoutOf(screen);
    // 账户存取 is the one screen without a partner box; this flag decides the box names, the account
    // button and the Enter chain.
    const bool deposit = screen == finance::VoucherScreen::YhCq;
    setWindowTitle(l.title);
    resize(460, 420);
    setAutoFillBackground(true);
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 235));
    setPalette(cream);

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(FinanceTitle(this, l.title));
    top->addStretch(1);
    QPushButton* design = PlainButton(this, "btn12", QStringLiteral("报表设计"));
    QPushButton* help = PlainButton(this, "btn10", QStringLiteral("帮助"));
    for (QPushButton* b : {design, help}) {
        b->setFlat(true);
        top->addWidget(b);
    }
    root->addLayout(top);

    // Radios exist only when the layout names kinds; rb1 starts checked to match accountAtStart
    // and amountAtStart. Both radios share this parent and so exclude each other, which makes
    // rb1's toggled fire on either choice: one connection keeps the captions in step.
    if (!l.firstKind.isEmpty()) {
        auto* kinds = new QHBoxLayout;
        m_firstKind = named(new QRadioButton(l.firstKind, this), "rb1");
        m_secondKind = named(new QRadioButton(l.secondKind, this), "rb2");
        m_firstKind->setChecked(true);
        kinds->addWidget(m_firstKind);
        kinds->addWidget(m_secondKind);
        kinds->addStretch(1);
        root->addLayout(kinds);
        connect(m_firstKind, &QRadioButton::toggled, this, [this] { relabel(); });
    }

    auto* fields = new QFrame(this);
    auto* g = new QGridLayout(fields);
    int row = 0;
    // Each call fills the next grid row: caption right-aligned in column 0, box in column 1,
    // optional picker button in column 2.
    auto add = [&](QLabel* caption, QWidget* box, QWidget* button = nullptr) {
        g->addWidget(caption, row, 0, Qt::AlignRight);
        g->addWidget(box, row, 1);
        if (button)
            g->addWidget(button, row, 2);
        ++row;
    };
    auto caption = [&](const QString& t) { return new QLabel(t, fields); };
    QPushButton* partnerButton = nullptr;
    QPushButton* accountButton = nullptr;
    // On 账户存取 the account box and its button take cxtxtdt1 and btn2, the names the other screens
    // give the partner box and partner picker; the button is still wired to pickAccount below.
    if (!deposit) {
        m_partner = named(new QLineEdit(fields), "cxtxtdt1");
        partnerButton = PickerButton(fields, "btn2", QStringLiteral("选择往来单位"));
        add(caption(QStringLiteral("对方单位")), m_partner, partnerButton);
        m_account = named(new QLineEdit(fields), "cxtxtdt5");
        accountButton = PickerButton(fields, "btn13", QStringLiteral("选择账户"));
    } else {
        m_account = named(new QLineEdit(fields), "cxtxtdt1");
        accountButton = PickerButton(fields, "btn2", QStringLiteral("选择往来单位"));
    }
    m_accountLabel = caption(l.accountAtStart);
    add(m_accountLabel, m_account, accountButton);
    // A voucher books a negative amount with its sign.
    m_amount = new NumberBox(fields, deposit ? "cxclcdt1" : "cxclcdt3", NumberRule::Tender());
    // Starts at 0; pickAccount selects the whole text so a typed amount replaces it.
    m_amount->setText(QStringLiteral("0"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountLabel = caption(l.amountAtStart);
    add(m_amountLabel, m_amount);
    m_handler = named(new QLineEdit(fields), "cxtxtdt2");
    QPushButton* handlerButton = PickerButton(fields, "btn3", QStringLiteral("选择经办人"));
    add(caption(QStringLiteral("经办人")), m_handler, handlerButton);
    m_remark = named(new QLineEdit(fields), "cxtxtdt3");
    add(caption(l.memo), m_remark);
    m_billNo = named(new QLineEdit(fields), "cxtxtdt4");
    add(caption(QStringLiteral("结算票号")), m_billNo);
    m_date = named(new DateBox(fields), "cxdtdt1");
    add(caption(QStringLiteral("发生日期")), m_date);
    QPushButton* detailButton = PlainButton(fields, "btn5", QStringLiteral("明细"));
    g->addWidget(detailButton, row, 1, Qt::AlignLeft);
    // The stretch below the 明细 button keeps the rows packed at the top.
    g->setRowStretch(row + 1, 1);
    root->addWidget(fields, 1);
    // ButtonBar stores the 保存 button in m_save. It must be built before the Enter chains below,
    // which take m_save as their last stop.
    root->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                     {"btn9", QStringLiteral("退出"), nullptr, CloseScreen(this)}}));

    OnClick(design, [this] { designReport(); });
    OnClick(help, [this] { OpenHelp(this); });
    // partnerButton is null on 账户存取, whose btn2 already opens the account picker.
    if (partnerButton && !deposit)
        OnClick(partnerButton, [this] { pickPartner(); });
    OnClick(accountButton, [this] { pickAccount(); });
    OnClick(handlerButton, [this] { pickHandler(); });
    OnClick(detailButton, [this] { showCashBook(); });

    // Enter: a filled box moves on, an empty picker box opens its picker.
    switch (screen) {
    // FormShow focuses the handler here, so Enter runs handler → account → amount → remark → bill
    // number → 保存; the date box leads to the account.
    case finance::VoucherScreen::YhCq:
        m_keys.next(m_date, m_account);
        m_keys.picker(m_handler, [this] { pickHandler(); }, m_account);
        m_keys.picker(m_account, [this] { pickAccount(); }, m_amount);
        m_keys.next(m_amount, m_remark);
        m_keys.next(m_remark, m_billNo);
        break;
    // These start at the partner box (FormShow): partner → account → amount → handler → remark →
    // 保存; the date goes straight to 保存.
    case finance::VoucherScreen::Dwjr:
    case finance::VoucherScreen::Dwjc:
        m_keys.next(m_date, m_save);
        m_keys.picker(m_handler, [this] { pickHandler(); }, m_remark);
        m_keys.picker(m_partner, [this] { pickPartner(); }, m_account);
        m_keys.picker(m_account, [this] { pickAccount(); }, m_amount);
        m_keys.next(m_amount, m_handler);
        m_keys.next(m_remark, m_save);
        break;
    // These start at the handler: handler → partner → remark → account → amount → 保存; the date
    // leads to the handler.
    case finance::VoucherScreen::Qtsr:
    case finance::VoucherScreen::Qtzc:
        m_keys.next(m_date, m_handler);
        m_keys.picker(m_handler, [this] { pickHandler(); }, m_partner);
        m_keys.picker(m_partner, [this] { pickPartner(); }, m_remark);
        m_keys.picker(m_account, [this] { pickAccount(); }, m_amount);
        m_keys.next(m_amount, m_save);
        m_keys.next(m_remark, m_account);
        break;
    }
    // Every screen's chain ends with the bill number box going to 保存.
    m_keys.next(m_billNo, m_save);
}

// VoucherKindsOf lists the screen's kinds in radio order. With rb2 checked the second is taken,
// otherwise the first, so the one-kind screens (no m_secondKind) always get entry 0; 账户存取 with 取出
// checked gets kinds.value(1). value() yields a default VoucherKind if the list is shorter.
finance::VoucherKind VoucherScreen::kind() const
{
    const QVector<VoucherKind> kinds = VoucherKindsOf(m_screen);
    return m_secondKind && m_secondKind->isChecked() ? kinds.value(1) : kinds.value(0);
}

// Only reached through rb1's toggled signal, so the radios exist. Picking 还款 on 对外借入单 turns the
// captions into 还款账户 and 还款金额.
void VoucherScreen::relabel()
{
    const Layout& l = layoutOf(m_screen);
    const bool first = m_firstKind->isChecked();
    m_accountLabel->setText(first ? l.account1 : l.account2);
    m_amountLabel->setText(first ? l.amount1 : l.amount2);
}

// Each showing resets the date to today.
void VoucherScreen::FormShow()
{
    m_date->setDate(Now().date());
    // Borrow and lend screens start at the partner box, the rest at the handler, matching the
    // Enter chains set up in the constructor.
    if (m_partner && (m_screen == finance::VoucherScreen::Dwjr || m_screen == finance::VoucherScreen::Dwjc))
        m_partner->setFocus();
    else
        m_handler->setFocus();
}

void VoucherScreen::pickPartner()
{
    if (!m_partner) {
        pickAccount();  // 账户存取 names its account button btn2
        return;
    }
    // A cancelled picker (empty optional) leaves the box as it was; only the choice's companyinfo
    // is written. The int stored in Layout is cast back to the picker's mode here.
    if (const std::optional<PartnerChoice> c = PickPartner(CompanyPickerMode(layoutOf(m_screen).companyPickerMode), this))
        m_partner->setText(c->companyinfo);
}

// After a choice, focus jumps to the amount with its text selected, so the default 0 is typed
// over; a cancel changes nothing.
void VoucherScreen::pickAccount()
{
    if (const std::optional<QString> name = PickAccount(layoutOf(m_screen).accountPickerMode, this)) {
        m_account->setText(*name);
        m_amount->setFocus();
        m_amount->selectAll();
    }
}

void VoucherScreen::pickHandler()
{
    if (const std::optional<QString> name = PickEmployeeName(int(layoutOf(m_screen).employeePickerMode), this))
        m_handler->setText(*name);
}

// The cash book is keyed by the account on 账户存取 and by the partner elsewhere. An empty key returns
// before the right check, so no refusal shows for an empty box.
void VoucherScreen::showCashBook()
{
    const bool deposit = m_screen == finance::VoucherScreen::YhCq;
    const QString key = (deposit ? m_account : m_partner)->text().trimmed();
    if (key.isEmpty() || !RightCheck(QStringLiteral("收支一览表"), RefusalWording::A, this))
        return;
    reports::ReportOpen open;
    open.mode = int(layoutOf(m_screen).cashBookMode);
    open.key = key;
    // The detail screen lives on the stack for the modal run and is destroyed on leaving this
    // method.
    Tt_sz_detail cashBook(open, this);
    OpenModal(cashBook);
}

void VoucherScreen::designReport()
{
    // The voucher's template (by its title) over what 明细 lists: the cash-book rows of the
    // screen's kinds, of the partner (or account) in its box.
    const bool deposit = m_screen == finance::VoucherScreen::YhCq;
    // The same mode and key as showCashBook over today's period; SzDetailDef's statement is run on
    // the main database to give the designer its data.
    reports::ReportRequest r;
    r.trigger = reports::Trigger::Open;
    r.open.mode = int(layoutOf(m_screen).cashBookMode);
    r.open.key = (deposit ? m_account : m_partner)->text().trimmed();
    r.period = reports::TodayPeriod(Now());
    const reports::ReportStatement st = reports::SzDetailDef().statement(r);
    DesignReportTemplate(layoutOf(m_screen).title, printing::ReportData::fromSql(Db::main(), st.sql, st.params), this);
}

// Box texts go to PostVoucher unparsed: the amount as text, the date null when the box has none,
// the partner empty on 账户存取.
void VoucherScreen::save()
{
    VoucherEntry e;
    e.kind = kind();
    e.partner = m_partner ? m_partner->text() : QString();
    e.account = m_account->text();
    e.handler = m_handler->text();
    e.amount = m_amount->text();
    e.remark = m_remark->text();
    e.date = m_date->dateOrNull();
    try {
        PostVoucher(Db::main(), e);
    } catch (const posting::Refusal& r) {
        ShowRefusal(r,
                    {{EntryField::Partner, m_partner},
                     {EntryField::Account, m_account},
                     {EntryField::Handler, m_handler},
                     {EntryField::Settled, m_amount}},
                    this);
        return;
    } catch (const std::exception& ex) {
        ShowError(ex, this, VoucherFailureText() + QStringLiteral("：\n"));
        return;
    }
    // Reached only after a successful post: the message, then accept() closes the screen.
    ShowMessage(VoucherDoneText(), this);
    accept();
}

// Keys the base form handles never reach the Enter chain; the rest go to m_keys, where the focused
// widget decides the next stop.
bool VoucherScreen::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    return m_keys.handle(e, focusWidget());
}

}  // namespace syt::ui
