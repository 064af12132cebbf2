#include "ui/kit/reportwindow.h"

#include "core/shell/session.h"
#include "core/util/clock.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/pagedrows.h"
#include "ui/kit/report_print.h"
#include "ui/kit/screens.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/waitwindow.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace syt::ui {

using namespace reports;

namespace {

// The bars' sky blue.
const QColor kSkyBlue(166, 202, 240);

QFrame* bar(QWidget* parent, const QString& name, const QColor& color = QColor())
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    if (color.isValid()) {
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, color);
        f->setPalette(pal);
        f->setAutoFillBackground(true);
    }
    return f;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

// Row numbers drawn as raised cells: a light left edge, dark right and bottom edges, the
// number in black and centred (number and bold on the focused row as the grid's model says).
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        p->save();
        p->fillRect(rect, palette().button());
        p->setPen(palette().color(QPalette::Light));
        p->drawLine(rect.topLeft(), rect.bottomLeft());
        p->setPen(palette().color(QPalette::Dark));
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        QFont f = font();
        const QVariant fv = model() ? model()->headerData(logicalIndex, Qt::Vertical, Qt::FontRole) : QVariant();
        if (fv.canConvert<QFont>())
            f = fv.value<QFont>();
        p->setFont(f);
        p->setPen(Qt::black);
        // The model numbers the rows of data; group rows have no number.
        const QVariant number = model() ? model()->headerData(logicalIndex, Qt::Vertical, Qt::DisplayRole) : QVariant();
        p->drawText(inner, Qt::AlignCenter, number.isValid() ? number.toString() : QString::number(logicalIndex + 1));
        p->restore();
    }
};

// Statements take the period from the request alone: one that binds neither end of it
// lists every date (a supplier's whole history, say).
bool bindsPeriod(const ReportStatement& st, const Period& p)
{
    bool start = false, end = false;
    for (const auto& param : st.params) {
        start = start || param.second == QVariant(p.start);
        end = end || param.second == QVariant(p.end);
    }
    return start && end;
}

QTreeWidgetItem* treeItem(const ClassNode& node)
{
    auto* item = new QTreeWidgetItem(QStringList{node.name});
    for (const ClassNode& c : node.children)
        item->addChild(treeItem(c));
    return item;
}

}  // namespace

QDateTime ReportWindow::now()
{
    return Now();
}

