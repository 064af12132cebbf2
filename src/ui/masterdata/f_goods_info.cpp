/*
 * The goods list and goods picker screen. It keeps the ids currently shown in m_ids and hands the
 * grid a GoodsRowSource that fetches rows in pages as they are displayed. Every filter (search,
 * class, in stock, all goods) yields ids and goes through showIds. showIds replaces the source,
 * can select one id by binary search, and refreshes the stock line. Goods are edited in
 * Tt_goods_wh and prices in Tt_goods_price; other screens open by registry name. In picker modes,
 * opening reads ids from the opener's request, and pick checks refusals, stores the resolved
 * choice in m_outcome and accepts.
 */
#include "ui/masterdata/f_goods_info.h"

#include "core/data/db.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/goods.h"
#include "core/masterdata/pricestrategy.h"
#include "ui/kit/codetree.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_goods_price.h"
#include "ui/masterdata/f_goods_wh.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

const SearchModeSetting kSearch{.key = QStringLiteral("GOODSINFOCHAXUN"), .digitsItem = int(GoodsSearch::Id)};
// The display format handed to the four flag columns, which are shown centred.
const QString kCheck = QStringLiteral("√;√; ");

// The goods of a list, read a page at a time as the grid shows them.
class GoodsRowSource : public GridRowSource {
public:
    explicit GoodsRowSource(QVector<int> ids) : m_ids(std::move(ids)) {}
    QStringList fields() const override { return GoodsRowFields(); }
    int count() const override { return int(m_ids.size()); }
    // mid stops at the end of the list, so a page asked for past the last id returns fewer rows.
    QVector<QVector<QVariant>> fetch(int first, int n) const override { return GoodsRows(Db::main(), m_ids.mid(first, n)); }

private:
    QVector<int> m_ids;
};

}  // namespace

Tt_goods_info::Tt_goods_info(const GoodsPickRequest& request, QWidget* parent)
    : ListPickerScreen(kSearch, parent), m_request(request)
{
    build();
}

// Only the mode is set here; the other request fields keep their defaults.
Tt_goods_info::Tt_goods_info(GoodsPickerMode mode, QWidget* parent) : ListPickerScreen(kSearch, parent)
{
    m_request.mode = mode;
    build();
}

