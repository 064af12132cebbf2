#pragma once
// Tt_goods_price: the prices of one goods under every strategy, with its cost figures
// (latest and lowest purchase price, average cost). The opener hands over the goods of its
// current row; every opener has checked the right 价格维护 first:
//
//     Tt_goods_price f(GoodsPriceListMode::GoodsList, goodsid, company, this);
//     OpenModal(f);

#include "core/masterdata/pricestrategy.h"
#include "ui/kit/f_base_1.h"

class QLabel;
class QMenu;

namespace syt::ui {

class Grid;

class Tt_goods_price : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_goods_price(GoodsPriceListMode mode, int goodsid, const QString& description, QWidget* parent = nullptr);

    GoodsPriceListMode mode() const { return m_mode; }
    Grid* grid() const { return m_grid; }
    QMenu* printMenu() const { return m_printMenu; }

    void addPrice();     // btn5 新增
    void modifyPrice();  // btn6 修改 (also a double click, Enter in the grid)
    void deletePrice();  // btn7 删除
    void refresh();      // btn8 刷新

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    bool listEmpty() const;

    GoodsPriceListMode m_mode;
    int m_goodsid;
    QString m_description;
    QLabel* m_goods = nullptr;        // lbl8 the goods' description
    QLabel* m_latestCost = nullptr;   // lbl5
    QLabel* m_lowestCost = nullptr;   // lbl6
    QLabel* m_averageCost = nullptr;  // lbl7
    Grid* m_grid = nullptr;
    QMenu* m_printMenu = nullptr;     // pm1
};

}  // namespace syt::ui
