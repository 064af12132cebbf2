/*
 * Builds the till: a retail sale form around a RetailEntry that owns the grid, header boxes, code
 * row, totals and most buttons, while the till adds its remark box, unit label, conversion switch,
 * notice, last-sale labels and side commands. Buttons, grid menu entries and keys all run their
 * commands through m_entry->act, and most commands end by reloading the grid and returning the
 * focus to the code box. FormShow reads the settings, firm title and remembered strategy, then
 * starts the one-second timer that polls reminders. If the server is lost at that point,
 * m_boxesUnread defers those reads to the next scan. FormClose stops the timer, saves the grid
 * layout and releases the customer display.
 */
#include "ui/pos/till.h"

#include "core/admin/schedule_list.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/masterdata/stockview.h"
#include "core/pos/cart.h"
#include "core/pos/heldbills.h"
#include "core/pos/possettings.h"
#include "core/pos/retail_sale.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "devices/voice.h"
#include "ui/kit/datebox.h"
#include "ui/kit/firmname.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/searchmode.h"
#include "ui/kit/waitwindow.h"
#include "ui/documents/f_xg.h"
#include "ui/masterdata/f_price_cl.h"
#include "ui/masterdata/f_store_fb.h"
#include "ui/pos/f_jcsz.h"
#include "ui/pos/f_lsjs.h"
#include "ui/pos/f_mecx.h"
#include "ui/pos/f_member.h"
#include "ui/pos/f_member_zp.h"
#include "ui/pos/f_sale_gdqd.h"
#include "ui/pos/member_ui.h"
#include "ui/pos/retail_entry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

namespace {


QString colourCss(const QColor& c)
{
    // HexRgb gives #rrggbb with no alpha, the form the style sheets in setFontColour expect.
    return c.name(QColor::HexRgb);
}

QColor toColour(const Rgb& c)
{
    // Only the three channels are given, so the colour is always opaque.
    return QColor(c.red, c.green, c.blue);
}

}  // namespace

