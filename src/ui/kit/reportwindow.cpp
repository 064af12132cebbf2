/*
 * Builds the one window that every report screen uses, shaped by its ReportDef: a toolbar, a
 * period bar, a search bar for detail reports only, an optional class tree, the grid with its
 * footer, and a close bar. query(), class clicks and the first show each call runRequest.
 * runRequest gathers the bars into a ReportRequest, asks the definition for a statement, records
 * in m_coverage what that statement covers, and loads the rows. reportValues turns m_coverage into
 * the values the print menu passes to its templates. RegisterReportWindow puts a factory for this
 * window into the screen registry under the definition's screen class.
 */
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

// A valid colour becomes the frame's painted Window background. A default QColor() is invalid, so
// the frame keeps the style's background. setAutoFillBackground is what makes the palette colour
// actually get painted.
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

// autoDefault is off, so a focused button never becomes the dialog's default button that Enter
// would press. Callers that want a raised button call setFlat(false) afterwards.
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
    // Everything is drawn between save and restore, so the pen and font changes made here do not
    // leak into the header's other sections.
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
        // The text box is inset by one pixel so the centred number does not overlap the edge lines
        // drawn above.
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        QFont f = font();
        // A per-row font from the model's FontRole replaces the header's own font. With no model,
        // or no convertible value, the header font stays.
        const QVariant fv = model() ? model()->headerData(logicalIndex, Qt::Vertical, Qt::FontRole) : QVariant();
        if (fv.canConvert<QFont>())
            f = fv.value<QFont>();
        p->setFont(f);
        p->setPen(Qt::black);
        // The model numbers the rows of data; group rows have no number.
        const QVariant number = model() ? model()->headerData(logicalIndex, Qt::Vertical, Qt::DisplayRole) : QVariant();
        // When the model gives no display value, or there is no model, the section shows its
        // 1-based position: section 0 shows "1".
        p->drawText(inner, Qt::AlignCenter, number.isValid() ? number.toString() : QString::number(logicalIndex + 1));
        p->restore();
    }
};

// Statements take the period from the request alone: one that binds neither end of it
// lists every date (a supplier's whole history, say).
bool bindsPeriod(const ReportStatement& st, const Period& p)
{
    // Each parameter value is compared exactly with the request's own start and end. Both must be
    // found, in any parameters, for the result to be true. With only the start bound, the result
    // is false, and the coverage reads as "全部日期".
    bool start = false, end = false;
    for (const auto& param : st.params) {
        start = start || param.second == QVariant(p.start);
        end = end || param.second == QVariant(p.end);
    }
    return start && end;
}

// Recurses through the children, so the item tree mirrors the ClassNode tree at any depth. The
// caller adds the returned item to a tree widget, which takes ownership of it.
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