void Tt_goods_info::build()
{
    setObjectName(QStringLiteral("t_goods_info"));
    setWindowTitle(QStringLiteral("商品信息"));
    resize(1000, 600);

    // Title and its buttons.
    makeTitle(QStringLiteral("商品信息"));
    // The row source reads the grid when printing runs, so it prints the goods shown at that
    // moment.
    makePrintMenu({{QStringLiteral("商品信息表"), QStringLiteral("商品信息"), "N1", "N2", [this] { return GridRows(*m_grid); }}});
    QHBoxLayout* title = makeTools(m_title);

    // Class tree with its panel and the bar that shows the panel.
    QWidget* side = makeTreeSide(220);
    makeTree(side, CodeTable::GoodsClasses, false);
    m_tree->addButton()->setObjectName(QStringLiteral("btn17"));
    // This bar holds the tree panel's button; opening hides it in picker modes.
    m_treeBar = named(new QWidget(side), "pnl7");
    auto* bar = new QHBoxLayout(m_treeBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch(1);
    bar->addWidget(makePanelButton(m_treeBar));
    auto* treeLayout = new QVBoxLayout(side);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_tree, 1);
    treeLayout->addWidget(m_treeBar);

    // The goods.
    makeList("cxgrd1",
             {
                 {QStringLiteral("分类"), QStringLiteral("class"), 80},
                 {QStringLiteral("自编码"), QStringLiteral("zbtm"), 70},
                 {QStringLiteral("品牌/品名"), QStringLiteral("company"), 120},
                 {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
                 {QStringLiteral("单位"), QStringLiteral("unit"), 40},
                 {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 80},
                 {QStringLiteral("色号"), QStringLiteral("jj"), 50},
                 {QStringLiteral("等级"), QStringLiteral("color"), 50},
                 {QStringLiteral("奖金提成"), QStringLiteral("jjtc"), 60},
                 {QStringLiteral("上限"), QStringLiteral("kcsx"), 60, QStringLiteral("0.00")},
                 {QStringLiteral("下限"), QStringLiteral("kcxx"), 60, QStringLiteral("0.00")},
                 {QStringLiteral("积分"), QStringLiteral("dpjfqy"), 36, kCheck, false, Qt::AlignCenter},
                 {QStringLiteral("禁入"), QStringLiteral("spjr"), 36, kCheck, false, Qt::AlignCenter},
                 {QStringLiteral("禁销"), QStringLiteral("spjx"), 36, kCheck, false, Qt::AlignCenter},
                 {QStringLiteral("负库存"), QStringLiteral("fkc"), 44, kCheck, false, Qt::AlignCenter},
                 {QStringLiteral("参考进价"), QStringLiteral("ckjj"), 64, QStringLiteral("0.00")},
                 {QStringLiteral("参考售价"), QStringLiteral("cksj"), 64, QStringLiteral("0.00")},
                 {QStringLiteral("货架编号"), QStringLiteral("gtbh"), 64},
                 {QStringLiteral("备注"), QStringLiteral("bz"), 120},
             },
             QStringLiteral("class"));
    makeStatus()->setStyleSheet(QStringLiteral("color: blue;"));
    auto* middle = new QVBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addWidget(m_contactsCaption);

    // Buttons on the right.
    auto* right = new QVBoxLayout;
    // Names and actions pair up by index. Indices 5, 6 and 7 are the buttons kept in members
    // below, so inserting a button earlier in the list shifts those indices.
    const std::pair<const char*, QString> names[] = {
        {"btn5", QStringLiteral("新增")},     {"btn6", QStringLiteral("修改")},     {"btn7", QStringLiteral("删除")},
        {"btn1", QStringLiteral("复制")},     {"btn2", QStringLiteral("价格维护")}, {"btn21", QStringLiteral("商品选择")},
        {"btn3", QStringLiteral("价格一览")}, {"btn4", QStringLiteral("库存分布")}, {"btn15", QStringLiteral("库存信息")}};
    const std::function<void()> actions[] = {[this] { addGoods(); }, [this] { modifyGoods(); },  [this] { deleteGoods(); },
                                              [this] { copyGoods(); }, [this] { editPrices(); },  [this] { pick(); },
                                              [this] { priceList(); }, [this] { stockSpread(); }, [this] { stockInfo(); }};
    for (size_t i = 0; i < std::size(names); ++i) {
        QPushButton* b = PlainButton(this, names[i].first, names[i].second);
        OnClick(b, actions[i]);
        right->addWidget(b);
        if (i == 5)
            m_pickButton = b;
        else if (i == 6)
            m_priceListButton = b;
        else if (i == 7)
            m_spreadButton = b;
    }
    right->addStretch();

    // Search bar.
    makeSearchBox(GoodsSearchModes());
    m_searchButton->setToolTip(QStringLiteral("模糊查询"));
    QPushButton* quit = PlainButton(this, "btn9", QStringLiteral("退出"));
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    QHBoxLayout* search = searchRow();
    // The quit button goes first, left of the search controls that searchRow already holds.
    search->insertWidget(0, quit);

    auto* body = new QHBoxLayout;
    body->addWidget(side);
    body->addLayout(middle, 1);
    body->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addLayout(body, 1);
    layout->addLayout(search);

    // Every move of the current row refreshes the stock line under the grid.
    connect(m_grid, &Grid::currentRowChanged, this, [this] { showStockLine(); });
}

void Tt_goods_info::FormShow()
{
    opening();
}

void Tt_goods_info::opening()
{
    restoreSearchMode(MissingMode::WriteFirst);
    rebuildTree();
    // Screens of later areas: their buttons work once the screen is built.
    m_priceListButton->setEnabled(ScreenRegistered(QStringLiteral("Tt_goods_price_detail")));
    m_spreadButton->setEnabled(ScreenRegistered(QStringLiteral("Tt_store_fb")));

    const bool picker = IsGoodsPicker(m_request.mode);
    m_pickButton->setVisible(picker);
    m_treeBar->setVisible(!picker);
    try {
        if (!picker) {
            showIds(AllGoodsIds(Db::main()));
            m_searchText->setFocus();
            return;
        }
        // codeBox stays a null string unless OpenerGoodsIds writes it. Only a written value is
        // copied, so m_outcome.codeBox is otherwise left unset.
        QString codeBox;
        const std::optional<QVector<int>> found = OpenerGoodsIds(Db::main(), m_request, &codeBox);
        if (!codeBox.isNull())
            m_outcome.codeBox = codeBox;
        // When the request yields no id list, the picker shows all goods.
        showIds(found ? *found : AllGoodsIds(Db::main()));
    } catch (const std::exception& e) {
        // On failure the grid is emptied and the error shown; the focus still goes to the grid
        // below.
        showIds({});
        ShowError(e, this);
    }
    m_grid->setFocus();
}

void Tt_goods_info::showIds(const QVector<int>& ids, int focusId)
{
    m_ids = ids;
    m_grid->setRowSource(std::make_shared<GoodsRowSource>(ids));
    if (focusId > 0) {
        // The binary search expects ascending ids. For ids {3,7,12}, focus 7 makes row 1 current.
        // For focus 8 the search lands on 12, so the current row stays as the new source left it.
        const auto at = std::lower_bound(ids.begin(), ids.end(), focusId);
        if (at != ids.end() && *at == focusId)
            m_grid->setCurrentRowIndex(int(at - ids.begin()));
    }
    showStockLine();
}

void Tt_goods_info::reload(int focusId)
{
    // Reuses the current id list, so after an edit the same search or filter stays on screen.
    showIds(m_ids, focusId);
}

int Tt_goods_info::currentId() const
{
    return m_grid->currentValue(QStringLiteral("goodsid")).toInt();
}

QString Tt_goods_info::currentGoods() const
{
    return m_grid->currentValue(QStringLiteral("goods")).toString();
}

bool Tt_goods_info::maintenanceAllowed()
{
    // The menu entry checked 商品信息 before the list opened; a picker checks it here.
    if (!IsGoodsPicker(m_request.mode))
        return true;
    // Picker modes check the right on each change; the list mode returns true before that.
    return RightCheck(QStringLiteral("商品信息"), RefusalWording::A, this);
}

void Tt_goods_info::query()
{
    QVector<int> found;
    try {
        const GoodsSearch by = GoodsSearch(m_searchField->currentIndex());
        found = SearchGoodsIds(Db::main(), by, m_fuzzy->isChecked(), m_searchText->text());
    } catch (...) {
        showIds({});
        throw;
    }
    showIds(found);
}

void Tt_goods_info::filterClass(const QString& cls)
{
    showIds(GoodsIdsOfClass(Db::main(), cls));
}

void Tt_goods_info::stockInfo()
{
    showIds(GoodsIdsInStock(Db::main()));
}

void Tt_goods_info::showStockLine()
{
    if (listEmpty()) {
        m_contactsCaption->clear();
        return;
    }
    try {
        m_contactsCaption->setText(GoodsStockLine(Db::main(), currentId(), currentGoods()));
    } catch (const std::exception&) {
        m_contactsCaption->clear();
    }
}

void Tt_goods_info::pick()
{
    if (!IsGoodsPicker(m_request.mode) || listEmpty())
        return;
    const int id = currentId();
    // A refused pick shows the reason and the picker stays open.
    if (const std::optional<QString> refusal = GoodsPickRefusal(Db::main(), m_request.mode, id)) {
        ShowMessage(*refusal, this);
        return;
    }
    // The choice is resolved from the whole request and the id, then stored before accept() so
    // that PickGoods can return it.
    m_outcome.choice = ResolveGoodsPick(Db::main(), m_request, id);
    accept();
}

void Tt_goods_info::openEditor(int editMode, int goodsid)
{
    const GoodsEditMode mode = GoodsEditMode(editMode);
    Tt_goods_wh f(mode, goodsid, this);
    OpenModal(f);
    // lastSaved holds the id of the last goods saved, or nothing. Modify reloads the same ids and
    // focuses that id. New and Copy show all goods with the new id current.
    if (!f.lastSaved())
        return;
    // A new goods (or copy) is shown among all goods; a changed one where it was.
    if (mode == GoodsEditMode::Modify)
        reload(*f.lastSaved());
    else
        showIds(AllGoodsIds(Db::main()), *f.lastSaved());
}

void Tt_goods_info::addGoods()
{
    if (maintenanceAllowed())
        openEditor(int(GoodsEditMode::New), 0);
}

void Tt_goods_info::modifyGoods()
{
    if (!listEmpty() && maintenanceAllowed())
        openEditor(int(GoodsEditMode::Modify), currentId());
}

void Tt_goods_info::copyGoods()
{
    if (!listEmpty() && maintenanceAllowed())
        openEditor(int(GoodsEditMode::Copy), currentId());
}

void Tt_goods_info::deleteGoods()
{
    // The empty list is checked before the right, so an empty list never triggers the right check.
    if (listEmpty() || !maintenanceAllowed())
        return;
    const int id = currentId();
    const QString goods = currentGoods();
    const int row = m_grid->currentRowIndex();
    if (!askYesNo(DeleteGoodsQuestion(goods)))
        return;
    const QStringList left = GoodsLeftovers(Db::main(), id);
    // The second question comes only when leftovers are listed, and it is shown as a warning.
    if (!left.isEmpty() && !askYesNo(GoodsLeftoverQuestion(goods, left), QMessageBox::Warning))
        return;
    DeleteGoods(Db::main(), id);
    // The id is removed from m_ids without a new query, which keeps the current filter. Deleting
    // row 9 of 10 leaves 9 rows, and row 8 becomes current.
    m_ids.removeAll(id);
    reload();
    m_grid->setCurrentRowIndex(std::min(row, m_grid->rowCount() - 1));
}

void Tt_goods_info::editPrices()
{
    if (!RightCheck(QStringLiteral("价格维护"), RefusalWording::B, this) || listEmpty())
        return;
    // The editor gets the current id and the row's 品牌/品名 column.
    Tt_goods_price f(GoodsPriceListMode::GoodsList, currentId(), m_grid->currentValue(QStringLiteral("company")).toString(), this);
    OpenModal(f);
}

void Tt_goods_info::priceList()
{
    RunScreenEntry(QStringLiteral("N516Click"), this);
}

void Tt_goods_info::stockSpread()
{
    if (listEmpty() || !RightCheck(QStringLiteral("库存分布"), RefusalWording::A, this))
        return;
    ScreenArgs args;
    // The stock spread screen is created by name with mode 4 and the current id. When CreateScreen
    // yields no dialog, nothing opens.
    args.mode = 4;
    args.key = currentId();
    if (const std::unique_ptr<QDialog> f = CreateScreen(QStringLiteral("Tt_store_fb"), this, args))
        OpenModal(*f);
}

GoodsPickOutcome PickGoods(const GoodsPickRequest& request, QWidget* opener)
{
    Tt_goods_info f(request, opener);
    OpenModal(f);
    // outcome() is read after the modal run, so it holds whatever pick and opening stored.
    return f.outcome();
}

}  // namespace syt::ui