ReportWindow::ReportWindow(const ReportDef& def, const ReportOpen& open, QWidget* parent)
    : Tt_base_1(parent), m_def(def), m_open(open)
{
    // Known by its definition's screen class (the opener, saved layouts), whatever class shows it.
    if (!def.screen.isEmpty())
        SetScreenClassName(*this, def.screen);
    setWindowTitle(def.title);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Toolbar: the title and the buttons on the right.
    auto* bvl1 = bar(this, QStringLiteral("bvl1"));
    bvl1->setFrameShape(QFrame::Panel);
    bvl1->setFrameShadow(QFrame::Raised);
    bvl1->setFixedHeight(42);
    auto* top = new QHBoxLayout(bvl1);
    top->setContentsMargins(8, 2, 8, 2);
    buildToolbar(top);
    root->addWidget(bvl1);

    // Period bar.
    pnl3 = bar(this, QStringLiteral("pnl3"), kSkyBlue);
    auto* pb = new QHBoxLayout(pnl3);
    pb->setContentsMargins(8, 4, 8, 4);
    pb->addWidget(new QLabel(QStringLiteral("起止时间:"), pnl3));
    cbb1 = new QComboBox(pnl3);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->addItems(PeriodPresetNames());
    pb->addWidget(cbb1);
    pb->addWidget(new QLabel(QStringLiteral("起始"), pnl3));
    dtp1 = new DateBox(pnl3);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    pb->addWidget(dtp1);
    pb->addWidget(new QLabel(QStringLiteral("终止"), pnl3));
    dtp2 = new DateBox(pnl3);
    dtp2->setObjectName(QStringLiteral("dtp2"));
    pb->addWidget(dtp2);
    btn8 = button(this, QStringLiteral("btn8"), QStringLiteral("查询"));
    btn8->setFlat(false);
    if (def.kind == ReportKind::Summary)
        pb->addWidget(btn8);
    pb->addStretch(1);
    root->addWidget(pnl3);

    // Search bar of the detail reports.
    if (def.kind == ReportKind::Detail) {
        pnl5 = bar(this, QStringLiteral("pnl5"), kSkyBlue);
        auto* sb = new QHBoxLayout(pnl5);
        sb->setContentsMargins(8, 4, 8, 4);
        lbl5 = new QLabel(def.searchLabel, pnl5);
        lbl5->setObjectName(QStringLiteral("lbl5"));
        sb->addWidget(lbl5);
        cbb2 = new QComboBox(pnl5);
        cbb2->setObjectName(QStringLiteral("cbb2"));
        cbb2->setEditable(true);
        cbb2->setInsertPolicy(QComboBox::NoInsert);
        for (const SearchKey& k : def.searchKeys)
            cbb2->addItem(k.caption);
        sb->addWidget(cbb2);
        rb1 = new QRadioButton(QStringLiteral("模糊查询"), pnl5);
        rb1->setObjectName(QStringLiteral("rb1"));
        rb1->setChecked(true);
        rb2 = new QRadioButton(QStringLiteral("精确查询"), pnl5);
        rb2->setObjectName(QStringLiteral("rb2"));
        sb->addWidget(rb1);
        sb->addWidget(rb2);
        lbl4 = new QLabel(QStringLiteral("编码"), pnl5);
        lbl4->setObjectName(QStringLiteral("lbl4"));
        sb->addWidget(lbl4);
        cxtxtdt1 = new QLineEdit(pnl5);
        cxtxtdt1->setObjectName(QStringLiteral("cxtxtdt1"));
        QFont big = screenFont();
        big.setPixelSize(19);
        cxtxtdt1->setFont(big);
        sb->addWidget(cxtxtdt1, 1);
        btn8->setParent(pnl5);
        sb->addWidget(btn8);
        root->addWidget(pnl5);
        connect(cbb2, &QComboBox::activated, this, [this](int) { cbb2Change(); });
        connect(cbb2->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { cbb2Change(); });
    }

    // Class tree and grid.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    if (def.classTree != ClassTreeKind::None) {
        tv1 = new QTreeWidget(this);
        tv1->setObjectName(QStringLiteral("tv1"));
        tv1->setHeaderHidden(true);
        tv1->setFixedWidth(150);
        tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        body->addWidget(tv1);
        connect(tv1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { tv1Click(item); });
    }
    cxgrd1 = m_grid = new Grid(this);
    cxgrd1->setObjectName(QStringLiteral("cxgrd1"));
    auto* rowNumbers = new RowNumberHeader(cxgrd1);
    rowNumbers->setSectionResizeMode(QHeaderView::Fixed);
    rowNumbers->setDefaultAlignment(Qt::AlignCenter);
    rowNumbers->setHighlightSections(false);
    rowNumbers->setSectionsClickable(false);
    // A model of its own keeps the header off the grid's selection: the header resets its
    // selection on every reload, after the grid has focused the first row.
    rowNumbers->setModel(cxgrd1->model());
    cxgrd1->setVerticalHeader(rowNumbers);
    cxgrd1->setIndicatorWidth(def.indicatorWidth);
    QVector<GridColumn> cols;
    for (const ReportColumn& c : def.columns)
        cols.push_back({c.caption, c.field, c.width, c.format, c.merge});
    cxgrd1->setColumns(cols);
    auto footerItems = [](const QVector<ReportFooterItem>& items) {
        QVector<FooterItem> out;
        for (const ReportFooterItem& f : items)
            out.push_back({f.kind == ReportFooterItem::Count ? FooterItem::Count : FooterItem::Sum, f.field, f.format,
                           f.column});
        return out;
    };
    cxgrd1->setFooterItems(footerItems(def.footer));
    if (!def.grouping.field.isEmpty())
        cxgrd1->setGrouping({def.grouping.caption, def.grouping.field, footerItems(def.grouping.sums)});
    body->addWidget(cxgrd1, 1);
    root->addLayout(body, 1);
    connect(cxgrd1, &Grid::gridDoubleClicked, this, [this] { gridDoubleClick(); });

    // Bottom bar.
    auto* pnl2 = bar(this, QStringLiteral("pnl2"));
    auto* bb = new QHBoxLayout(pnl2);
    bb->setContentsMargins(8, 4, 8, 4);
    bb->addStretch(1);
    btn9 = button(pnl2, QStringLiteral("btn9"), QStringLiteral("退出"));
    btn9->setFlat(false);
    bb->addWidget(btn9);
    root->addWidget(pnl2);

    connect(cbb1, &QComboBox::currentIndexChanged, this, [this](int i) { cbb1PropertiesChange(i); });
    connect(btn8, &QPushButton::clicked, this, [this] { btn8Click(); });
    connect(btn9, &QPushButton::clicked, this, [this] { close(); });
    setPeriod(TodayPeriod(now()));
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::buildToolbar(QHBoxLayout* top)
{
    cxlbl5 = new QLabel(m_def.title, this);
    cxlbl5->setObjectName(QStringLiteral("cxlbl5"));
    QFont f = screenFont();
    f.setPixelSize(21);
    f.setBold(true);
    f.setUnderline(true);
    cxlbl5->setFont(f);
    QPalette pal = cxlbl5->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    cxlbl5->setPalette(pal);
    top->addWidget(cxlbl5);
    top->addStretch(1);
    m_tools = new QHBoxLayout;
    top->addLayout(m_tools);
    btn14 = button(this, QStringLiteral("btn14"), QStringLiteral("导出"));
    btn13 = button(this, QStringLiteral("btn13"), QStringLiteral("打印"));
    btn12 = button(this, QStringLiteral("btn12"), QStringLiteral("计算"));
    btn10 = button(this, QStringLiteral("btn10"), QStringLiteral("帮助"));
    for (QPushButton* b : {btn14, btn13, btn12, btn10})
        top->addWidget(b);
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    AddReportTemplateMenu(
        pm1, m_def.templateName, [this] { return GridRows(*cxgrd1); }, [this] { return reportValues(); }, this,
        m_def.designEntry, m_def.printEntry, m_def.templateFile);
    connect(btn14, &QPushButton::clicked, this, [this] { btn14Click(); });
    connect(btn13, &QPushButton::clicked, this, [this] { btn13Click(); });
    connect(btn12, &QPushButton::clicked, this, [] { StartCalculator(); });
    connect(btn10, &QPushButton::clicked, this, [] { OpenHelp(); });
}