TillScreen::TillScreen(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("FrmLogin"));
    // The entry must exist before any build step: buildHeader, buildEntry and buildButtons all
    // reach into it.
    m_entry = new RetailEntry(this, RetailKind::Sale);
    m_title = m_entry->title;
    // 收银设置 saves the firm name while the till is open: its title follows.
    FollowFirmName(this, [this] { showFirm(); });
    RetailEntry& e = *m_entry;

    // Each panel gets its own object name so setFontColour can scope its background rule as
    // QFrame#name, keeping that rule off frames nested inside.
    auto* header = named(new QFrame(this), "pnl1");
    auto* entry = named(new QFrame(this), "pnl2");
    auto* side = named(new QFrame(this), "pnl3");
    auto* bottom = named(new QFrame(this), "pnl4");
    m_panels = {header, entry, side, bottom};
    for (QFrame* p : m_panels) {
        p->setFrameShape(QFrame::StyledPanel);
        p->setAutoFillBackground(true);
    }
    buildHeader(header);
    buildEntry(entry);
    // The entry's rescan hook is pointed at the till's own scan, so a rescan the entry starts
    // takes the same path as the search button.
    e.rescan = [this] { searchCode(); };

    e.buildGrid(this);
    e.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lineMenu = named(new QMenu(this), "pm1");
    // Each entry pairs an object name, a caption and a command. The key in a caption is not bound
    // to the action; keys reach their commands through FormKeyDown.
    const struct {
        const char* name;
        const char* caption;
        std::function<void()> fn;
    } menu[] = {{"N1", "修改(F9)", [this] { m_entry->run(RetailAction::Edit); }},
                {"F101", "删除(F10)", [this] { m_entry->run(RetailAction::Delete); }},
                {"F111", "整单作废(F11)", [this] { m_entry->run(RetailAction::Void); }},
                {"N2", "设为赠品", [this] { makeGift(); }},
                {"F121", "满额促销", [this] { promotion(); }}};
    for (const auto& m : menu) {
        QAction* a = m_lineMenu->addAction(QString::fromUtf8(m.caption));
        a->setObjectName(QLatin1String(m.name));
        // fn is captured by copy because the menu array is local and ends with the constructor.
        // Wrapping it in act gives menu entries the same path as the side buttons.
        connect(a, &QAction::triggered, this, [this, fn = m.fn] { m_entry->act(fn); });
    }
    connect(e.grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_lineMenu->popup(m_entry->grid->viewport()->mapToGlobal(at)); });

    buildButtons(side);

    // Totals, last sale and the after-sale switches.
    auto* totals = new QHBoxLayout(bottom);
    e.buildTotals(bottom, totals);
    // Both labels stay at 0 until a settlement returns an outcome.
    m_lastDue = named(new QLabel(QStringLiteral("0"), bottom), "lbl5");
    m_lastChange = named(new QLabel(QStringLiteral("0"), bottom), "lbl6");
    for (QLabel* l : {m_lastDue, m_lastChange}) {
        QFont f = l->font();
        f.setPixelSize(16);
        f.setBold(true);
        l->setFont(f);
        l->setMinimumWidth(70);
    }
    totals->addSpacing(12);
    totals->addWidget(e.caption(QStringLiteral("上笔小计:"), bottom));
    totals->addWidget(m_lastDue);
    totals->addWidget(e.caption(QStringLiteral("上笔找零:"), bottom));
    totals->addWidget(m_lastChange);
    totals->addStretch();
    m_voice = named(new QCheckBox(QStringLiteral("语音报价"), bottom), "cxchckbx2");
    e.buildSwitches(bottom, totals, m_voice);
    // clicked, not toggled, so the setChecked in applySettings does not write the switch back.
    connect(m_voice, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QStringLiteral("YUNYIN"), on, this); });

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_entry->grid, 1);
    middle->addWidget(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(header);
    layout->addWidget(entry);
    layout->addLayout(middle, 1);
    layout->addWidget(bottom);

    // The timer only starts in FormShow and stops in FormClose, so no reminder polls before the
    // form is shown.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmr1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });

    // The display opens when the till is created, as the settings row says.
    try {
        devices::OpenDisplayFromSettings(Db::main());
    } catch (const std::exception&) {
        // An unreadable settings row opens no display; the sale goes on without it.
    }
}

TillScreen::~TillScreen() = default;

Grid* TillScreen::grid() const
{
    // The grid belongs to the entry, which built it in the constructor.
    return m_entry->grid;
}

void TillScreen::buildHeader(QFrame* panel)
{
    RetailEntry& e = *m_entry;
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(6, 4, 6, 4);
    // The entry creates its header boxes first; the two layHeader rows below place them.
    e.buildHeader(panel);
    m_remark = named(new QLineEdit(panel), "cxtxtdt2");
    m_remark->setMinimumWidth(150);
    e.layHeader(g, 0, {{"会员", e.withPicker(e.member, e.memberButton)}, {"卡号", e.card}, {"积分", e.points},
                       {"等级", e.level}, {"折扣", e.discount}});
    e.layHeader(g, 1, {{"价格策略", e.withPicker(e.strategy, e.strategyButton)},
                       {"销售员", e.withPicker(e.salesperson, e.salespersonButton)}, {"摘要", m_remark, 3},
                       {"发生日期", e.date}});
}

