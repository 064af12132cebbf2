/*
 * Shows and maintains the price rows of one goods, one row per price strategy, beneath a header
 * with the goods' description and its latest, lowest and average cost. Each add or change goes
 * through a modal Tt_goods_price_wh editor. After that the grid is reloaded from GoodsPriceList
 * for the same goods id, so the grid never holds edits of its own. Deleting asks first and then
 * writes straight to the main database. Export, print and the calculator work on the grid as it
 * stands.
 */
#include "ui/masterdata/f_goods_price.h"

#include "core/data/db.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_goods_price_wh.h"

#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

Tt_goods_price::Tt_goods_price(GoodsPriceListMode mode, int goodsid, const QString& description, QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_goodsid(goodsid), m_description(description)
{
    setObjectName(QStringLiteral("t_goods_price"));
    setWindowTitle(QStringLiteral("价格维护"));
    resize(640, 440);

    auto* head = new QGridLayout;
    m_goods = named(new QLabel(this), "lbl8");
    m_latestCost = named(new QLabel(this), "lbl5");
    m_lowestCost = named(new QLabel(this), "lbl6");
    m_averageCost = named(new QLabel(this), "lbl7");
    head->addWidget(new QLabel(QStringLiteral("商品信息:"), this), 0, 0);
    head->addWidget(m_goods, 0, 1, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("最近进价:"), this), 1, 0);
    head->addWidget(m_latestCost, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("最低进价:"), this), 1, 2);
    head->addWidget(m_lowestCost, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("平均成本:"), this), 1, 4);
    head->addWidget(m_averageCost, 1, 5);
    head->setColumnStretch(5, 1);

    m_grid = named(new Grid(this), "cxgrd1");
    // The grid's column keys (jgcl, price, bz) are what currentValue reads; modify and delete also
    // read the row's id by the key "ID", so the statement from GoodsPriceList has to deliver that
    // column too.
    m_grid->setColumns({{QStringLiteral("价格策略"), QStringLiteral("jgcl"), 140},
                        {QStringLiteral("价格"), QStringLiteral("price"), 100},
                        {QStringLiteral("备注"), QStringLiteral("bz"), 240}});

    m_printMenu = named(new QMenu(this), "pm1");
    // The rows are taken through the lambda only when a template is printed, so a print shows the
    // grid as of the latest refresh.
    AddReportTemplateMenu(m_printMenu, QStringLiteral("价格信息表"), [this] { return GridRows(*m_grid); }, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_grid, 1);
    layout->addLayout(ButtonBar(this, {{"btn5", QStringLiteral("新增"), nullptr, [this] { addPrice(); }},
                                       {"btn6", QStringLiteral("修改"), nullptr, [this] { modifyPrice(); }},
                                       {"btn7", QStringLiteral("删除"), nullptr, [this] { deletePrice(); }},
                                       {"btn8", QStringLiteral("刷新"), nullptr, [this] { refresh(); }},
                                       {"btn4", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("导出"), nullptr, [this] { ExportGridWithDialog(*m_grid, this); }},
                                       {"btn2", QStringLiteral("打印"), nullptr, [this] { m_printMenu->popup(QCursor::pos()); }},
                                       {"btn3", QStringLiteral("计算"), nullptr, [] { StartCalculator(); }},
                                       {"btn9", QStringLiteral("帮助"), nullptr, [] { OpenHelp(); }}}));

    // A double click opens the current row in the editor, the same as btn6, run under Guarded.
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { modifyPrice(); }); });
}

void Tt_goods_price::FormShow()
{
    m_goods->setText(m_description);
    // The cost figures are read again on each show, while m_description is shown exactly as the
    // opener handed it over.
    const GoodsCostTexts cost = LoadGoodsCostTexts(Db::main(), m_goodsid);
    m_latestCost->setText(cost.latest);
    m_lowestCost->setText(cost.lowest);
    m_averageCost->setText(cost.average);
    refresh();
    m_grid->setFocus();
}

bool Tt_goods_price::listEmpty() const
{
    // True both when the grid has no rows and when it has rows but no current row, so modify and
    // delete do nothing without a selected row.
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

void Tt_goods_price::refresh()
{
    const ListSql s = GoodsPriceList(m_goodsid);
    m_grid->loadStatement(s.sql, s.params);
}

void Tt_goods_price::addPrice()
{
    Tt_goods_price_wh f(GoodsPriceEditMode::Add, m_goodsid, m_description, 0, this);
    OpenModal(f);
    // Reloads whether or not the editor saved anything, so prices written by several saves in one
    // editor session all appear.
    refresh();
}

void Tt_goods_price::modifyPrice()
{
    if (listEmpty())
        return;
    // The row position is kept before the editor opens and set again after the reload, so the
    // cursor returns to the same position, which is not necessarily the same price if the reload
    // orders rows differently.
    const int row = m_grid->currentRowIndex();
    Tt_goods_price_wh f(GoodsPriceEditMode::Modify, m_goodsid, m_description,
                        m_grid->currentValue(QStringLiteral("ID")).toInt(), this);
    OpenModal(f);
    refresh();
    m_grid->setCurrentRowIndex(row);
}

void Tt_goods_price::deletePrice()
{
    if (listEmpty())
        return;
    const QString name = m_grid->currentValue(QStringLiteral("jgcl")).toString();
    if (Msg(QStringLiteral("确定删除价格策略\"") + name + QStringLiteral("\"信息吗?"), QStringLiteral("小提示"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // The row is deleted by its ID column; the strategy name from jgcl only appears in the
    // question.
    DeleteGoodsPrice(Db::main(), m_grid->currentValue(QStringLiteral("ID")).toInt());
    refresh();
    ShowMessage(QStringLiteral("删除成功！"), this);
}

bool Tt_goods_price::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // Enter is taken only while the grid itself has focus; keys the base form handles never get
    // this far.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == m_grid) {
        Guarded(this, [this] { modifyPrice(); });
        return true;
    }
    return false;
}

}  // namespace syt::ui
