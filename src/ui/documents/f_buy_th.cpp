#include "ui/documents/f_buy_th.h"

#include "ui/documents/document_configs.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_store_fb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace syt::ui {

Tt_buy_th::Tt_buy_th(QWidget* parent) : DocumentScreen(BuyThConfig(), parent)
{
    lbl3 = named(new QLabel(pnl6), "lbl3");
    lbl3->hide();
    cxchckbx2 = named(new QCheckBox(QStringLiteral("默认最后一次进价"), pnl6), "cxchckbx2");
    cxchckbx2->setChecked(true);
    cxchckbx2->setFocusPolicy(Qt::NoFocus);
    codeRow->insertWidget(codeRow->indexOf(cxchckbx1), cxchckbx2);
}

void Tt_buy_th::findGoods()
{
    StockPickerInput in;
    in.searchIndex = cbb3->currentIndex();
    in.code = cxtxtdt4->text();
    in.lastPurchasePrice = cxchckbx2->isChecked();
    if (const std::optional<StockChoice> c = PickFromStock(StoreStockMode::BuyTh, in, this)) {
        lbl3->setText(c->store);
        pickGoods(c->goodsid, c->progress, c->quantityOne ? QStringLiteral("1") : cxclcdt1->text(), c->price);
    }
}

void Tt_buy_th::completeLine(posting::NewWorkLine& line)
{
    line.store = lbl3->text();
}

void Tt_buy_th::lineAdded()
{
    lbl3->clear();
}

QWidget* Tt_buy_th::focusAfterEnter(QWidget* from)
{
    if (from == cxclcdt3)
        return cxtxtdt4;
    return DocumentScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
