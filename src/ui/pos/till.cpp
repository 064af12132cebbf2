#include "ui/pos/till.h"

#include "core/admin/schedule_list.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/masterdata/stockview.h"
#include "core/pos/cart.h"
#include "core/pos/heldbills.h"
#include "core/pos/possettings.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "devices/voice.h"
#include "ui/kit/datebox.h"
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
    return c.name(QColor::HexRgb);
}

QColor toColour(const Rgb& c)
{
    return QColor(c.red, c.green, c.blue);
}

}  // namespace

TFrmLogin::TFrmLogin(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("FrmLogin"));
    m_entry = new RetailEntry(this, RetailKind::Sale);
    m_lbl1 = m_entry->title;
    RetailEntry& e = *m_entry;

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

    e.buildGrid(this);
    e.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pm1 = named(new QMenu(this), "pm1");
    const struct {
        const char* name;
        const char* caption;
        std::function<void()> fn;
    } menu[] = {{"N1", "修改(F9)", [this] { m_entry->run(RetailAction::Edit); }},
                {"F101", "删除(F10)", [this] { m_entry->run(RetailAction::Delete); }},
                {"F111", "整单作废(F11)", [this] { m_entry->run(RetailAction::Void); }},
                {"N2", "设为赠品", [this] { N2Click(); }},
                {"F121", "满额促销", [this] { rzbtbtn11Click(); }}};
    for (const auto& m : menu) {
        QAction* a = m_pm1->addAction(QString::fromUtf8(m.caption));
        a->setObjectName(QLatin1String(m.name));
        connect(a, &QAction::triggered, this, [this, fn = m.fn] { Guarded(this, fn); });
    }
    connect(e.grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_pm1->popup(m_entry->grid->viewport()->mapToGlobal(at)); });

    buildButtons(side);

    // Totals, last sale and the after-sale switches.
    auto* totals = new QHBoxLayout(bottom);
    e.buildTotals(bottom, totals);
    m_lbl5 = named(new QLabel(QStringLiteral("0"), bottom), "lbl5");
    m_lbl6 = named(new QLabel(QStringLiteral("0"), bottom), "lbl6");
    for (QLabel* l : {m_lbl5, m_lbl6}) {
        QFont f = l->font();
        f.setPixelSize(16);
        f.setBold(true);
        l->setFont(f);
        l->setMinimumWidth(70);
    }
    totals->addSpacing(12);
    totals->addWidget(e.caption(QStringLiteral("上笔小计:"), bottom));
    totals->addWidget(m_lbl5);
    totals->addWidget(e.caption(QStringLiteral("上笔找零:"), bottom));
    totals->addWidget(m_lbl6);
    totals->addStretch();
    m_cxchckbx2 = named(new QCheckBox(QStringLiteral("语音报价"), bottom), "cxchckbx2");
    e.buildSwitches(bottom, totals, m_cxchckbx2);
    connect(m_cxchckbx2, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QStringLiteral("YUNYIN"), on, this); });

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_entry->grid, 1);
    middle->addWidget(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lbl1);
    layout->addWidget(header);
    layout->addWidget(entry);
    layout->addLayout(middle, 1);
    layout->addWidget(bottom);

    m_tmr1 = new QTimer(this);
    m_tmr1->setObjectName(QStringLiteral("tmr1"));
    m_tmr1->setInterval(1000);
    connect(m_tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });

    // The display opens when the till is created, as the settings row says.
    try {
        devices::OpenDisplayFromSettings(Db::main());
    } catch (const std::exception&) {
        // An unreadable settings row opens no display; the sale goes on without it.
    }
}

TFrmLogin::~TFrmLogin() = default;

Grid* TFrmLogin::grid() const
{
    return m_entry->grid;
}

void TFrmLogin::buildHeader(QFrame* panel)
{
    RetailEntry& e = *m_entry;
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(6, 4, 6, 4);
    e.buildHeader(panel);
    m_cxtxtdt2 = named(new QLineEdit(panel), "cxtxtdt2");
    m_cxtxtdt2->setMinimumWidth(150);
    e.layHeader(g, 0, {{"会员", e.withPicker(e.member, e.memberButton)}, {"卡号", e.card}, {"积分", e.points},
                       {"等级", e.level}, {"折扣", e.discount}});
    e.layHeader(g, 1, {{"价格策略", e.withPicker(e.strategy, e.strategyButton)},
                       {"销售员", e.withPicker(e.salesperson, e.salespersonButton)}, {"摘要", m_cxtxtdt2, 3},
                       {"发生日期", e.date}});
}

