#pragma once
// Tt_goods_info: the goods list (mode 2, menu 商品信息) and the goods picker of the document
// screens (every other GoodsPickerMode). The opener hands over what its boxes hold and reads
// the choice back after the picker closed:
//
//     GoodsPickRequest r;
//     r.mode = GoodsPickerMode::SaleTh;
//     r.searchIndex = cbb1->currentIndex();   // its search mode
//     r.code = cxtxtdt1->text();              // its goods code box
//     r.priceStrategy = cbb2->text();         // modes 5, 8; the warehouse (7, 11); cost rule (11)
//     const GoodsPickOutcome o = PickGoods(r, this);
//     if (o.codeBox) cxtxtdt1->setText(*o.codeBox);
//     if (o.choice) { lbl->setText(o.choice->progressText); lbl->show(); pendingId = o.choice->goodsid;
//                     price->setText(o.choice->price.value_or(price->text()));
//                     qty->setText(o.choice->quantity); qty->selectAll(); qty->setFocus(); }
//
// The class tree on the left filters the list by a class and every class below it; its
// panel (分类操作, list only) keeps the classes. In picker modes the editing buttons need the
// right 商品信息 as the menu entry does.

#include "core/masterdata/goodslist.h"
#include "ui/kit/listpicker.h"

#include <optional>

class QPushButton;

namespace syt::ui {

// What a picker hands back: the chosen goods, and the text the opener's code box is to
// read (the picker's opening sets it to "0" in some modes), each none when not given.
struct GoodsPickOutcome {
    std::optional<GoodsChoice> choice;
    std::optional<QString> codeBox;
};

class Tt_goods_info : public ListPickerScreen {
    Q_OBJECT
public:
    explicit Tt_goods_info(const GoodsPickRequest& request, QWidget* parent = nullptr);
    explicit Tt_goods_info(GoodsPickerMode mode, QWidget* parent = nullptr);

    GoodsPickerMode mode() const { return m_request.mode; }
    GoodsPickOutcome outcome() const { return m_outcome; }

    // The operations of the buttons, as a click runs them.
    void query() override;  // btn8 search
    void pick() override;   // 商品选择, double click, Enter in the grid
    void addGoods();        // btn5 新增
    void modifyGoods();     // btn6 修改
    void copyGoods();       // btn1 复制
    void deleteGoods();     // btn7 删除
    void editPrices();      // btn2 价格维护
    void priceList();       // btn3 价格一览
    void stockSpread();     // btn4 库存分布
    void stockInfo();       // btn15 库存信息
    void filterClass(const QString& cls);
    void showStockLine();

    Grid* grid() const { return m_grid; }
    CodeTreeEditor* classes() const { return m_tree; }
    QMenu* printMenu() const { return m_printMenu; }

protected:
    void FormShow() override;
    bool picking() const override { return IsGoodsPicker(m_request.mode); }
    void showNode(const QString& name) override { filterClass(name); }
    void treeChanged() override { opening(); }
    bool maintenanceAllowed() override;

private:
    void build();
    void opening();
    void showIds(const QVector<int>& ids, int focusId = 0);
    void reload(int focusId = 0);
    void openEditor(int editMode, int goodsid);
    int currentId() const;
    QString currentGoods() const;

    GoodsPickRequest m_request;
    GoodsPickOutcome m_outcome;
    QVector<int> m_ids;  // what the list shows

    QWidget* m_treeBar = nullptr;              // pnl7 the tree's bar
    QPushButton* m_pickButton = nullptr;       // btn21 商品选择
    QPushButton* m_priceListButton = nullptr;  // btn3 价格一览
    QPushButton* m_spreadButton = nullptr;     // btn4 库存分布
};

// Opens the picker for the request and returns what it hands back.
GoodsPickOutcome PickGoods(const GoodsPickRequest& request, QWidget* opener);

}  // namespace syt::ui
