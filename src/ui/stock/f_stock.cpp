/*
 * Stock status screen. The constructor lays out the class tree, the grid, the alarm column and the
 * search bar, and ties each button to one operation. FormShow restores the saved switches and
 * search mode, then rebuilds the tree and the full list. Every list (all goods, one class, a
 * search or an alarm) reaches the grid through showList. showList wraps the list in
 * StockStatusSource, so rows are read from the main database a page at a time while the footer's
 * sums come from the list itself. Row operations read the current row's goods id and open other
 * registered screens modally after a right check.
 */
#include "ui/stock/f_stock.h"

#include "core/data/inifile.h"
#include "core/masterdata/codetree.h"
#include "ui/kit/codetree.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/searchmode.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/waitwindow.h"
#include "ui/kit/widgetutil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

// The report template whose print menu the print button pops up.
const QString kTemplate = QStringLiteral("库存状况");
// Registry name of the goods-tracking screen. The track button works only while this name is
// registered.
const QString kTracking = QStringLiteral("Tt_kcfb");
// Settings key under which the chosen search mode is remembered. Both ConnectSearchMode and
// RestoreSearchMode use it.
const QString kSearchKey = QStringLiteral("STOCKCHAXUN");

// The rows of a list, read a page at a time; the footer's sums come with the list.
class StockStatusSource : public GridRowSource {
public:
    explicit StockStatusSource(stock::StockStatusList list) : m_list(std::move(list)) {}
    QStringList fields() const override { return stock::StockStatusFields(); }
    // The row count is the number of ids, so the grid knows its length without reading any rows.
    int count() const override { return int(m_list.ids.size()); }
    // Reads rows by slicing the ids. mid clips at the end, so with 120 ids, fetch(100, 50) reads
    // 20 rows.
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        return stock::StockStatusRows(Db::main(), m_list.ids.mid(first, n));
    }
    // Only the total and amount fields have sums, and they come from the list. Any other field
    // answers nothing.
    std::optional<QVariant> sum(const QString& field) const override
    {
        if (field == QLatin1String("total"))
            return m_list.total;
        if (field == QLatin1String("amount"))
            return m_list.amount;
        return std::nullopt;
    }

private:
    // The source holds its own copy of the list, so fetch can still read ids after showList's
    // argument is gone.
    stock::StockStatusList m_list;
};

}  // namespace

QColor Tt_stock::highlightBackground()
{
    return QColor(255, 255, 128);
}

QColor Tt_stock::highlightText()
{
    return QColor(128, 0, 0);
}

