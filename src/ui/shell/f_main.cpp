#include "ui/shell/f_main.h"

#include "core/data/inifile.h"
#include "core/shell/login.h"
#include "core/shell/session.h"
#include "ui/admin/f_bfhf.h"
#include "ui/admin/f_tcxt.h"
#include "ui/kit/grid.h"
#include "ui/kit/linklabel.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/program.h"
#include "ui/kit/shellrun.h"
#include "ui/shell/f_gyxt.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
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

QPointer<Tt_main>& theInstance()
{
    static QPointer<Tt_main> w;
    return w;
}

Tt_main::LoginHook& loginHook()
{
    static Tt_main::LoginHook h;
    return h;
}

const QColor kCream(255, 251, 240);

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


}  // namespace

Tt_main::Tt_main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Tt_main"));
    theInstance() = this;
    SetQuitHandler([] {
        if (Tt_main* w = instance())
            w->quitWithoutQuestion();
    });
    setWindowTitle(QStringLiteral("石韵通"));
    resize(1024, 700);

    // Menu bar with its seven top items; entries come from tables.
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    for (const QString& caption : topCaptions())
        m_tops << menuBar()->addMenu(caption);

    m_tlb1 = addToolBar(QStringLiteral("tlb1"));
    m_tlb1->setObjectName(QStringLiteral("tlb1"));
    m_tlb1->setMovable(false);
    m_tlb1->setToolButtonStyle(Qt::ToolButtonTextOnly);

    buildCentre();

    // Status bar: operator id, operator, clock, database, support line, empty.
    statusBar()->setObjectName(QStringLiteral("stat1"));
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
    m_panels[0]->setText(QStringLiteral("1"));

    addMenuEntries({
        {topCaptions()[0], QStringLiteral("用户登录"), QStringLiteral("N100Click"), QString(), [this] { N100Click(); }},
        {topCaptions()[0], QStringLiteral("备份恢复"), QStringLiteral("N107Click"), QStringLiteral("备份恢复"),
         [this] { N107Click(); }},
        {topCaptions()[6], QStringLiteral("关于系统"), QStringLiteral("N612Click"), QString(), [this] { N612Click(); }},
        {topCaptions()[6], QStringLiteral("使用帮助"), QString(), QString(), {}},
        {topCaptions()[6], QStringLiteral("官方网站"), QStringLiteral("N610Click"), QString(), [this] { N610Click(); }},
        {topCaptions()[6], QStringLiteral("在线留言"), QStringLiteral("N608Click"), QString(), [this] { N608Click(); }},
        {topCaptions()[6], QString(), QString(), QString(), {}},
        {topCaptions()[6], QStringLiteral("计算器"), QStringLiteral("N604Click"), QString(), [this] { N604Click(); }},
        {topCaptions()[6], QStringLiteral("记事本"), QStringLiteral("N605Click"), QString(), [this] { N605Click(); }},
        {topCaptions()[6], QString(), QString(), QString(), {}},
        {topCaptions()[6], QStringLiteral("退出系统"), QStringLiteral("N607Click"), QString(), [this] { N607Click(); }},
    });
    addToolButton(QStringLiteral("btn9"), QStringLiteral("退出"), [this] { N607Click(); });

    // The clock runs from now on, before and during the login.
    m_tmr2 = new QTimer(this);
    m_tmr2->setObjectName(QStringLiteral("tmr2"));
    m_tmr2->setInterval(1000);
    connect(m_tmr2, &QTimer::timeout, this, &Tt_main::tmr2Timer);
    m_tmr2->start();
    tmr2Timer();

    setWindowState(Qt::WindowMaximized);
}

