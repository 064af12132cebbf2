#pragma once
// Tt_stock: stock status (库存状况). The stock of every goods over all warehouses, narrowed by
// goods class (the tree on the left, whose panel 分类操作 keeps the classes), by a search on
// one attribute, or to the goods beyond their lower or upper limit. Rows at or below their
// lower limit are highlighted in every list. From the current row it opens the goods' stock
// by warehouse, its prices and its tracking; 库存新增 enters a new goods with opening stock.

#include "core/stock/stockstatus.h"
#include "ui/kit/f_base_1.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace syt::ui {

class CodeTreeEditor;
class Grid;

class Tt_stock : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_stock(QWidget* parent = nullptr);

    // The operations, as their buttons run them.
    void query();              // btn8 search (Enter in the code box)
    void lowerLimitAlarm();    // btn2 下限报警
    void upperLimitAlarm();    // btn4 上限报警
    void deleteStockRecord();  // btn3 删除 the current goods' stock record
    void addStock();           // btn5 库存新增
    void stockSpread();        // btn6 库存分布
    void editPrices();         // btn7 价格维护
    void trackGoods();         // btn1 商品跟踪
    void toggleTreePanel();    // btn11 分类操作: shows or hides the class panel
    void exportList();         // btn14 导出
    void filterClass(const QString& className);  // tv1 a class clicked

    Grid* grid() const { return m_grid; }
    CodeTreeEditor* classes() const { return m_tree; }
    QMenu* printMenu() const { return m_printMenu; }

    // The alarm highlight: background red 255 green 255 blue 128, text maroon.
    static QColor highlightBackground();
    static QColor highlightText();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void rebuildScreen();
    // Shows a list; its rows are read as the grid shows them.
    void showList(const stock::StockStatusList& list);
    bool listEmpty() const;
    int currentGoods() const;
    void saveSwitch(const QString& key, bool on);

    CodeTreeEditor* m_tree = nullptr;
    Grid* m_grid = nullptr;
    QComboBox* m_searchField = nullptr;    // cbb2 search mode
    QRadioButton* m_fuzzy = nullptr;       // rb1 模糊查询
    QLineEdit* m_searchText = nullptr;     // cxtxtdt1 the code box
    QCheckBox* m_noZeroLower = nullptr;    // cxchckbx1 0下限不报警
    QCheckBox* m_noZeroUpper = nullptr;    // cxchckbx2 0上限不报警
    QPushButton* m_trackButton = nullptr;  // btn1 商品跟踪
    QMenu* m_printMenu = nullptr;
};

}  // namespace syt::ui