void TillScreen::buildEntry(QFrame* panel)
{
    RetailEntry& e = *m_entry;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(6, 4, 6, 4);
    // The code row widgets must exist before the search and add buttons are wired below.
    e.buildCodeRow(panel);
    OnClick(e.search, [this] { m_entry->act([this] { searchCode(); }); });
    OnClick(e.add, [this] { m_entry->act([this] { addPicked(); }); });
    m_unit = named(new QLabel(panel), "lbl8");
    m_unit->setMinimumWidth(30);
    m_convert = named(new QCheckBox(QStringLiteral("换算(F7)"), panel), "chk1");
    // NoFocus keeps Tab and clicks from taking the focus from the quantity and code boxes. The
    // switch is enabled only when a stock pick offers conversion.
    m_convert->setFocusPolicy(Qt::NoFocus);
    connect(m_convert, &QCheckBox::clicked, this, [this] { m_entry->act([this] { switchConversion(); }); });
    m_notice = named(new QLabel(panel), "lbl4");
    m_notice->setAutoFillBackground(true);
    QFont notice = m_notice->font();
    notice.setBold(true);
    m_notice->setFont(notice);
    auto* row = new QHBoxLayout;
    e.layCodeRow(row, m_unit, m_convert);
    v->addLayout(row);
    v->addWidget(m_notice);
}

void TillScreen::buildButtons(QFrame* panel)
{
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(1);
    RetailEntry& e = *m_entry;
    // e is captured by reference, which holds because own runs only within this call. Each button
    // joins e.buttons so setFontColour can style it and the height loop below can size it.
    auto own = [this, panel, v, &e](const char* name, const char* caption, const std::function<void()>& fn) {
        QPushButton* button = PlainButton(panel, name, QString::fromUtf8(caption));
        button->setMinimumWidth(150);
        button->setFocusPolicy(Qt::NoFocus);
        OnClick(button, [this, fn] { m_entry->act(fn); });
        e.buttons << button;
        v->addWidget(button);
        return button;
    };
    m_settle = own("rzbtbtn1", "零售结算(F8)", [this] { settle(); });
    own("RzBitBtn1", "挂单(F2)", [this] { holdBill(); });
    own("RzBitBtn2", "取单(F3)", [this] { recallBill(); });
    // Entry-owned action buttons are slotted between the till's own buttons to keep the column's
    // order.
    e.addActionButtons(panel, v, {RetailAction::Drawer, RetailAction::DayStatistics});
    own("RzBitBtn4", "退货(F6)", [this] { openReturn(); });
    e.addActionButtons(panel, v, {RetailAction::Edit, RetailAction::Delete, RetailAction::Void});
    own("rzbtbtn11", "满额促销", [this] { promotion(); });
    e.addActionButtons(panel, v, {RetailAction::BillQuery, RetailAction::MemberConsumption, RetailAction::MemberTracking});
    own("rzbtbtn10", "会员赠品", [this] { redeemPoints(); });
    own("rzbtbtn6", "收银设置", [this] { openSettings(); });
    own("rzbtbtn12", "日程管理", [this] { OpenByClass(QStringLiteral("Tt_rc"), 1, this); });
    own("btn23", "报时", [this] { speakTime(); });
    // Seventeen commands in a column: compact, so that the till fits a 1366x768 screen with a
    // panel, 零售结算(F8) on top.
    for (QPushButton* b : e.buttons)
        b->setFixedHeight(21);
    m_settle->setFocusPolicy(Qt::TabFocus);  // Enter in an empty code box goes there
    m_settle->setFixedHeight(36);
    QFont f = m_settle->font();
    f.setPixelSize(16);
    f.setBold(true);
    m_settle->setFont(f);
    v->addStretch();
    // Quit is added after the height loop, so it keeps its default height.
    QPushButton* quit = PlainButton(panel, "btn1", QStringLiteral("退出"));
    quit->setFocusPolicy(Qt::TabFocus);  // Tab reaches it; a click leaves the focus in the code box
    OnClick(quit, [this] { close(); });
    e.buttons << quit;
    v->addWidget(quit);
}

// ---------------------------------------------------------------- opening and closing

