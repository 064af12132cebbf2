/*
 * Shows stock rows per warehouse and also serves as the stock picker. The mode decides in
 * openingSequence whether the screen is a view of one goods, a category value or everything, or a
 * picker that opens on the opener's search and ends with accept() and a stored StockChoice. Every
 * list, whether from the opening, a query or a warehouse node, goes through showList. showList
 * wraps the list in a paged StockListRows, restores its opening row and sizes the columns once
 * when no saved layout exists. FormShow restores the search mode, enables column choice and runs
 * the opening; FormClose saves the layout.
 */
#include "ui/masterdata/f_store_fb.h"

#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/masterdata/codetree.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "ui/kit/codetree.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/searchmode.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_goods_price.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

// ConnectSearchMode and RestoreSearchMode receive the same key so that they pair up.
const QString kKey = QStringLiteral("STOREFBCHAXUN");
const QString kTemplate = QStringLiteral("库存分布");

// Serves a StockList to the grid on demand. The list carries only row IDs and precomputed totals,
// and full rows are loaded for a slice of IDs only when the grid asks for them.
class StockListRows : public GridRowSource {
public:
    StockListRows(StockList list, Db& db) : m_list(std::move(list)), m_db(db) {}
    QStringList fields() const override { return StockRowFields(); }
    int count() const override { return int(m_list.ids.size()); }
    // mid clamps to the list: asking for 20 rows from row 90 of a 100-row list loads just the last
    // ten.
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        return StockRows(m_db, m_list.ids.mid(first, n));
    }
    std::optional<QVariant> sum(const QString& field) const override
    {
        // Only total and amount have sums; any other field gets nullopt.
        const std::optional<double>* s = field == QLatin1String("total")    ? &m_list.total
                                         : field == QLatin1String("amount") ? &m_list.amount
                                                                             : nullptr;
        if (!s)
            return std::nullopt;
        // A list without a computed sum gives a null QVariant, which is distinct from a sum of 0.
        return *s ? QVariant(**s) : QVariant();
    }

private:
    StockList m_list;
    // Held by reference, so the Db must outlive every grid that uses this source.
    Db& m_db;
};

}  // namespace

// The grid gets a shared pointer to const, which keeps the source alive as long as the grid holds
// it and gives the grid only read access.
std::shared_ptr<const GridRowSource> StockRowSource(StockList list, Db& db)
{
    return std::make_shared<StockListRows>(std::move(list), db);
}