QPushButton* ReportWindow::addToolButton(const QString& name, const QString& caption)
{
    QPushButton* b = button(this, name, caption);
    m_tools->addWidget(b);
    return b;
}

Period ReportWindow::period() const
{
    return WholeDays(dtp1->date(), dtp2->date());
}

void ReportWindow::setPeriod(const Period& p)
{
    dtp1->setDate(p.start.date());
    dtp2->setDate(p.end.date());
}

SearchState ReportWindow::searchState() const
{
    SearchState s;
    if (!cbb2)
        return s;
    const QString key = cbb2->currentText();
    for (int i = 0; i < m_def.searchKeys.size(); ++i)
        if (m_def.searchKeys[i].caption == key)
            s.key = i;
    s.match = rb2->isChecked() ? MatchMode::Exact : MatchMode::Fuzzy;
    s.text = cxtxtdt1->text();
    return s;
}

bool ReportWindow::currentKeyIsGoodsCode() const
{
    const SearchState s = searchState();
    return s.key >= 0 && m_def.searchKeys[s.key].goodsCode;
}

void ReportWindow::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    if (m_def.kind == ReportKind::Detail)
        restoreSearchKey();
    if (tv1)
        buildTree();
    {
        const QSignalBlocker block(cbb1);
        cbb1->setCurrentIndex(PresetCustom);
    }
    setPeriod(OpeningPeriod(m_def, m_open, now()));
    if (m_def.kind == ReportKind::Detail) {
        cxlbl5->setText(m_def.titleFor(m_open.mode));
        cxtxtdt1->setFocus();
    }
    if (m_def.waitModes.contains(m_open.mode)) {
        const WaitGuard wait(QueryWaitText());
        runRequest(Trigger::Open);
    } else {
        runRequest(Trigger::Open);
    }
    afterFirstQuery();
}

QString ReportWindow::helpKey() const
{
    return m_def.screen.isEmpty() ? Tt_base_1::helpKey() : m_def.screen;
}

bool ReportWindow::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (cxtxtdt1 && cxtxtdt1->hasFocus()) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            btn8Click();
            return true;
        }
        // The goods code takes digits only; keys that type nothing pass.
        const QString t = e->text();
        if (currentKeyIsGoodsCode() && !t.isEmpty() && t.at(0).isPrint() && !GoodsCodeAccepts(t))
            return true;
    }
    return false;
}

void ReportWindow::restoreSearchKey()
{
    const QSignalBlocker block(cbb2);
    QString remembered;
    try {
        remembered = RememberedSearchKey(m_def.searchIniKey);
    } catch (const std::exception&) {
        remembered.clear();
    }
    const int entry = RestoredSearchEntry(m_def.searchKeys, remembered);
    cbb2->setCurrentIndex(entry);
    if (entry < 0)
        cbb2->setEditText(remembered);
    if (remembered.isEmpty() && m_def.writeFirstKeyBack && !m_def.searchKeys.isEmpty()) {
        try {
            RememberSearchKey(m_def.searchIniKey, m_def.searchKeys.first().caption);
        } catch (const std::exception& e) {
            ShowError(e, this);
        }
    }
}