void TillScreen::FormShow()
{
    // Each showing starts fresh: the notice is hidden, and the conversion switch is off and
    // disabled with its HUANSHUAN setting cleared.
    m_notice->setVisible(false);
    m_convert->setChecked(false);
    m_convert->setEnabled(false);
    Db& db = Db::main();
    WriteSaleSwitch(QStringLiteral("HUANSHUAN"), false, this);
    Guarded(this, [&] {
        // An empty notice means no held lines need mentioning, and the label stays hidden.
        const QString notice = HeldLinesNotice(HeldLineCount(db));
        if (!notice.isEmpty()) {
            m_notice->setText(notice);
            m_notice->setVisible(true);
        }
    });
    // A server that cannot be reached was said once by the read above: the boxes it fills
    // wait for the first scan after it is back.
    m_boxesUnread = db.serverLost();
    // Runs after m_boxesUnread is set, because it uses that flag to choose between the placeholder
    // title and readBoxes.
    applySettings();
    m_entry->date->setDate(Now().date());
    // With the server away, the grid is left unread too; searchCode reloads it once the boxes can
    // be read.
    if (!m_boxesUnread)
        m_entry->reload();
    devices::ShowOnDisplay(DisplayLamp::None, QStringLiteral("0.00"));
    m_entry->focusCode();
    // Reminders are polled from the moment of showing; tick does nothing until this poller exists.
    m_reminders.emplace(Now());
    m_timer->start();
}

void TillScreen::applySettings()
{
    RetailEntry& e = *m_entry;
    const IniFile config = Config();
    e.restoreSwitches();
    // Voice prices are on unless the SALE section says otherwise.
    m_voice->setChecked(config.ReadBool(QStringLiteral("SALE"), QStringLiteral("YUNYIN"), true));
    e.restoreSearchMode();
    if (m_boxesUnread)
        m_title->setText(QStringLiteral("您的单位名称-零售出库单"));
    else
        readBoxes();
    applyColours();
}

bool TillScreen::showFirm()
{
    QString firm;
    // Returns whether the read went through, not whether a name was found. An empty name and a
    // failed read both show the placeholder title.
    const bool read = Guarded(this, [&firm] { firm = ShopFirmName(Db::main()); });
    m_title->setText(firm.isEmpty() ? QStringLiteral("您的单位名称-零售出库单") : firm);
    return read;
}

void TillScreen::readBoxes()
{
    // The boxes stay pending only when the firm read failed and the server is lost. A failed read
    // while the server is reachable does not hold back later reads.
    m_boxesUnread = !showFirm() && Db::main().serverLost();
    if (!m_boxesUnread)
        Guarded(this, [this] { m_entry->strategy->setText(RememberedStrategy(Db::main(), int(PriceStrategyPickerMode::Pos))); });
}

void TillScreen::applyColours()
{
    const IniFile config = Config();
    // setBackground reapplies styles with the old font colour; the setFontColour call that follows
    // then sets the final one.
    setBackground(toColour(ReadPosColour(config, PosColour::Background)));
    setFontColour(toColour(ReadPosColour(config, PosColour::Font)));
}

void TillScreen::setBackground(const QColor& c)
{
    m_background = c;
    // Style sheets carry both colours, so a background change restyles everything through
    // setFontColour, using black until a font colour has been set.
    setFontColour(m_fontColour.isValid() ? m_fontColour : QColor(Qt::black));
}

void TillScreen::setFontColour(const QColor& c)
{
    m_fontColour = c;
    // White stands in until a background has been set, for example when setFontColour is reached
    // from a settings signal first.
    const QColor bg = m_background.isValid() ? m_background : QColor(Qt::white);
    for (QFrame* p : m_panels)
        p->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(p->objectName(), colourCss(bg)));
    const QString both = QStringLiteral("background: %1; color: %2;").arg(colourCss(bg), colourCss(c));
    for (QLabel* l : m_entry->captions)
        l->setStyleSheet(both);
    m_notice->setStyleSheet(both);
    // Buttons get the same colours, plus a fixed border and a pressed shade that do not follow the
    // settings.
    for (QPushButton* b : m_entry->buttons)
        b->setStyleSheet(QStringLiteral("QPushButton { %1 border: 1px solid #8a9bb5; padding: 3px; } "
                                        "QPushButton:pressed { background: #c9d6ea; }")
                             .arg(both));
}