// The mode and open data are only stored here; nothing is queried until FormShow.
Tt_store_fb::Tt_store_fb(StoreStockMode mode, const StockViewOpen& open, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_open(open)
{
    setObjectName(QStringLiteral("t_store_fb"));
    setWindowTitle(QStringLiteral("库存分布"));
    resize(980, 600);

    m_title = named(new QLabel(QStringLiteral("库存分布"), this), "cxlbl5");
    QFont tf = m_title->font();
    tf.setPixelSize(21);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setStyleSheet(QStringLiteral("color: blue;"));

    QPushButton* pickButton = PlainButton(this, "btn1", QStringLiteral("选择商品"));
    QPushButton* pricesButton = PlainButton(this, "btn7", QStringLiteral("价格信息"));
    QPushButton* deleteButton = PlainButton(this, "btn4", QStringLiteral("删除"));
    deleteButton->setToolTip(QStringLiteral("删除0库存"));
    QPushButton* exportButton = PlainButton(this, "btn14", QStringLiteral("导出"));
    QPushButton* printButton = PlainButton(this, "btn13", QStringLiteral("打印"));
    QPushButton* calculatorButton = PlainButton(this, "btn12", QStringLiteral("计算"));
    QPushButton* helpButton = PlainButton(this, "btn10", QStringLiteral("帮助"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addStretch();
    for (QPushButton* b : {pickButton, pricesButton, deleteButton, exportButton, printButton, calculatorButton, helpButton})
        top->addWidget(b);
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("pm1"));
    AddReportTemplateMenu(m_printMenu, kTemplate, [this] { return GridRows(*m_grid); }, this);

    // Warehouse tree, its panel and the bar that shows the panel.
    m_treeSide = named(new QWidget(this), "pnlTree");
    m_tree = new CodeTreeEditor(m_treeSide);
    m_tree->setObjectName(QStringLiteral("codetree"));
    m_tree->setTable(CodeTable::Warehouses);
    m_tree->setLabels(QStringLiteral("仓库名称"), QStringLiteral("上级仓库"), QStringLiteral("备注"));
    // Rebuilding the tree leaves it collapsed.
    m_tree->setExpandOnRebuild(false);
    m_tree->addButton()->setObjectName(QStringLiteral("btn17"));
    m_tree->modifyButton()->setObjectName(QStringLiteral("btn18"));
    m_tree->deleteButton()->setObjectName(QStringLiteral("btn19"));
    m_treeBar = named(new QWidget(m_treeSide), "pnl7");
    QPushButton* treeButton = PlainButton(m_treeBar, "btn11", QStringLiteral("分类操作"));
    auto* bar = new QHBoxLayout(m_treeBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(treeButton);
    auto* treeLayout = new QVBoxLayout(m_treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_tree, 1);
    treeLayout->addWidget(m_treeBar);
    m_treeSide->setMaximumWidth(200);

    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setColumns({
        {QStringLiteral("仓库"), QStringLiteral("store"), 70},
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 45, QString(), true},
        {QStringLiteral("品牌/品名"), QStringLiteral("company"), 120},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
        {QStringLiteral("单位"), QStringLiteral("unit"), 40},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 70},
        {QStringLiteral("色号"), QStringLiteral("jj"), 50},
        {QStringLiteral("等级"), QStringLiteral("color"), 50},
        {QStringLiteral("数量"), QStringLiteral("total"), 60, QStringLiteral("0.00")},
        {QStringLiteral("成本"), QStringLiteral("price"), 60, QStringLiteral("0.00")},
        {QStringLiteral("金额"), QStringLiteral("amount"), 70, QStringLiteral("0.00")},
        {QStringLiteral("备注"), QStringLiteral("bz"), 100},
    });
    // The two Sum items name total and amount, the only fields StockListRows::sum answers for.
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("store")},
                            {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
                            {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")}});

    // Search bar.
    QPushButton* quit = PlainButton(this, "btn9", QStringLiteral("退出"));
    m_searchField = named(new QComboBox(this), "cbb2");
    // query() casts the combo index straight to StockSearch, so these items must stay in enum
    // order.
    m_searchField->addItems(StockSearchModes());
    m_fuzzy = named(new QRadioButton(QStringLiteral("模糊查询"), this), "rb1");
    auto* exact = named(new QRadioButton(QStringLiteral("精确查询"), this), "rb2");
    m_fuzzy->setChecked(true);
    m_searchText = named(new QLineEdit(this), "cxtxtdt1");
    QPushButton* queryButton = PlainButton(this, "btn8", QStringLiteral("查询"));
    queryButton->setToolTip(QStringLiteral("模糊查询"));
    auto* search = new QHBoxLayout;
    search->addWidget(m_searchField);
    search->addWidget(m_fuzzy);
    search->addWidget(exact);
    search->addWidget(new QLabel(QStringLiteral("编码"), this));
    search->addWidget(m_searchText, 1);
    search->addWidget(queryButton);
    search->addWidget(quit);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_treeSide);
    middle->addWidget(m_grid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(search);

    ConnectSearchMode(m_searchField, m_searchText, {.key = kKey, .digitsItem = int(StockSearch::Code)});
    // Showing a node lists that warehouse's stock. A change to the tree reruns the whole opening,
    // which rebuilds the tree and reloads the list for the mode.
    connect(m_tree, &CodeTreeEditor::nodeShown, this, &Tt_store_fb::filterWarehouse);
    connect(m_tree, &CodeTreeEditor::treeChanged, this, &Tt_store_fb::openingSequence);
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { pick(); }); });
    // Toggles the tree's editing panel; openingSequence hides it again.
    OnClick(treeButton, [this] { m_tree->panel()->setVisible(!m_tree->panel()->isVisible()); });
    OnClick(pickButton, [this] { pick(); });
    OnClick(pricesButton, [this] { showPrices(); });
    OnClick(deleteButton, [this] { deleteZeroRow(); });
    OnClick(exportButton, [this] { exportList(); });
    OnClick(printButton, [this] { m_printMenu->popup(QCursor::pos()); });
    OnClick(calculatorButton, [] { StartCalculator(); });
    OnClick(helpButton, [] { OpenHelp(); });
    OnClick(queryButton, [this] { query(); });
    OnClick(quit, CloseScreen(this));
}

void Tt_store_fb::FormShow()
{
    RestoreSearchMode(m_searchField, m_searchText, {.key = kKey, .digitsItem = int(StockSearch::Code)}, MissingMode::WriteFirst);
    // This runs on every show; the property set inside ensures the menu handler is connected only
    // once.
    enableColumnChoice();
    openingSequence();
}

