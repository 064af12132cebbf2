/*
 * Builds the other-stock-in document. YdRkConfig is the full configuration and the starting point
 * of YdCkConfig. Tt_yd_rk adds the cost rule box and the price columns. findGoods goes through the
 * goods picker rather than the stock picker, passing the search mode, code, header warehouse and
 * cost rule, and fills a line from the choice. The Enter order sends the account to the reason and
 * the date to the discount.
 */
#include "ui/stock/f_yd_rk.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/goodslist.h"
#include "core/posting/kinds.h"
#include "core/stock/otherstock.h"
#include "ui/documents/document_configs.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/masterdata/f_goods_info.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace syt::ui {

DocumentConfig YdRkConfig()
{
    DocumentConfig c;
    c.title = QStringLiteral("其它方式入库单");
    c.table = posting::WorkTable::YdRk;
    c.lineEditorMode = documents::LineEditorMode::YdRk;
    c.partnerLabel = QStringLiteral("供货单位");
    c.partnerHint = QStringLiteral("选择供货单位");
    c.companyPickerMode = 8;
    c.employeePickerMode = 16;
    c.warehouseLabel = QStringLiteral("存放仓库");
    c.warehouseHint = QStringLiteral("选择入库仓库");
    c.categoryEditorMode = int(CategoryEditorMode::YdRkStore);
    c.accountLabel = QStringLiteral("付款账户");
    c.accountHint = QStringLiteral("选择账户");
    c.accountPickerMode = 8;
    c.postCaption = QStringLiteral("异动审核(F8)");
    c.addCaption = QStringLiteral("加入异动单");
    c.companyCaption = QStringLiteral("品牌/品名");
    c.priceCaption = QStringLiteral("进价");
    c.storeCaption = QStringLiteral("存放仓库");
    c.searchModes = FuzzySearchModes();
    c.searchSection = QStringLiteral("YDRK");
    c.printKey = QStringLiteral("YDRKPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次入库单据吗？");
    c.noPartnerForHistory = QStringLiteral("请选择输入供货单位");
    // PayablesHistory is given the argument 6.
    c.upperHistory = PayablesHistory(6);
    // 异动明细 has no action: its button stays disabled.
    c.lowerHistory = {QStringLiteral("异动明细 "), QString(), false, QString(), 0};
    c.templateName = posting::KindOf(posting::BusinessKind::OtherStockIn).slip;
    c.failureText = QStringLiteral("异动入库失败");
    // The whole entry is handed to PostOtherStockIn. Because post is set, the screen's postLines
    // is never used.
    c.post = [](Db& db, const posting::DocumentEntry& e, const posting::LineProgress& p) {
        return stock::PostOtherStockIn(db, e, p);
    };
    return c;
}

Tt_yd_rk::Tt_yd_rk(QWidget* parent) : StockEntryScreen(YdRkConfig(), parent)
{
    setWindowTitle(QStringLiteral("其它方式入库"));
    remarkLabel->setText(QStringLiteral("异动原因"));
    addCostRuleBox(QStringLiteral("默认价格策略"));
    firstSearchModeWithoutConfig();
    priceColumns(QStringLiteral("存放仓库"));
}

void Tt_yd_rk::findGoods()
{
    const stock::CostRule rule = costRule();
    // Average cost is taken in a warehouse, so that rule needs one. Whitespace alone counts as
    // empty, while the None and latest-price rules open the picker without a warehouse.
    if (rule == stock::CostRule::AverageCost && warehouseBox->currentText().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请选择一个取平均价格策略的有效【入库仓库】"), this);
        warehouseBox->setFocus();
        return;
    }
    // The request carries the screen's current search mode, typed code, trimmed warehouse and rule
    // as an int.
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::YdRk;
    r.searchIndex = searchModes->currentIndex();
    r.code = codeBox->text();
    r.store = warehouseBox->currentText().trimmed();
    r.costRule = int(rule);
    const GoodsPickOutcome o = PickGoods(r, this);
    // The code text and the choice come back separately, and each is applied only when present.
    if (o.codeBox)
        codeBox->setText(*o.codeBox);
    if (o.choice)
        pickGoods(o.choice->goodsid, o.choice->progressText, o.choice->quantity, o.choice->price);
}

QWidget* Tt_yd_rk::focusAfterEnter(QWidget* from)
{
    if (from == accountBox)
        return remarkBox;  // account, then the reason
    // After the date comes the discount box.
    if (from == dateBox)
        return discountBox;
    return StockEntryScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
