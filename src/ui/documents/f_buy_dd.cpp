/*
 * Configures and builds the purchase and sales order screens from one OrderKind. OrderConfig
 * chooses each caption, key, history source and search wording by kind. OrderScreen hides the
 * warehouse, settlement, discount, account and upper history controls, then sets the order
 * columns. The kind is kept in m_kind so findGoods opens the goods picker in the matching mode.
 * The posting lambda also captures the kind, so PostOrder receives it when the order is posted.
 */
#include "ui/documents/f_buy_dd.h"

#include "core/masterdata/partners.h"
#include "core/posting/kinds.h"
#include "ui/documents/document_configs.h"
#include "ui/kit/grid.h"
#include "ui/masterdata/f_goods_info.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace syt::ui {

using documents::OrderKind;

DocumentConfig OrderConfig(OrderKind kind)
{
    // Every kind other than Purchase takes the sales wording and the sales modes.
    const bool buy = kind == OrderKind::Purchase;
    DocumentConfig c;
    c.title = buy ? QStringLiteral("采购订单") : QStringLiteral("销售订单");
    c.table = documents::OrderWorkTable(kind);
    c.lineEditorMode = buy ? documents::LineEditorMode::BuyDd : documents::LineEditorMode::SaleDd;
    c.partnerLabel = buy ? QStringLiteral("供货单位") : QStringLiteral("订货单位");
    c.partnerHint = buy ? QStringLiteral("选择供货单位") : QStringLiteral("选择订货单位");
    c.companyPickerMode = int(buy ? CompanyPickerMode::BuyDd : CompanyPickerMode::SaleDd);
    c.employeePickerMode = buy ? 15 : 14;
    c.postCaption = buy ? QStringLiteral("审核审核(F8)") : QStringLiteral("订单审核(F8)");
    c.addCaption = QStringLiteral("加入入库单");
    c.companyCaption = QStringLiteral("品牌/品名");
    c.priceCaption = buy ? QStringLiteral("订购单价") : QStringLiteral("预订单价");
    // FuzzySearchModes must hold at least five entries. Indexes 2 and 4 are replaced for purchases
    // only, and the sales order keeps the shared texts.
    c.searchModes = FuzzySearchModes();
    if (buy) {
        // The purchase order's own wording of two of them.
        c.searchModes[2] = QStringLiteral("按[品牌品名 ]模糊查询");
        c.searchModes[4] = QStringLiteral("按[品牌代号]精确查询");
    }
    c.searchSection = buy ? QStringLiteral("BUYDD") : QStringLiteral("SALEDD");
    c.printKey = buy ? QStringLiteral("BUYDDPRINTS") : QStringLiteral("SALEDDPRINTS");
    c.voidQuestion = buy ? QStringLiteral("确定作废本次采购订单吗？") : QStringLiteral("确定作废本次销售订单吗？");
    c.noPartnerForHistory = buy ? QStringLiteral("请选择输入供货单位") : QStringLiteral("请选择输入采购单位");
    // Only the lower history is set, listing the partner's earlier purchases or sales. The upper
    // history button is hidden in the constructor.
    c.lowerHistory = buy ? PurchasesHistory(7) : SalesHistory(7);
    c.templateName = posting::KindOf(buy ? posting::BusinessKind::PurchaseOrder : posting::BusinessKind::SalesOrder).slip;
    c.failureText = QStringLiteral("订单生成失败");
    // kind is captured by value, so the hook stays valid after OrderConfig returns and posts with
    // the kind the screen was built for.
    c.post = [kind](Db& db, const posting::DocumentEntry& e, const posting::LineProgress& progress) {
        return documents::PostOrder(db, kind, e, progress);
    };
    return c;
}

OrderScreen::OrderScreen(OrderKind kind, QWidget* parent) : DocumentScreen(OrderConfig(kind), parent), m_kind(kind)
{
    // No warehouse, no money: an order moves neither.
    for (QWidget* w : std::initializer_list<QWidget*>{warehouseBox, warehouseLabel, warehouseButton, settledLabel, settledBox,
                                                      discountLabel, discountBox, accountLabel, accountBox, accountButton,
                                                      upperHistoryButton})
        w->hide();
    // With the warehouse, money and account rows hidden, the header panel is pinned to a fixed
    // height.
    headerPanel->setFixedHeight(81);
    const bool buy = kind == OrderKind::Purchase;
    // The columns carry no warehouse, because an order moves no stock.
    linesGrid->setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
        {QStringLiteral("品牌/品名"), QStringLiteral("company"), 120},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
        {QStringLiteral("单位"), QStringLiteral("unit"), 35},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 80},
        {QStringLiteral("色号"), QStringLiteral("jj"), 50},
        {QStringLiteral("等级"), QStringLiteral("color"), 50},
        {buy ? QStringLiteral("订购数量") : QStringLiteral("预订数量"), QStringLiteral("total"), 70, QStringLiteral("0.00")},
        {buy ? QStringLiteral("订购单价") : QStringLiteral("预订单价"), QStringLiteral("price"), 70, QStringLiteral("0.00")},
        {QStringLiteral("金额"), QStringLiteral("amount"), 80, QStringLiteral("0.00")},
    });
}

void OrderScreen::findGoods()
{
    GoodsPickRequest r;
    r.mode = m_kind == OrderKind::Purchase ? GoodsPickerMode::BuyDd : GoodsPickerMode::SaleDd;
    r.searchIndex = searchModes->currentIndex();
    r.code = codeBox->text();
    // The outcome's two parts are independent. The code box can be rewritten even when nothing is
    // chosen.
    const GoodsPickOutcome o = PickGoods(r, this);
    if (o.codeBox)
        codeBox->setText(*o.codeBox);
    // The choice is passed to pickGoods without a price, so the unit price is typed by hand.
    if (o.choice)
        pickGoods(o.choice->goodsid, o.choice->progressText, o.choice->quantity);
}

QWidget* OrderScreen::focusAfterEnter(QWidget* from)
{
    // Handler, then 摘要; Enter in 摘要 or the date goes to the code box.
    if (from == handlerBox)
        return remarkBox;
    return DocumentScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
