/*
 * Supplies the DocumentConfig values for the purchase receipt, purchase return, sales delivery and
 * sales return documents. BuyRkConfig is the base. BuyThConfig and salesConfig start from a copy
 * of it and overwrite what differs; SaleCkConfig and SaleThConfig start from salesConfig. Any
 * field a later config leaves alone keeps its BuyRk value, so a change to BuyRkConfig reaches all
 * four. Each post callback hands the entered document and line progress to its own posting
 * function in core/documents.
 */
#include "ui/documents/document_configs.h"

#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/partners.h"
#include "core/posting/kinds.h"

namespace syt::ui {

// Both search lists name the same five fields in the same order. Only the 拼音码 and 品牌品名 entries
// switch between 模糊 and 精确.
QStringList FuzzySearchModes()
{
    return {QStringLiteral("按[条码]精确查询"), QStringLiteral("按[拼音码]模糊查询"), QStringLiteral("按[品牌品名]模糊查询"),
            QStringLiteral("按[自编码]精确查询"), QStringLiteral("按[代号]精确查询")};
}

QStringList ExactSearchModes()
{
    return {QStringLiteral("按[条码]精确查询"), QStringLiteral("按[拼音码]精确查询"), QStringLiteral("按[品牌品名]精确查询"),
            QStringLiteral("按[自编码]精确查询"), QStringLiteral("按[代号]精确查询")};
}

// The four history helpers fill the same HistoryButton fields. They vary the captions and the
// screen name, pass the caller's mode, and set the third field to false in every case.
HistoryButton PayablesHistory(int mode)
{
    return {QStringLiteral(" 应付历史"), QStringLiteral("应付明细"), false, QStringLiteral("Tt_yf_detail"), mode};
}

HistoryButton ReceivablesHistory(int mode)
{
    return {QStringLiteral(" 应收历史"), QStringLiteral("应收明细"), false, QStringLiteral("Tt_ys_detail"), mode};
}

HistoryButton PurchasesHistory(int mode)
{
    return {QStringLiteral("采购明细 "), QStringLiteral("采购进货明细"), false, QStringLiteral("Tt_buy_detail"), mode};
}

HistoryButton SalesHistory(int mode)
{
    return {QStringLiteral("销售明细 "), QStringLiteral("销售出库明细"), false, QStringLiteral("Tt_sale_detail"), mode};
}

// Sets every field the other configs rely on inheriting. Order takeover and data import are on
// here; the other screens turn them off, and only SaleCk turns order takeover back on.
DocumentConfig BuyRkConfig()
{
    DocumentConfig c;
    c.title = QStringLiteral("采购入库单");
    c.table = posting::WorkTable::BuyRk;
    c.lineEditorMode = documents::LineEditorMode::BuyRk;
    c.partnerLabel = QStringLiteral("供货单位");
    c.partnerHint = QStringLiteral("选择供货单位");
    c.companyPickerMode = int(CompanyPickerMode::BuyRk);
    c.employeePickerMode = 1;
    c.warehouseLabel = QStringLiteral("存放仓库");
    c.warehouseHint = QStringLiteral("选择入库仓库");
    c.categoryEditorMode = int(CategoryEditorMode::BuyRkStore);
    c.accountLabel = QStringLiteral("付款账户");
    c.accountHint = QStringLiteral("选择账户");
    c.accountPickerMode = 2;
    c.postCaption = QStringLiteral("审核入库(F8)");
    c.addCaption = QStringLiteral("加入入库单");
    c.companyCaption = QStringLiteral("品牌/品名");
    c.priceCaption = QStringLiteral("进价");
    c.storeCaption = QStringLiteral("存放仓库");
    c.searchModes = FuzzySearchModes();
    c.searchSection = QStringLiteral("BUYRK");
    c.printKey = QStringLiteral("BUGPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次入库单据吗？");
    c.noPartnerForHistory = QStringLiteral("请选择输入供货单位");
    // The upper history is payables and the lower is purchases; the purchase return screen swaps
    // the two.
    c.upperHistory = PayablesHistory(4);
    c.lowerHistory = PurchasesHistory(6);
    c.templateName = posting::KindOf(posting::BusinessKind::PurchaseReceipt).slip;
    c.failureText = QStringLiteral("入库失败");
    c.orderTakeOver = true;
    c.dataImport = true;
    // Posting goes through PostPurchaseReceipt with the caller's database, entry and progress, and
    // its result is returned unchanged.
    c.post = [](Db& db, const posting::DocumentEntry& e, const posting::LineProgress& progress) {
        return documents::PostPurchaseReceipt(db, e, progress);
    };
    return c;
}

DocumentConfig BuyThConfig()
{
    // Starts from the receipt config, so accountHint, handlerHint and orderCaption keep their
    // BuyRk values.
    DocumentConfig c = BuyRkConfig();
    c.title = QStringLiteral("采购退货单");
    c.table = posting::WorkTable::BuyTh;
    c.lineEditorMode = documents::LineEditorMode::BuyTh;
    c.partnerLabel = QStringLiteral("退回单位");
    c.partnerHint = QStringLiteral("选择退回单位");
    c.companyPickerMode = int(CompanyPickerMode::BuyTh);
    c.employeePickerMode = 3;
    c.warehouseLabel = QStringLiteral("退货仓库");
    c.warehouseHint = QStringLiteral("选择退货仓库");
    c.categoryEditorMode = int(CategoryEditorMode::BuyThStore);
    c.accountLabel = QStringLiteral("收款账户");
    c.accountPickerMode = 3;
    c.postCaption = QStringLiteral("退货审核(F8)");
    // This screen's own captions, without their closing parenthesis.
    c.deleteCaption = QStringLiteral("删除(F10");
    c.voidCaption = QStringLiteral("作废(F11");
    c.addCaption = QStringLiteral("加入退货单");
    c.companyCaption = QStringLiteral("品牌");
    c.priceCaption = QStringLiteral("出库价");
    c.storeCaption = QStringLiteral("退货仓库");
    // This screen matches pinyin and brand/name exactly, where the others match them fuzzily.
    c.searchModes = ExactSearchModes();
    c.searchSection = QStringLiteral("BUYTH");
    c.printKey = QStringLiteral("CGTHPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次退货单据吗？");
    c.noPartnerForHistory = QStringLiteral("请选择输入退回单位");
    c.upperHistory = PurchasesHistory(5);
    c.lowerHistory = PayablesHistory(5);
    c.templateName = posting::KindOf(posting::BusinessKind::PurchaseReturn).slip;
    c.failureText = QStringLiteral("退货失败");
    c.orderTakeOver = false;
    c.dataImport = false;
    // BuyRk does not set these three flags, so there they keep DocumentConfig's own defaults; this
    // screen sets all three to false.
    c.clearCodeOnSearchMode = false;
    c.focusCodeOnPrintClick = false;
    c.enterInGrid = false;
    c.post = [](Db& db, const posting::DocumentEntry& e, const posting::LineProgress& progress) {
        return documents::PostPurchaseReturn(db, e, progress);
    };
    return c;
}

namespace {

// What the two sales screens share apart from their captions.
DocumentConfig salesConfig()
{
    // The sales screens inherit BuyRk's fuzzy search modes, and the delete and void captions and
    // clearCodeOnSearchMode it does not set. Order takeover and data import start off here.
    DocumentConfig c = BuyRkConfig();
    c.handlerHint = QStringLiteral("鼠标单击选择经办人");
    c.companyCaption = QStringLiteral("品牌/品名");
    c.orderTakeOver = false;
    c.dataImport = false;
    c.focusCodeOnPrintClick = false;
    c.enterInGrid = false;
    return c;
}

}  // namespace

DocumentConfig SaleCkConfig()
{
    DocumentConfig c = salesConfig();
    c.title = QStringLiteral("销售出库");
    c.table = posting::WorkTable::SaleCk;
    c.lineEditorMode = documents::LineEditorMode::SaleCk;
    c.partnerLabel = QStringLiteral("购货单位");
    c.partnerHint = QStringLiteral("鼠标单击选择购货单位");
    c.companyPickerMode = int(CompanyPickerMode::SaleCk);
    c.employeePickerMode = 4;
    c.warehouseLabel = QStringLiteral("出货仓库");
    c.warehouseHint = QStringLiteral("鼠标单击选择出货仓库");
    c.categoryEditorMode = int(CategoryEditorMode::SaleCkStore);
    c.accountLabel = QStringLiteral("收款账户");
    c.accountHint = QStringLiteral("鼠标单击选择收款账户");
    c.accountPickerMode = 4;
    c.postCaption = QStringLiteral("审核出库(F8)");
    c.addCaption = QStringLiteral("加入出库单");
    c.priceCaption = QStringLiteral("出库单价");
    c.storeCaption = QStringLiteral("出货仓库");
    c.searchSection = QStringLiteral("SALECK");
    c.printKey = QStringLiteral("XSCKPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次出库单据吗？");
    c.noPartnerForHistory = QStringLiteral("请选择输入采购单位");
    c.upperHistory = SalesHistory(5);
    c.lowerHistory = ReceivablesHistory(4);
    c.templateName = posting::KindOf(posting::BusinessKind::SalesDelivery).slip;
    c.failureText = QStringLiteral("出货失败");
    // salesConfig turned order takeover off; the delivery screen turns it back on, and
    // orderCaption gives its button text.
    c.orderTakeOver = true;
    c.orderCaption = QStringLiteral("订单出库");
    c.post = [](Db& db, const posting::DocumentEntry& e, const posting::LineProgress& progress) {
        return documents::PostSalesDelivery(db, e, progress);
    };
    return c;
}

DocumentConfig SaleThConfig()
{
    // Unlike SaleCk, the return screen leaves order takeover off and sets no orderCaption.
    DocumentConfig c = salesConfig();
    c.title = QStringLiteral("销售退回单");
    c.table = posting::WorkTable::SaleTh;
    c.lineEditorMode = documents::LineEditorMode::SaleTh;
    c.partnerLabel = QStringLiteral("退回单位");
    c.partnerHint = QStringLiteral("鼠标单击选择退回单位");
    c.companyPickerMode = int(CompanyPickerMode::SaleTh);
    c.employeePickerMode = 5;
    c.warehouseLabel = QStringLiteral("退回仓库");
    c.warehouseHint = QStringLiteral("鼠标单击选择退回仓库");
    c.categoryEditorMode = int(CategoryEditorMode::SaleThStore);
    c.accountLabel = QStringLiteral("付款账户");
    c.accountHint = QStringLiteral("鼠标单击选择付款账户");
    c.accountPickerMode = 5;
    c.postCaption = QStringLiteral("退回审核(F8)");
    c.addCaption = QStringLiteral("加入退回单");
    c.priceCaption = QStringLiteral("退回单价");
    c.storeCaption = QStringLiteral("退回仓库");
    c.searchSection = QStringLiteral("SALETH");
    c.printKey = QStringLiteral("XSTHPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次退货单据吗？");
    c.noPartnerForHistory = QStringLiteral("请选择输入退回单位");
    // Against SaleCk, the history modes become 6 and 5 instead of 5 and 4, while the helpers and
    // their order stay the same.
    c.upperHistory = SalesHistory(6);
    c.lowerHistory = ReceivablesHistory(5);
    c.templateName = posting::KindOf(posting::BusinessKind::SalesReturn).slip;
    c.failureText = QStringLiteral("退回失败");
    c.post = [](Db& db, const posting::DocumentEntry& e, const posting::LineProgress& progress) {
        return documents::PostSalesReturn(db, e, progress);
    };
    return c;
}

}  // namespace syt::ui