// m_def is bound before the body runs, and buildToolbar below reads it for the title and the print
// menu.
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
    // buildToolbar creates m_tools, which addToolButton needs. Subclass constructors can therefore
    // add their buttons once this constructor has finished.
    buildToolbar(top);
    root->addWidget(bvl1);

    // Period bar.
    m_periodBar = bar(this, QStringLiteral("pnl3"), kSkyBlue);
    auto* pb = new QHBoxLayout(m_periodBar);
    pb->setContentsMargins(8, 4, 8, 4);
    pb->addWidget(new QLabel(QStringLiteral("起止时间:"), m_periodBar));
    m_periodPresets = new QComboBox(m_periodBar);
    m_periodPresets->setObjectName(QStringLiteral("cbb1"));
    m_periodPresets->addItems(PeriodPresetNames());
    pb->addWidget(m_periodPresets);
    pb->addWidget(new QLabel(QStringLiteral("起始"), m_periodBar));
    m_periodStart = new DateBox(m_periodBar);
    m_periodStart->setObjectName(QStringLiteral("dtp1"));
    pb->addWidget(m_periodStart);
    pb->addWidget(new QLabel(QStringLiteral("终止"), m_periodBar));
    m_periodEnd = new DateBox(m_periodBar);
    m_periodEnd->setObjectName(QStringLiteral("dtp2"));
    pb->addWidget(m_periodEnd);
    // Built before either bar is finished. Summary reports put it on the period bar; detail
    // reports move it to the end of the search bar further down.
    m_queryButton = button(this, QStringLiteral("btn8"), QStringLiteral("查询"));
    m_queryButton->setFlat(false);
    if (def.kind == ReportKind::Summary)
        pb->addWidget(m_queryButton);
    pb->addStretch(1);
    root->addWidget(m_periodBar);

    // Search bar of the detail reports.
    if (def.kind == ReportKind::Detail) {
        m_searchBar = bar(this, QStringLiteral("pnl5"), kSkyBlue);
        auto* sb = new QHBoxLayout(m_searchBar);
        sb->setContentsMargins(8, 4, 8, 4);
        m_searchLabel = new QLabel(def.searchLabel, m_searchBar);
        m_searchLabel->setObjectName(QStringLiteral("lbl5"));
        sb->addWidget(m_searchLabel);
        m_searchKey = new QComboBox(m_searchBar);
        m_searchKey->setObjectName(QStringLiteral("cbb2"));
        // With NoInsert, typed text stays only as edit text and adds no entry. searchState matches
        // that text against the captions, so text that matches no caption selects no key.
        m_searchKey->setEditable(true);
        m_searchKey->setInsertPolicy(QComboBox::NoInsert);
        for (const SearchKey& k : def.searchKeys)
            m_searchKey->addItem(k.caption);
        sb->addWidget(m_searchKey);
        m_fuzzy = new QRadioButton(QStringLiteral("模糊查询"), m_searchBar);
        m_fuzzy->setObjectName(QStringLiteral("rb1"));
        // Both radio buttons share m_searchBar as parent, so Qt makes them mutually exclusive, and
        // fuzzy matching starts selected.
        m_fuzzy->setChecked(true);
        m_exact = new QRadioButton(QStringLiteral("精确查询"), m_searchBar);
        m_exact->setObjectName(QStringLiteral("rb2"));
        sb->addWidget(m_fuzzy);
        sb->addWidget(m_exact);
        m_codeLabel = new QLabel(QStringLiteral("编码"), m_searchBar);
        m_codeLabel->setObjectName(QStringLiteral("lbl4"));
        sb->addWidget(m_codeLabel);
        m_searchText = new QLineEdit(m_searchBar);
        m_searchText->setObjectName(QStringLiteral("cxtxtdt1"));
        QFont big = screenFont();
        big.setPixelSize(19);
        m_searchText->setFont(big);
        sb->addWidget(m_searchText, 1);
        m_queryButton->setParent(m_searchBar);
        sb->addWidget(m_queryButton);
        root->addWidget(m_searchBar);
        // Choosing an entry and typing into the key's edit both call searchKeyChanged. Each typed
        // character therefore stores the key text and clears the search text.
        connect(m_searchKey, &QComboBox::activated, this, [this](int) { searchKeyChanged(); });
        connect(m_searchKey->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { searchKeyChanged(); });
    }

    // Class tree and grid.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Without a tree kind, m_classTree stays null, and FormShow skips buildTree.
    if (def.classTree != ClassTreeKind::None) {
        m_classTree = new QTreeWidget(this);
        m_classTree->setObjectName(QStringLiteral("tv1"));
        m_classTree->setHeaderHidden(true);
        m_classTree->setFixedWidth(150);
        m_classTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        body->addWidget(m_classTree);
        connect(m_classTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { classItemClicked(item); });
    }
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("cxgrd1"));
    auto* rowNumbers = new RowNumberHeader(m_grid);
    rowNumbers->setSectionResizeMode(QHeaderView::Fixed);
    rowNumbers->setDefaultAlignment(Qt::AlignCenter);
    rowNumbers->setHighlightSections(false);
    rowNumbers->setSectionsClickable(false);
    // A model of its own keeps the header off the grid's selection: the header resets its
    // selection on every reload, after the grid has focused the first row.
    rowNumbers->setModel(m_grid->model());
    // The custom header replaces the grid's vertical header, so row numbers are drawn by
    // RowNumberHeader::paintSection.
    m_grid->setVerticalHeader(rowNumbers);
    m_grid->setIndicatorWidth(def.indicatorWidth);
    QVector<GridColumn> cols;
    for (const ReportColumn& c : def.columns)
        cols.push_back({c.caption, c.field, c.width, c.format, c.merge});
    m_grid->setColumns(cols);
    // Maps Count to FooterItem::Count and every other kind to Sum. It is used both for the grid
    // footer and for the group sums below.
    auto footerItems = [](const QVector<ReportFooterItem>& items) {
        QVector<FooterItem> out;
        for (const ReportFooterItem& f : items)
            out.push_back({f.kind == ReportFooterItem::Count ? FooterItem::Count : FooterItem::Sum, f.field, f.format,
                           f.column});
        return out;
    };
    m_grid->setFooterItems(footerItems(def.footer));
    // An empty grouping field means no grouping. loadRows uses the same test to choose grouped
    // paged loading.
    if (!def.grouping.field.isEmpty())
        m_grid->setGrouping({def.grouping.caption, def.grouping.field, footerItems(def.grouping.sums)});
    body->addWidget(m_grid, 1);
    root->addLayout(body, 1);
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { gridDoubleClick(); });

    // Bottom bar.
    auto* pnl2 = bar(this, QStringLiteral("pnl2"));
    auto* bb = new QHBoxLayout(pnl2);
    bb->setContentsMargins(8, 4, 8, 4);
    bb->addStretch(1);
    m_closeButton = button(pnl2, QStringLiteral("btn9"), QStringLiteral("退出"));
    m_closeButton->setFlat(false);
    bb->addWidget(m_closeButton);
    root->addWidget(pnl2);

    // Connected only after addItems has run. The index change caused by filling the empty combo
    // box therefore never reaches applyPeriodPreset.
    connect(m_periodPresets, &QComboBox::currentIndexChanged, this, [this](int i) { applyPeriodPreset(i); });
    connect(m_queryButton, &QPushButton::clicked, this, [this] { query(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { close(); });
    // This is the period shown until the first show; FormShow replaces it with OpeningPeriod.
    setPeriod(TodayPeriod(now()));
}

ReportWindow::~ReportWindow() = default;

// m_tools sits between the stretch and 导出, so buttons added by addToolButton land left of the four
// standard buttons. The print menu gets lambdas that read the grid rows and reportValues only when
// they are called, so they reflect the grid at that moment.
void ReportWindow::buildToolbar(QHBoxLayout* top)
{
    m_title = new QLabel(m_def.title, this);
    m_title->setObjectName(QStringLiteral("cxlbl5"));
    QFont f = screenFont();
    f.setPixelSize(21);
    f.setBold(true);
    f.setUnderline(true);
    m_title->setFont(f);
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    m_title->setPalette(pal);
    top->addWidget(m_title);
    top->addStretch(1);
    m_tools = new QHBoxLayout;
    top->addLayout(m_tools);
    m_exportButton = button(this, QStringLiteral("btn14"), QStringLiteral("导出"));
    m_printButton = button(this, QStringLiteral("btn13"), QStringLiteral("打印"));
    m_calculatorButton = button(this, QStringLiteral("btn12"), QStringLiteral("计算"));
    m_helpButton = button(this, QStringLiteral("btn10"), QStringLiteral("帮助"));
    for (QPushButton* b : {m_exportButton, m_printButton, m_calculatorButton, m_helpButton})
        top->addWidget(b);
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("pm1"));
    AddReportTemplateMenu(
        m_printMenu, m_def.templateName, [this] { return GridRows(*m_grid); }, [this] { return reportValues(); }, this,
        m_def.designEntry, m_def.printEntry, m_def.templateFile);
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportGrid(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { showPrintMenu(); });
    connect(m_calculatorButton, &QPushButton::clicked, this, [] { StartCalculator(); });
    connect(m_helpButton, &QPushButton::clicked, this, [] { OpenHelp(); });
}

