/*
 * Builds and runs the main window: seven top menus, a tool bar, a splitter holding the area-button
 * column and the dashboard, a fixed-width query panel on the right, and a six-panel status bar.
 * Menu entries are MenuEntry rows kept in m_entries; each action carries its handler name, and
 * runEntry finds the row, asks the optional right check, then runs it. Area buttons call showArea,
 * which moves and shows the hidden buttons pre-built from MenuButtons as AreaViews places them. A
 * one-second timer refreshes the clock and, through showSession, the operator and database panels,
 * which the database's server watch also refreshes. FormShow reads the reminder switch, runs the
 * login hook and resets the dashboard; screenHelpHook lets module screens swap tip boxes into the
 * help panel.
 */
#include "ui/shell/f_main.h"

#include "core/admin/schedule.h"
#include "core/data/db.h"
#include "core/data/failurekind.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "core/login/login.h"
#include "core/pos/members.h"
#include "core/pos/possettings.h"
#include "core/shell/helpboxes.h"
#include "core/shell/menu.h"
#include "core/shell/session.h"
#include "ui/admin/f_bfhf.h"
#include "ui/admin/f_tcxt.h"
#include "ui/kit/firmname.h"
#include "ui/kit/grid.h"
#include "ui/kit/linklabel.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/program.h"
#include "ui/kit/shellrun.h"
#include "ui/shell/dashboard.h"
#include "ui/shell/f_gyxt.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

namespace syt::ui {

namespace {

// A QPointer becomes null when the window is destroyed, so instance() returns nullptr rather than
// a dangling pointer; each new window overwrites it.
QPointer<Tt_main>& theInstance()
{
    static QPointer<Tt_main> w;
    return w;
}

// Empty until setLoginHook installs one; FormShow then skips the call.
Tt_main::LoginHook& loginHook()
{
    static Tt_main::LoginHook h;
    return h;
}

const QColor kCream(255, 251, 240);

// The default QColor is invalid, so a panel without a colour keeps its inherited palette.
QFrame* panel(QWidget* parent, const char* name, const QColor& color = QColor())
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    if (color.isValid()) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, color);
        f->setPalette(p);
    }
    return f;
}

// A name missing from the menu table shows as its own object name.
QString captionOf(const QString& name)
{
    for (const MenuButton& b : MenuButtons())
        if (b.name == name)
            return b.caption;
    return name;
}

