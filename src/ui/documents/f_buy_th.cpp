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
    lastPrice = named(new QCheckBox(QStringLiteral("默认最后一次进价"), bodyPanel), "cxchckbx2");
    lastPrice->setChecked(true);
    lastPrice->setFocusPolicy(Qt::NoFocus);
    // Above the code row, beside the picked goods' hint: in the row it would squeeze the code
    // box to a few pixels, where a scanned code could not be read back.
    const int at = linesColumn->indexOf(pickedHint);
    linesColumn->removeWidget(pickedHint);
    auto* hintRow = new QHBoxLayout;
    hintRow->addWidget(pickedHint);
    hintRow->addStretch();
    hintRow->addWidget(lastPrice);
    linesColumn->insertLayout(at, hintRow);
}

void Tt_buy_th::findGoods()
{
    StockPickerInput in;
    in.searchIndex = searchModes->currentIndex();
    in.code = codeBox->text();
    in.lastPurchasePrice = lastPrice->isChecked();
    if (const std::optional<StockChoice> c = PickFromStock(StoreStockMode::BuyTh, in, this)) {
        m_pickedStore = c->store;
        pickGoods(c->goodsid, c->progress, c->quantity.isEmpty() ? quantityBox->text() : c->quantity, c->price);
    }
}

void Tt_buy_th::completeLine(posting::NewWorkLine& line)
{
    line.store = m_pickedStore;
}

void Tt_buy_th::lineAdded()
{
    m_pickedStore.clear();
}

QWidget* Tt_buy_th::focusAfterEnter(QWidget* from)
{
    if (from == settledBox)
        return codeBox;
    return DocumentScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