QPushButton* ReportWindow::addToolButton(const QString& name, const QString& caption)
{
    QPushButton* b = button(this, name, caption);
    m_tools->addWidget(b);
    return b;
}

// Only the two dates are read; WholeDays expands them to full days.
Period ReportWindow::period() const
{
    return WholeDays(m_periodStart->date(), m_periodEnd->date());
}

// Only the date parts are kept. Any time of day in p is dropped and restored as whole days by
// period().
void ReportWindow::setPeriod(const Period& p)
{
    m_periodStart->setDate(p.start.date());
    m_periodEnd->setDate(p.end.date());
}

// Without a search bar (summary reports), the default SearchState is returned. When m_searchKey
// exists, m_exact and m_searchText exist too, since all are built together. If captions repeat,
// the last match wins; text matching no caption leaves key at its default.
SearchState ReportWindow::searchState() const
{
    SearchState s;
    if (!m_searchKey)
        return s;
    const QString key = m_searchKey->currentText();
    for (int i = 0; i < m_def.searchKeys.size(); ++i)
        if (m_def.searchKeys[i].caption == key)
            s.key = i;
    s.match = m_exact->isChecked() ? MatchMode::Exact : MatchMode::Fuzzy;
    s.text = m_searchText->text();
    return s;
}

bool ReportWindow::currentKeyIsGoodsCode() const
{
    const SearchState s = searchState();
    // The key >= 0 test keeps the index inside searchKeys.
    return s.key >= 0 && m_def.searchKeys[s.key].goodsCode;
}

