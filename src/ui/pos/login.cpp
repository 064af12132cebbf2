/*
 * The retail till screen. It builds the header (member, price strategy, salesperson, remark,
 * date), the code entry row, the cart grid, the side buttons and the totals bar, and routes
 * buttons, menu entries and function keys to their handlers. The cart lives in the database: each
 * change goes through a core call and is followed by reloadCart, which reloads the grid and the
 * totals boxes. A stock pick parks the goods id and store in the hidden lbl2 and lbl3 until 加入零售单
 * adds the line. Settling and recalling run in modal screens; a one-second timer plays clips and
 * raises schedule reminders.
 */
#include "ui/pos/login.h"

#include "core/admin/schedule_list.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/masterdata/stockview.h"
#include "core/pos/cart.h"
#include "core/pos/heldbills.h"
#include "core/pos/possettings.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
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
#include "ui/kit/reportwindow.h"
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
#include "ui/pos/pos_screen.h"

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

// Shown when the till opens and hidden again in FormClose.
const QString kHelpBox = QStringLiteral("POS销售(主要针对零售客户)");
// The config section that holds every till switch read in applySettings and written by the
// checkboxes and radio buttons.
const QString kSale = QStringLiteral("SALE");
// Used as the caption of the Yes/No confirmation boxes.
const QString kYes = QStringLiteral("小提示");

// The search modes of the code box, in combo order.
const QStringList& searchModes()
{
    // The order matters: the combo index is passed to the stock picker as searchIndex, and item 4
    // (按[代号]精确查询) is the digits-only mode named in kSearch.
    static const QStringList modes = {QStringLiteral("按[条码]精确查询"),   QStringLiteral("按[拼音码]模糊查询"),
                                      QStringLiteral("按[品牌品名]模糊查询"), QStringLiteral("按[自编码]精确查询"),
                                      QStringLiteral("按[代号]精确查询"),   QStringLiteral("按[条码]模糊查询"),
                                      QStringLiteral("按[自编码]模糊查询")};
    return modes;
}

// The search mode is remembered in [SALE] CHAXUN; 按[代号]精确查询 takes digits only.
const SearchModeSetting kSearch{.section = QStringLiteral("SALE"), .key = QStringLiteral("CHAXUN"), .digitsItem = 4, .focusCode = false};