Tt_stock::Tt_stock(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_stock"));
    setWindowTitle(QStringLiteral("库存状况"));
    resize(1000, 620);

    auto* title = named(new QLabel(QStringLiteral("库存状况"), this), "cxlbl5");
    QFont tf = title->font();
    tf.setPixelSize(21);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: blue;"));
    QPushButton* deleteButton = PlainButton(this, "btn3", QStringLiteral("删除"));
    deleteButton->setToolTip(QStringLiteral("删除0库存,请先删除[库存分布]中同一商品0库存"));
    QPushButton* exportButton = PlainButton(this, "btn14", QStringLiteral("导出"));
    QPushButton* printButton = PlainButton(this, "btn13", QStringLiteral("打印"));
    QPushButton* calculatorButton = PlainButton(this, "btn12", QStringLiteral("计算"));
    QPushButton* helpButton = PlainButton(this, "btn10", QStringLiteral("帮助"));
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    for (QPushButton* b : {deleteButton, exportButton, printButton, calculatorButton, helpButton})
        top->addWidget(b);
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("pm1"));
    // The rows are passed as a function over m_grid rather than as a copy, so printing uses the
    // rows as they are when the function is called.
    AddReportTemplateMenu(m_printMenu, kTemplate, [this] { return GridRows(*m_grid); }, this);

    // Class tree and its panel.
    auto* treeSide = named(new QWidget(this), "pnlTree");
    QPushButton* treeButton = PlainButton(treeSide, "btn11", QStringLiteral("分类操作"));
    m_tree = new CodeTreeEditor(treeSide);
    m_tree->setObjectName(QStringLiteral("codetree"));
    m_tree->setTable(CodeTable::GoodsClasses);
    m_tree->setLabels(QStringLiteral("分类名称"), QStringLiteral("上级分类"), QStringLiteral("备注"));
    m_tree->setExpandOnRebuild(false);
    m_tree->addButton()->setObjectName(QStringLiteral("btn17"));
    m_tree->modifyButton()->setObjectName(QStringLiteral("btn18"));
    m_tree->deleteButton()->setObjectName(QStringLiteral("btn19"));
    auto* treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_tree, 1);
    treeLayout->addWidget(treeButton);
    treeSide->setMaximumWidth(220);

    m_grid = named(new Grid(this), "cxgrd1");
    const QString money = QStringLiteral("0.00");
    m_grid->setColumns({
        {QStringLiteral("分类"), QStringLiteral("class"), 70},
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 45},
        {QStringLiteral("品牌/品名"), QStringLiteral("company"), 110},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
        {QStringLiteral("单位"), QStringLiteral("unit"), 35},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 80},
        {QStringLiteral("色号"), QStringLiteral("jj"), 50},
        {QStringLiteral("等级"), QStringLiteral("color"), 50},
        {QStringLiteral("数量"), QStringLiteral("total"), 60, money},
        {QStringLiteral("成本"), QStringLiteral("price"), 60, money},
        {QStringLiteral("金额"), QStringLiteral("amount"), 75, money},
        {QStringLiteral("备注"), QStringLiteral("bz"), 100},
    });
    // The record count sits under the class column. The two Sum items are the fields that
    // StockStatusSource::sum answers, and both are shown as 0.00.
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("class")},
                            {FooterItem::Sum, QStringLiteral("total"), money, QStringLiteral("total")},
                            {FooterItem::Sum, QStringLiteral("amount"), money, QStringLiteral("amount")}});
    m_grid->rows()->setRowStyler([](const GridModel& rows, int row) -> std::optional<GridRowStyle> {
        if (!stock::BelowLowerLimit(rows.value(row, QStringLiteral("kcxx")).toDouble(),
                                    rows.value(row, QStringLiteral("total")).toDouble()))
            return std::nullopt;
        return GridRowStyle{highlightBackground(), highlightText()};
    });

    // Right column.
    QPushButton* addButton = PlainButton(this, "btn5", QStringLiteral("库存新增"));
    QPushButton* spreadButton = PlainButton(this, "btn6", QStringLiteral("库存分布"));
    QPushButton* pricesButton = PlainButton(this, "btn7", QStringLiteral("价格维护"));
    m_trackButton = PlainButton(this, "btn1", QStringLiteral("商品跟踪"));
    QPushButton* lowerButton = PlainButton(this, "btn2", QStringLiteral("下限报警"));
    QPushButton* upperButton = PlainButton(this, "btn4", QStringLiteral("上限报警"));
    m_noZeroLower = named(new QCheckBox(QStringLiteral("0下限不报警"), this), "cxchckbx1");
    m_noZeroUpper = named(new QCheckBox(QStringLiteral("0上限不报警"), this), "cxchckbx2");
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {addButton, spreadButton, pricesButton, m_trackButton})
        side->addWidget(b);
    side->addSpacing(16);
    side->addWidget(lowerButton);
    side->addWidget(m_noZeroLower);
    side->addWidget(upperButton);
    side->addWidget(m_noZeroUpper);
    side->addStretch();

    // Search bar.
    m_searchText = named(new QLineEdit(this), "cxtxtdt1");
    m_searchField = named(new QComboBox(this), "cbb2");
    m_searchField->addItems(stock::StockStatusSearchItems());
    m_fuzzy = named(new QRadioButton(QStringLiteral("模糊查询"), this), "rb1");
    auto* exact = named(new QRadioButton(QStringLiteral("精确查询"), this), "rb2");
    m_fuzzy->setChecked(true);
    QPushButton* queryButton = PlainButton(this, "btn8", QStringLiteral("查询"));
    QPushButton* quit = PlainButton(this, "btn9", QStringLiteral("退出"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("编码"), this));
    search->addWidget(m_searchText, 1);
    search->addWidget(m_searchField);
    search->addWidget(m_fuzzy);
    search->addWidget(exact);
    search->addWidget(queryButton);
    search->addWidget(quit);

    auto* middle = new QHBoxLayout;
    middle->addWidget(treeSide);
    middle->addWidget(m_grid, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(search);

    // Uses the same key and digits item as RestoreSearchMode in FormShow, so the mode saved on a
    // change is the one restored next time.
    ConnectSearchMode(m_searchField, m_searchText, {.key = kSearchKey, .digitsItem = int(stock::StockStatusSearch::Code)});
    // A shown tree node narrows the list to its class. A changed tree runs rebuildScreen, which
    // brings back the full list.
    connect(m_tree, &CodeTreeEditor::nodeShown, this,
            [this](const QString& name) { Guarded(this, [&] { filterClass(name); }); });
    connect(m_tree, &CodeTreeEditor::treeChanged, this, [this] { Guarded(this, [this] { rebuildScreen(); }); });
    // The switches are saved on each click under BAOJING, as XIAXIAN and SHANGXIAN. These are the
    // keys FormShow reads back.
    connect(m_noZeroLower, &QCheckBox::clicked, this,
            [this](bool on) { saveSwitch(QStringLiteral("XIAXIAN"), on); });
    connect(m_noZeroUpper, &QCheckBox::clicked, this,
            [this](bool on) { saveSwitch(QStringLiteral("SHANGXIAN"), on); });
    OnClick(queryButton, [this] { query(); });
    OnClick(lowerButton, [this] { lowerLimitAlarm(); });
    OnClick(upperButton, [this] { upperLimitAlarm(); });
    OnClick(deleteButton, [this] { deleteStockRecord(); });
    OnClick(addButton, [this] { addStock(); });
    OnClick(spreadButton, [this] { stockSpread(); });
    OnClick(pricesButton, [this] { editPrices(); });
    OnClick(m_trackButton, [this] { trackGoods(); });
    OnClick(treeButton, [this] { toggleTreePanel(); });
    OnClick(exportButton, [this] { exportList(); });
    OnClick(printButton, [this] { m_printMenu->popup(QCursor::pos()); });
    OnClick(calculatorButton, [this] { StartCalculator(this); });
    OnClick(helpButton, [this] { OpenHelp(this); });
    // CloseScreen(this) supplies the click handler itself.
    OnClick(quit, CloseScreen(this));
}

