/*
 * Defines the trade kinds of other stock-in and other stock-out, and posts their documents through
 * posting::PostTradeDocument. Each kind starts from TradeKindOf for its business kind and replaces
 * the progress text and the refusal texts. The post functions pair each kind with the stock-in or
 * stock-out step list for JxcPair::Other.
 */
#include "core/stock/otherstock.h"

namespace syt::stock {

using namespace posting;

namespace {

TradeKind kindOf(BusinessKind kind, const char* wait, const char* partner, const char* warehouse, const char* amount)
{
    // Starts from the kind's defaults and replaces only the texts below; the handler refusal is
    // the same for both kinds.
    TradeKind k = TradeKindOf(kind);
    k.waitText = QString::fromUtf8(wait);
    k.partnerRefusal = QString::fromUtf8(partner);
    k.handlerRefusal = QStringLiteral("请选择有效【经办人】");
    k.warehouseRefusal = QString::fromUtf8(warehouse);
    k.amountRefusal = QString::fromUtf8(amount);
    return k;
}

}  // namespace

const TradeKind& OtherStockInKind()
{
    // Made once as a function-local static and returned by reference on every call.
    static const TradeKind kind =
        kindOf(BusinessKind::OtherStockIn, "正在处理入库商品：%1，请稍候...", "请选择有效【供货单位】", "请选择有效【存放仓库】",
               "结算金额大于入库金额,请重新收入");
    return kind;
}

const TradeKind& OtherStockOutKind()
{
    static const TradeKind kind = [] {
        TradeKind k = kindOf(BusinessKind::OtherStockOut, "正在处理退货商品：%1，请稍候...", "请选择有效【购货单位】",
                             "请选择有效【出库仓库】", "结算金额大于退货金额,请重新收入");
        k.lineGroup = LineGroup::Refused;  // its lines are picked from stock rows
        return k;
    }();
    return kind;
}

qint64 PostOtherStockIn(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostTradeDocument(db, OtherStockInKind(), entry, StockInSteps(JxcPair::Other), progress);
}

qint64 PostOtherStockOut(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostTradeDocument(db, OtherStockOutKind(), entry, StockOutSteps(JxcPair::Other, StockOutCounters::Return), progress);
}

}  // namespace syt::stock
