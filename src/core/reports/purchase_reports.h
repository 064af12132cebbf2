#pragma once
// The purchase reports: purchases per goods (Tt_buy_hz), per supplier with the supplier-class
// tree (Tt_company_gz), per handler (Tt_jb_cg_detail), and the purchase lines themselves
// (Tt_buy_detail), which also serves the document screens and, in mode 8, picks a receipt
// line for the purchase price adjustment.

#include "core/reportdef/reportdef.h"

namespace syt::reports {

// Open modes of Tt_buy_detail, by their callers.
enum class PurchaseDetailMode {
    Menu = 1,
    FromBuyHz = 2,       // drill-down of 采购进货排行: key goodsid
    FromCompanyGz = 3,   // drill-down of 供应商采购汇总: key companyid
    FromJbCg = 4,        // drill-down of 经办人采购汇总: key the handler's userid
    FromBuyTh = 5,       // purchase return: key the party box's text, every date
    FromBuyRk = 6,       // purchase receipt: the same
    FromBuyDd = 7,       // purchase order: the same
    PriceAdjustPick = 8, // price adjustment: pick a receipt line; key the code text,
                         // callerEntry the caller's search-mode entry
};

const ReportDef& BuyHzDef();
const ReportDef& CompanyGzDef();
const ReportDef& JbCgDetailDef();
const ReportDef& BuyDetailDef();

// Entries of the price adjustment's search-mode combo, which mode 8 reads by position.
const QStringList& PriceAdjustSearchEntries();

// The message a purchase-history button shows when its party box is blank (modes 5-7).
QString PurchaseHistoryPartyMissingText(PurchaseDetailMode mode);

// Mode 8: the line handed back to the price adjustment.
struct PriceAdjustPick {
    int goodsid = 0;
    QString store;
    QString goods;
    double total = 0;

    QString statusText() const;    // "正在调整仓库[" + store + "]的商品：" + goods + "..."
    QString goodsidText() const;   // decimal integer
    QString quantityText() const;  // "%.2f"
};
// The message of a pick from an empty list.
QString EmptyPickText();

}  // namespace syt::reports