void TFrmLogin::buildEntry(QFrame* panel)
{
    RetailEntry& e = *m_entry;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(6, 4, 6, 4);
    e.buildCodeRow(panel);
    OnClick(e.search, [this] { btn4Click(); });
    OnClick(e.add, [this] { rzbtbtn7Click(); });
    m_lbl8 = named(new QLabel(panel), "lbl8");
    m_lbl8->setMinimumWidth(30);
    m_chk1 = named(new QCheckBox(QStringLiteral("换算(F7)"), panel), "chk1");
    m_chk1->setFocusPolicy(Qt::NoFocus);
    connect(m_chk1, &QCheckBox::clicked, this, [this] { Guarded(this, [this] { chk1Click(); }); });
    m_lbl4 = named(new QLabel(panel), "lbl4");
    m_lbl4->setAutoFillBackground(true);
    QFont notice = m_lbl4->font();
    notice.setBold(true);
    m_lbl4->setFont(notice);
    auto* row = new QHBoxLayout;
    e.layCodeRow(row, m_lbl8, m_chk1);
    v->addLayout(row);
    v->addWidget(m_lbl4);
}

void TFrmLogin::buildButtons(QFrame* panel)
{
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(1);
    RetailEntry& e = *m_entry;
    auto own = [this, panel, v, &e](const char* name, const char* caption, const std::function<void()>& fn) {
        QPushButton* button = PlainButton(panel, name, QString::fromUtf8(caption));
        button->setMinimumWidth(150);
        button->setFocusPolicy(Qt::NoFocus);
        OnClick(button, fn);
        e.buttons << button;
        v->addWidget(button);
        return button;
    };
    m_rzbtbtn1 = own("rzbtbtn1", "零售结算(F8)", [this] { rzbtbtn1Click(); });
    own("RzBitBtn1", "挂单(F2)", [this] { RzBitBtn1Click(); });
    own("RzBitBtn2", "取单(F3)", [this] { RzBitBtn2Click(); });
    e.addActionButtons(panel, v, {RetailAction::Drawer, RetailAction::DayStatistics});
    own("RzBitBtn4", "退货(F6)", [this] { RzBitBtn4Click(); });
    e.addActionButtons(panel, v, {RetailAction::Edit, RetailAction::Delete, RetailAction::Void});
    own("rzbtbtn11", "满额促销", [this] { rzbtbtn11Click(); });
    e.addActionButtons(panel, v, {RetailAction::BillQuery, RetailAction::MemberConsumption, RetailAction::MemberTracking});
    own("rzbtbtn10", "会员赠品", [this] { rzbtbtn10Click(); });
    own("rzbtbtn6", "收银设置", [this] { rzbtbtn6Click(); });
    own("rzbtbtn12", "日程管理", [this] { OpenByClass(QStringLiteral("Tt_rc"), 1, this); });
    own("btn23", "报时", [this] { btn23Click(); });
    // Seventeen commands in a column: compact, so that the till fits a 1366x768 screen with a
    // panel, 零售结算(F8) on top.
    for (QPushButton* b : e.buttons)
        b->setFixedHeight(21);
    m_rzbtbtn1->setFocusPolicy(Qt::TabFocus);  // Enter in an empty code box goes there
    m_rzbtbtn1->setFixedHeight(36);
    QFont f = m_rzbtbtn1->font();
    f.setPixelSize(16);
    f.setBold(true);
    m_rzbtbtn1->setFont(f);
    v->addStretch();
    QPushButton* quit = PlainButton(panel, "btn1", QStringLiteral("退出"));
    quit->setFocusPolicy(Qt::TabFocus);  // Tab reaches it; a click leaves the focus in the code box
    OnClick(quit, [this] { close(); });
    e.buttons << quit;
    v->addWidget(quit);
}

// ---------------------------------------------------------------- opening and closing

void TFrmLogin::FormShow()
{
    m_lbl4->setVisible(false);
    m_chk1->setChecked(false);
    m_chk1->setEnabled(false);
    Db& db = Db::main();
    WriteSaleSwitch(QStringLiteral("HUANSHUAN"), false, this);
    Guarded(this, [&] {
        const QString notice = HeldLinesNotice(HeldLineCount(db));
        if (!notice.isEmpty()) {
            m_lbl4->setText(notice);
            m_lbl4->setVisible(true);
        }
    });
    applySettings();
    m_entry->date->setDate(Now().date());
    m_entry->reload();
    devices::ShowOnDisplay(DisplayLamp::None, QStringLiteral("0.00"));
    m_entry->focusCode();
    m_reminders.emplace(Now());
    m_tmr1->start();
}