void TillScreen::FormClose()
{
    // The timer stops first, so no reminder can open while the form is closing.
    m_timer->stop();
    m_entry->grid->saveLayout();
    devices::ReleaseDisplay();
}

// ---------------------------------------------------------------- cart

void TillScreen::clearPicked()
{
    // Undoes everything a stock pick set: conversion, quantity, price, picked goods and store,
    // notice and unit label.
    m_convert->setChecked(false);
    m_convert->setEnabled(false);
    WriteSaleSwitch(QStringLiteral("HUANSHUAN"), false, this);
    m_entry->quantity->clear();
    m_entry->price->clear();
    m_entry->pickedGoods.reset();
    m_entry->pickedStore.clear();
    m_notice->clear();
    m_notice->setVisible(false);
    m_unit->setVisible(false);
}

void TillScreen::searchCode()
{
    RetailEntry& e = *m_entry;
    Db& db = Db::main();
    // A pending read is retried on every scan. Scanning is refused until it succeeds, and then the
    // grid is reloaded before going on.
    if (m_boxesUnread) {
        // Said once more while the server stays away; filled once it is back.
        readBoxes();
        if (m_boxesUnread)
            return;
        e.reload();
    }
    if (e.strategyRefused())
        return;
    // Unless the scanner mode adds directly for the chosen search mode, the code opens a stock
    // picker and the cashier finishes with quantity and Add.
    if (!ScanAddsDirectly(ScannerMode(db), e.modes->currentText())) {
        StockPickerInput in;
        in.searchIndex = e.modes->currentIndex();
        in.code = e.code->text().trimmed();
        in.card = e.card->text();
        in.strategy = e.strategy->text();
        const std::optional<StockChoice> c = PickFromStock(StoreStockMode::Pos, in, this);
        // No choice means the picker was cancelled; nothing else changes.
        if (!c)
            return;
        e.pickedGoods = c->goodsid;
        e.pickedStore = c->store;
        m_unit->setText(c->unit);
        m_unit->setVisible(true);
        // With no price from the pick, the box shows 0.
        e.price->setText(c->price.value_or(QStringLiteral("0")));
        m_notice->setText(c->progress);
        m_notice->setVisible(true);
        m_convert->setChecked(false);
        // The switch comes back unchecked and is enabled only for goods that offer conversion.
        m_convert->setEnabled(c->convertible);
        e.quantity->setFocus();
        e.quantity->selectAll();
        return;
    }
    const ScanResult r = ScanIntoCart(db, e.code->text(), e.card->text(), e.strategy->text());
    // NoGoods shows nothing here; only the NoStock and NotForSale outcomes carry a message to
    // show.
    switch (r.status) {
    case ScanResult::NoStock:
    case ScanResult::NotForSale:
        ShowMessage(r.message, this);
        break;
    case ScanResult::NoGoods:
        break;
    case ScanResult::Added:
        devices::ShowOnDisplay(DisplayLamp::UnitPrice, r.displayPrice);
        // The row count before the reload is the index a newly appended line gets: with 3 lines
        // shown, reload(3) selects the fourth.
        e.reload(e.grid->rowCount());
        break;
    }
    // The code stays, selected: the next scan replaces it, Enter adds the same goods again.
    e.focusCode();
}

void TillScreen::addPicked()
{
    RetailEntry& e = *m_entry;
    // Without a pick, goods id 0 is passed and the refusal is left to AddPickedLine and lineAdded;
    // on refusal the pick is kept for another try.
    if (!e.lineAdded(AddPickedLine(Db::main(), e.pickedGoods.value_or(0), e.pickedStore, e.price->text(), e.quantity->text(),
                                   m_convert->isChecked())))
        return;
    const QString price = e.price->text().trimmed();
    // An empty price box shows as 0 on the display.
    devices::ShowOnDisplay(DisplayLamp::UnitPrice, price.isEmpty() ? QStringLiteral("0") : price);
    clearPicked();
    e.code->clear();
    e.focusCode();
    e.reload(e.grid->rowCount());
}