void Tt_stock::FormShow()
{
    {
        const IniFile ini = Config();
        // With no settings file, both switches start unchecked. With a file, a missing key reads
        // as true, so that switch starts checked.
        const bool config = ini.exists();
        m_noZeroLower->setChecked(config && ini.ReadBool(QStringLiteral("BAOJING"), QStringLiteral("XIAXIAN"), true));
        m_noZeroUpper->setChecked(config && ini.ReadBool(QStringLiteral("BAOJING"), QStringLiteral("SHANGXIAN"), true));
    }
    RestoreSearchMode(m_searchField, m_searchText, {.key = kSearchKey, .digitsItem = int(stock::StockStatusSearch::Code)},
                      MissingMode::WriteFirst);
    // Goods tracking belongs to the stock reports: the button waits for its screen.
    m_trackButton->setEnabled(ScreenRegistered(kTracking));
    // The first list is built only after the switches and the search mode are restored.
    Guarded(this, [this] { rebuildScreen(); });
    m_searchText->setFocus();
}

void Tt_stock::rebuildScreen()
{
    // Reloads the tree, hides the class panel and lists every goods, so any class filter, search
    // or alarm is dropped.
    m_tree->rebuild();
    m_tree->panel()->setVisible(false);
    showList(stock::StockStatusAll(Db::main()));
}

void Tt_stock::showList(const stock::StockStatusList& list)
{
    // Each call replaces the grid's row source with a new one that holds a copy of the list.
    m_grid->setRowSource(std::make_shared<StockStatusSource>(list));
}