// Gives the #rrggbb form used inside the style sheets.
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
    setWindowTitle(QStringLiteral("POS零售出库单"));
    resize(1024, 680);

    m_lbl1 = named(new QLabel(this), "lbl1");
    QFont title = m_lbl1->font();
    title.setPixelSize(22);
    title.setBold(true);
    m_lbl1->setFont(title);
    m_lbl1->setAlignment(Qt::AlignCenter);
    m_lbl1->setStyleSheet(QStringLiteral("color: #1f4e9c;"));

    auto* header = named(new QFrame(this), "pnl1");
    auto* entry = named(new QFrame(this), "pnl2");
    auto* side = named(new QFrame(this), "pnl3");
    auto* bottom = named(new QFrame(this), "pnl4");
    // The four panels are kept so setFontColour can repaint their backgrounds together.
    m_panels = {header, entry, side, bottom};
    for (QFrame* p : m_panels) {
        p->setFrameShape(QFrame::StyledPanel);
        p->setAutoFillBackground(true);
    }
    buildHeader(header);
    buildEntry(entry);

    m_cxgrd1 = named(new Grid(this), "cxgrd1");
    m_cxgrd1->setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 50},
                          {QStringLiteral("品牌/品名"), QStringLiteral("company"), 130},
                          {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},
                          {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 90},
                          {QStringLiteral("色号"), QStringLiteral("jj"), 50},
                          {QStringLiteral("等级"), QStringLiteral("color"), 45},
                          {QStringLiteral("数量"), QStringLiteral("total"), 60, QStringLiteral("0.00")},
                          {QStringLiteral("单位"), QStringLiteral("unit"), 40},
                          {QStringLiteral("销售价"), QStringLiteral("price"), 65, QStringLiteral("0.00")},
                          {QStringLiteral("金额"), QStringLiteral("amount"), 75, QStringLiteral("0.00")},
                          {QStringLiteral("单品折扣"), QStringLiteral("dpzk"), 60},
                          {QStringLiteral("备注"), QStringLiteral("bz"), 110}});
    // Footer items by index: 0 sums the quantities, 1 sums the prices, 2 counts the lines and 3
    // sums the amounts. RefreshCartTotals and rzbtbtn1Click read items 3 and 0, so changing this
    // order changes both.
    m_cxgrd1->setFooterItems({{FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
                              {FooterItem::Sum, QStringLiteral("price"), QStringLiteral("0.00"), QString()},
                              {FooterItem::Count, QString(), QStringLiteral("0"), QStringLiteral("goodsid")},
                              {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")}});
    m_cxgrd1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pm1 = named(new QMenu(this), "pm1");
    // Each menu entry calls the same member function as its side button or function key.
    const struct {
        const char* name;
        const char* caption;
        void (TFrmLogin::*fn)();
    } menu[] = {{"N1", "修改(F9)", &TFrmLogin::rzbtbtn2Click},        {"F101", "删除(F10)", &TFrmLogin::rzbtbtn5Click},
                {"F111", "整单作废(F11)", &TFrmLogin::rzbtbtn4Click}, {"N2", "设为赠品", &TFrmLogin::N2Click},
                {"F121", "满额促销", &TFrmLogin::rzbtbtn11Click}};
    for (const auto& m : menu) {
        QAction* a = m_pm1->addAction(QString::fromUtf8(m.caption));
        a->setObjectName(QLatin1String(m.name));
        const auto fn = m.fn;
        // Menu actions run inside Guarded, as the key paths do.
        connect(a, &QAction::triggered, this, [this, fn] { Guarded(this, [this, fn] { (this->*fn)(); }); });
    }
    connect(m_cxgrd1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_pm1->popup(m_cxgrd1->viewport()->mapToGlobal(at)); });
    // A double click on a line opens the line editor, like F9.
    connect(m_cxgrd1, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { rzbtbtn2Click(); }); });

    buildButtons(side);

    // Totals, last sale and the after-sale switches.
    auto* totals = new QHBoxLayout(bottom);
    // Every caption made here is kept in m_captions so a colour change reaches it.
    auto caption = [this, bottom](const QString& text) {
        auto* l = new QLabel(text, bottom);
        m_captions << l;
        return l;
    };
    // The totals boxes are read-only and never take focus, so Tab and Enter stay in the entry row.
    auto bigBox = [bottom](const char* name) {
        auto* b = named(new QLineEdit(bottom), name);
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAlignment(Qt::AlignRight);
        QFont f = b->font();
        f.setPixelSize(20);
        f.setBold(true);
        b->setFont(f);
        b->setFixedWidth(130);
        return b;
    };
    m_cxtxtdt8 = bigBox("cxtxtdt8");
    m_cxtxtdt9 = bigBox("cxtxtdt9");
    m_cxtxtdt8->setStyleSheet(QStringLiteral("color: #c0392b;"));
    m_lbl5 = named(new QLabel(QStringLiteral("0"), bottom), "lbl5");
    m_lbl6 = named(new QLabel(QStringLiteral("0"), bottom), "lbl6");
    for (QLabel* l : {m_lbl5, m_lbl6}) {
        QFont f = l->font();
        f.setPixelSize(16);
        f.setBold(true);
        l->setFont(f);
        l->setMinimumWidth(70);
    }
    totals->addWidget(caption(QStringLiteral("共计")));
    totals->addWidget(m_cxtxtdt8);
    totals->addWidget(caption(QStringLiteral("品规")));
    totals->addWidget(m_cxtxtdt9);
    totals->addSpacing(12);
    totals->addWidget(caption(QStringLiteral("上笔小计:")));
    totals->addWidget(m_lbl5);
    totals->addWidget(caption(QStringLiteral("上笔找零:")));
    totals->addWidget(m_lbl6);
    totals->addStretch();
    m_cxchckbx1 = named(new QCheckBox(QStringLiteral("打印票据"), bottom), "cxchckbx1");
    m_cxchckbx2 = named(new QCheckBox(QStringLiteral("语音报价"), bottom), "cxchckbx2");
    m_cxchckbx3 = named(new QCheckBox(QStringLiteral("开钱箱"), bottom), "cxchckbx3");
    m_rb1 = named(new QRadioButton(QStringLiteral("POS小票"), bottom), "rb1");
    m_rb2 = named(new QRadioButton(QStringLiteral("针式票据"), bottom), "rb2");
    // The switches never take focus, so clicking one does not pull focus out of the code box.
    for (QWidget* w : std::initializer_list<QWidget*>{m_cxchckbx1, m_cxchckbx2, m_cxchckbx3, m_rb1, m_rb2}) {
        w->setFocusPolicy(Qt::NoFocus);
        totals->addWidget(w);
    }
    // Each click writes its switch to [SALE] at once, under the same keys applySettings reads back
    // at the next show.
    connect(m_cxchckbx1, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QStringLiteral("PINTS"), on, this); });
    connect(m_cxchckbx2, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QStringLiteral("YUNYIN"), on, this); });
    connect(m_cxchckbx3, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QStringLiteral("KAIQIANXIANG"), on, this); });
    // toggled fires for both radio buttons when the choice moves; only the one turned on calls
    // radioChosen, so each change writes once.
    connect(m_rb1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            radioChosen();
    });
    connect(m_rb2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            radioChosen();
    });

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_cxgrd1, 1);
    middle->addWidget(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lbl1);
    layout->addWidget(header);
    layout->addWidget(entry);
    layout->addLayout(middle, 1);
    layout->addWidget(bottom);

    // Started at the end of FormShow and stopped in FormClose.
    m_tmr1 = new QTimer(this);
    m_tmr1->setObjectName(QStringLiteral("tmr1"));
    m_tmr1->setInterval(1000);
    connect(m_tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });

    // The display opens when the till is created, as the settings row says.
    try {
        // Opened once per till, not per show. FormClose releases it, so a second show of the same
        // till has no display.
        devices::OpenDisplayFromSettings(Db::main());
    } catch (const std::exception&) {
        // An unreadable settings row opens no display; the sale goes on without it.
    }
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::buildHeader(QFrame* panel)
{
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(6, 4, 6, 4);
    auto caption = [this, panel](const QString& text) {
        auto* l = new QLabel(text, panel);
        m_captions << l;
        return l;
    };
    auto box = [panel](const char* name, int width) {
        auto* b = named(new QLineEdit(panel), name);
        b->setMinimumWidth(width);
        return b;
    };
    auto pickerButton = [this, panel](const char* name, const QString& hint) {
        QPushButton* b = PosPickerButton(panel, name, hint);
        m_buttons << b;
        return b;
    };
    m_cxtxtdt1 = box("cxtxtdt1", 100);
    // Card, points, level and discount are display only; setMember and memberTextChanged fill
    // them.
    m_cxtxtdt7 = ShownOnly(box("cxtxtdt7", 100));
    m_cxclcdt3 = ShownOnly(box("cxclcdt3", 60));
    m_cxtxtdt6 = ShownOnly(box("cxtxtdt6", 70));
    m_cxclcdt4 = ShownOnly(box("cxclcdt4", 50));
    m_cxtxtdt3 = box("cxtxtdt3", 100);
    m_cxtxtdt5 = box("cxtxtdt5", 90);
    m_cxtxtdt2 = box("cxtxtdt2", 150);
    m_cxdtdt1 = named(new DateBox(panel), "cxdtdt1");
    for (QLineEdit* b : {m_cxtxtdt1, m_cxtxtdt3, m_cxtxtdt5})
        b->setContextMenuPolicy(Qt::NoContextMenu);  // filled by their pickers only
    QPushButton* btn2 = pickerButton("btn2", QStringLiteral("选择会员"));
    QPushButton* btn3 = pickerButton("btn3", QStringLiteral("选择零售策略"));
    QPushButton* btn9 = pickerButton("btn9", QStringLiteral("选择销售员"));
    OnClick(btn2, [this] { btn2Click(); });
    OnClick(btn3, [this] { btn3Click(); });
    OnClick(btn9, [this] { btn9Click(); });
    // Emptying the member box clears its dependent boxes; any non-empty text leaves them as they
    // are.
    connect(m_cxtxtdt1, &QLineEdit::textChanged, this, [this] { memberTextChanged(); });

    auto withButton = [panel](QWidget* w, QPushButton* b) { return WithPosPickerButton(panel, w, b); };
    // c counts grid columns. Row 0 alternates caption and box from column 0 to 9.
    int c = 0;
    g->addWidget(caption(QStringLiteral("会员")), 0, c++);
    g->addWidget(withButton(m_cxtxtdt1, btn2), 0, c++);
    g->addWidget(caption(QStringLiteral("卡号")), 0, c++);
    g->addWidget(m_cxtxtdt7, 0, c++);
    g->addWidget(caption(QStringLiteral("积分")), 0, c++);
    g->addWidget(m_cxclcdt3, 0, c++);
    g->addWidget(caption(QStringLiteral("等级")), 0, c++);
    g->addWidget(m_cxtxtdt6, 0, c++);
    g->addWidget(caption(QStringLiteral("折扣")), 0, c++);
    g->addWidget(m_cxclcdt4, 0, c++);
    c = 0;
    g->addWidget(caption(QStringLiteral("价格策略")), 1, c++);
    g->addWidget(withButton(m_cxtxtdt3, btn3), 1, c++);
    g->addWidget(caption(QStringLiteral("销售员")), 1, c++);
    g->addWidget(withButton(m_cxtxtdt5, btn9), 1, c++);
    g->addWidget(caption(QStringLiteral("摘要")), 1, c++);
    // The remark box starts at column 5 and spans three columns. c is 6 after it, so the two extra
    // steps put the date caption at column 8 and the date at column 9.
    g->addWidget(m_cxtxtdt2, 1, c++, 1, 3);
    c += 2;
    g->addWidget(caption(QStringLiteral("发生日期")), 1, c++);
    g->addWidget(m_cxdtdt1, 1, c++);
}

