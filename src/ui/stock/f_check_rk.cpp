/*
 * Stock-surplus screen built on StockEntryScreen. CheckRkConfig supplies the captions, keys and
 * slip template. The constructor makes the partner box the surplus warehouse and adds the
 * cost-rule box. findGoods opens the goods picker limited to that warehouse. Posting passes the
 * entry, with the current cost rule, to PostStockSurplus.
 */
#include "ui/stock/f_check_rk.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/goodslist.h"
#include "core/posting/kinds.h"
#include "core/stock/stocktaking.h"
#include "ui/documents/document_configs.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/masterdata/f_goods_info.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace syt::ui {

DocumentConfig CheckRkConfig()
{
    DocumentConfig c;
    c.title = QStringLiteral("库存报溢");
    c.table = posting::WorkTable::CheckRk;
    c.lineEditorMode = documents::LineEditorMode::CheckRk;
    c.partnerHint = QStringLiteral("选择报溢仓库");
    c.employeePickerMode = 7;
    c.postCaption = QStringLiteral("报溢审核(F8)");
    c.addCaption = QStringLiteral("加入报溢单");
    c.searchModes = ExactSearchModes();
    c.searchSection = QStringLiteral("CHECKRK");
    c.printKey = QStringLiteral("CHECKRKPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次报溢单据吗？");
    c.templateName = posting::KindOf(posting::BusinessKind::StockSurplus).slip;
    c.failureText = QStringLiteral("报溢失败");
    // Unlike the stock count, Enter is not taken inside the grid here. ywlx and zeroIsQuantity are
    // not set, so they keep the configuration's defaults.
    c.enterInGrid = false;
    return c;
}

Tt_check_rk::Tt_check_rk(QWidget* parent) : StockEntryScreen(CheckRkConfig(), parent)
{
    setWindowTitle(QStringLiteral("库存报溢"));
    warehouseInsteadOfPartner(QStringLiteral("报溢仓库"), int(CategoryEditorMode::CheckRkStore));
    addCostRuleBox(QStringLiteral("价格策略"), QStringLiteral("请选择一种报溢成本价格策略"));
    quantityColumns(QStringLiteral("报溢数量"), QStringLiteral("报溢仓库"));
    quantityLabel->setText(QStringLiteral("溢出数量"));
}

qint64 Tt_check_rk::postLines(Db& db, const posting::DocumentEntry& e, const posting::LineProgress& p)
{
    return stock::PostStockSurplus(db, CountEntryOf(e, costRule()), p);
}

void Tt_check_rk::findGoods()
{
    // The text is trimmed, so a warehouse of only spaces counts as none.
    const QString store = partnerBox->text().trimmed();
    if (store.isEmpty()) {
        ShowMessage(QStringLiteral("请选择报溢仓库"), this);
        partnerBox->setFocus();
        return;
    }
    // The checks run in a fixed order: the warehouse first, then the cost rule. Each refusal moves
    // focus to the box that needs filling, so the user fixes one thing at a time.
    if (costRule() == stock::CostRule::None) {
        ShowMessage(stock::SurplusCostRuleRefusal(), this);
        costRuleBox->setFocus();
        return;
    }
    // The picker receives the current search-mode index, the typed code and the chosen warehouse,
    // so it searches only that warehouse's goods.
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::CheckRk;
    r.searchIndex = searchModes->currentIndex();
    r.code = codeBox->text();
    r.store = store;
    const GoodsPickOutcome o = PickGoods(r, this);
    // The picker may rewrite the code box even when nothing is chosen. Only a choice adds a line,
    // with its goods id, progress text and quantity.
    if (o.codeBox)
        codeBox->setText(*o.codeBox);
    if (o.choice)
        pickGoods(o.choice->goodsid, o.choice->progressText, o.choice->quantity);
}

QWidget* Tt_check_rk::focusAfterEnter(QWidget* from)
{
    if (from == handlerBox)
        return costRuleBox;
    if (from == quantityBox)
        return addButton;
    // 摘要 and the date box have no Enter of their own here.
    if (from == remarkBox || from == dateBox)
        return nullptr;
    return StockEntryScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