void TFrmLogin::applySettings()
{
    RetailEntry& e = *m_entry;
    const IniFile config = Config();
    e.restoreSwitches();
    m_cxchckbx2->setChecked(config.ReadBool(QStringLiteral("SALE"), QStringLiteral("YUNYIN"), true));
    e.restoreSearchMode();
    QString firm;
    Guarded(this, [&firm] { firm = ShopFirmName(Db::main()); });
    m_lbl1->setText(firm.isEmpty() ? QStringLiteral("您的单位名称-零售出库单") : firm);
    Guarded(this, [this] { m_entry->strategy->setText(RememberedStrategy(Db::main(), int(PriceStrategyPickerMode::Pos))); });
    applyColours();
}

void TFrmLogin::applyColours()
{
    const IniFile config = Config();
    setBackground(toColour(ReadPosColour(config, PosColour::Background)));
    setFontColour(toColour(ReadPosColour(config, PosColour::Font)));
}

void TFrmLogin::setBackground(const QColor& c)
{
    m_background = c;
    setFontColour(m_fontColour.isValid() ? m_fontColour : QColor(Qt::black));
}

void TFrmLogin::setFontColour(const QColor& c)
{
    m_fontColour = c;
    const QColor bg = m_background.isValid() ? m_background : QColor(Qt::white);
    for (QFrame* p : m_panels)
        p->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(p->objectName(), colourCss(bg)));
    const QString both = QStringLiteral("background: %1; color: %2;").arg(colourCss(bg), colourCss(c));
    for (QLabel* l : m_entry->captions)
        l->setStyleSheet(both);
    m_lbl4->setStyleSheet(both);
    for (QPushButton* b : m_entry->buttons)
        b->setStyleSheet(QStringLiteral("QPushButton { %1 border: 1px solid #8a9bb5; padding: 3px; } "
                                        "QPushButton:pressed { background: #c9d6ea; }")
                             .arg(both));
}

void TFrmLogin::FormClose()
{
    m_tmr1->stop();
    m_entry->grid->saveLayout();
    devices::ReleaseDisplay();
}

// ---------------------------------------------------------------- cart

void TFrmLogin::clearPicked()
{
    m_chk1->setChecked(false);
    m_chk1->setEnabled(false);
    WriteSaleSwitch(QStringLiteral("HUANSHUAN"), false, this);
    m_entry->quantity->clear();
    m_entry->price->clear();
    m_entry->lbl2->clear();
    m_entry->lbl3->clear();
    m_lbl4->clear();
    m_lbl4->setVisible(false);
    m_lbl8->setVisible(false);
}

void TFrmLogin::btn4Click()
{
    RetailEntry& e = *m_entry;
    Db& db = Db::main();
    if (const auto refused = CheckSaleStrategy(db, e.strategy->text())) {
        ShowMessage(refused->message, this);
        if (refused->clearBox)
            e.strategy->clear();
        e.strategy->setFocus();
        return;
    }
    if (!ScanAddsDirectly(ScannerMode(db), e.modes->currentText())) {
        StockPickerInput in;
        in.searchIndex = e.modes->currentIndex();
        in.code = e.code->text().trimmed();
        in.card = e.card->text();
        in.strategy = e.strategy->text();
        const std::optional<StockChoice> c = PickFromStock(StoreStockMode::Pos, in, this);
        if (!c)
            return;
        e.lbl2->setText(QString::number(c->goodsid));
        e.lbl3->setText(c->store);
        m_lbl8->setText(c->unit);
        m_lbl8->setVisible(true);
        e.price->setText(c->price.value_or(QStringLiteral("0")));
        m_lbl4->setText(c->progress);
        m_lbl4->setVisible(true);
        m_chk1->setChecked(false);
        m_chk1->setEnabled(c->convertible);
        e.quantity->setFocus();
        e.quantity->selectAll();
        return;
    }
    const ScanResult r = ScanIntoCart(db, e.code->text(), e.card->text(), e.strategy->text());
    switch (r.status) {
    case ScanResult::NoStock:
    case ScanResult::NotForSale:
        ShowMessage(r.message, this);
        break;
    case ScanResult::NoGoods:
        break;
    case ScanResult::Added:
        devices::ShowOnDisplay(DisplayLamp::UnitPrice, r.displayPrice);
        e.reload(e.grid->rowCount());
        break;
    }
    // The code stays, selected: the next scan replaces it, Enter adds the same goods again.
    e.focusCode();
}