void TFrmLogin::buildEntry(QFrame* panel)
{
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(6, 4, 6, 4);
    auto* row = new QHBoxLayout;
    auto caption = [this, panel](const QString& text) {
        auto* l = new QLabel(text, panel);
        m_captions << l;
        return l;
    };
    m_cxtxtdt4 = named(new QLineEdit(panel), "cxtxtdt4");
    QFont big = m_cxtxtdt4->font();
    big.setPixelSize(18);
    m_cxtxtdt4->setFont(big);
    m_cxtxtdt4->setMinimumWidth(200);
    auto* btn4 = named(new QPushButton(QStringLiteral("执行查询"), panel), "btn4");
    btn4->setFocusPolicy(Qt::NoFocus);
    btn4->setAutoDefault(false);
    // The search button never takes focus, so Enter in the code box is handled by FormKeyDown and
    // not by the button.
    m_buttons << btn4;
    OnClick(btn4, [this] { btn4Click(); });
    m_cbb1 = named(new QComboBox(panel), "cbb1");
    m_cbb1->addItems(searchModes());
    // Click focus only: the Enter chain in FormKeyDown never lands on the combo.
    m_cbb1->setFocusPolicy(Qt::ClickFocus);
    ConnectSearchMode(m_cbb1, m_cxtxtdt4, kSearch);
    auto numberBox = [panel, &big](const char* name) {
        auto* b = new NumberBox(panel, name);
        b->setFont(big);
        b->setFixedWidth(90);
        b->setAlignment(Qt::AlignRight);
        return b;
    };
    m_cxclcdt1 = numberBox("cxclcdt1");
    m_cxclcdt2 = numberBox("cxclcdt2");
    m_lbl8 = named(new QLabel(panel), "lbl8");
    m_lbl8->setMinimumWidth(30);
    // Stays disabled until a stock pick reports convertible goods; F7 and clicks both run
    // chk1Click.
    m_chk1 = named(new QCheckBox(QStringLiteral("换算(F7)"), panel), "chk1");
    m_chk1->setFocusPolicy(Qt::NoFocus);
    connect(m_chk1, &QCheckBox::clicked, this, [this] { Guarded(this, [this] { chk1Click(); }); });
    m_rzbtbtn7 = named(new QPushButton(QStringLiteral("加入零售单"), panel), "rzbtbtn7");
    m_rzbtbtn7->setAutoDefault(false);
    m_buttons << m_rzbtbtn7;
    OnClick(m_rzbtbtn7, [this] { rzbtbtn7Click(); });
    m_lbl2 = named(new QLabel(panel), "lbl2");
    m_lbl3 = named(new QLabel(panel), "lbl3");
    // Hidden: they carry the picked goods id and store from btn4Click to rzbtbtn7Click, and
    // clearPicked empties them.
    m_lbl2->setVisible(false);
    m_lbl3->setVisible(false);
    // The notice line: the held-lines notice at show time, or the picker's progress text after a
    // pick.
    m_lbl4 = named(new QLabel(panel), "lbl4");
    m_lbl4->setAutoFillBackground(true);
    QFont notice = m_lbl4->font();
    notice.setBold(true);
    m_lbl4->setFont(notice);

    row->addWidget(caption(QStringLiteral("编码")));
    row->addWidget(m_cxtxtdt4, 2);
    row->addWidget(btn4);
    row->addWidget(m_cbb1, 1);
    row->addSpacing(8);
    row->addWidget(caption(QStringLiteral("数量")));
    row->addWidget(m_cxclcdt1);
    row->addWidget(m_lbl8);
    row->addWidget(caption(QStringLiteral("单价")));
    row->addWidget(m_cxclcdt2);
    row->addWidget(m_chk1);
    row->addWidget(m_rzbtbtn7);
    row->addWidget(m_lbl2);
    row->addWidget(m_lbl3);
    v->addLayout(row);
    v->addWidget(m_lbl4);
}