void TillScreen::switchConversion()
{
    // Runs after the switch has already flipped, by click or F7, so isChecked is the state being
    // asked for.
    const int goodsid = m_entry->pickedGoods.value_or(0);
    const std::optional<ConversionView> v =
        goodsid > 0 ? ConversionOf(Db::main(), goodsid, m_entry->strategy->text(), m_convert->isChecked()) : std::nullopt;
    // No conversion view, or no picked goods, turns the switch back off and leaves unit, price and
    // the saved setting as they were.
    if (!v) {
        m_convert->setChecked(false);
        return;
    }
    IniFile config = Config();
    config.WriteBool(QStringLiteral("SALE"), QStringLiteral("HUANSHUAN"), m_convert->isChecked());
    m_unit->setText(v->unit);
    m_entry->price->setText(v->price);
}

void TillScreen::makeGift()
{
    if (!m_entry->hasLines())
        return;
    // The row is taken before the change so the reload keeps the same line selected.
    const int row = m_entry->grid->currentRowIndex();
    MakeGiftLine(Db::main(), m_entry->grid->currentValue(QStringLiteral("ID")).toLongLong());
    m_entry->reload(row);
}

void TillScreen::promotion()
{
    // The promotion dialog works on the cart for the current strategy; afterwards the grid is
    // reloaded at the same row.
    Tt_mecx f(m_entry->strategy->text(), this);
    OpenModal(f);
    m_entry->reload(m_entry->grid->currentRowIndex());
    m_entry->focusCode();
}

// ---------------------------------------------------------------- settle, hold, recall

void TillScreen::settle()
{
    RetailEntry& e = *m_entry;
    // With no lines there is nothing to settle, and no dialog opens.
    if (!e.hasLines())
        return;
    // A line that can sell from nowhere is said before any money is counted, and shown.
    std::optional<CartLineInGroup> inGroup;
    // A failed read stops the settlement.
    if (!Guarded(this, [&] { inGroup = FindCartLineInGroup(Db::main(), ReadCart(Db::main())); }))
        return;
    if (inGroup) {
        ShowMessage(inGroup->message, this);
        // The found row is counted from one, the grid from zero: row 2 selects index 1.
        e.reload(inGroup->row - 1);
        e.focusCode();
        return;
    }
    SettleInput in;
    // The cart as the grid shows it: the posting refuses a cart that changed meanwhile.
    in.shown = e.shownLines();
    // The total as two decimals: an amount of 12.5 is passed as 12.50.
    in.total = FormatFloat(QStringLiteral("0.00"), in.shown.amount);
    in.card = e.card->text();
    in.member = e.member->text();
    in.salesperson = e.salesperson->text();
    in.remark = m_remark->text();
    in.date = e.date->dateOrNull();
    in.printReceipt = e.print->isChecked();
    in.openDrawer = e.drawer->isChecked();
    in.textReceipt = e.textReceipt->isChecked();
    in.dotMatrix = e.dotMatrix->isChecked();
    std::optional<SettleOutcome> done;
    QString uncertain;
    {
        // Gone before the focus comes back: its closing moves the focus itself.
        Tt_lsjs f(in, this);
        OpenModal(f);
        // Outcome and uncertainty are read while the dialog still exists; it is destroyed at the
        // end of the block.
        done = f.outcome();
        uncertain = f.commitUncertain();
    }
    // An outcome fills the last-sale labels and clears the cart and remark; a cancelled dialog
    // keeps them.
    if (done) {
        m_lastDue->setText(done->due);
        m_lastChange->setText(done->change);
        e.clearAfterPosting();
        m_remark->clear();
    }
    if (!uncertain.isEmpty()) {
        Msg(RetailSaleUncertainText(uncertain), QString(), QMessageBox::Warning, QMessageBox::Ok, this);
        // A server still away would only say so once more: the cart stays as shown until the
        // next read.
        if (Db::main().serverLost()) {
            e.focusCode();
            return;
        }
    }
    // Reloads after both a completed and a cancelled settlement, so the grid matches the cart as
    // stored.
    e.reload();
    e.focusCode();
}

