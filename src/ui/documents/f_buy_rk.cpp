/*
 * Opens the purchase receipt screen from BuyRkConfig and replaces its goods lookup. The goods
 * picker opens only once a warehouse is chosen, and its choice, price included, becomes the
 * pending line.
 */
#include "ui/documents/f_buy_rk.h"

#include "ui/documents/document_configs.h"
#include "ui/kit/msg.h"
#include "ui/masterdata/f_goods_info.h"

#include <QComboBox>
#include <QLineEdit>

namespace syt::ui {

Tt_buy_rk::Tt_buy_rk(QWidget* parent) : DocumentScreen(BuyRkConfig(), parent) {}

void Tt_buy_rk::findGoods()
{
    // A warehouse text made only of spaces counts as none.
    if (warehouseBox->currentText().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请选择需要存放的仓库,可随时变动存放仓库"), this);
        warehouseBox->setFocus();
        return;
    }
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::BuyRk;
    r.searchIndex = searchModes->currentIndex();
    r.code = codeBox->text();
    const GoodsPickOutcome o = PickGoods(r, this);
    if (o.codeBox)
        codeBox->setText(*o.codeBox);
    if (o.choice)
        pickGoods(o.choice->goodsid, o.choice->progressText, o.choice->quantity, o.choice->price);
}

}  // namespace syt::ui