void TFrmLogin::buildButtons(QFrame* panel)
{
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);
    const struct {
        const char* name;
        const char* caption;
        void (TFrmLogin::*fn)();
    } buttons[] = {{"rzbtbtn1", "零售结算(F8)", &TFrmLogin::rzbtbtn1Click},
                   {"RzBitBtn1", "挂单(F2)", &TFrmLogin::RzBitBtn1Click},
                   {"RzBitBtn2", "取单(F3)", &TFrmLogin::RzBitBtn2Click},
                   {"RzBitBtn3", "开钱箱(F4)", &TFrmLogin::RzBitBtn3Click},
                   {"RzBitBtn5", "日统计(F5)", &TFrmLogin::RzBitBtn5Click},
                   {"RzBitBtn4", "退货(F6)", &TFrmLogin::RzBitBtn4Click},
                   {"rzbtbtn2", "修改数量、单价/折扣(F9)", &TFrmLogin::rzbtbtn2Click},
                   {"rzbtbtn5", "删除单行(F10)", &TFrmLogin::rzbtbtn5Click},
                   {"rzbtbtn4", "整单作废(F11)", &TFrmLogin::rzbtbtn4Click},
                   {"rzbtbtn11", "满额促销", &TFrmLogin::rzbtbtn11Click},
                   {"RzBitBtn6", "票据查询", &TFrmLogin::RzBitBtn6Click},
                   {"rzbtbtn9", "会员消费", &TFrmLogin::rzbtbtn9Click},
                   {"rzbtbtn8", "会员跟踪", &TFrmLogin::rzbtbtn8Click},
                   {"rzbtbtn10", "会员赠品", &TFrmLogin::rzbtbtn10Click},
                   {"rzbtbtn6", "收银设置", &TFrmLogin::rzbtbtn6Click},
                   {"rzbtbtn12", "日程管理", &TFrmLogin::rzbtbtn12Click},
                   {"btn23", "报时", &TFrmLogin::btn23Click}};
    // All side buttons are kept out of the focus chain; only rzbtbtn1 is let back in below.
    for (const auto& b : buttons) {
        auto* button = named(new QPushButton(QString::fromUtf8(b.caption), panel), b.name);
        button->setAutoDefault(false);
        button->setMinimumWidth(150);
        button->setFocusPolicy(Qt::NoFocus);
        const auto fn = b.fn;
        OnClick(button, [this, fn] { (this->*fn)(); });
        m_buttons << button;
        v->addWidget(button);
    }
    // Looked up by name after the loop, so the 零售结算(F8) entry must keep the name rzbtbtn1.
    m_rzbtbtn1 = panel->findChild<QPushButton*>(QStringLiteral("rzbtbtn1"));
    m_rzbtbtn1->setFocusPolicy(Qt::TabFocus);  // Enter in an empty code box goes there
    m_rzbtbtn1->setMinimumHeight(40);
    QFont f = m_rzbtbtn1->font();
    f.setPixelSize(16);
    f.setBold(true);
    m_rzbtbtn1->setFont(f);
    v->addStretch();
    auto* quit = named(new QPushButton(QStringLiteral("退出"), panel), "btn1");
    quit->setAutoDefault(false);
    quit->setFocusPolicy(Qt::NoFocus);
    OnClick(quit, [this] { close(); });
    m_buttons << quit;
    v->addWidget(quit);
}

// ---------------------------------------------------------------- opening and closing

void TFrmLogin::FormShow()
{
    // The help box is switched on here and off in FormClose.
    ReportWindow::ShowHelpBox(kHelpBox, {}, true);
    m_lbl4->setVisible(false);
    m_chk1->setChecked(false);
    m_chk1->setEnabled(false);
    Db& db = Db::main();
    // The conversion switch is reset at each show, since no goods are picked yet.
    WriteSaleSwitch(QStringLiteral("HUANSHUAN"), false, this);
    // A failure to count the held lines only leaves the notice hidden.
    Guarded(this, [&] {
        const QString notice = HeldLinesNotice(HeldLineCount(db));
        if (!notice.isEmpty()) {
            m_lbl4->setText(notice);
            m_lbl4->setVisible(true);
        }
    });
    applySettings();
    // The sale date starts at today on every show.
    m_cxdtdt1->setDate(ReportWindow::now().date());
    reloadCart();
    // The customer display starts at 0.00 with no lamp lit.
    devices::ShowOnDisplay(DisplayLamp::None, QStringLiteral("0.00"));
    m_cxtxtdt4->setFocus();
    // Reminders are polled from this moment on; the timer does nothing while m_reminders is empty.
    m_reminders.emplace(ReportWindow::now());
    m_tmr1->start();
}

void TFrmLogin::applySettings()
{
    const IniFile config = Config();
    // Each switch defaults to on when its key is missing from [SALE].
    m_cxchckbx1->setChecked(config.ReadBool(kSale, QStringLiteral("PINTS"), true));
    m_cxchckbx2->setChecked(config.ReadBool(kSale, QStringLiteral("YUNYIN"), true));
    m_cxchckbx3->setChecked(config.ReadBool(kSale, QStringLiteral("KAIQIANXIANG"), true));
    // PINTSDY1 first, then PINTSDY2: POS小票 wins when both are set; neither may be chosen.
    const bool text = config.ReadBool(kSale, QStringLiteral("PINTSDY1"), true);
    const bool dotMatrix = config.ReadBool(kSale, QStringLiteral("PINTSDY2"), true);
    if (text)
        m_rb1->setChecked(true);
    else if (dotMatrix)
        m_rb2->setChecked(true);
    // Restores the remembered search mode; the combo's changes are wired in buildEntry through
    // ConnectSearchMode with the same setting.
    RestoreSearchMode(m_cbb1, m_cxtxtdt4, kSearch);
    const QString firm = FirmName(config);
    // An empty firm name falls back to the stock title.
    m_lbl1->setText(firm.isEmpty() ? QStringLiteral("您的单位名称-零售出库单") : firm);
    // The remembered POS price strategy fills the box; a failure leaves it empty.
    Guarded(this, [this] { m_cxtxtdt3->setText(RememberedStrategy(Db::main(), int(PriceStrategyPickerMode::Pos))); });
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
    // The background is stored first, then both colours are reapplied with the current font
    // colour, black if none is set, because one style sheet carries both.
    m_background = c;
    setFontColour(m_fontColour.isValid() ? m_fontColour : QColor(Qt::black));
}

