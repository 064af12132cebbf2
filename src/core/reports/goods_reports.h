#pragma once
// The goods reports: the document line query (Tt_bill_detail), goods tracking (Tt_kcfb),
// the purchase-sales-stock summary (Tt_jxc) and the price query (Tt_goods_price_detail).
// The line query and goods tracking share the sixteen kind boxes: the ticked kinds reach the
// statement through ReportRequest::extra[KindsExtra()] as a list of box indexes.

#include "core/reportdef/reportdef.h"

#include <optional>

namespace syt::reports {

// A kind box: its control name, caption, place in the panel (row 1 upper) and the kind it
// filters.
struct KindBox {
    QString name;     // "cxchckbx1"
    QString caption;  // "移库移入"
    int row = 1;
    int column = 1;
    QString ywlx;     // "异动移入"
};
// The sixteen boxes in the order they are read.
const QVector<KindBox>& KindBoxes();
// The key of ReportRequest::extra holding the ticked boxes' indexes (a QVariantList of int).
QString KindsExtra();
// " and (ywlx=:k0 or ywlx=:k1 ...)" for the ticked boxes, empty when none is ticked (every
// kind). Unknown indexes are ignored.
Condition KindCondition(const QVariantList& ticked);

enum class BillDetailMode { Menu = 1, FromRegister = 2 };  // key: the document's bseqid
enum class GoodsTrackingMode {
    StockList = 1,     // key: goodsid
    Menu = 2,          // every posted line
    Jxc = 3,           // key: goodsid
    CustomerSales = 4, // key: companyid; period: the summary's
};

const ReportDef& BillDetailDef();
const ReportDef& KcfbDef();
const ReportDef& JxcDef();
const ReportDef& GoodsPriceDetailDef();

// The wait text of a query of the line query and goods tracking.
QString LineQueryWaitText(MatchMode mode);

// Goods tracking's bottom label.
QString StockFormulaText();

// The price query: the key of ReportRequest::extra with the strategy combo's text.
QString StrategyExtra();
// The strategies offered, in table order.
QStringList PriceStrategyNames(Db& db);

// The margin-rate message of the purchase-sales-stock summary over the rows listed, from the
// sums of the margin and amount columns (shown as their footers show them); none when no row is listed or the amount sum
// rounds to 0.00.
enum class MarginButton { Retail, Sales };
std::optional<QString> MarginRateMessage(MarginButton kind, int rows, double marginSum, double amountSum);

}  // namespace syt::reports