// A dashboard button of the menu table; BuildMainMenu wires it to its entry.
QPushButton* tableButton(QWidget* parent, const QString& name)
{
    auto* b = new QPushButton(captionOf(name), parent);
    b->setObjectName(name);
    // Not an auto-default button, so Enter in the window does not click a dashboard button.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tt_main::Tt_main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Tt_main"));
    theInstance() = this;
    // The quit handler goes through quitWithoutQuestion, skipping closeEvent's question;
    // instance() is checked because the window may already be gone.
    SetQuitHandler([] {
        if (Tt_main* w = instance())
            w->quitWithoutQuestion();
    });
    setWindowTitle(QStringLiteral("石韵通"));
    FollowFirmName(this, [this] { showFirm(); });
    // Maximized below; where no window manager maximizes, the screen's free area.
    resize(1024, 700);
    // The available area leaves out the task bar; without a primary screen the 1024 by 700 size
    // stays.
    if (QScreen* s = QGuiApplication::primaryScreen())
        resize(s->availableGeometry().size());

    // Menu bar with its seven top items; entries come from tables.
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    // m_tops holds the menus in topCaptions order, which topMenu relies on when it maps a caption
    // to its index.
    for (const QString& caption : topCaptions())
        m_tops << menuBar()->addMenu(caption);

    m_toolBar = addToolBar(QStringLiteral("tlb1"));
    m_toolBar->setObjectName(QStringLiteral("tlb1"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    buildCentre();

    // Status bar: operator id, operator, clock, database, support line, empty.
    statusBar()->setObjectName(QStringLiteral("stat1"));
    // Each panel gets its table width plus 6. The clock needs at least its sample text plus 12: a
    // text 130 px wide gives 142, above 120 + 6 = 126, so 142 is used.
    const int widths[6] = {10, 110, 120, 200, 150, 50};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(statusBar());
        l->setObjectName(QStringLiteral("stat1_%1").arg(i));
        // The clock needs its whole text whatever the font.
        const int need = i == 2 ? l->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12 : 0;
        l->setFixedWidth(std::max(widths[i] + 6, need));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        if (i == 0)
            l->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(l);
        m_panels << l;
    }
    // Panel 0 shows "1" until showSession writes the operator's id.
    m_panels[0]->setText(QStringLiteral("1"));

    // An empty handler leaves the action unconnected, an empty caption adds a separator, and only
    // 备份恢复 names a right for m_rightCheck to test.
    addMenuEntries({
        {topCaptions()[0], QStringLiteral("用户登录"), QStringLiteral("N100Click"), QString(), [this] { logIn(); }},
        {topCaptions()[0], QStringLiteral("备份恢复"), QStringLiteral("N107Click"), QStringLiteral("备份恢复"),
         [this] { backupRestore(); }},
        {topCaptions()[6], QStringLiteral("关于系统"), QStringLiteral("N612Click"), QString(), [this] { showAbout(); }},
        {topCaptions()[6], QStringLiteral("使用帮助"), QString(), QString(), {}},
        {topCaptions()[6], QStringLiteral("官方网站"), QStringLiteral("N610Click"), QString(), [this] { openWebsite(); }},
        {topCaptions()[6], QStringLiteral("在线留言"), QStringLiteral("N608Click"), QString(), [this] { leaveMessage(); }},
        {topCaptions()[6], QString(), QString(), QString(), {}},
        {topCaptions()[6], QStringLiteral("计算器"), QStringLiteral("N604Click"), QString(), [this] { openCalculator(); }},
        {topCaptions()[6], QStringLiteral("记事本"), QStringLiteral("N605Click"), QString(), [this] { openNotepad(); }},
        {topCaptions()[6], QString(), QString(), QString(), {}},
        {topCaptions()[6], QStringLiteral("退出系统"), QStringLiteral("N607Click"), QString(), [this] { quitProgram(); }},
    });
    addToolButton(QStringLiteral("btn9"), QStringLiteral("退出"), [this] { quitProgram(); });

    // The clock runs from now on, before and during the login.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("tmr2"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &Tt_main::showClock);
    m_clockTimer->start();
    showClock();

    // A server that went away is shown until it is back: the connection says when it finds
    // it gone (by its socket, without a round trip) and when it has mended itself, which it
    // tries beside this thread, so the window never waits for a server that does not answer.
    Db::main().setServerWatch([this](bool) { showSession(); });

    // Maximizing after the resize makes the available-area size the one restored when the window
    // is un-maximized.
    setWindowState(Qt::WindowMaximized);
}

Tt_main::~Tt_main()
{
    // The watch captures this, so it is cleared before the window goes and the connection no
    // longer calls into it.
    Db::main().setServerWatch({});
}

void Tt_main::buildCentre()
{
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* spl1 = new QSplitter(Qt::Horizontal, central);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setHandleWidth(5);

    // Left column: the area buttons (added by the dashboard).
    m_areaPanel = panel(spl1, "pnl1", kCream);
    m_areaPanel->setMinimumWidth(40);
    auto* left = new QVBoxLayout(m_areaPanel);
    left->setContentsMargins(9, 9, 9, 9);
    left->setSpacing(8);
    QFont areaFont = font();
    areaFont.setBold(true);
    areaFont.setPixelSize(15);
    // The slots are indexed by the same i as AreaViews, so their order must match and AreaViews
    // must hold no more than these five views.
    const QVector<void (Tt_main::*)()> areaSlots = {&Tt_main::purchaseArea, &Tt_main::salesArea, &Tt_main::storageArea,
                                                    &Tt_main::queryArea, &Tt_main::maintenanceArea};
    for (int i = 0; i < AreaViews().size(); ++i) {
        const AreaView& v = AreaViews()[i];
        auto* b = new QPushButton(QStringLiteral("   ") + v.caption, m_areaPanel);
        b->setObjectName(v.button);
        b->setFont(areaFont);
        b->setFixedSize(146, 33);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, areaSlots[i]);
        left->addWidget(b);
    }
    left->addStretch();

    // Dashboard.
    m_dashboard = panel(spl1, "pnl8");
    auto* dash = new QVBoxLayout(m_dashboard);
    dash->setContentsMargins(0, 0, 0, 0);
    dash->setSpacing(0);
    auto* strip = new QFrame(m_dashboard);
    strip->setObjectName(QStringLiteral("bvl1"));
    strip->setFrameShape(QFrame::Panel);
    strip->setFrameShadow(QFrame::Raised);
    strip->setFixedHeight(84);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(34, 12, 12, 12);
    stripRow->setSpacing(24);
    for (const QString& name : FixedStripButtons()) {
        QPushButton* b = tableButton(strip, name);
        b->setMinimumSize(kShortcutWidth, kShortcutHeight);
        stripRow->addWidget(b);
    }
    stripRow->addStretch();
    dash->addWidget(strip);

    m_remindersPanel = panel(m_dashboard, "pnl4");
    auto* reminders = new QVBoxLayout(m_remindersPanel);
    reminders->setContentsMargins(0, 0, 0, 0);
    m_reminderNote = new QLabel(m_remindersPanel);
    m_reminderNote->setObjectName(QStringLiteral("lblReminderError"));
    m_reminderNote->setWordWrap(true);
    m_reminderNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_reminderNote->hide();
    reminders->addWidget(m_reminderNote);
    auto* pages = new QTabWidget(m_remindersPanel);
    pages->setObjectName(QStringLiteral("RzPageControl1"));
    // A grid with no footer items hides its footer; its columns stretch to share the tab's width.
    auto addGrid = [pages](const char* name, const QString& tab, int indicator, const QVector<GridColumn>& cols,
                           const QVector<FooterItem>& footer) {
        auto* g = new Grid(pages);
        g->setObjectName(QLatin1String(name));
        g->setColumns(cols);
        g->setFooterItems(footer);
        g->setFooterVisible(!footer.isEmpty());
        g->setIndicatorWidth(indicator);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        pages->addTab(g, tab);
    };
    // The numeric columns and footer sums are formatted with two decimals.
    const QString f2 = QStringLiteral("0.00");
    addGrid("cxgrd1", QStringLiteral("今日日程安排"), 30,
            {{QStringLiteral("提醒时间"), QStringLiteral("txtime"), 140}, {QStringLiteral("日程安排"), QStringLiteral("bz"), 400}},
            {});
    addGrid("cxgrd2", QStringLiteral("库存下限报警"), 40,
            {{QStringLiteral("自编码"), QStringLiteral("zbtm")}, {QStringLiteral("品牌"), QStringLiteral("company")},
             {QStringLiteral("规格/型号"), QStringLiteral("cc")}, {QStringLiteral("单位"), QStringLiteral("unit")},
             {QStringLiteral("厂家/产地"), QStringLiteral("spec")}, {QStringLiteral("色号"), QStringLiteral("jj")},
             {QStringLiteral("等级"), QStringLiteral("color")}, {QStringLiteral("数量"), QStringLiteral("total"), 80, f2},
             {QStringLiteral("下限"), QStringLiteral("kcxx"), 80, f2}, {QStringLiteral("成本"), QStringLiteral("price"), 80, f2},
             {QStringLiteral("金额"), QStringLiteral("amount"), 80, f2}, {QStringLiteral("备注"), QStringLiteral("bz")}},
            {{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("zbtm")},
             {FooterItem::Sum, QStringLiteral("total"), f2, QStringLiteral("total")},
             {FooterItem::Sum, QStringLiteral("amount"), f2, QStringLiteral("amount")}});
    addGrid("cxgrd3", QStringLiteral("会员生日提醒"), 40,
            {{QStringLiteral("等级"), QStringLiteral("hydj")}, {QStringLiteral("卡号"), QStringLiteral("card")},
             {QStringLiteral("会员"), QStringLiteral("member")}, {QStringLiteral("性别"), QStringLiteral("sex")},
             {QStringLiteral("出生日期"), QStringLiteral("csrq"), 80, QStringLiteral("yyyy-MM-dd")},
             {QStringLiteral("建档日期"), QStringLiteral("jdrq")}, {QStringLiteral("备注"), QStringLiteral("bz")}},
            {{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("member")}});
    reminders->addWidget(pages);
    dash->addWidget(m_remindersPanel, 1);

    m_reportsPanel = panel(m_dashboard, "pnl6");
    auto* reports = new QVBoxLayout(m_reportsPanel);
    reports->setContentsMargins(0, 0, 0, 0);
    auto* scrlbx1 = new QScrollArea(m_reportsPanel);
    scrlbx1->setObjectName(QStringLiteral("scrlbx1"));
    scrlbx1->setWidgetResizable(true);
    scrlbx1->setWidget(new QWidget(scrlbx1));
    reports->addWidget(scrlbx1);
    // Hidden until an area with reports shows it.
    m_reportsPanel->hide();
    dash->addWidget(m_reportsPanel, 1);
    // Takes the room of the hidden panels, so the help panel stays at the bottom.
    dash->addStretch(0);

    m_switchBar = panel(m_dashboard, "pnl5");
    m_switchBar->setFixedHeight(24);
    auto* sw = new QHBoxLayout(m_switchBar);
    sw->setContentsMargins(6, 0, 6, 0);
    m_startupAlarm = new QCheckBox(QStringLiteral("开机报警提醒"), m_switchBar);
    m_startupAlarm->setObjectName(QStringLiteral("chk1"));
    sw->addWidget(m_startupAlarm);
    sw->addStretch();
    // clicked, not toggled: the setChecked in FormShow does not write the setting back.
    connect(m_startupAlarm, &QCheckBox::clicked, this, &Tt_main::startupAlarmClicked);
    dash->addWidget(m_switchBar);

    // Help panel: the module screens' tip boxes cover the fixed box while they are open.
    m_helpPanel = panel(m_dashboard, "pnl3");
    m_helpPanel->setFixedHeight(75);
    auto* help = new QVBoxLayout(m_helpPanel);
    help->setContentsMargins(0, 0, 0, 0);
    auto* fixed = new QGroupBox(m_helpPanel);
    fixed->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* fixedRows = new QVBoxLayout(fixed);
    fixedRows->addWidget(new QLabel(QStringLiteral("简单易用，不懂电脑也可轻松上手"), fixed));
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(new QLabel(QStringLiteral("更多资讯,请访问官方网站:"), fixed));
    auto* makerLink = new LinkLabel(makerPage(), makerPage(), fixed);
    makerLink->setObjectName(QStringLiteral("lbl38"));
    linkRow->addWidget(makerLink);
    linkRow->addStretch();
    fixedRows->addLayout(linkRow);
    help->addWidget(fixed);
    m_fixedHelpBox = fixed;
    // The filter re-fits the overlaid tip boxes whenever the help panel is resized.
    m_helpPanel->installEventFilter(this);
    dash->addWidget(m_helpPanel);

    spl1->addWidget(m_areaPanel);
    spl1->addWidget(m_dashboard);
    spl1->setStretchFactor(1, 1);
    // The area column starts at 164 px; the dashboard takes the rest and all later growth through
    // its stretch factor.
    spl1->setSizes({164, 800});
    row->addWidget(spl1, 1);

    // Right: the query panel.
    m_queryPanel = panel(central, "pnl2");
    m_queryPanel->setFixedWidth(144);
    auto* queryHeading = new QLabel(QStringLiteral("【查询及报表】"), m_queryPanel);
    queryHeading->setObjectName(QStringLiteral("lbl1"));
    // The query panel has no layout: the heading and buttons are placed by absolute position, and
    // showArea moves them.
    queryHeading->setGeometry(kQueryLeft, 20, kQueryWidth, kQueryHeight);
    row->addWidget(m_queryPanel);

    setCentralWidget(central);
    buildDashboardButtons();
}