void TFrmLogin::setFontColour(const QColor& c)
{
    m_fontColour = c;
    // Without a background set yet, white is used.
    const QColor bg = m_background.isValid() ? m_background : QColor(Qt::white);
    for (QFrame* p : m_panels)
        p->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(p->objectName(), colourCss(bg)));
    const QString both = QStringLiteral("background: %1; color: %2;").arg(colourCss(bg), colourCss(c));
    for (QLabel* l : m_captions)
        l->setStyleSheet(both);
    m_lbl4->setStyleSheet(both);
    // Buttons get the same colours plus a border and a pressed shade; their style sheet is rebuilt
    // each time.
    for (QPushButton* b : m_buttons)
        b->setStyleSheet(QStringLiteral("QPushButton { %1 border: 1px solid #8a9bb5; padding: 3px; } "
                                        "QPushButton:pressed { background: #c9d6ea; }")
                             .arg(both));
}

void TFrmLogin::FormClose()
{
    // The timer stops before the display is released, so no tick runs against a closed screen.
    m_tmr1->stop();
    m_cxgrd1->saveLayout();
    ReportWindow::ShowHelpBox(kHelpBox, {}, false);
    devices::ReleaseDisplay();
}

// ---------------------------------------------------------------- cart

void TFrmLogin::reloadCart(int focusRow)
{
    m_cxgrd1->loadStatement(CartSql(), CartParams(Db::main()));
    // A negative focusRow leaves the grid's own row. A larger one is clamped to the last row: with
    // 3 lines, reloadCart(3) after an add that makes 4 selects the new fourth line, and if the
    // scan only raised an existing line's quantity, it selects row 2, the last.
    if (focusRow >= 0 && m_cxgrd1->rowCount() > 0)
        m_cxgrd1->setCurrentRowIndex(qMin(focusRow, m_cxgrd1->rowCount() - 1));
    RefreshCartTotals();
}

void TFrmLogin::RefreshCartTotals()
{
    // Footer items 3 and 0, the amount and quantity sums, feed the 共计 and 品规 boxes.
    ShowFooterTotals(*m_cxgrd1, 3, 0, m_cxtxtdt8, m_cxtxtdt9);
}

bool TFrmLogin::cartHasLines()
{
    // Reloads first, keeping the current row, so handlers act on the cart as the database holds it
    // and not on a stale grid.
    reloadCart(m_cxgrd1->currentRowIndex());
    return m_cxgrd1->rowCount() > 0;
}

void TFrmLogin::clearPicked()
{
    m_chk1->setChecked(false);
    m_chk1->setEnabled(false);
    // Dropping a pick also turns off the remembered conversion switch.
    WriteSaleSwitch(QStringLiteral("HUANSHUAN"), false, this);
    m_cxclcdt1->clear();
    m_cxclcdt2->clear();
    m_lbl2->clear();
    m_lbl3->clear();
    m_lbl4->clear();
    m_lbl4->setVisible(false);
    m_lbl8->setVisible(false);
}

void TFrmLogin::clearSaleHeader()
{
    // The price strategy and the date stay for the next sale; member, remark, salesperson and the
    // totals go.
    m_cxtxtdt8->setText(QStringLiteral("0"));
    m_cxtxtdt9->setText(QStringLiteral("0"));
    m_cxtxtdt1->clear();  // also empties 等级, 卡号, 积分 and 折扣
    m_cxtxtdt2->clear();
    m_cxtxtdt5->clear();
    m_cxtxtdt6->clear();
    m_cxtxtdt7->clear();
    m_cxclcdt3->setText(QStringLiteral("0"));
    m_cxclcdt4->setText(QStringLiteral("0"));
}

void TFrmLogin::setMember(const QString& member, const QString& level, const QString& card, const QString& points,
                          const QString& discount)
{
    m_cxtxtdt1->setText(member);
    m_cxtxtdt6->setText(level);
    m_cxtxtdt7->setText(card);
    m_cxclcdt3->setText(points);
    m_cxclcdt4->setText(discount);
}

void TFrmLogin::memberTextChanged()
{
    // Only an empty or all-blank member clears level, card, points and discount; points and
    // discount go back to 0.
    if (!m_cxtxtdt1->text().trimmed().isEmpty())
        return;
    m_cxtxtdt6->clear();
    m_cxtxtdt7->clear();
    m_cxclcdt3->setText(QStringLiteral("0"));
    m_cxclcdt4->setText(QStringLiteral("0"));
}