void ReportWindow::buildTree()
{
    tv1->clear();
    try {
        for (const ClassNode& root : LoadClassTree(Db::main(), m_def.classTree))
            tv1->addTopLevelItem(treeItem(root));
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
    tv1->expandAll();
}

void ReportWindow::cbb1PropertiesChange(int index)
{
    setPeriod(ApplyPeriodPreset(index, now(), period()));
}

void ReportWindow::cbb2Change()
{
    try {
        RememberSearchKey(m_def.searchIniKey, cbb2->currentText());
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

void ReportWindow::btn8Click()
{
    runRequest(Trigger::Query);
}

void ReportWindow::classClick(const QString& name)
{
    if (name == AllClassesName())
        runRequest(Trigger::Query);
    else
        runRequest(Trigger::ClassClick, name);
}

void ReportWindow::tv1Click(QTreeWidgetItem* item)
{
    if (item)
        classClick(item->text(0));
}

bool ReportWindow::runRequest(Trigger trigger, const QString& className)
{
    ReportRequest r;
    r.trigger = trigger;
    r.open = m_open;
    r.period = period();
    r.search = searchState();
    r.className = className;
    extendRequest(r);
    ReportStatement st;
    try {
        st = m_def.statement(r);
    } catch (const std::exception& e) {
        m_grid->clear();
        ShowError(e, this);
        return false;
    }
    if (!st.run)
        return false;
    // A day row's lines are keyed by their day alone, which the period bar shows.
    const bool dayOfKey = trigger == Trigger::Open && m_def.periodFromKey.contains(m_open.mode);
    m_coverage.period = dayOfKey || bindsPeriod(st, r.period) ? std::optional<Period>(r.period) : std::nullopt;
    m_coverage.search = r.search.key >= 0 ? r.search.text.trimmed() : QString();
    m_coverage.className = className;
    m_grid->clear();
    return loadRows(st);
}

bool ReportWindow::loadRows(const ReportStatement& st)
{
    if (m_def.paged && !m_def.grouping.field.isEmpty())
        return LoadGroupedPagedRows(*m_grid, m_def, st, this);
    if (m_def.paged)
        return LoadPagedRows(*m_grid, m_def, st, this);
    return m_grid->loadStatement(st.sql, st.params);
}

printing::ReportValues ReportWindow::reportValues() const
{
    const QString day = QStringLiteral("yyyy-MM-dd");
    printing::ReportValues v;
    v.insert(QStringLiteral("period"),
             m_coverage.period ? QStringLiteral("%1 至 %2").arg(m_coverage.period->start.toString(day),
                                                               m_coverage.period->end.toString(day))
                               : QStringLiteral("全部日期"));
    v.insert(QStringLiteral("search"), m_coverage.search);
    v.insert(QStringLiteral("classname"), m_coverage.className);
    return v;
}

void ReportWindow::gridDoubleClick()
{
    if (!m_def.drillDown)
        return;
    const DrillDown& d = *m_def.drillDown;
    try {
        if (!HasRight(Db::main(), Session::current().userid, d.right)) {
            ShowMessage(RefusalText(d.right, d.wording), this);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(e, this);
        return;
    }
    ReportOpen o;
    o.mode = d.mode;
    o.period = period();  // as the bar shows it now, queried or not
    if (d.keyAsInteger)
        o.key = cxgrd1->rowCount() > 0 ? cxgrd1->currentValue(d.keyField).toInt() : 0;
    else
        o.key = cxgrd1->rowCount() > 0 ? cxgrd1->currentValue(d.keyField) : QVariant();
    if (std::unique_ptr<QDialog> detail = CreateScreen(d.screen, this, ScreenArgs::fromReportOpen(o)))
        OpenModal(*detail);
}

void ReportWindow::btn14Click()
{
    ExportGridWithDialog(*cxgrd1, this);
}

void ReportWindow::btn13Click()
{
    pm1->popup(QCursor::pos());
}

void RegisterReportWindow(const ReportDef& def)
{
    RegisterScreen(def.screen, [&def](QWidget* parent, const ScreenArgs& args) {
        return std::make_unique<ReportWindow>(def, args.reportOpen(), parent);
    });
}

}  // namespace syt::ui