void Tt_main::buildDashboardButtons()
{
    // Shortcut and query buttons wait hidden until an area button places them.
    for (const MenuButton& b : MenuButtons()) {
        // Fixed strip buttons already exist in the strip, so only the other dashboard buttons are
        // made here, straight on the dashboard without a layout.
        if (b.place == ButtonPlace::Dashboard && !FixedStripButtons().contains(b.name)) {
            QPushButton* btn = tableButton(m_dashboard, b.name);
            // The width fits the caption plus 16 px, never below kShortcutWidth.
            const int need = btn->fontMetrics().horizontalAdvance(b.caption) + 16;
            btn->resize(std::max(kShortcutWidth, need), kShortcutHeight);
            btn->hide();
        } else if (b.place == ButtonPlace::SidePanel) {
            QPushButton* btn = tableButton(m_queryPanel, b.name);
            btn->resize(kQueryWidth, kQueryHeight);
            btn->hide();
        }
    }

    // The report panel: seven headed groups of three columns.
    auto* box = m_reportsPanel->findChild<QScrollArea*>(QStringLiteral("scrlbx1"))->widget();
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(24, 12, 24, 12);
    rows->setSpacing(4);
    QFont headingFont = font();
    headingFont.setBold(true);
    headingFont.setPixelSize(14);
    for (const ReportGroup& g : ReportPanelGroups()) {
        auto* heading = new QLabel(g.heading, box);
        heading->setFont(headingFont);
        rows->addWidget(heading);
        auto* grid = new QGridLayout;
        grid->setContentsMargins(24, 0, 0, 8);
        grid->setHorizontalSpacing(24);
        // Each inner list is one column, so a group's buttons run down and then across; equal
        // column stretch shares the width.
        for (int c = 0; c < g.columns.size(); ++c) {
            for (int r = 0; r < g.columns[c].size(); ++r) {
                QPushButton* btn = tableButton(box, g.columns[c][r]);
                btn->setFlat(true);
                btn->setStyleSheet(QStringLiteral("text-align: left;"));
                grid->addWidget(btn, r, c);
            }
            grid->setColumnStretch(c, 1);
        }
        rows->addLayout(grid);
    }
    rows->addStretch();
}