void TFrmLogin::rzbtbtn7Click()
{
    RetailEntry& e = *m_entry;
    if (!e.lineAdded(AddPickedLine(Db::main(), e.lbl2->text().toInt(), e.lbl3->text(), e.price->text(), e.quantity->text(),
                                   m_chk1->isChecked())))
        return;
    const QString price = e.price->text().trimmed();
    devices::ShowOnDisplay(DisplayLamp::UnitPrice, price.isEmpty() ? QStringLiteral("0") : price);
    clearPicked();
    e.code->clear();
    e.focusCode();
    e.reload(e.grid->rowCount());
}

void TFrmLogin::chk1Click()
{
    const int goodsid = m_entry->lbl2->text().toInt();
    const std::optional<ConversionView> v =
        goodsid > 0 ? ConversionOf(Db::main(), goodsid, m_entry->strategy->text(), m_chk1->isChecked()) : std::nullopt;
    if (!v) {
        m_chk1->setChecked(false);
        return;
    }
    IniFile config = Config();
    config.WriteBool(QStringLiteral("SALE"), QStringLiteral("HUANSHUAN"), m_chk1->isChecked());
    m_lbl8->setText(v->unit);
    m_entry->price->setText(v->price);
}

void TFrmLogin::N2Click()
{
    if (!m_entry->hasLines())
        return;
    const int row = m_entry->grid->currentRowIndex();
    MakeGiftLine(Db::main(), m_entry->grid->currentValue(QStringLiteral("ID")).toLongLong());
    m_entry->reload(row);
}

void TFrmLogin::rzbtbtn11Click()
{
    Tt_mecx f(m_entry->strategy->text(), this);
    OpenModal(f);
    m_entry->reload(m_entry->grid->currentRowIndex());
    m_entry->focusCode();
}

// ---------------------------------------------------------------- settle, hold, recall

void TFrmLogin::rzbtbtn1Click()
{
    RetailEntry& e = *m_entry;
    if (!e.hasLines())
        return;
    SettleInput in;
    // The cart as the grid shows it: the posting refuses a cart that changed meanwhile.
    in.shown = e.shownLines();
    in.total = FormatFloat(QStringLiteral("0.00"), in.shown.amount);
    in.card = e.card->text();
    in.member = e.member->text();
    in.salesperson = e.salesperson->text();
    in.remark = m_cxtxtdt2->text();
    in.date = e.date->dateOrNull();
    in.printReceipt = e.print->isChecked();
    in.openDrawer = e.drawer->isChecked();
    in.textReceipt = e.textReceipt->isChecked();
    in.dotMatrix = e.dotMatrix->isChecked();
    std::optional<SettleOutcome> done;
    {
        // Gone before the focus comes back: its closing moves the focus itself.
        Tt_lsjs f(in, this);
        OpenModal(f);
        done = f.outcome();
    }
    if (done) {
        m_lbl5->setText(done->due);
        m_lbl6->setText(done->change);
        e.clearAfterPosting();
        m_cxtxtdt2->clear();
    }
    e.reload();
    e.focusCode();
}

void TFrmLogin::RzBitBtn1Click()
{
    RetailEntry& e = *m_entry;
    Db& db = Db::main();
    if (CartLineCount(db) == 0)
        return;
    HoldInput in;
    in.card = e.card->text();
    in.strategy = e.strategy->text();
    in.salesperson = e.salesperson->text();
    in.now = QDateTime::currentDateTime();
    {
        WaitGuard wait(QStringLiteral("正在挂单数据！请稍候..."));
        try {
            HoldCart(db, in);
        } catch (const std::exception& ex) {
            ShowFailure(QStringLiteral("挂单失败！"), ex, this);
            return;
        }
    }
    e.clearAfterPosting();
    m_cxtxtdt2->clear();
    e.reload();
    e.focusCode();
}

