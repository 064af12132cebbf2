#pragma once
// Tt_store_fb: stock by warehouse (库存分布) and the stock picker. Modes 1, 2, 4 and 5 are
// views (of one goods, of everything, of one attribute value); modes 3 and 6-10 are the
// pickers of the till and of the stock-issuing documents, which open on the opener's search
// and hand the choice back:
//
//     StockPickerInput in;                        // what the picker reads of the opener
//     in.searchIndex = cbb3->currentIndex();
//     in.code = cxtxtdt4->text();
//     in.strategy = cbb1->currentText();
//     if (const auto c = PickFromStock(StoreStockMode::SaleCk, in, this)) {
//         lbl1->setText(c->progress); lbl1->setVisible(true);
//         lbl2->setText(QString::number(c->goodsid)); lbl3->setText(c->store);
//         if (c->price) cxclcdt2->setText(*c->price);
//         if (!c->quantity.isEmpty()) { cxclcdt1->setText(c->quantity); cxclcdt1->selectAll(); }
//         cxclcdt1->setFocus();
//     }
//
// The warehouse tree on the left lists a warehouse and every warehouse below it; its panel
// (分类操作, hidden while picking) keeps the warehouses. The grid's layout is kept in
// Layout/Tt_store_fbcxgrd1.ini.

#include "core/masterdata/stockview.h"
#include "ui/kit/f_base_1.h"

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace syt::ui {

class CodeTreeEditor;
class Grid;
class GridRowSource;

// The rows of a stock list for a grid, read a page at a time; the footer's sums of 数量 and
// 金额 come with the list.
std::shared_ptr<const GridRowSource> StockRowSource(StockList list, Db& db = Db::main());

// What the opener of a view hands over.
struct StockViewOpen {
    int goodsid = 0;                      // modes 1 and 4: the opener's current goods
    StockCategory category = StockCategory::Brand;  // mode 5: the attribute
    std::optional<QString> categoryValue;  // mode 5: its value; none: the opener had no row
    StockPickerInput picker;               // modes 3 and 6-10
};

class Tt_store_fb : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_store_fb(StoreStockMode mode, const StockViewOpen& open, QWidget* parent = nullptr);

    StoreStockMode mode() const { return m_mode; }
    // The pick; none in the view modes and when the picker closed without one.
    std::optional<StockChoice> choice() const { return m_choice; }

    // The operations, as their buttons and keys run them.
    void query();          // btn8 search
    void pick();           // 选择商品, double click, a character typed in the grid
    void deleteZeroRow();  // btn4 delete a row of zero stock
    void showPrices();     // btn7 the goods' prices
    void exportList();     // btn14 export
    void filterWarehouse(const QString& name);

    Grid* grid() const { return m_grid; }
    CodeTreeEditor* warehouses() const { return m_tree; }
    QMenu* printMenu() const { return m_printMenu; }

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void openingSequence();
    void showList(const StockList& list);
    bool listEmpty() const;
    void enableColumnChoice();

    StoreStockMode m_mode;
    StockViewOpen m_open;
    std::optional<StockChoice> m_choice;
    bool m_sized = false;

    QLabel* m_title = nullptr;  // cxlbl5
    QWidget* m_treeSide = nullptr;
    QWidget* m_treeBar = nullptr;  // pnl7
    CodeTreeEditor* m_tree = nullptr;
    Grid* m_grid = nullptr;
    QComboBox* m_searchField = nullptr;  // cbb2 search mode
    QRadioButton* m_fuzzy = nullptr;     // rb1 模糊查询
    QLineEdit* m_searchText = nullptr;   // cxtxtdt1 the code box
    QMenu* m_printMenu = nullptr;
};

// Opens the picker in the mode with what it reads of the opener and returns the pick.
std::optional<StockChoice> PickFromStock(StoreStockMode mode, const StockPickerInput& in, QWidget* opener);

}  // namespace syt::ui