void TFrmLogin::btn4Click()
{
    Db& db = Db::main();
    // The price strategy is checked before any search; on refusal the box may be cleared, and it
    // takes focus.
    if (const auto refused = CheckSaleStrategy(db, m_cxtxtdt3->text())) {
        ShowMessage(refused->message, this);
        if (refused->clearBox)
            m_cxtxtdt3->clear();
        m_cxtxtdt3->setFocus();
        return;
    }
    // When the scanner mode does not add directly for the chosen search mode, the stock picker
    // opens and the goods wait in the hidden labels for 加入零售单.
    if (!ScanAddsDirectly(ScannerMode(db), m_cbb1->currentText())) {
        StockPickerInput in;
        in.searchIndex = m_cbb1->currentIndex();
        in.code = m_cxtxtdt4->text().trimmed();
        in.card = m_cxtxtdt7->text();
        in.strategy = m_cxtxtdt3->text();
        const std::optional<StockChoice> c = PickFromStock(StoreStockMode::Pos, in, this);
        if (!c)
            return;
        m_lbl2->setText(QString::number(c->goodsid));
        m_lbl3->setText(c->store);
        m_lbl8->setText(c->unit);
        m_lbl8->setVisible(true);
        // A picked line without a price puts 0 in the price box.
        m_cxclcdt2->setText(c->price.value_or(QStringLiteral("0")));
        m_lbl4->setText(c->progress);
        m_lbl4->setVisible(true);
        m_chk1->setChecked(false);
        // The conversion box is unchecked on every pick and enabled only for convertible goods.
        m_chk1->setEnabled(c->convertible);
        m_cxclcdt1->setFocus();
        m_cxclcdt1->selectAll();
        return;
    }
    // Direct scanning adds the line at once from code, card and strategy; nothing is parked in the
    // hidden labels.
    const ScanResult r = ScanIntoCart(db, m_cxtxtdt4->text(), m_cxtxtdt7->text(), m_cxtxtdt3->text());
    switch (r.status) {
    case ScanResult::NoStock:
    case ScanResult::NotForSale:
        ShowMessage(r.message, this);
        break;
    // No goods found shows nothing here.
    case ScanResult::NoGoods:
        break;
    case ScanResult::Added:
        devices::ShowOnDisplay(DisplayLamp::UnitPrice, r.displayPrice);
        // Passing the old row count selects the added line, or the last line when the scan raised
        // an existing one.
        reloadCart(m_cxgrd1->rowCount());
        break;
    }
    // The code stays, selected: the next scan replaces it, Enter adds the same goods again.
    m_cxtxtdt4->setFocus();
    m_cxtxtdt4->selectAll();
}

void TFrmLogin::rzbtbtn7Click()
{
    Db& db = Db::main();
    // An empty goods label turns into id 0, which the core reports as NothingPicked.
    const AddLineResult r = AddPickedLine(db, m_lbl2->text().toInt(), m_lbl3->text(), m_cxclcdt2->text(),
                                          m_cxclcdt1->text(), m_chk1->isChecked());
    switch (r.status) {
    case AddLineResult::NothingPicked:
        ShowMessage(r.message, this);
        m_cxtxtdt4->setFocus();
        return;
    case AddLineResult::NoGoods:
        ShowMessage(r.message, this);
        // Refreshes the totals only, without reloading the grid.
        RefreshCartTotals();
        return;
    case AddLineResult::BadNumber:
        ShowMessage(r.message, this);
        m_cxclcdt1->setFocus();
        return;
    case AddLineResult::Added:
        break;
    }
    const QString price = m_cxclcdt2->text().trimmed();
    // The display shows the typed price, or 0 when the box is blank.
    devices::ShowOnDisplay(DisplayLamp::UnitPrice, price.isEmpty() ? QStringLiteral("0") : price);
    // The pick is cleared and the code box emptied before the reload, so the next scan starts
    // fresh.
    clearPicked();
    m_cxtxtdt4->clear();
    m_cxtxtdt4->setFocus();
    reloadCart(m_cxgrd1->rowCount());
}

void TFrmLogin::chk1Click()
{
    const int goodsid = m_lbl2->text().toInt();
    // With no goods picked (id 0) no conversion is asked, and the box is unchecked again.
    const std::optional<ConversionView> v =
        goodsid > 0 ? ConversionOf(Db::main(), goodsid, m_cxtxtdt3->text(), m_chk1->isChecked()) : std::nullopt;
    if (!v) {
        m_chk1->setChecked(false);
        return;
    }
    IniFile config = Config();
    // The switch is saved only when a conversion exists; the unit label and price then follow the
    // checked state.
    config.WriteBool(kSale, QStringLiteral("HUANSHUAN"), m_chk1->isChecked());
    m_lbl8->setText(v->unit);
    m_cxclcdt2->setText(v->price);
}

void TFrmLogin::N2Click()
{
    // Gift marking, deleting and editing all act on the current line after cartHasLines has
    // reloaded the cart.
    if (!cartHasLines())
        return;
    const int row = m_cxgrd1->currentRowIndex();
    MakeGiftLine(Db::main(), m_cxgrd1->currentValue(QStringLiteral("ID")).toLongLong());
    reloadCart(row);
}

