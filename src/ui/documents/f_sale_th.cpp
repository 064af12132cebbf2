/*
 * Builds the sales return on the shared strategy row, with its own control names. findGoods uses
 * the goods picker rather than stock and passes the strategy text so the picker can price the
 * choice. The line's warehouse is left to the base screen, and completeLine only adds the goods
 * remark. Enter runs from the settled box or date to the code box and from the discount box to the
 * account box.
 */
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
    postButton->setObjectName(QStringLiteral("btn14"));
    upperHistoryButton->setObjectName(QStringLiteral("btn16"));
    lowerHistoryButton->setObjectName(QStringLiteral("btn17"));
    // Clearing the order button's name leaves the return with no name for that control.
    orderButton->setObjectName(QString());
}

void Tt_sale_th::findGoods()
{
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::SaleTh;
    r.searchIndex = searchModes->currentIndex();
    r.code = codeBox->text();
    // The strategy may be empty here, because unlike the delivery the return does not require one
    // before searching.
    r.priceStrategy = strategy();
    const GoodsPickOutcome o = PickGoods(r, this);
    if (o.codeBox)
        codeBox->setText(*o.codeBox);
    if (o.choice)
        pickGoods(o.choice->goodsid, o.choice->progressText, o.choice->quantity, o.choice->price);
}

void Tt_sale_th::completeLine(posting::NewWorkLine& line)
{
    line.goodsRemark = true;
}

QWidget* Tt_sale_th::focusAfterEnter(QWidget* from)
{
    if (from == settledBox || from == dateBox)
        return codeBox;
    if (from == discountBox)
        return accountBox;
    return DocumentScreen::focusAfterEnter(from);
}

QWidget* Tt_sale_th::focusAfterWarehousePick()
{
    return quantityBox;
}

}  // namespace syt::ui