Tt_main* Tt_main::instance()
{
    return theInstance().data();
}

QString Tt_main::AppVersionText()
{
    return syt::AppVersionText();
}

QString Tt_main::AppVersionCode()
{
    return syt::AppVersionCode();
}

QString Tt_main::productTitle()
{
    return QStringLiteral("澄岫石韵通");
}

QString Tt_main::defaultFirmName()
{
    return QStringLiteral("您的单位名称");
}

QString Tt_main::supportLine()
{
    return QStringLiteral("技术支持:请联系您的软件供应商");
}

QString Tt_main::makerPage()
{
    return QStringLiteral("https://www.example.com/");
}

QString Tt_main::messagePage()
{
    return QStringLiteral("https://www.example.com/liuyan");
}

QStringList Tt_main::topCaptions()
{
    return {QStringLiteral("[A]系统维护"), QStringLiteral("[B]采购业务"), QStringLiteral("[C]销售业务"),
            QStringLiteral("[D]仓储业务"), QStringLiteral("[E]统计查询"), QStringLiteral("[F]财务管理"),
            QStringLiteral("[G]帮助")};
}

QMenu* Tt_main::topMenu(const QString& caption) const
{
    // An unknown caption gives -1 and so no menu.
    const int i = int(topCaptions().indexOf(caption));
    return i >= 0 ? m_tops[i] : nullptr;
}

