#pragma once
// 单据目录 (Tt_store_info): the posted document headers (t_header), narrowed by document
// kind, period and one search field; its open mode names the caller. The screen is a report
// window over DocumentRegisterDef(); its kind boxes go into the request's extra values under
// RegisterKindsKey() as the list of ticked business types.
//
// Reprints: a document kind prints through its template in the kinds registry
// (ReprintTemplateOf), never through a name read from the database; the retail kinds print
// as the till's text receipt (core/pos/reprint.h).

#include "core/reportdef/reportdef.h"

#include <QString>
#include <QVector>
#include <optional>

namespace syt::documents {

// The callers of the register.
enum class DocumentRegisterMode {
    Menu = 1,                 // 单据目录 of the main menu: today's documents
    PosSale = 2,              // the till's 票据查询: today's retail bills
    PosReturn = 3,            // the retail return's 票据查询: the same
    PayableDetail = 4,        // 应付明细: the one document of the key (bseqid)
    ReceivableDetail = 5,     // 应收明细
    CashBook = 6,             // 现金银行
    PartnerSettlement = 7,    // 往来对账
    PayableSettlement = 8,    // 应付结算
    ReceivableSettlement = 9, // 应收结算
    CashBoxHistory = 10,      // 钱箱交班历史: the bills of a handover (key: its fsrq)
    PurchaseOrders = 11,      // 采购入库 订单入库: the supplier's purchase orders (key: the supplier)
    SalesOrders = 12,         // 销售出库 订单出库: the customer's sales orders (key: the customer)
};

// One document-kind box of the register, in the order the search joins them: the boxes of
// the registry's kinds, in its order.
struct RegisterKindBox {
    QString name;     // cxchckbx1 ...
    QString caption;  // as the box shows it
    QString ywlx;     // the business type it selects
};
const QVector<RegisterKindBox>& RegisterKindBoxes();
// The request's extra value holding the ticked business types (a QStringList).
QString RegisterKindsKey();

// The register as a report window: columns, footer, search keys and statements.
const reports::ReportDef& DocumentRegisterDef();

// Whether the order take-over button shows in a mode, and its caption.
bool TakeOverButtonShown(int mode);
QString TakeOverCaption(int mode);

// The template a document kind reprints through, its slip in the kinds registry (盘点盈亏
// through 库存盈亏); none for the retail kinds and for anything the registry does not know.
std::optional<QString> ReprintTemplateOf(const QString& ywlx);
// The till's kinds (零售出库 and 零售退回): reprinted as the text receipt.
bool IsRetailKind(const QString& ywlx);

}  // namespace syt::documents