void Tt_store_fb::enableColumnChoice()
{
    // Choosing the visible columns from the header is for operators with this right.
    bool allowed = false;
    try {
        // Any exception from the rights lookup counts as no right, so the header keeps its default
        // menu.
        allowed = HasRight(Db::main(), Session::current().userid, QStringLiteral("[库存分布]"));
    } catch (const std::exception&) {
        allowed = false;
    }
    QHeaderView* h = m_grid->horizontalHeader();
    // Only CustomContextMenu makes the header emit customContextMenuRequested; without the right,
    // the handler below never runs.
    h->setContextMenuPolicy(allowed ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    if (!allowed || h->property("columnChoice").toBool())
        return;
    h->setProperty("columnChoice", true);
    connect(h, &QHeaderView::customContextMenuRequested, this, [this, h](const QPoint& at) {
        // The menu is rebuilt from the current columns and their hidden state on each request, so
        // it always matches the grid; toggling an entry hides or shows column c at once.
        QMenu menu(this);
        const auto& cols = m_grid->columns();
        for (int c = 0; c < cols.size(); ++c) {
            QAction* a = menu.addAction(cols[c].caption);
            a->setCheckable(true);
            a->setChecked(!m_grid->isColumnHidden(c));
            connect(a, &QAction::toggled, this, [this, c](bool on) { m_grid->setColumnHidden(c, !on); });
        }
        menu.exec(h->mapToGlobal(at));
    });
}

void Tt_store_fb::openingSequence()
{
    // The tree is rebuilt and its panel hidden on every run, including when treeChanged triggers
    // this after an edit.
    m_tree->rebuild();
    m_tree->panel()->setVisible(false);
    // In picking modes the panel bar is hidden, so warehouses cannot be edited, and the list comes
    // from the opener's search input. If Guarded reports failure or the search gives no list, the
    // grid keeps what it showed.
    if (StockModePicks(int(m_mode))) {
        m_title->setText(QStringLiteral("商品信息"));
        setWindowTitle(QStringLiteral("商品信息"));
        m_treeBar->setVisible(false);
        std::optional<StockList> list;
        if (Guarded(this, [&] { list = StoreStockOpenerSearch(Db::main(), int(m_mode), m_open.picker); }) && list)
            showList(*list);
        // Focus goes to the grid so that Enter or a typed character picks at once through
        // FormKeyDown.
        m_grid->setFocus();
        return;
    }
    m_title->setText(QStringLiteral("库存分布"));
    setWindowTitle(QStringLiteral("库存分布"));
    m_treeBar->setVisible(true);
    Guarded(this, [this] {
        Db& db = Db::main();
        // StockStatus and GoodsList both list the single goods m_open.goodsid; any other view mode
        // lists all stock.
        switch (m_mode) {
        case StoreStockMode::StockStatus:
        case StoreStockMode::GoodsList: showList(StoreStockOfGoods(db, m_open.goodsid)); break;
        case StoreStockMode::Category:
            // When the opener had no row, an empty StockList is shown without touching the
            // database.
            showList(m_open.categoryValue ? StoreStockOfCategory(db, m_open.category, *m_open.categoryValue) : StockList());
            break;
        default: showList(StoreStockAll(db)); break;
        }
    });
    // Views start in the code box, ready for a search.
    m_searchText->setFocus();
}

void Tt_store_fb::showList(const StockList& list)
{
    // The list is copied into the new source, which replaces the grid's rows.
    m_grid->setRowSource(StockRowSource(list));
    // The row it opens on, while the grid shows the list's own order (no column sorted).
    if (list.opensOn > 0 && list.opensOn < m_grid->rowCount()
        && m_grid->rows()->value(list.opensOn, QStringLiteral("ID")).toInt() == list.ids.value(list.opensOn))
        m_grid->setCurrentRowIndex(list.opensOn);
    // Without a saved layout the columns fit what they show.
    if (!m_sized && m_grid->rowCount() > 0) {
        m_sized = true;
        QFile layout(AppPaths::layoutDir() + m_grid->layoutName() + QStringLiteral(".ini"));
        // When the grid's saved .ini layout exists, the widths are left alone.
        if (!layout.exists()) {
            m_grid->resizeColumnsToContents();
            // The footer's count and sums must fit under their columns too.
            const QFontMetrics fm(m_grid->font());
            for (int i = 0; i < m_grid->footerItems().size(); ++i) {
                // columnOf gives -1 when the footer's column is not among the grid's, and that
                // item is skipped.
                const int c = m_grid->rows()->columnOf(m_grid->footerItems()[i].column);
                // The 16 pixels are padding. A footer text 60 px wide needs 76, so a column of 50
                // is widened to 76 while one of 90 stays as it is.
                const int w = fm.horizontalAdvance(m_grid->footerText(i)) + 16;
                if (c >= 0 && m_grid->columnWidth(c) < w)
                    m_grid->setColumnWidth(c, w);
            }
        }
    }
}

void Tt_store_fb::FormClose()
{
    // Errors while keeping the layout are of no concern to the user.
    m_grid->saveLayout();
}

bool Tt_store_fb::listEmpty() const
{
    // An empty grid and a grid with no current row both count as empty; pick, deleteZeroRow and
    // showPrices rely on this.
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

void Tt_store_fb::query()
{
    const int i = m_searchField->currentIndex();
    // Rejects -1 (no field chosen) and any index past OwnCode, the last StockSearch value
    // accepted.
    if (i < 0 || i > int(StockSearch::OwnCode))
        return;
    showList(StoreStockSearch(Db::main(), StockSearch(i), m_fuzzy->isChecked(), m_searchText->text()));
}

void Tt_store_fb::filterWarehouse(const QString& name)
{
    // The warehouse's list replaces the current one in any mode.
    Guarded(this, [this, &name] { showList(StoreStockOfWarehouse(Db::main(), name)); });
}

void Tt_store_fb::pick()
{
    // In view modes a double click or typing does nothing.
    if (!StockModePicks(int(m_mode)))
        return;
    std::optional<StockRow> row;
    // With no current row, PickStock still runs with an empty row and decides the outcome.
    if (!listEmpty()) {
        row = StockRow{m_grid->currentValue(QStringLiteral("goodsid")).toInt(),
                       m_grid->currentValue(QStringLiteral("store")).toString(),
                       m_grid->currentValue(QStringLiteral("goods")).toString(),
                       m_grid->currentValue(QStringLiteral("unit")).toString(),
                       m_grid->currentValue(QStringLiteral("total")).toDouble()};
    }
    const StockPick p = PickStock(Db::main(), int(m_mode), row, m_open.picker);
    // Nothing leaves the picker open without a message. Refused shows PickStock's text and keeps
    // the picker open. Picked stores the choice, which PickFromStock returns once accept() closes
    // the dialog.
    switch (p.status) {
    case StockPick::Nothing: return;
    case StockPick::Refused:
        ShowMessage(p.message, this);
        // At the till, focus returns to the code box for the next search.
        if (m_mode == StoreStockMode::Pos)
            m_searchText->setFocus();
        return;
    case StockPick::Picked:
        m_choice = p.choice;
        accept();
        return;
    }
}

void Tt_store_fb::deleteZeroRow()
{
    // Only a row whose 数量 is exactly 0 can be deleted; any other row, or no row, returns without a
    // prompt.
    if (listEmpty() || m_grid->currentValue(QStringLiteral("total")).toDouble() != 0)
        return;
    if (Msg(QStringLiteral("确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存分布]"), QStringLiteral("温馨提示"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // The row is identified by goods ID and warehouse name. The grid is not reloaded here, and the
    // prompt asks the user to query again.
    DeleteZeroStockRow(Db::main(), m_grid->currentValue(QStringLiteral("goodsid")).toInt(),
                       m_grid->currentValue(QStringLiteral("store")).toString());
}

void Tt_store_fb::showPrices()
{
    // The right is checked before the row, so a user without it sees the refusal even on an empty
    // list.
    if (!RightCheck(QStringLiteral("价格维护"), RefusalWording::B, this) || listEmpty())
        return;
    Tt_goods_price f(GoodsPriceListMode::StoreStock, m_grid->currentValue(QStringLiteral("goodsid")).toInt(),
                     m_grid->currentValue(QStringLiteral("goods")).toString(), this);
    OpenModal(f);
}

void Tt_store_fb::exportList()
{
    ExportGridWithDialog(*m_grid, this);
}

bool Tt_store_fb::FormKeyDown(QKeyEvent* e)
{
    // The base class sees the key first; if it handles the key, nothing below runs.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    QWidget* f = focusWidget();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (f == m_searchText && enter) {
        Guarded(this, [this] { query(); });
        return true;
    }
    // Any character typed in the grid chooses its row.
    if (f == m_grid && StockModePicks(int(m_mode)) && (enter || (!e->text().isEmpty() && e->text().at(0).isPrint()))) {
        Guarded(this, [this] { pick(); });
        return true;
    }
    return false;
}

std::optional<StockChoice> PickFromStock(StoreStockMode mode, const StockPickerInput& in, QWidget* opener)
{
    // Only the picker part is set; the view fields keep their defaults.
    StockViewOpen open;
    open.picker = in;
    Tt_store_fb f(mode, open, opener);
    OpenModal(f);
    // The result is nullopt when the picker closed without a pick.
    return f.choice();
}

}  // namespace syt::ui