void Tt_main::addMenuEntries(const QVector<MenuEntry>& entries)
{
    for (const MenuEntry& e : entries) {
        QMenu* menu = topMenu(e.top);
        // An entry whose top menu does not exist is dropped without notice and is not stored.
        if (!menu)
            continue;
        if (e.caption.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(e.caption);
        if (!e.handler.isEmpty()) {
            // The object name drops a trailing "Click": "N100Click" becomes "N100". The full name
            // stays in the handler property for entryAction.
            QString name = e.handler;
            if (name.endsWith(QLatin1String("Click")))
                name.chop(5);
            a->setObjectName(name);
            a->setProperty("handler", e.handler);
            const QString handler = e.handler;
            // The action runs by handler name, so runEntry looks the row up in m_entries when
            // triggered; after clearMenuEntries the name finds nothing.
            connect(a, &QAction::triggered, this,
                    [this, handler] { Guarded(this, [this, handler] { runEntry(handler); }); });
        }
        // Separators and unconnected entries are stored too; with duplicate handlers runEntry uses
        // the first.
        m_entries << e;
    }
}

void Tt_main::clearMenuEntries()
{
    for (QMenu* m : std::as_const(m_tops))
        m->clear();
    m_entries.clear();
}

QAction* Tt_main::entryAction(const QString& handler) const
{
    for (QMenu* m : m_tops) {
        for (QAction* a : m->actions()) {
            if (a->property("handler").toString() == handler)
                return a;
        }
    }
    return nullptr;
}

bool Tt_main::runEntry(const QString& handler)
{
    for (const MenuEntry& e : std::as_const(m_entries)) {
        if (e.handler != handler)
            continue;
        // The right is checked only when the entry names one and a check is installed; a refusal
        // returns false without running.
        if (!e.right.isEmpty() && m_rightCheck && !m_rightCheck(handler, e.right))
            return false;
        // An entry without a run function still counts as found and returns true.
        if (e.run)
            e.run();
        return true;
    }
    return false;
}

void Tt_main::setRightCheck(RightCheck check)
{
    m_rightCheck = std::move(check);
}

QAction* Tt_main::addToolButton(const QString& name, const QString& caption, std::function<void()> run)
{
    QAction* a = m_toolBar->addAction(caption);
    a->setObjectName(name);
    // A button without a run function is added unconnected.
    if (run)
        connect(a, &QAction::triggered, this, [this, run = std::move(run)] { Guarded(this, run); });
    return a;
}

void Tt_main::addToolSeparator()
{
    m_toolBar->addSeparator();
}

void Tt_main::clearToolBar()
{
    m_toolBar->clear();
}

Tt_main::LoginHook Tt_main::setLoginHook(LoginHook hook)
{
    return std::exchange(loginHook(), std::move(hook));
}

void Tt_main::setPanelText(int panel, const QString& text)
{
    // A panel index outside the six is ignored.
    if (panel < 0 || panel >= m_panels.size())
        return;
    QLabel* l = m_panels[panel];
    // Called every second, so an unchanged text costs nothing.
    if (l->text() == text)
        return;
    l->setText(text);
    l->setToolTip(text);
    // A panel grows to its whole text, up to a limit that keeps the bar on a small screen
    // (a long database path shows its start and the rest in the tool tip).
    const int need = std::min(l->fontMetrics().horizontalAdvance(text) + 14, 420);
    if (need > l->width())
        l->setFixedWidth(need);
}

QString Tt_main::panelText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void Tt_main::showSession()
{
    const Session& s = Session::current();
    // Before any login the operator and database panels are left as they are.
    if (!s.loggedIn())
        return;
    setPanelText(0, QString::number(s.userid));
    setPanelText(1, QStringLiteral("操作员:") + s.name);
    const bool lost = Db::main().serverLost();
    // The cause as the last try to reach the server found it (a password changed, the
    // database gone...), read anew every second with the clock.
    const QString cause = lost ? LinkCauseWords(Db::main().serverLostCause()) : QString();
    // A lost server with a known cause shows "（连接已断开：cause）" after the database name; with no
    // cause, only the bracketed notice.
    setPanelText(3, DatabaseDisplayName(s.dbPath.trimmed()) +
                        (!lost ? QString() : cause.isEmpty() ? QStringLiteral("（连接已断开）") : QStringLiteral("（连接已断开：%1）").arg(cause)));
    const QString colour = lost ? QStringLiteral("color: #c00000;") : QString();
    // The style is set only on change, since this runs every second.
    if (m_panels[3]->styleSheet() != colour)
        m_panels[3]->setStyleSheet(colour);
    setPanelText(4, supportLine());
}

void Tt_main::showClock()
{
    setPanelText(2, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // Running showSession with every tick shows a lost or mended server within a second.
    showSession();
}

void Tt_main::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // As in the login dialog, only a show the program asks for runs FormShow; hide and show in
    // logIn relies on this.
    if (!e->spontaneous())
        FormShow();
}

void Tt_main::showFirm()
{
    // The caption's firm: the folder's, and once the shop is open, the shop's where the folder has none.
    QString firm;
    try {
        // A failed read leaves firm empty, so the default firm name is shown.
        firm = pos::ShopFirmName(Db::main());
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("单位名称未能读取"), e);
    }
    setWindowTitle((firm.isEmpty() ? defaultFirmName() : firm) + QStringLiteral("-") + productTitle());
}