Tt_main::~Tt_main() = default;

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
    m_pnl1 = panel(spl1, "pnl1", kCream);
    m_pnl1->setMinimumWidth(40);
    auto* left = new QVBoxLayout(m_pnl1);
    left->setContentsMargins(9, 9, 9, 9);
    left->addStretch();

    // Dashboard.
    m_pnl8 = panel(spl1, "pnl8");
    auto* dash = new QVBoxLayout(m_pnl8);
    dash->setContentsMargins(0, 0, 0, 0);
    dash->setSpacing(0);
    auto* strip = new QFrame(m_pnl8);
    strip->setObjectName(QStringLiteral("bvl1"));
    strip->setFrameShape(QFrame::Panel);
    strip->setFrameShadow(QFrame::Raised);
    strip->setFixedHeight(84);
    new QHBoxLayout(strip);
    dash->addWidget(strip);

    m_pnl4 = panel(m_pnl8, "pnl4");
    auto* reminders = new QVBoxLayout(m_pnl4);
    reminders->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QTabWidget(m_pnl4);
    pages->setObjectName(QStringLiteral("RzPageControl1"));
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
    dash->addWidget(m_pnl4, 1);

    m_pnl6 = panel(m_pnl8, "pnl6");
    auto* reports = new QVBoxLayout(m_pnl6);
    reports->setContentsMargins(0, 0, 0, 0);
    auto* scrlbx1 = new QScrollArea(m_pnl6);
    scrlbx1->setObjectName(QStringLiteral("scrlbx1"));
    scrlbx1->setWidgetResizable(true);
    scrlbx1->setWidget(new QWidget(scrlbx1));
    reports->addWidget(scrlbx1);
    m_pnl6->hide();
    dash->addWidget(m_pnl6, 1);

    m_pnl5 = panel(m_pnl8, "pnl5");
    m_pnl5->setFixedHeight(24);
    auto* sw = new QHBoxLayout(m_pnl5);
    sw->setContentsMargins(6, 0, 6, 0);
    m_chk1 = new QCheckBox(QStringLiteral("开机报警提醒"), m_pnl5);
    m_chk1->setObjectName(QStringLiteral("chk1"));
    sw->addWidget(m_chk1);
    sw->addStretch();
    connect(m_chk1, &QCheckBox::clicked, this, &Tt_main::chk1Click);
    dash->addWidget(m_pnl5);

    // Help panel: the module screens' tip boxes cover the fixed box while they are open.
    m_pnl3 = panel(m_pnl8, "pnl3");
    m_pnl3->setFixedHeight(75);
    auto* help = new QVBoxLayout(m_pnl3);
    help->setContentsMargins(0, 0, 0, 0);
    auto* fixed = new QGroupBox(m_pnl3);
    fixed->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* fixedRows = new QVBoxLayout(fixed);
    fixedRows->addWidget(new QLabel(QStringLiteral("简单易用，不懂电脑也可轻松上手"), fixed));
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(new QLabel(QStringLiteral("更多资讯,请访问官方网站:"), fixed));
    auto* lbl38 = new LinkLabel(makerPage(), makerPage(), fixed);
    lbl38->setObjectName(QStringLiteral("lbl38"));
    linkRow->addWidget(lbl38);
    linkRow->addStretch();
    fixedRows->addLayout(linkRow);
    help->addWidget(fixed);
    m_fixedHelpBox = fixed;
    dash->addWidget(m_pnl3);

    spl1->addWidget(m_pnl1);
    spl1->addWidget(m_pnl8);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({164, 800});
    row->addWidget(spl1, 1);

    // Right: the query panel.
    m_pnl2 = panel(central, "pnl2");
    m_pnl2->setFixedWidth(144);
    auto* right = new QVBoxLayout(m_pnl2);
    auto* lbl1 = new QLabel(QStringLiteral("【查询及报表】"), m_pnl2);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    right->addWidget(lbl1);
    right->addStretch();
    row->addWidget(m_pnl2);

    setCentralWidget(central);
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
    const int i = int(topCaptions().indexOf(caption));
    return i >= 0 ? m_tops[i] : nullptr;
}

