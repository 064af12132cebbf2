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
    m_lbl8 = named(new QLabel(this), "lbl8");
    m_lbl1 = named(new QLabel(this), "lbl1");
    m_lbl1->setVisible(false);
    m_lbl5 = named(new QLabel(this), "lbl5");
    m_lbl6 = named(new QLabel(this), "lbl6");
    m_lbl7 = named(new QLabel(this), "lbl7");
    head->addWidget(new QLabel(QStringLiteral("商品信息:"), this), 0, 0);
    head->addWidget(m_lbl8, 0, 1, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("最近进价:"), this), 1, 0);
    head->addWidget(m_lbl5, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("最低进价:"), this), 1, 2);
    head->addWidget(m_lbl6, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("平均成本:"), this), 1, 4);
    head->addWidget(m_lbl7, 1, 5);
    head->setColumnStretch(5, 1);

    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setColumns({{QStringLiteral("价格策略"), QStringLiteral("jgcl"), 140},
                        {QStringLiteral("价格"), QStringLiteral("price"), 100},
                        {QStringLiteral("备注"), QStringLiteral("bz"), 240}});

    m_pm1 = named(new QMenu(this), "pm1");
    AddReportTemplateMenu(m_pm1, QStringLiteral("价格信息表"), [this] { return GridRows(*m_grid); }, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_grid, 1);
    layout->addLayout(ButtonBar(this, {{"btn5", QStringLiteral("新增"), nullptr, [this] { btn5Click(); }},
                                       {"btn6", QStringLiteral("修改"), nullptr, [this] { btn6Click(); }},
                                       {"btn7", QStringLiteral("删除"), nullptr, [this] { btn7Click(); }},
                                       {"btn8", QStringLiteral("刷新"), nullptr, [this] { btn8Click(); }},
                                       {"btn4", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("导出"), nullptr, [this] { ExportGridWithDialog(*m_grid, this); }},
                                       {"btn2", QStringLiteral("打印"), nullptr, [this] { m_pm1->popup(QCursor::pos()); }},
                                       {"btn3", QStringLiteral("计算"), nullptr, [] { StartCalculator(); }},
                                       {"btn9", QStringLiteral("帮助"), nullptr, [] { OpenHelp(); }}}));

    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { btn6Click(); }); });
}

void Tt_goods_price::FormShow()
{
    m_lbl8->setText(m_description);
    m_lbl1->setText(QString::number(m_goodsid));
    const GoodsCostTexts cost = LoadGoodsCostTexts(Db::main(), m_goodsid);
    m_lbl5->setText(cost.latest);
    m_lbl6->setText(cost.lowest);
    m_lbl7->setText(cost.average);
    btn8Click();
    m_grid->setFocus();
}

bool Tt_goods_price::listEmpty() const
{
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

void Tt_goods_price::btn8Click()
{
    const ListSql s = GoodsPriceList(m_goodsid);
    m_grid->loadStatement(s.sql, s.params);
}

void Tt_goods_price::btn5Click()
{
    Tt_goods_price_wh f(GoodsPriceEditMode::Add, m_goodsid, m_description, 0, this);
    OpenModal(f);
    btn8Click();
}

void Tt_goods_price::btn6Click()
{
    if (listEmpty())
        return;
    const int row = m_grid->currentRowIndex();
    Tt_goods_price_wh f(GoodsPriceEditMode::Modify, m_goodsid, m_description,
                        m_grid->currentValue(QStringLiteral("ID")).toInt(), this);
    OpenModal(f);
    btn8Click();
    m_grid->setCurrentRowIndex(row);
}

void Tt_goods_price::btn7Click()
{
    if (listEmpty())
        return;
    const QString name = m_grid->currentValue(QStringLiteral("jgcl")).toString();
    if (Msg(QStringLiteral("确定删除价格策略\"") + name + QStringLiteral("\"信息吗?"), QStringLiteral("小提示"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    DeleteGoodsPrice(Db::main(), m_grid->currentValue(QStringLiteral("ID")).toInt());
    btn8Click();
    ShowMessage(QStringLiteral("删除成功！"), this);
}

bool Tt_goods_price::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == m_grid) {
        Guarded(this, [this] { btn6Click(); });
        return true;
    }
    return false;
}

}  // namespace syt::ui
