/*
 * Shows the held bills in a left grid and the current bill's lines in a right grid. The lines
 * reload whenever the list is clicked or its current row changes. recall asks before adding to a
 * cart that already has lines, then calls RecallHeldBill under a wait window. On success it hands
 * the result to the callback given at construction and closes. Enter in the list and a double
 * click both go through recall.
 */
#include "ui/pos/f_sale_gdqd.h"

#include "core/data/db.h"
#include "core/pos/cart.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/waitwindow.h"
#include "ui/pos/member_ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace syt::ui {

Tt_sale_gdqd::Tt_sale_gdqd(Recalled onRecalled, QWidget* parent) : Tt_base_1(parent), m_onRecalled(std::move(onRecalled))
{
    setObjectName(QStringLiteral("t_sale_gdqd"));
    setWindowTitle(QStringLiteral("零售挂单"));
    resize(980, 440);

    m_list = named(new Grid(this), "cxgrd1");
    m_list->setColumns({{QStringLiteral("业务发生时间"), QStringLiteral("fssj"), 150}});
    m_list->setFooterVisible(false);
    m_lines = named(new Grid(this), "cxgrd2");
    m_lines->setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 50},
                          {QStringLiteral("品牌/品名"), QStringLiteral("company"), 110},
                          {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
                          {QStringLiteral("单位"), QStringLiteral("unit"), 40},
                          {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 80},
                          {QStringLiteral("色号"), QStringLiteral("jj"), 50},
                          {QStringLiteral("等级"), QStringLiteral("color"), 55},
                          {QStringLiteral("销售价"), QStringLiteral("price"), 60, QStringLiteral("0.00")},
                          {QStringLiteral("数量"), QStringLiteral("total"), 50, QStringLiteral("0.00")},
                          {QStringLiteral("金额"), QStringLiteral("amount"), 70, QStringLiteral("0.00")},
                          {QStringLiteral("单品折扣"), QStringLiteral("dpzk"), 60}});
    // The footer sums quantity and amount over the shown bill's lines only.
    m_lines->setFooterItems({{FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
                              {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")}});

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_list);
    split->addWidget(m_lines);
    split->setStretchFactor(1, 1);
    // The starting widths 190 and 790 add up to the 980 window width, and the stretch factor sends
    // later resizing to the lines grid.
    split->setSizes({190, 790});

    auto* hint = named(new QLabel(QStringLiteral("或双击[业务发生时间}取单"), this), "lbl1");
    hint->setStyleSheet(QStringLiteral("color: red;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(ButtonBar(this, {{"RzBitBtn1", QStringLiteral("取单"), nullptr, [this] { recall(); }},
                                       {"btn1", QStringLiteral("退出"), nullptr, CloseScreen(this)}},
                                hint));

    connect(m_list, &QAbstractItemView::clicked, this, [this] { showLines(); });
    connect(m_list, &Grid::currentRowChanged, this, [this] { showLines(); });
    // A double click goes through Guarded, as the Enter key path does.
    connect(m_list, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { recall(); }); });
}

void Tt_sale_gdqd::FormShow()
{
    loadList();
    m_list->setFocus();
}

void Tt_sale_gdqd::loadList()
{
    m_list->loadStatement(pos::HeldBillListSql());
    // Reloading the list can change or drop the current row, so the lines are refreshed to match
    // it.
    showLines();
}

void Tt_sale_gdqd::showLines()
{
    const QVariant gdid = m_list->currentValue(QStringLiteral("gdid"));
    // With no current row, for example an empty list, gdid is invalid and the lines grid is
    // cleared rather than queried.
    if (!gdid.isValid()) {
        m_lines->clear();
        return;
    }
    m_lines->loadStatement(pos::HeldBillLinesSql(), {{QStringLiteral(":a"), gdid}});
}

bool Tt_sale_gdqd::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (IsEnter(e) && InFocus(m_list)) {
        Guarded(this, [this] { recall(); });
        return true;
    }
    return false;
}

void Tt_sale_gdqd::recall()
{
    const QVariant gdid = m_list->currentValue(QStringLiteral("gdid"));
    if (!gdid.isValid())
        return;
    Db& db = Db::main();
    // If the cart already has lines, recall asks first, and any answer but Yes leaves both the
    // cart and the hold as they are. An empty cart skips the question.
    if (pos::CartLineCount(db) > 0
        && Msg(QStringLiteral("[零售出库单]中有未销单商品,是否继续取单"), QString(), QMessageBox::NoIcon,
               QMessageBox::Yes | QMessageBox::No, this)
               != QMessageBox::Yes)
        return;
    pos::RecalledBill r;
    {
        WaitGuard wait(QStringLiteral("正在处理取单数据！请稍候..."));
        try {
            r = pos::RecallHeldBill(db, gdid.toLongLong());
        } catch (const std::exception& e) {
            ShowFailure(QStringLiteral("取单失败！"), e, this);
            return;
        }
    }
    // Zero recalled lines means nothing was added, so the callback is not called and the screen
    // stays open.
    if (r.lines == 0) {
        loadList();  // another till took it meanwhile: the list as it now is
        return;
    }
    // The callback may be empty; the screen still closes after a successful recall.
    if (m_onRecalled)
        m_onRecalled(r);
    accept();  // back to the till, whose code box takes the focus
}

}  // namespace syt::ui
