#pragma once
// Document kinds: the business types (ywlx) written on posted headers and lines, the
// cash-book items (szxm) of their payments, and the work tables that hold unposted lines.

#include <QString>

namespace syt::posting {

namespace ywlx {
inline QString PurchaseReceipt() { return QStringLiteral("购进入库"); }
inline QString PurchaseReturn() { return QStringLiteral("购进退货"); }
inline QString SalesDelivery() { return QStringLiteral("销售出库"); }
inline QString SalesReturn() { return QStringLiteral("销售退回"); }
inline QString RetailSale() { return QStringLiteral("零售出库"); }
inline QString RetailReturn() { return QStringLiteral("零售退回"); }
inline QString PriceAdjustment() { return QStringLiteral("购进调价"); }
inline QString PurchaseOrder() { return QStringLiteral("采购订单"); }
inline QString SalesOrder() { return QStringLiteral("销售订单"); }
inline QString OpeningStock() { return QStringLiteral("期初入库"); }
inline QString StockCount() { return QStringLiteral("盘点盈亏"); }
inline QString StockSurplus() { return QStringLiteral("库存报溢"); }
inline QString OtherStockIn() { return QStringLiteral("异动入库"); }
inline QString OtherStockOut() { return QStringLiteral("异动出库"); }
inline QString TransferOut() { return QStringLiteral("异动移出"); }
inline QString TransferIn() { return QStringLiteral("异动移入"); }
}  // namespace ywlx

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

// The work tables of unposted lines. Their names reach SQL only through WorkTableName.
enum class WorkTable {
    BuyRk,     // t_buy_rk   purchase receipt
    BuyTh,     // t_buy_th   purchase return
    SaleCk,    // t_sale_ck  sales delivery
    SaleTh,    // t_sale_th  sales return
    CheckRk,   // t_check_rk stock surplus
    CheckCk,   // t_check_ck stock-taking
    Sale,      // t_sale     POS cart
    SaleLsTh,  // t_sale_ls_th retail return
    StoreYd,   // t_store_yd transfer
    BuyDd,     // t_buy_dd   purchase order
    YdRk,      // t_yd_rk    other stock-in
    SaleDd,    // t_sale_dd  sales order
    YdCk,      // t_yd_ck    other stock-out
    BuyTj,     // t_buy_tj   purchase price adjustment
};
QString WorkTableName(WorkTable table);
// Whether the table's lines belong to a workstation (the till's cart and retail return):
// each till reads, posts and empties only its own (Db::workstation()).
bool WorkTablePerWorkstation(WorkTable table);
// Whether the table has price and amount columns (the stock-taking and transfer tables
// hold a quantity only).
bool WorkTableHasPrice(WorkTable table);

}  // namespace syt::posting