void TillScreen::holdBill()
{
    RetailEntry& e = *m_entry;
    Db& db = Db::main();
    // The cart is counted in the database, not in the grid.
    if (CartLineCount(db) == 0)
        return;
    HoldInput in;
    in.card = e.card->text();
    in.strategy = e.strategy->text();
    in.salesperson = e.salesperson->text();
    in.now = Now();
    {
        // The wait window lasts only for the scope of the hold. On failure the message is shown
        // and the cart and boxes stay as they were.
        WaitGuard wait(QStringLiteral("正在挂单数据！请稍候..."));
        try {
            HoldCart(db, in);
        } catch (const std::exception& ex) {
            ShowFailure(QStringLiteral("挂单失败！"), ex, this);
            return;
        }
    }
    // Cleared only after a successful hold.
    e.clearAfterPosting();
    m_remark->clear();
    e.reload();
    e.focusCode();
}

void TillScreen::recallBill()
{
    Tt_sale_gdqd f(
        [this](const RecalledBill& r) {
            // A bill with no member clears the member boxes and sets points and discount to 0, so
            // no earlier member's values carry over.
            if (r.member)
                m_entry->setMember(r.member->member, r.member->hydj, r.member->card, r.member->jf, r.member->djzk);
            else
                m_entry->setMember(QString(), QString(), QString(), QStringLiteral("0"), QStringLiteral("0"));
            m_entry->strategy->setText(r.strategy);
            m_entry->salesperson->setText(r.salesperson);
            m_entry->reload();
        },
        this);
    OpenModal(f);
    // Reloads again after the dialog closes, whether or not a bill was recalled.
    m_entry->reload();
    m_entry->focusCode();
}

// ---------------------------------------------------------------- devices and other screens

void TillScreen::speakTime()
{
    devices::SpeakTime(Now().time());
}

void TillScreen::openReturn()
{
    // The return screen opens only with the right; the grid is reloaded and the focus restored
    // either way.
    if (RightCheck(QStringLiteral("零售退回"), RefusalWording::B, this))
        OpenByClass(QStringLiteral("Tt_sale_ls_th"), 0, this);
    m_entry->reload(m_entry->grid->currentRowIndex());
    m_entry->focusCode();
}

void TillScreen::redeemPoints()
{
    // Checks 会员管理, as the member list's menu entry does.
    RunPointsRedemption(m_entry->card->text(), this);
}

void TillScreen::openSettings()
{
    // The right of the menu entry 基础设置.
    if (!RightCheck(QStringLiteral("基础设置"), RefusalWording::A, this))
        return;
    Tt_jcsz f(this);
    // The colour signals restyle the till while the dialog is open. The connections end when f is
    // destroyed with this scope.
    connect(&f, &Tt_jcsz::backgroundColourChanged, this, [this](const QColor& c) { setBackground(c); });
    connect(&f, &Tt_jcsz::fontColourChanged, this, [this](const QColor& c) { setFontColour(c); });
    OpenModal(f);
    m_entry->focusCode();
}

void TillScreen::tick()
{
    // Each tick also moves the media player to the next clip once the current one has stopped.
    if (devices::MediaPlayerStopped())
        devices::PlayNextClip();
    // Every second since the last tick is looked at once (a late tick loses nothing), and a
    // reminder never opens on top of another.
    // Never inside a posting (its wait window lets the timer run: a reminder would keep the
    // transaction open while it waits for the cashier), nor while the server is away.
    if (!m_reminders || Db::main().inTransaction() || Db::main().serverLost())
        return;
    std::optional<admin::DueReminders> due;
    try {
        // poll is given the current time and decides from its own state which reminders are due.
        due = m_reminders->poll(Db::main(), Now());
    } catch (const std::exception&) {
        return;  // tried again at the next tick; a box every second would help nobody
    }
    // Nothing due means nothing to show this second.
    if (!due)
        return;
    devices::PlayMessageSound();
    ScreenArgs args;
    args.mode = int(admin::ScheduleMode::Reminder);
    // The reminder screen is opened for the window from after to upTo that the poll reported.
    args.period = reports::Period{due->after, due->upTo};
    // If no screen is created, nothing opens, but done still runs below.
    if (const std::unique_ptr<QDialog> reminder = CreateScreen(QStringLiteral("Tt_rc"), this, args))
        OpenModal(*reminder);
    m_entry->giveFocusBack();
    // done runs only after the modal has closed, so the poller is released once per reminder
    // shown.
    m_reminders->done();
}

