#include "ui/documents/f_sale_th.h"

#include "core/masterdata/pricestrategy.h"
#include "ui/documents/document_configs.h"
#include "ui/kit/datebox.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_goods_info.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace syt::ui {

Tt_sale_th::Tt_sale_th(QWidget* parent)
    : SalesScreen(SaleThConfig(), "btn15", int(PriceStrategyPickerMode::SaleTh), parent)
{
    // The return's own control names: 退回审核 btn14, history btn16 and btn17 (btn15 is the
    // strategy's picker); it takes over no order.
    btn8->setObjectName(QStringLiteral("btn14"));
    btn14->setObjectName(QStringLiteral("btn16"));
    btn15->setObjectName(QStringLiteral("btn17"));
    btn16->setObjectName(QString());
}

void Tt_sale_th::findGoods()
{
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::SaleTh;
    r.searchIndex = cbb3->currentIndex();
    r.code = cxtxtdt4->text();
    r.priceStrategy = strategy();
    const GoodsPickOutcome o = PickGoods(r, this);
    if (o.codeBox)
        cxtxtdt4->setText(*o.codeBox);
    if (o.choice)
        pickGoods(o.choice->goodsid, o.choice->progressText, o.choice->quantity, o.choice->price);
}

void Tt_sale_th::completeLine(posting::NewWorkLine& line)
{
    line.goodsRemark = true;
}

QWidget* Tt_sale_th::focusAfterEnter(QWidget* from)
{
    if (from == cxclcdt3 || from == cxdtdt1)
        return cxtxtdt4;
    if (from == cxclcdt4)
        return cxtxtdt5;
    return DocumentScreen::focusAfterEnter(from);
}

QWidget* Tt_sale_th::focusAfterWarehousePick()
{
    return cxclcdt1;
}

}  // namespace syt::ui