// m_shown makes the opening work run once, even if the window is shown again. The search key is
// restored before the first request so the request uses it. The presets box is set to custom with
// signals blocked, so applyPeriodPreset cannot overwrite the opening period set next.
void ReportWindow::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    if (m_def.kind == ReportKind::Detail)
        restoreSearchKey();
    if (m_classTree)
        buildTree();
    {
        const QSignalBlocker block(m_periodPresets);
        m_periodPresets->setCurrentIndex(PresetCustom);
    }
    setPeriod(OpeningPeriod(m_def, m_open, now()));
    if (m_def.kind == ReportKind::Detail) {
        m_title->setText(m_def.titleFor(m_open.mode));
        m_searchText->setFocus();
    }
    // The WaitGuard lives only inside this block, so the wait window covers just the first query
    // in the listed modes.
    if (m_def.waitModes.contains(m_open.mode)) {
        const WaitGuard wait(QueryWaitText());
        runRequest(Trigger::Open);
    } else {
        runRequest(Trigger::Open);
    }
    // Runs whether or not the first query loaded anything.
    afterFirstQuery();
}

QString ReportWindow::helpKey() const
{
    return m_def.screen.isEmpty() ? Tt_base_1::helpKey() : m_def.screen;
}

// The base class sees each key first and can consume it. Enter and Return in the search text run
// the query.
bool ReportWindow::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (m_searchText && m_searchText->hasFocus()) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            query();
            return true;
        }
        // The goods code takes digits only; keys that type nothing pass.
        const QString t = e->text();
        // A printable character that GoodsCodeAccepts rejects is swallowed while the key is a
        // goods code. Keys with empty or non-printable text, such as Backspace, pass through.
        if (currentKeyIsGoodsCode() && !t.isEmpty() && t.at(0).isPrint() && !GoodsCodeAccepts(t))
            return true;
    }
    return false;
}

// Signals are blocked so that setting the entry does not run searchKeyChanged, which would write
// the key back and clear the search text. A read failure counts as nothing remembered.
void ReportWindow::restoreSearchKey()
{
    const QSignalBlocker block(m_searchKey);
    QString remembered;
    try {
        remembered = RememberedSearchKey(m_def.searchIniKey);
    } catch (const std::exception&) {
        remembered.clear();
    }
    const int entry = RestoredSearchEntry(m_def.searchKeys, remembered);
    m_searchKey->setCurrentIndex(entry);
    // A negative entry leaves no row selected, and the remembered text is shown in the edit
    // instead.
    if (entry < 0)
        m_searchKey->setEditText(remembered);
    // When nothing was remembered, the first caption is stored if the definition asks for it. A
    // failed write is shown but the window carries on.
    if (remembered.isEmpty() && m_def.writeFirstKeyBack && !m_def.searchKeys.isEmpty()) {
        try {
            RememberSearchKey(m_def.searchIniKey, m_def.searchKeys.first().caption);
        } catch (const std::exception& e) {
            ShowError(e, this);
        }
    }
}

