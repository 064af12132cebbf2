/*
 * Checks one typed stock line and appends it to a work table, returning a refusal text, or an
 * empty string when the line was added.
 */
#include "core/stock/stocklines.h"

#include "core/posting/worktable.h"
#include "core/util/numbers.h"

namespace syt::stock {

QString AddStockLine(Db& db, posting::WorkTable table, const StockLineInput& in)
{
    const QString id = in.goodsid.trimmed();
    if (id.isEmpty())
        return QStringLiteral("请重新选择商品信息！");
    QString qty = in.quantity.trimmed();
    // A typed "0" becomes 1 unless zeroIsQuantity is set, in which case it stays 0; "0.0" is not
    // the text "0", so it stays as typed.
    if (qty.isEmpty() || (qty == QStringLiteral("0") && !in.zeroIsQuantity))
        qty = QStringLiteral("1");
    QString price = in.price.trimmed();
    if (price.isEmpty())
        price = QStringLiteral("0");
    bool qtyOk = false, priceOk = false, idOk = false;
    posting::NewWorkLine line;
    line.goodsid = id.toInt(&idOk);
    line.quantity = StrToFloat(qty, &qtyOk);
    // Tables without a price store 0 and skip the price parse, so a bad price text is not refused
    // there.
    line.price = posting::WorkTableHasPrice(table) ? StrToFloat(price, &priceOk) : 0;
    if (!qtyOk)
        return QStringLiteral("数量“%1”不是有效的数字，请重新输入").arg(qty);
    if (posting::WorkTableHasPrice(table) && !priceOk)
        return QStringLiteral("单价“%1”不是有效的数字，请重新输入").arg(price);
    // The amount is checked before insertion, so an out-of-range quantity times price gets
    // posting's amount refusal.
    if (!NumberInRange(line.quantity * line.price))
        return posting::LineAmountRefusal();
    line.store = in.store.trimmed();
    // A goods id that does not parse and an AddWorkLine that adds no row get the same refusal.
    if (!idOk || posting::AddWorkLine(db, table, line) == 0)
        return QStringLiteral("请检查商品信息后重新录入！");
    return {};
}

}  // namespace syt::stock