void TFrmLogin::rzbtbtn5Click()
{
    if (!cartHasLines())
        return;
    const int row = m_cxgrd1->currentRowIndex();
    // The question names the goods from the row's goods field, which is not a shown column.
    const QString goods = m_cxgrd1->currentValue(QStringLiteral("goods")).toString();
    if (Msg(QStringLiteral("确定删除品种:") + goods + QStringLiteral("吗？"), kYes, QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    DeleteCartLine(Db::main(), m_cxgrd1->currentValue(QStringLiteral("ID")).toLongLong());
    reloadCart(row);
}

void TFrmLogin::rzbtbtn4Click()
{
    if (Msg(QStringLiteral("确定作废本次零售单据吗？"), kYes, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // Voids every line of the cart; the header is kept.
    VoidCart(Db::main());
    reloadCart();
}

void TFrmLogin::rzbtbtn2Click()
{
    if (!cartHasLines())
        return;
    const int row = m_cxgrd1->currentRowIndex();
    // The editor gets a callback that reloads the cart at the same row while it is open; the grid
    // is reloaded again when it closes.
    Tt_xg editor(documents::LineEditorMode::Sale, m_cxgrd1->currentValue(QStringLiteral("ID")).toLongLong(),
                 [this, row] { reloadCart(row); }, this, m_cxtxtdt3->text().trimmed());
    OpenModal(editor);
    reloadCart(row);
}

void TFrmLogin::rzbtbtn11Click()
{
    Tt_mecx f(m_cxtxtdt3->text(), this);
    OpenModal(f);
    // The promotion screen may change lines, so the cart is reloaded at the current row.
    reloadCart(m_cxgrd1->currentRowIndex());
    m_cxtxtdt4->setFocus();
}

// ---------------------------------------------------------------- settle, hold, recall

void TFrmLogin::rzbtbtn1Click()
{
    if (!cartHasLines())
        return;
    SettleInput in;
    // The cart as the grid shows it: the posting refuses a cart that changed meanwhile.
    in.shown = posting::ShownLines{m_cxgrd1->rowCount(), m_cxgrd1->footerValue(3).toDouble(), m_cxgrd1->footerValue(0).toDouble()};
    // The total passed to the settle screen is the amount footer formatted with the 0.00 pattern.
    in.total = FormatFloat(QStringLiteral("0.00"), in.shown.amount);
    in.card = m_cxtxtdt7->text();
    in.member = m_cxtxtdt1->text();
    in.salesperson = m_cxtxtdt5->text();
    in.remark = m_cxtxtdt2->text();
    // dateOrNull: an empty date box is passed on as null.
    in.date = m_cxdtdt1->dateOrNull();
    in.printReceipt = m_cxchckbx1->isChecked();
    in.openDrawer = m_cxchckbx3->isChecked();
    in.textReceipt = m_rb1->isChecked();
    in.dotMatrix = m_rb2->isChecked();
    Tt_lsjs f(in, this);
    OpenModal(f);
    // Only a completed settlement has an outcome: last sale total and change are shown and the
    // header is cleared. A cancelled one keeps the header.
    if (const std::optional<SettleOutcome> done = f.outcome()) {
        m_lbl5->setText(done->due);
        m_lbl6->setText(done->change);
        clearSaleHeader();
    }
    // Reloaded in both cases, since a settlement empties the cart.
    reloadCart();
    m_cxtxtdt4->setFocus();
}

void TFrmLogin::RzBitBtn1Click()
{
    Db& db = Db::main();
    // An empty cart is not held, and nothing is shown.
    if (CartLineCount(db) == 0)
        return;
    HoldInput in;
    in.card = m_cxtxtdt7->text();
    in.strategy = m_cxtxtdt3->text();
    in.salesperson = m_cxtxtdt5->text();
    in.now = QDateTime::currentDateTime();
    {
        // The wait window lives only for this block. On failure the header and cart are left as
        // they were.
        WaitGuard wait(QStringLiteral("正在挂单数据！请稍候..."));
        try {
            HoldCart(db, in);
        } catch (const std::exception& e) {
            ShowFailure(QStringLiteral("挂单失败！"), e, this);
            return;
        }
    }
    // After a hold the header is cleared and the cart reloaded.
    clearSaleHeader();
    reloadCart();
    m_cxtxtdt4->setFocus();
}

void TFrmLogin::RzBitBtn2Click()
{
    Tt_sale_gdqd f(
        [this](const RecalledBill& r) {
            // A recalled bill without a member blanks the member fields and puts 0 points and 0
            // discount.
            if (r.member)
                setMember(r.member->member, r.member->hydj, r.member->card, r.member->jf, r.member->djzk);
            else
                setMember(QString(), QString(), QString(), QStringLiteral("0"), QStringLiteral("0"));
            m_cxtxtdt3->setText(r.strategy);
            m_cxtxtdt5->setText(r.salesperson);
            reloadCart();
        },
        this);
    OpenModal(f);
    // The cart is reloaded after the recall screen closes, recalled or not.
    reloadCart();
    m_cxtxtdt4->setFocus();
}

// ---------------------------------------------------------------- devices and other screens

void TFrmLogin::RzBitBtn3Click()
{
    // Opens the drawer at once; no right is checked.
    devices::OpenCashDrawer(Db::main());
}

void TFrmLogin::btn23Click()
{
    devices::SpeakTime(ReportWindow::now().time());
}

void TFrmLogin::RzBitBtn5Click()
{
    // The daily statistics screen opens only with the 零售日统计 right.
    if (RightCheck(QStringLiteral("零售日统计"), RefusalWording::A, this))
        OpenByClass(QStringLiteral("Tt_rxs_ls_detail"), 0, this);
}

void TFrmLogin::RzBitBtn4Click()
{
    if (RightCheck(QStringLiteral("零售退回"), RefusalWording::B, this))
        OpenByClass(QStringLiteral("Tt_sale_ls_th"), 0, this);
    // The cart is reloaded and focus returns to the code box whether or not the return screen was
    // allowed.
    reloadCart(m_cxgrd1->currentRowIndex());
    m_cxtxtdt4->setFocus();
}

void TFrmLogin::RzBitBtn6Click()
{
    OpenBillQuery(2, this);
}

void TFrmLogin::rzbtbtn9Click()
{
    // Member consumption and member tracking each need their own right before their screen opens.
    if (RightCheck(QStringLiteral("会员消费明细"), RefusalWording::B, this))
        OpenByClass(QStringLiteral("Tt_member_xs_detail"), 4, this);
}

void TFrmLogin::rzbtbtn8Click()
{
    if (RightCheck(QStringLiteral("会员跟踪"), RefusalWording::B, this))
        OpenByClass(QStringLiteral("Tt_member_gz"), 2, this);
}

void TFrmLogin::rzbtbtn10Click()
{
    // Checks 会员管理, as the member list's menu entry does.
    RunPointsRedemption(m_cxtxtdt7->text(), this);
}

void TFrmLogin::rzbtbtn6Click()
{
    // The right of the menu entry 基础设置.
    if (!RightCheck(QStringLiteral("基础设置"), RefusalWording::A, this))
        return;
    Tt_jcsz f(this);
    // Colours picked in the settings screen are applied to the till at once, while it is still
    // open.
    connect(&f, &Tt_jcsz::backgroundColourChanged, this, [this](const QColor& c) { setBackground(c); });
    connect(&f, &Tt_jcsz::fontColourChanged, this, [this](const QColor& c) { setFontColour(c); });
    OpenModal(f);
    m_cxtxtdt4->setFocus();
}

void TFrmLogin::rzbtbtn12Click()
{
    OpenByClass(QStringLiteral("Tt_rc"), 1, this);
}

void TFrmLogin::btn2Click()
{
    // The member box text goes to the picker, and a pick fills every member field.
    if (const auto p = PickMember(MemberPickerMode::Pos, m_cxtxtdt1->text(), this))
        setMember(p->member, p->hydj, p->card, p->jf, p->djzk);
}

void TFrmLogin::btn3Click()
{
    // A chosen strategy replaces the box text; cancelling leaves it.
    if (const auto s = PickPriceStrategy(PriceStrategyPickerMode::Pos, this))
        m_cxtxtdt3->setText(s->jgcl);
}

void TFrmLogin::btn9Click()
{
    // Cancelling keeps the salesperson and focus stays where it was.
    const std::optional<QString> name = PickEmployeeName(int(EmployeePickerMode::Pos), this);
    if (!name)
        return;
    m_cxtxtdt5->setText(*name);
    m_cxtxtdt4->setFocus();
}

void TFrmLogin::tmr1Timer()
{
    // When the media player has stopped, the next clip starts.
    if (devices::MediaPlayerStopped())
        devices::PlayNextClip();
    // Every second since the last tick is looked at once (a late tick loses nothing), and a
    // reminder never opens on top of another.
    if (!m_reminders)
        return;
    std::optional<admin::DueReminders> due;
    try {
        // poll is given the current time and returns reminders due since the last look, or
        // nothing.
        due = m_reminders->poll(Db::main(), ReportWindow::now());
    } catch (const std::exception&) {
        return;  // tried again at the next tick; a box every second would help nobody
    }
    if (!due)
        return;
    // A sound plays, then the schedule screen opens in reminder mode over the due period.
    devices::PlayMessageSound();
    ScreenArgs args;
    args.mode = int(admin::ScheduleMode::Reminder);
    args.period = reports::Period{due->after, due->upTo};
    if (const std::unique_ptr<QDialog> reminder = CreateScreen(QStringLiteral("Tt_rc"), this, args))
        OpenModal(*reminder);
    // done is called once the reminder closes, and also when the screen could not be created.
    m_reminders->done();
}

// ---------------------------------------------------------------- switches and keys

void TFrmLogin::radioChosen()
{
    Guarded(this, [this] {
        IniFile config = Config();
        // Both keys are written from the pair, so choosing rb2 stores PINTSDY2 on and PINTSDY1
        // off, and applySettings then picks rb2.
        config.WriteBool(kSale, QStringLiteral("PINTSDY2"), m_rb2->isChecked());
        config.WriteBool(kSale, QStringLiteral("PINTSDY1"), m_rb1->isChecked());
    });
}

bool TFrmLogin::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // The picker boxes take Backspace and Enter only from the keyboard.
    if (PickerBoxSwallows(e, {m_cxtxtdt1, m_cxtxtdt3, m_cxtxtdt5}))
        return true;
    // Each function key maps to the same handler as its side button and runs inside Guarded.
    void (TFrmLogin::*fn)() = nullptr;
    switch (e->key()) {
    case Qt::Key_F2: fn = &TFrmLogin::RzBitBtn1Click; break;
    case Qt::Key_F3: fn = &TFrmLogin::RzBitBtn2Click; break;
    case Qt::Key_F4: fn = &TFrmLogin::RzBitBtn3Click; break;
    case Qt::Key_F5: fn = &TFrmLogin::RzBitBtn5Click; break;
    case Qt::Key_F6: fn = &TFrmLogin::RzBitBtn4Click; break;
    case Qt::Key_F8: fn = &TFrmLogin::rzbtbtn1Click; break;
    case Qt::Key_F9: fn = &TFrmLogin::rzbtbtn2Click; break;
    case Qt::Key_F10: fn = &TFrmLogin::rzbtbtn5Click; break;
    case Qt::Key_F11: fn = &TFrmLogin::rzbtbtn4Click; break;
    case Qt::Key_F7:
        // F7 flips the conversion box only when it is enabled, and the key is consumed either way.
        if (m_chk1->isEnabled()) {
            m_chk1->setChecked(!m_chk1->isChecked());
            Guarded(this, [this] { chk1Click(); });
        }
        return true;
    default: break;
    }
    if (fn) {
        Guarded(this, [this, fn] { (this->*fn)(); });
        return true;
    }
    // Keys other than Enter and the function keys are left to the focused widget.
    if (!IsEnter(e))
        return false;
    auto run = [this](void (TFrmLogin::*f)()) {
        Guarded(this, [this, f] { (this->*f)(); });
        return true;
    };
    auto moveTo = [](QWidget* w) {
        w->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->selectAll();
        return true;
    };
    if (InFocus(m_cxtxtdt4)) {
        // Enter with a code searches. With an empty box, focus moves to 零售结算 only when the cart
        // has lines, and the key is consumed in both cases.
        if (!m_cxtxtdt4->text().trimmed().isEmpty())
            return run(&TFrmLogin::btn4Click);
        bool lines = false;
        Guarded(this, [&] { lines = CartLineCount(Db::main()) > 0; });
        if (lines)
            m_rzbtbtn1->setFocus();
        return true;
    }
    // Enter walks quantity, price, 加入零售单, and on that button it adds the line.
    if (InFocus(m_cxclcdt1))
        return moveTo(m_cxclcdt2);
    if (InFocus(m_cxclcdt2))
        return moveTo(m_rzbtbtn7);
    if (InFocus(m_rzbtbtn7))
        return run(&TFrmLogin::rzbtbtn7Click);
    if (InFocus(m_rzbtbtn1))
        return run(&TFrmLogin::rzbtbtn1Click);
    if (InFocus(m_cxtxtdt2) || InFocus(m_cxdtdt1))
        return moveTo(m_cxtxtdt4);
    // Enter in the member box always opens the member picker.
    if (InFocus(m_cxtxtdt1))
        return run(&TFrmLogin::btn2Click);
    // Enter in an empty strategy or salesperson box opens its picker; with text in it, focus moves
    // to the code box.
    if (InFocus(m_cxtxtdt3))
        return m_cxtxtdt3->text().trimmed().isEmpty() ? run(&TFrmLogin::btn3Click) : moveTo(m_cxtxtdt4);
    if (InFocus(m_cxtxtdt5))
        return m_cxtxtdt5->text().trimmed().isEmpty() ? run(&TFrmLogin::btn9Click) : moveTo(m_cxtxtdt4);
    if (InFocus(m_cxgrd1))
        return moveTo(m_cxtxtdt4);
    return false;
}

}  // namespace syt::ui