void Tt_main::addMenuEntries(const QVector<MenuEntry>& entries)
{
    for (const MenuEntry& e : entries) {
        QMenu* menu = topMenu(e.top);
        if (!menu)
            continue;
        if (e.caption.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(e.caption);
        if (!e.handler.isEmpty()) {
            QString name = e.handler;
            if (name.endsWith(QLatin1String("Click")))
                name.chop(5);
            a->setObjectName(name);
            a->setProperty("handler", e.handler);
            const QString handler = e.handler;
            connect(a, &QAction::triggered, this,
                    [this, handler] { Guarded(this, [this, handler] { runEntry(handler); }); });
        }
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
        if (!e.right.isEmpty() && m_rightCheck && !m_rightCheck(handler, e.right))
            return false;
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
    QAction* a = m_tlb1->addAction(caption);
    a->setObjectName(name);
    if (run)
        connect(a, &QAction::triggered, this, [this, run = std::move(run)] { Guarded(this, run); });
    return a;
}

void Tt_main::addToolSeparator()
{
    m_tlb1->addSeparator();
}

void Tt_main::clearToolBar()
{
    m_tlb1->clear();
}

Tt_main::LoginHook Tt_main::setLoginHook(LoginHook hook)
{
    return std::exchange(loginHook(), std::move(hook));
}

void Tt_main::setPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setText(text);
}

QString Tt_main::panelText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void Tt_main::showSession()
{
    const Session& s = Session::current();
    if (!s.loggedIn())
        return;
    setPanelText(0, QString::number(s.userid));
    setPanelText(1, QStringLiteral("操作员:") + s.name);
    setPanelText(3, s.dbPath.trimmed());
    setPanelText(4, supportLine());
}

void Tt_main::tmr2Timer()
{
    setPanelText(2, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    showSession();
}

void Tt_main::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void Tt_main::FormShow()
{
    try {
        QString firm;
        const IniFile config = Config();
        if (config.exists()) {
            firm = config.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI")).trimmed();
            const bool remind = config.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true);
            m_pnl4->setVisible(remind);
            m_pnl5->setVisible(remind);
            m_chk1->setChecked(remind);
        }
        if (firm.isEmpty())
            firm = defaultFirmName();
        setWindowTitle(firm + QStringLiteral("-") + productTitle());
        if (loginHook())
            loginHook()(*this);
        showSession();
        neutralState();
    } catch (const std::exception&) {
        Msg(QStringLiteral("软件启动错误,请重新打开试试,或联系开发商!"), QStringLiteral("提示"), QMessageBox::NoIcon,
            QMessageBox::Ok, this);
    }
}

void Tt_main::neutralState()
{
    // The query panel's heading and buttons.
    for (QWidget* w : m_pnl2->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->hide();
    // Shortcut buttons sit on the dashboard itself; the fixed ones are in its top strip.
    for (QAbstractButton* b : m_pnl8->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->hide();
    for (QGroupBox* g : m_pnl3->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (g != m_fixedHelpBox)
            g->hide();
    }
    m_pnl6->hide();
}

void Tt_main::chk1Click(bool checked)
{
    try {
        Config().WriteBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), checked);
    } catch (const std::exception&) {
        // Not reported: the switch only takes effect at the next login anyway.
    }
}

void Tt_main::closeEvent(QCloseEvent* e)
{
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
    m_quitting = true;
    e->accept();
}

void Tt_main::quitWithoutQuestion()
{
    m_quitting = true;
    close();
}

void Tt_main::N100Click()
{
    // Showing the window again runs FormShow: caption, login, neutral dashboard.
    hide();
    show();
}

void Tt_main::N107Click()
{
    Tt_bfhf screen(this);
    OpenModal(screen);
}

void Tt_main::N604Click()
{
    StartCalculator(this);
}

void Tt_main::N605Click()
{
    StartNotepad(this);
}

void Tt_main::N607Click()
{
    close();
}

void Tt_main::N608Click()
{
    OpenDocument(messagePage(), this);
}

void Tt_main::N610Click()
{
    OpenDocument(makerPage(), this);
}

void Tt_main::N612Click()
{
    Tt_gyxt about(this);
    OpenModal(about);
}

}  // namespace syt::ui
