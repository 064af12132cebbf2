#pragma once
// Document kinds: the registry of business types (ywlx), one entry per kind, holding what
// the areas ask of a kind: its work table, the sign of its lines, the money it books and how
// its open bills settle, the summary buckets of its posted lines, its trade, its box in the
// document register and its print template. Every list of kinds (settlement, reports, the
// register, the data initialisation, the kept totals' build, the tests' checks) is read from
// AllKinds(). What the schema's SQL knows of a kind (its name, buckets, takings and partner
// statement) is its row in the table of kinds below this layer (core/data/kindsql.h), from
// which the registry takes it and the SQL of both engines is written.

#include "core/data/kindsql.h"
#include "core/data/worktables.h"
#include "core/posting/money.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace syt::posting {

// The work tables are the schema's (core/data/worktables.h); postings name them as their own.
using syt::WorkTable;
using syt::WorkTableHasPrice;
using syt::WorkTableName;
using syt::WorkTablePerWorkstation;

// In the order of AllKinds().
enum class BusinessKind {
    PurchaseReceipt,
    PurchaseReturn,
    OpeningStock,
    RetailSale,
    RetailReturn,
    SalesDelivery,
    SalesReturn,
    StockSurplus,
    StockCount,
    OtherStockIn,
    OtherStockOut,
    TransferIn,
    TransferOut,
    PurchaseOrder,
    SalesOrder,
    PriceAdjustment,
};

// Cash-book items of the payments made or taken with a posted document.
namespace szxm {
inline QString PurchasePayment() { return QStringLiteral("支付货款"); }      // purchase receipt, price adjustment
inline QString PurchaseRefund() { return QStringLiteral("收退货款"); }       // purchase return
inline QString SalesReceipt() { return QStringLiteral("收销售款"); }         // sales delivery
inline QString SalesRefund() { return QStringLiteral("付退回款"); }          // sales return
inline QString OtherStockInPayment() { return QStringLiteral("异动支付"); }  // other stock-in
inline QString OtherStockOutReceipt() { return QStringLiteral("异动收入"); } // other stock-out
inline QString OpeningPayment() { return QStringLiteral("期初货款"); }       // opening stock
}  // namespace szxm

// How a document kind books its money: the partner side, the direction the settled amount
// moves the account, and the cash-book item.
struct MoneyRule {
    Side side = Side::Payable;
    Direction direction = Direction::Out;
    QString szxm;
};

// What settling one of a kind's open bills books (core/finance/settlement.h).
struct SettleRule {
    QString ledgerYwlx;  // ywlx of the ledger row; empty: the kind's own
    Direction direction = Direction::Out;
    QString szxm;        // cash-book item
};

// Kinds the reports and the data initialisation take together: a kind with its return, the
// two halves of a transfer.
enum class Trade { None, Purchase, Sales, Retail, Transfer };

struct KindEntry {
    BusinessKind kind;
    QString name;  // its row in the table of kinds (core/data/kindsql.h), which gives the rest
    QString ywlx;  // from its row
    // Where its unposted lines wait; none: entered whole (opening stock, with its goods).
    std::optional<WorkTable> table;
    // Its lines against what was entered: +1, -1 for returns and the transfer's move-out,
    // 0 for a price adjustment (the sign of its total).
    int sign = 1;
    Trade trade = Trade::None;
    // The partner money its posting books; none: no partner side (the till's walk-in
    // customer, stock control, orders).
    std::optional<MoneyRule> money;
    // Settling one of its open bills; none: the settlement screen books nothing for it.
    std::optional<SettleRule> settle;
    // A bill whose open amount is below zero, where that settles otherwise.
    std::optional<SettleRule> settleBelowZero;
    // From its row: the partner statements (应付/应收汇总, the view t_js_detail_hz) list its
    // bills as this kind (opening stock as a purchase receipt); none: not listed.
    std::optional<BusinessKind> statement;
    // From its row: the buckets of t_bill_sums its posted lines are added up in, by dim:
    // g goods, c partner, j handler, u poster, x promoter, d business time.
    QString buckets;
    bool takings = false;  // from its row: its headers are the till's takings (t_header_sums)
    QString registerBox;   // its box in the document register (cxchckbxN); empty: none
    QString boxCaption;    // the box's caption, the ywlx unless set
    QString slip;          // its print template, the ywlx unless set
};

// Every kind, in the order the document register shows and joins them.
const QVector<KindEntry>& AllKinds();
const KindEntry& KindOf(BusinessKind kind);
// The entry of a business type read from the database; nullptr for one the registry does not
// know (compared exactly).
const KindEntry* FindKind(const QString& ywlx);

// The business types of a trade, in registry order.
QStringList KindsOf(Trade trade);
// The business types whose documents book on the side: their headers' amount, yjs and wjs
// add up to the partner's totals of the side (vouchers add theirs to the payable pair).
QStringList SideKinds(Side side);
// The business types the partner statements of the side list (opening stock under the
// purchase receipt's).
QStringList StatementKinds(Side side);
// The business types of the headers those statements list, as the headers hold them (opening
// stock itself): a condition on t_bill_header.ywlx that an index serves.
QStringList StatementHeaderKinds(Side side);
// The business types added up in the t_bill_sums buckets of dim.
QStringList BucketKinds(QChar dim);
// The business types of the till's takings (t_header_sums).
QStringList TakingsKinds();
// "ywlx in ('购进入库','购进退货')": a condition over business types of this registry, which
// are fixed texts (never a name read from the database or typed).
QString YwlxIn(const QStringList& kinds);

// The business types written on posted headers and lines.
namespace ywlx {
inline QString PurchaseReceipt() { return KindOf(BusinessKind::PurchaseReceipt).ywlx; }
inline QString PurchaseReturn() { return KindOf(BusinessKind::PurchaseReturn).ywlx; }
inline QString SalesDelivery() { return KindOf(BusinessKind::SalesDelivery).ywlx; }
inline QString SalesReturn() { return KindOf(BusinessKind::SalesReturn).ywlx; }
inline QString RetailSale() { return KindOf(BusinessKind::RetailSale).ywlx; }
inline QString RetailReturn() { return KindOf(BusinessKind::RetailReturn).ywlx; }
inline QString PriceAdjustment() { return KindOf(BusinessKind::PriceAdjustment).ywlx; }
inline QString PurchaseOrder() { return KindOf(BusinessKind::PurchaseOrder).ywlx; }
inline QString SalesOrder() { return KindOf(BusinessKind::SalesOrder).ywlx; }
inline QString OpeningStock() { return KindOf(BusinessKind::OpeningStock).ywlx; }
inline QString StockCount() { return KindOf(BusinessKind::StockCount).ywlx; }
inline QString StockSurplus() { return KindOf(BusinessKind::StockSurplus).ywlx; }
inline QString OtherStockIn() { return KindOf(BusinessKind::OtherStockIn).ywlx; }
inline QString OtherStockOut() { return KindOf(BusinessKind::OtherStockOut).ywlx; }
inline QString TransferOut() { return KindOf(BusinessKind::TransferOut).ywlx; }
inline QString TransferIn() { return KindOf(BusinessKind::TransferIn).ywlx; }
}  // namespace ywlx

}  // namespace syt::posting
