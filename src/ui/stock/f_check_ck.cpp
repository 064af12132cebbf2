/*
 * Stock-taking screen built on StockEntryScreen. CheckCkConfig supplies the document's table,
 * captions, search, print and template keys. The constructor turns the partner box into a
 * warehouse box, adds the cost-rule box and renames the quantity column and label. Goods are
 * picked from existing stock rows, and posting passes the entry, together with the cost rule
 * chosen at that moment, to PostStockCount, whose result it returns.
 */
#include "ui/stock/f_check_ck.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/stockview.h"
#include "core/posting/kinds.h"
#include "core/stock/stocktaking.h"
#include "ui/documents/document_configs.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace syt::ui {

DocumentConfig CheckCkConfig()
{
    DocumentConfig c;
    c.title = QStringLiteral("库存盈亏");
    c.table = posting::WorkTable::CheckCk;
    c.lineEditorMode = documents::LineEditorMode::CheckCk;
    c.partnerHint = QStringLiteral("选择盈亏仓库");
    c.employeePickerMode = 6;
    c.postCaption = QStringLiteral("盈亏审核(F8)");
    c.addCaption = QStringLiteral("加入盈亏单");
    c.searchModes = ExactSearchModes();
    c.searchSection = QStringLiteral("CHECKCK");
    c.printKey = QStringLiteral("CHECKCKPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次盈亏单据吗？");
    c.templateName = posting::KindOf(posting::BusinessKind::StockCount).slip;
    c.ywlx = posting::ywlx::StockCount();
    c.failureText = QStringLiteral("库存盘点失败");
    // A count of nothing on the shelf is the commonest count: a typed 0 stays 0.
    c.zeroIsQuantity = true;
    return c;
}

Tt_check_ck::Tt_check_ck(QWidget* parent) : StockEntryScreen(CheckCkConfig(), parent)
{
    setWindowTitle(QStringLiteral("库存盈亏"));
    warehouseInsteadOfPartner(QStringLiteral("盈亏仓库"), int(CategoryEditorMode::CheckCkStore));
    addCostRuleBox(QStringLiteral("价格策略"), QStringLiteral("请选择一种盈亏成本价格策略"));
    quantityColumns(QStringLiteral("实盘数量"), QStringLiteral("盘点仓库"));
    quantityLabel->setText(QStringLiteral("实盘数量"));
}

// CountEntryOf pairs the document entry with costRule() as it stands when posting runs, not when
// the lines were added.
qint64 Tt_check_ck::postLines(Db& db, const posting::DocumentEntry& e, const posting::LineProgress& p)
{
    return stock::PostStockCount(db, CountEntryOf(e, costRule()), p);
}

void Tt_check_ck::findGoods()
{
    // Without a cost rule, no goods can be picked. The refusal is shown and focus moves to the
    // rule box, so the user has to choose a rule before the picker opens.
    if (costRule() == stock::CostRule::None) {
        ShowMessage(stock::CountCostRuleRefusal(), this);
        costRuleBox->setFocus();
        return;
    }
    // The line belongs to the warehouse of the picked stock row, whatever 盈亏仓库 says; the
    // picker opens on 盈亏仓库's row, so that Enter counts the goods where they are counted.
    pickFromStock(int(StoreStockMode::CheckCk), partnerBox->text());
}

// Sets the Enter order. The handler box goes to the cost rule and quantity goes to the add button.
// The remark box, the date box and the lines grid all go back to the code box for the next goods.
// Any other widget follows the base screen's order.
QWidget* Tt_check_ck::focusAfterEnter(QWidget* from)
{
    if (from == handlerBox)
        return costRuleBox;
    if (from == quantityBox)
        return addButton;
    if (from == remarkBox || from == dateBox || from == linesGrid)
        return codeBox;
    return StockEntryScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
