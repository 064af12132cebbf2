/*
 * Shows stock totals grouped by one goods attribute. Six radio buttons, one per StockCategory
 * value 0 to 5, each call group(), which renames the grid's first column after the attribute and
 * reloads the grid from StockByCategory's statement. FormShow runs the first grouping. A double
 * click hands the checked attribute and the current row's storeclass value to a Tt_store_fb in
 * Category mode, behind the 库存分布 right.
 */
#include "ui/masterdata/f_store_class.h"

#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_store_fb.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

const QString kTemplate = QStringLiteral("库存分类查询");

}  // namespace

Tt_store_class::Tt_store_class(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_store_class"));
    setWindowTitle(QStringLiteral("库存分类查询"));

    auto* title = named(new QLabel(QStringLiteral("库存分类查询"), this), "cxlbl5");
    QFont tf = title->font();
    tf.setPixelSize(21);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: blue;"));
    QPushButton* exportButton = PlainButton(this, "btn14", QStringLiteral("导出"));
    QPushButton* printButton = PlainButton(this, "btn13", QStringLiteral("打印"));
    QPushButton* calculatorButton = PlainButton(this, "btn12", QStringLiteral("计算"));
    QPushButton* helpButton = PlainButton(this, "btn10", QStringLiteral("帮助"));
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    for (QPushButton* b : {exportButton, printButton, calculatorButton, helpButton})
        top->addWidget(b);
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("pm1"));
    // The lambda is called later, so printing uses the rows the grid holds at that moment rather
    // than the empty grid of the constructor.
    AddReportTemplateMenu(m_printMenu, kTemplate, [this] { return GridRows(*m_grid); }, this);

    // The attribute bar.
    auto* bar = named(new QWidget(this), "pnl1");
    bar->setAutoFillBackground(true);
    QPalette sky = bar->palette();
    sky.setColor(QPalette::Window, kSkyBlue);
    bar->setPalette(sky);
    auto* barLayout = new QHBoxLayout(bar);
    QPushButton* kindCaption = PlainButton(bar, "btn1", QStringLiteral("分类类型:"));
    kindCaption->setFlat(true);
    barLayout->addWidget(kindCaption);
    // The index doubles as the StockCategory value, so rb1 to rb6 follow the enum order and
    // category() maps a checked button back by the same index.
    for (int i = 0; i < 6; ++i) {
        const StockCategory c = StockCategory(i);
        m_rb[i] = new QRadioButton(StockCategoryCaption(c), bar);
        m_rb[i]->setObjectName(QStringLiteral("rb%1").arg(i + 1));
        barLayout->addWidget(m_rb[i]);
        // Each button captures its own category by value: clicking rb3 regroups by
        // StockCategory(2).
        connect(m_rb[i], &QRadioButton::clicked, this, [this, c] { Guarded(this, [this, c] { group(c); }); });
    }
    barLayout->addStretch();
    // setChecked does not emit clicked, so nothing is loaded until FormShow.
    m_rb[0]->setChecked(true);

    m_grid = named(new Grid(this), "cxgrd1");
    m_grid->setColumns({
        {QStringLiteral("分类项目"), QStringLiteral("storeclass"), 200},
        {QStringLiteral("数量"), QStringLiteral("totalhj"), 100, QStringLiteral("0.00")},
        {QStringLiteral("金额"), QStringLiteral("amounthj"), 120, QStringLiteral("0.00")},
    });
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("storeclass")},
                            {FooterItem::Sum, QStringLiteral("totalhj"), QStringLiteral("0.00"), QStringLiteral("totalhj")},
                            {FooterItem::Sum, QStringLiteral("amounthj"), QStringLiteral("0.00"), QStringLiteral("amounthj")}});

    QPushButton* quit = PlainButton(this, "btn9", QStringLiteral("退出"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(m_grid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { gridDoubleClick(); }); });
    OnClick(exportButton, [this] { exportList(); });
    OnClick(printButton, [this] { m_printMenu->popup(QCursor::pos()); });
    OnClick(calculatorButton, [] { StartCalculator(); });
    OnClick(helpButton, [] { OpenHelp(); });
    OnClick(quit, CloseScreen(this));
}

void Tt_store_class::FormShow()
{
    // Showing always groups by brand, whichever button is checked.
    group(StockCategory::Brand);
}

StockCategory Tt_store_class::category() const
{
    for (int i = 0; i < 6; ++i) {
        if (m_rb[i]->isChecked())
            return StockCategory(i);
    }
    // Radio buttons in the same bar are auto-exclusive and rb1 starts checked, so this is only a
    // fallback for no checked button.
    return StockCategory::Brand;
}

void Tt_store_class::group(StockCategory c)
{
    // A copy of the columns is edited so only the first caption changes; the widths and formats of
    // 数量 and 金额 stay as the constructor set them.
    QVector<GridColumn> cols = m_grid->columns();
    cols[0].caption = StockCategoryCaption(c);
    m_grid->setColumns(cols);
    const ListSql s = StockByCategory(c);
    m_grid->loadStatement(s.sql, s.params);
}

void Tt_store_class::gridDoubleClick()
{
    // Without the 库存分布 right nothing opens; RefusalWording::A picks how the refusal is worded.
    if (!RightCheck(QStringLiteral("库存分布"), RefusalWording::A, this))
        return;
    StockViewOpen open;
    open.category = category();
    // With no rows or no current row categoryValue stays empty, and the Category mode of
    // Tt_store_fb then shows an empty list without querying.
    if (m_grid->rowCount() > 0 && m_grid->currentRowIndex() >= 0)
        open.categoryValue = m_grid->currentValue(QStringLiteral("storeclass")).toString();
    // The view lives on the stack, so it is destroyed once this method returns.
    Tt_store_fb f(StoreStockMode::Category, open, this);
    OpenModal(f);
}

void Tt_store_class::exportList()
{
    ExportGridWithDialog(*m_grid, this);
}

}  // namespace syt::ui
