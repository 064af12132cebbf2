/*
 * Builds the other-stock-out document by starting from YdRkConfig and overriding what differs: the
 * title, table, labels, picker modes, section and print keys, template, failure text, and a post
 * callback to PostOtherStockOut. Tt_yd_ck keeps the partner and money fields, adds the cost rule
 * box and uses the price columns. Goods are picked from warehouse stock, and the Enter order
 * changes around the account and date boxes.
 */
#include "ui/stock/f_yd_ck.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/stockview.h"
#include "core/posting/kinds.h"
#include "core/stock/otherstock.h"
#include "ui/stock/f_yd_rk.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace syt::ui {

// The stock-in's screen with the other side's names, modes, keys and texts.
DocumentConfig YdCkConfig()
{
    // Everything not reset below is inherited from the stock-in config unchanged. This includes
    // the account label and hint, the post and add captions, the goods and price captions, the
    // fuzzy search modes and the lower history.
    DocumentConfig c = YdRkConfig();
    c.title = QStringLiteral("其它方式出库单");
    c.table = posting::WorkTable::YdCk;
    c.lineEditorMode = documents::LineEditorMode::YdCk;
    c.partnerLabel = QStringLiteral("购货单位");
    c.partnerHint = QStringLiteral("选择购货单位");
    c.companyPickerMode = 9;
    c.employeePickerMode = 17;
    c.warehouseLabel = QStringLiteral("出库仓库");
    c.warehouseHint = QStringLiteral("选择出库仓库");
    c.categoryEditorMode = int(CategoryEditorMode::YdCkStore);
    c.accountPickerMode = 9;
    c.storeCaption = QStringLiteral("出库仓库");
    c.searchSection = QStringLiteral("YDCK");
    c.printKey = QStringLiteral("YDCKPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次出库单据吗？");
    c.noPartnerForHistory = QStringLiteral("请选择输入购货单位");
    // Only the mode is changed; the other fields of the stock-in's payables history stay.
    c.upperHistory.mode = 7;
    c.templateName = posting::KindOf(posting::BusinessKind::OtherStockOut).slip;
    c.failureText = QStringLiteral("异动出库失败");
    c.post = [](Db& db, const posting::DocumentEntry& e, const posting::LineProgress& p) {
        return stock::PostOtherStockOut(db, e, p);
    };
    return c;
}

Tt_yd_ck::Tt_yd_ck(QWidget* parent) : StockEntryScreen(YdCkConfig(), parent)
{
    setWindowTitle(QStringLiteral("其它方式出库"));
    remarkLabel->setText(QStringLiteral("异动原因"));
    // No enterWhenEmpty text is given, so Enter in the cost rule box is left to the base handler.
    addCostRuleBox(QStringLiteral("默认价格策略"));
    firstSearchModeWithoutConfig();
    // priceColumns always heads the price column 进价, here as well.
    priceColumns(QStringLiteral("出库仓库"));
}

void Tt_yd_ck::findGoods()
{
    // No warehouse check: the line goes out of the picked row's warehouse, and 平均成本价 is
    // the cost there.
    pickFromStock(int(StoreStockMode::YdCk));
}

QWidget* Tt_yd_ck::focusAfterEnter(QWidget* from)
{
    if (from == accountBox)
        return remarkBox;  // account, then the reason
    // The date box gets no next field from here, whereas the stock-in sends it to the discount
    // box.
    if (from == dateBox)
        return nullptr;
    return StockEntryScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