bool Tt_stock::listEmpty() const
{
    // True when there are no rows or no current row (index -1). Row operations stop on this before
    // reading a goods id.
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

int Tt_stock::currentGoods() const
{
    // toInt gives 0 when the column is missing or not numeric.
    return m_grid->currentValue(QStringLiteral("goodsid")).toInt();
}

void Tt_stock::saveSwitch(const QString& key, bool on)
{
    // Any std::exception from the write is swallowed, so the check box keeps its new state even if
    // saving failed.
    try {
        Config().WriteBool(QStringLiteral("BAOJING"), key, on);
    } catch (const std::exception&) {
    }
}

void Tt_stock::filterClass(const QString& className)
{
    showList(stock::StockStatusOfClass(Db::main(), className));
}

void Tt_stock::query()
{
    // The box has index -1 when it holds no item, and then no query runs. Otherwise the index is
    // cast to StockStatusSearch, so the box's items must keep that enum's order.
    const int i = m_searchField->currentIndex();
    if (i < 0)
        return;
    const auto by = stock::StockStatusSearch(i);
    showList(stock::StockStatusSearchList(Db::main(), by, m_fuzzy->isChecked(), m_searchText->text()));
}

void Tt_stock::lowerLimitAlarm()
{
    WaitGuard wait(QStringLiteral("正在查询数据！请稍候..."));
    // The check box's state is passed on as is, so toggling it takes effect at the next alarm
    // query without refreshing the list.
    showList(stock::LowerLimitAlarm(Db::main(), m_noZeroLower->isChecked()));
}

void Tt_stock::upperLimitAlarm()
{
    WaitGuard wait(QStringLiteral("正在查询数据！请稍候..."));
    showList(stock::UpperLimitAlarm(Db::main(), m_noZeroUpper->isChecked()));
}

// CheckStockDelete judges the current goods and the total shown in its row. Nothing returns
// quietly, Refused shows its message, and Confirm asks that message as a Yes/No question. Only Yes
// deletes the record.
void Tt_stock::deleteStockRecord()
{
    if (listEmpty())
        return;
    const int goodsid = currentGoods();
    const stock::StockDeleteCheck check =
        stock::CheckStockDelete(Db::main(), goodsid, m_grid->currentValue(QStringLiteral("total")).toDouble());
    switch (check.what) {
    case stock::StockDelete::Nothing: return;
    case stock::StockDelete::Refused: ShowMessage(check.message, this); return;
    case stock::StockDelete::Confirm: break;
    }
    if (Msg(check.message, QStringLiteral("温馨提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // The list is not refreshed: the user queries again, as the question says.
    stock::DeleteStockRecord(Db::main(), goodsid);
}

void Tt_stock::addStock()
{
    // Opening stock is entered under the right of its menu entry.
    if (!RightCheck(QStringLiteral("期初新增"), RefusalWording::A, this))
        return;
    ScreenArgs args;
    args.mode = 4;
    // No goods key is passed, so this opens even when the list is empty.
    if (auto f = CreateScreen(QStringLiteral("Tt_goods_wh"), this, args))
        OpenModal(*f);
}

void Tt_stock::stockSpread()
{
    // Checks the list before the right, so an empty list gives no refusal here. editPrices checks
    // the right first and can refuse even on an empty list.
    if (listEmpty() || !RightCheck(QStringLiteral("库存分布"), RefusalWording::A, this))
        return;
    ScreenArgs args;
    args.mode = 1;
    args.key = currentGoods();
    if (auto f = CreateScreen(QStringLiteral("Tt_store_fb"), this, args))
        OpenModal(*f);
}

void Tt_stock::editPrices()
{
    if (!RightCheck(QStringLiteral("价格维护"), RefusalWording::B, this) || listEmpty())
        return;
    ScreenArgs args;
    args.mode = 2;
    args.key = currentGoods();
    // The price screen also receives the current row's company column under the name description.
    args.values.insert(QStringLiteral("description"), m_grid->currentValue(QStringLiteral("company")));
    if (auto f = CreateScreen(QStringLiteral("Tt_goods_price"), this, args))
        OpenModal(*f);
}

void Tt_stock::trackGoods()
{
    // trackGoods is public, so it checks the registration itself rather than relying on the
    // disabled button. After that come the right check and the list check.
    if (!ScreenRegistered(kTracking) || !RightCheck(QStringLiteral("商品跟踪"), RefusalWording::A, this) || listEmpty())
        return;
    ScreenArgs args;
    args.mode = 1;
    args.key = currentGoods();
    if (auto f = CreateScreen(kTracking, this, args))
        OpenModal(*f);
}

void Tt_stock::toggleTreePanel()
{
    // Flips the class panel. rebuildScreen hides it again.
    m_tree->panel()->setVisible(!m_tree->panel()->isVisible());
}

void Tt_stock::exportList()
{
    ExportGridWithDialog(*m_grid, this);
}

bool Tt_stock::FormKeyDown(QKeyEvent* e)
{
    // The base screen sees each key first. Only an Enter it leaves unhandled, and only while the
    // search box has focus, runs the query. Returning true marks the key as used.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == m_searchText) {
        Guarded(this, [this] { query(); });
        return true;
    }
    return false;
}

}  // namespace syt::ui