// ---------------------------------------------------------------- keys

bool TillScreen::FormKeyDown(QKeyEvent* ev)
{
    // The base form's keys come first; the till only sees what it leaves.
    if (Tt_base_1::FormKeyDown(ev))
        return true;
    RetailEntry& e = *m_entry;
    // The picker boxes take Backspace and Enter only from the keyboard.
    if (e.pickerBoxSwallows(ev))
        return true;
    // Line keys for the grid commands are handled by the entry.
    if (e.runLineKey(ev->key()))
        return true;
    std::function<void()> fn;
    switch (ev->key()) {
    case Qt::Key_F2: fn = [this] { holdBill(); }; break;
    case Qt::Key_F3: fn = [this] { recallBill(); }; break;
    case Qt::Key_F4: fn = [&e] { e.run(RetailAction::Drawer); }; break;
    case Qt::Key_F5: fn = [&e] { e.run(RetailAction::DayStatistics); }; break;
    case Qt::Key_F6: fn = [this] { openReturn(); }; break;
    case Qt::Key_F8: fn = [this] { settle(); }; break;
    // F7 is always consumed, even with conversion unavailable, and it flips the switch before
    // switchConversion reads it, as a click would.
    case Qt::Key_F7:
        if (m_convert->isEnabled()) {
            m_convert->setChecked(!m_convert->isChecked());
            e.act([this] { switchConversion(); });
        }
        return true;
    default: break;
    }
    if (fn) {
        e.act(fn);
        return true;
    }
    // Past this point only Enter is handled; any other key goes back to the caller unhandled.
    if (!IsEnter(ev))
        return false;
    auto run = [&e](const std::function<void()>& f) {
        e.act(f);
        return true;
    };
    auto moveTo = [](QWidget* w) {
        w->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->selectAll();
        return true;
    };
    // Enter in the code box scans when there is a code. With an empty box it moves to settlement
    // only when the stored cart has lines, and it is consumed either way.
    if (InFocus(e.code)) {
        if (!e.code->text().trimmed().isEmpty())
            return run([this] { searchCode(); });
        bool lines = false;
        e.act([&] { lines = CartLineCount(Db::main()) > 0; });
        if (lines)
            m_settle->setFocus();
        return true;
    }
    // Enter inside the quantity and price row is handled by the entry.
    if (e.enterMovesAlongTheRow())
        return true;
    if (InFocus(e.add))
        return run([this] { addPicked(); });
    if (InFocus(m_settle))
        return run([this] { settle(); });
    if (InFocus(m_remark) || InFocus(e.date))
        return moveTo(e.code);
    if (InFocus(e.member))
        return run([&e] { e.pickMember(); });
    // An empty strategy or salesperson box opens its picker; a filled one sends the focus back to
    // the code box.
    if (InFocus(e.strategy))
        return e.strategy->text().trimmed().isEmpty() ? run([&e] { e.pickStrategy(); }) : moveTo(e.code);
    if (InFocus(e.salesperson))
        return e.salesperson->text().trimmed().isEmpty() ? run([&e] { e.pickSalesperson(); }) : moveTo(e.code);
    if (InFocus(e.grid))
        return moveTo(e.code);
    // Enter anywhere else is not handled here.
    return false;
}

}  // namespace syt::ui