void TFrmLogin::RzBitBtn2Click()
{
    Tt_sale_gdqd f(
        [this](const RecalledBill& r) {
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
    m_entry->reload();
    m_entry->focusCode();
}

// ---------------------------------------------------------------- devices and other screens

void TFrmLogin::btn23Click()
{
    devices::SpeakTime(Now().time());
}

void TFrmLogin::RzBitBtn4Click()
{
    if (RightCheck(QStringLiteral("零售退回"), RefusalWording::B, this))
        OpenByClass(QStringLiteral("Tt_sale_ls_th"), 0, this);
    m_entry->reload(m_entry->grid->currentRowIndex());
    m_entry->focusCode();
}

void TFrmLogin::rzbtbtn10Click()
{
    // Checks 会员管理, as the member list's menu entry does.
    RunPointsRedemption(m_entry->card->text(), this);
}

void TFrmLogin::rzbtbtn6Click()
{
    // The right of the menu entry 基础设置.
    if (!RightCheck(QStringLiteral("基础设置"), RefusalWording::A, this))
        return;
    Tt_jcsz f(this);
    connect(&f, &Tt_jcsz::backgroundColourChanged, this, [this](const QColor& c) { setBackground(c); });
    connect(&f, &Tt_jcsz::fontColourChanged, this, [this](const QColor& c) { setFontColour(c); });
    OpenModal(f);
    m_entry->focusCode();
}

void TFrmLogin::tmr1Timer()
{
    if (devices::MediaPlayerStopped())
        devices::PlayNextClip();
    // Every second since the last tick is looked at once (a late tick loses nothing), and a
    // reminder never opens on top of another.
    if (!m_reminders)
        return;
    std::optional<admin::DueReminders> due;
    try {
        due = m_reminders->poll(Db::main(), Now());
    } catch (const std::exception&) {
        return;  // tried again at the next tick; a box every second would help nobody
    }
    if (!due)
        return;
    devices::PlayMessageSound();
    ScreenArgs args;
    args.mode = int(admin::ScheduleMode::Reminder);
    args.period = reports::Period{due->after, due->upTo};
    if (const std::unique_ptr<QDialog> reminder = CreateScreen(QStringLiteral("Tt_rc"), this, args))
        OpenModal(*reminder);
    m_reminders->done();
}

// ---------------------------------------------------------------- keys

bool TFrmLogin::FormKeyDown(QKeyEvent* ev)
{
    if (Tt_base_1::FormKeyDown(ev))
        return true;
    RetailEntry& e = *m_entry;
    // The picker boxes take Backspace and Enter only from the keyboard.
    if (e.pickerBoxSwallows(ev))
        return true;
    if (e.runLineKey(ev->key()))
        return true;
    std::function<void()> fn;
    switch (ev->key()) {
    case Qt::Key_F2: fn = [this] { RzBitBtn1Click(); }; break;
    case Qt::Key_F3: fn = [this] { RzBitBtn2Click(); }; break;
    case Qt::Key_F4: fn = [&e] { e.run(RetailAction::Drawer); }; break;
    case Qt::Key_F5: fn = [&e] { e.run(RetailAction::DayStatistics); }; break;
    case Qt::Key_F6: fn = [this] { RzBitBtn4Click(); }; break;
    case Qt::Key_F8: fn = [this] { rzbtbtn1Click(); }; break;
    case Qt::Key_F7:
        if (m_chk1->isEnabled()) {
            m_chk1->setChecked(!m_chk1->isChecked());
            Guarded(this, [this] { chk1Click(); });
        }
        return true;
    default: break;
    }
    if (fn) {
        Guarded(this, fn);
        return true;
    }
    if (!IsEnter(ev))
        return false;
    auto run = [this](const std::function<void()>& f) {
        Guarded(this, f);
        return true;
    };
    auto moveTo = [](QWidget* w) {
        w->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->selectAll();
        return true;
    };
    if (InFocus(e.code)) {
        if (!e.code->text().trimmed().isEmpty())
            return run([this] { btn4Click(); });
        bool lines = false;
        Guarded(this, [&] { lines = CartLineCount(Db::main()) > 0; });
        if (lines)
            m_rzbtbtn1->setFocus();
        return true;
    }
    if (e.enterMovesAlongTheRow())
        return true;
    if (InFocus(e.add))
        return run([this] { rzbtbtn7Click(); });
    if (InFocus(m_rzbtbtn1))
        return run([this] { rzbtbtn1Click(); });
    if (InFocus(m_cxtxtdt2) || InFocus(e.date))
        return moveTo(e.code);
    if (InFocus(e.member))
        return run([&e] { e.pickMember(); });
    if (InFocus(e.strategy))
        return e.strategy->text().trimmed().isEmpty() ? run([&e] { e.pickStrategy(); }) : moveTo(e.code);
    if (InFocus(e.salesperson))
        return e.salesperson->text().trimmed().isEmpty() ? run([&e] { e.pickSalesperson(); }) : moveTo(e.code);
    if (InFocus(e.grid))
        return moveTo(e.code);
    return false;
}

}  // namespace syt::ui
