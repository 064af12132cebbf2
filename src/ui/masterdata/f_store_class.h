#pragma once
// Tt_store_class: stock by category (库存分类查询). The stock of all goods over every
// warehouse, totalled by one goods attribute chosen with the radio buttons; a double click
// opens the stock view on the warehouse rows of the row's value.

#include "core/masterdata/stockview.h"
#include "ui/kit/f_base_1.h"

class QMenu;
class QRadioButton;

namespace syt::ui {

class Grid;

class Tt_store_class : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_store_class(QWidget* parent = nullptr);

    // The attribute of the checked radio button.
    StockCategory category() const;
    // Groups by the attribute (the radio buttons' clicks).
    void group(StockCategory c);
    // Double click: the stock view of the current row's value.
    void gridDoubleClick();
    void exportList();  // btn14 导出

    Grid* grid() const { return m_grid; }
    QMenu* printMenu() const { return m_printMenu; }

protected:
    void FormShow() override;

private:
    QRadioButton* m_rb[6] = {};
    Grid* m_grid = nullptr;
    QMenu* m_printMenu = nullptr;
};

}  // namespace syt::ui