void Tt_main::FormShow()
{
    try {
        const IniFile config = Config();
        // Without a config file the panels keep their current visibility; with one, a missing key
        // counts as on.
        if (config.exists()) {
            const bool remind = config.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true);
            m_remindersPanel->setVisible(remind);
            m_switchBar->setVisible(remind);
            m_startupAlarm->setChecked(remind);
        }
        // Called before the hook for the folder's firm, and again after it, once the login has
        // opened the shop.
        showFirm();
        if (loginHook())
            loginHook()(*this);
        showFirm();
        showSession();
        neutralState();
    } catch (const std::exception&) {
        Msg(QStringLiteral("软件启动错误,请重新打开试试,或联系开发商!"), QStringLiteral("提示"), QMessageBox::NoIcon,
            QMessageBox::Ok, this);
    }
}

// Hides everything an area placed and clears the tip-box counts, so the next screen shows start
// from zero.
void Tt_main::neutralState()
{
    // The query panel's heading and buttons.
    for (QWidget* w : m_queryPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->hide();
    // Shortcut buttons sit on the dashboard itself; the fixed ones are in its top strip.
    for (QAbstractButton* b : m_dashboard->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->hide();
    for (QGroupBox* g : m_helpPanel->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (g != m_fixedHelpBox)
            g->hide();
    }
    m_helpShows.clear();
    fitHelpPanel();
    m_reportsPanel->hide();
}

void Tt_main::showArea(int view)
{
    // view is not checked; the five area slots pass 0 to 4.
    const AreaView& v = AreaViews()[view];
    // The reminders come back only with the next login.
    m_remindersPanel->hide();
    m_switchBar->hide();
    for (QAbstractButton* b : m_dashboard->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->hide();
    for (const PlacedButton& p : v.shortcuts) {
        if (auto* b = m_dashboard->findChild<QAbstractButton*>(p.name, Qt::FindDirectChildrenOnly)) {
            b->move(p.left, p.top);
            b->show();
            // Raised so a placed button sits above the dashboard's other children.
            b->raise();
        }
    }
    for (QWidget* w : m_queryPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->hide();
    // Relies on the lbl1 heading buildCentre placed in the query panel.
    m_queryPanel->findChild<QLabel*>(QStringLiteral("lbl1"))->setVisible(v.heading);
    for (const PlacedButton& p : v.queries) {
        if (auto* b = m_queryPanel->findChild<QAbstractButton*>(p.name, Qt::FindDirectChildrenOnly)) {
            b->move(p.left, p.top);
            b->show();
        }
    }
    m_reportsPanel->setVisible(v.reports);
}

void Tt_main::purchaseArea()
{
    showArea(0);
}

void Tt_main::salesArea()
{
    showArea(1);
}

void Tt_main::storageArea()
{
    showArea(2);
}

void Tt_main::queryArea()
{
    showArea(3);
}

void Tt_main::maintenanceArea()
{
    showArea(4);
}

void Tt_main::showHelpBox(const QString& screenKey, bool visible)
{
    // A screen without a tip box leaves the panel unchanged.
    const std::optional<HelpBoxText> known = FindHelpBox(screenKey);
    if (!known)
        return;
    const QString name = known->box;
    auto* box = m_helpPanel->findChild<QGroupBox*>(name, Qt::FindDirectChildrenOnly);
    if (!visible) {
        // A box two open screens share (the level list and its editor) stays for the other.
        if (--m_helpShows[name] > 0)
            return;
        m_helpShows.remove(name);
        if (box)
            box->hide();
        fitHelpPanel();
        return;
    }
    ++m_helpShows[name];
    if (!box) {
        // Each box is made once and reused; its text is set anew on every show.
        box = new QGroupBox(known->caption, m_helpPanel);
        box->setObjectName(name);
        box->setAutoFillBackground(true);  // covers the fixed box behind it
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(9, 2, 9, 4);
        auto* label = new QLabel(box);
        label->setObjectName(name + QStringLiteral("_tips"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(label);
    }
    box->findChild<QLabel*>()->setText(known->tips.join(u'\n'));
    box->show();
    box->raise();
    fitHelpPanel();
}

void Tt_main::fitHelpPanel()
{
    // 75 high, or what the tips in front need.
    int height = 75;
    for (QGroupBox* g : m_helpPanel->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (g != m_fixedHelpBox && !g->isHidden())
            height = std::max(height, g->sizeHint().height());
    }
    m_helpPanel->setFixedHeight(height);
    for (QGroupBox* g : m_helpPanel->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (g != m_fixedHelpBox)
            g->setGeometry(0, 0, m_helpPanel->width(), height);
    }
}

bool Tt_main::eventFilter(QObject* watched, QEvent* event)
{
    // Keeps the overlaid boxes as wide as the panel when it is resized.
    if (watched == m_helpPanel && event->type() == QEvent::Resize)
        fitHelpPanel();
    return QMainWindow::eventFilter(watched, event);
}

std::function<void(const QString&, bool)> Tt_main::screenHelpHook()
{
    // The window is looked up at each call, so a hook kept after the window is gone does nothing.
    return [](const QString& screen, bool visible) {
        if (Tt_main* w = instance())
            w->showHelpBox(screen, visible);
    };
}

void Tt_main::loadReminders(Db& db, const QDate& today)
{
    QStringList failed;
    // Each grid loads on its own; a failure clears that grid and adds its tab and error, so two
    // failures read "提醒读取失败：A：x；B：y".
    auto load = [&](const char* name, const QString& tab, const ListSql& list) {
        // Relies on the grid names buildCentre gave.
        auto* grid = findChild<Grid*>(QLatin1String(name));
        try {
            Query q(db, list.sql);
            q.bind(list.params).exec();
            grid->load(q);
        } catch (const std::exception& e) {
            grid->clear();
            failed << tab + QStringLiteral("：") + QString::fromUtf8(e.what());
        }
    };
    load("cxgrd1", QStringLiteral("今日日程安排"), admin::TodaySchedule(today));
    load("cxgrd2", QStringLiteral("库存下限报警"), admin::LowStockGoods());
    load("cxgrd3", QStringLiteral("会员生日提醒"), pos::MemberBirthdays(today));
    m_reminderNote->setText(failed.isEmpty() ? QString() : QStringLiteral("提醒读取失败：") + failed.join(QStringLiteral("；")));
    m_reminderNote->setVisible(!failed.isEmpty());
}

void Tt_main::startupAlarmClicked(bool checked)
{
    try {
        // A failed write is dropped; the checkbox keeps the state the user gave it.
        Config().WriteBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), checked);
    } catch (const std::exception&) {
        // Not reported: the switch only takes effect at the next login anyway.
    }
}

void Tt_main::closeEvent(QCloseEvent* e)
{
    // Set by quitWithoutQuestion or an earlier confirmed close; the question is skipped.
    if (m_quitting) {
        e->accept();
        return;
    }
    if (Msg(QStringLiteral("您确认退出本软件吗?"), QStringLiteral("退出软件"), QMessageBox::Question,
            QMessageBox::Ok | QMessageBox::Cancel, this)
        != QMessageBox::Ok) {
        e->ignore();
        return;
    }
    // Whatever the exit dialog ends with, the window closes after it.
    Guarded(this, [this] {
        Tt_tcxt exitDialog(this);
        OpenModal(exitDialog);
    });
    // A later close, during shutdown for instance, skips the question.
    m_quitting = true;
    e->accept();
}

void Tt_main::quitWithoutQuestion()
{
    m_quitting = true;
    // close goes through closeEvent, which accepts at once because m_quitting is set.
    close();
}

void Tt_main::logIn()
{
    // Showing the window again runs FormShow: caption, login, neutral dashboard.
    hide();
    show();
}

void Tt_main::backupRestore()
{
    Tt_bfhf screen(this);
    OpenModal(screen);
}

void Tt_main::openCalculator()
{
    StartCalculator(this);
}

void Tt_main::openNotepad()
{
    StartNotepad(this);
}

void Tt_main::quitProgram()
{
    // Goes through closeEvent and its confirmation question.
    close();
}

void Tt_main::leaveMessage()
{
    OpenDocument(messagePage(), this);
}

void Tt_main::openWebsite()
{
    OpenDocument(makerPage(), this);
}

void Tt_main::showAbout()
{
    Tt_gyxt about(this);
    OpenModal(about);
}

}  // namespace syt::ui