// If LoadClassTree throws, the error is shown and the tree stays cleared. The tree is always fully
// expanded afterwards.
void ReportWindow::buildTree()
{
    m_classTree->clear();
    try {
        for (const ClassNode& root : LoadClassTree(Db::main(), m_def.classTree))
            m_classTree->addTopLevelItem(treeItem(root));
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
    m_classTree->expandAll();
}

void ReportWindow::applyPeriodPreset(int index)
{
    // ApplyPeriodPreset gets the preset index, the current time and the bar's current period; its
    // result replaces both dates.
    setPeriod(ApplyPeriodPreset(index, now(), period()));
}

void ReportWindow::searchKeyChanged()
{
    // A failed write is shown, but the search text is still cleared and focused for a new entry.
    try {
        RememberSearchKey(m_def.searchIniKey, m_searchKey->currentText());
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
    m_searchText->clear();
    m_searchText->setFocus();
}

void ReportWindow::query()
{
    runRequest(Trigger::Query);
}

void ReportWindow::classClick(const QString& name)
{
    // The all-classes node runs a plain query with no class name, so coverage reports an empty
    // class name for it.
    if (name == AllClassesName())
        runRequest(Trigger::Query);
    else
        runRequest(Trigger::ClassClick, name);
}

void ReportWindow::classItemClicked(QTreeWidgetItem* item)
{
    if (item)
        classClick(item->text(0));
}

// The request is built from the window's current state, and extendRequest lets a subclass add its
// own controls. If the statement cannot be built, the grid is emptied. A statement with run false
// changes nothing: the grid and the coverage keep the last query's state.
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
    // The period counts as covered when the window opened on a day row, or when the statement
    // binds both the start and the end. Otherwise reportValues prints "全部日期".
    m_coverage.period = dayOfKey || bindsPeriod(st, r.period) ? std::optional<Period>(r.period) : std::nullopt;
    // Search text is recorded, trimmed, only when a known key was chosen. Text typed for an
    // unmatched key is not reported.
    m_coverage.search = r.search.key >= 0 ? r.search.text.trimmed() : QString();
    m_coverage.className = className;
    // The coverage is recorded before loading, so if loading fails it still describes the query
    // that was attempted.
    m_grid->clear();
    return loadRows(st);
}

bool ReportWindow::loadRows(const ReportStatement& st)
{
    // The grouped test comes first because a grouped paged definition is also paged.
    if (m_def.paged && !m_def.grouping.field.isEmpty())
        return LoadGroupedPagedRows(*m_grid, m_def, st, this);
    if (m_def.paged)
        return LoadPagedRows(*m_grid, m_def, st, this);
    return m_grid->loadStatement(st.sql, st.params);
}

// The period is formatted as "start 至 end" with both days as yyyy-MM-dd, or as "全部日期" when no
// period was covered. These values come from m_coverage, not from the bars.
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
    // The right is checked on every double click. A refusal shows the wording's message; a
    // database error shows the error; neither opens anything.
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
    // On an empty grid the key is 0 for integer keys and an invalid QVariant otherwise. For
    // integer keys, a value that does not convert also becomes 0.
    if (d.keyAsInteger)
        o.key = m_grid->rowCount() > 0 ? m_grid->currentValue(d.keyField).toInt() : 0;
    else
        o.key = m_grid->rowCount() > 0 ? m_grid->currentValue(d.keyField) : QVariant();
    // An unregistered screen class yields no dialog. The detail dialog is destroyed when detail
    // leaves scope after OpenModal returns.
    if (std::unique_ptr<QDialog> detail = CreateScreen(d.screen, this, ScreenArgs::fromReportOpen(o)))
        OpenModal(*detail);
}

void ReportWindow::exportGrid()
{
    ExportGridWithDialog(*m_grid, this);
}

void ReportWindow::showPrintMenu()
{
    // The menu opens at the mouse position rather than under the button.
    m_printMenu->popup(QCursor::pos());
}

// def is captured by reference, so it must outlive the registry. Each window gets
// args.reportOpen(), which turns a mode of 0 or less into 1. Registering the same screen class
// again replaces the earlier factory.
void RegisterReportWindow(const ReportDef& def)
{
    RegisterScreen(def.screen, [&def](QWidget* parent, const ScreenArgs& args) {
        return std::make_unique<ReportWindow>(def, args.reportOpen(), parent);
    });
}

}  // namespace syt::ui
