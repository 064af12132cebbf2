#pragma once
// Order take-over: the lines of a stored purchase order copied into the purchase receipt's
// work table (t_buy_rk), or of a sales order into the sales delivery's (t_sale_ck), so that
// the clerk completes and posts them there. Each copied line takes the goods texts from the
// goods record (规格/型号 and 色号 included) and price, quantity and amount from the order
// line as stored; no warehouse and no remark. The order itself is not changed; each
// take-over is remembered in t_ddzr, so that taking the same order again asks first.

#include "core/data/db.h"

#include <QString>
#include <optional>

namespace syt::documents {

enum class TakeOverTarget { PurchaseReceipt, SalesDelivery };

// The target of a register mode (11 purchase receipt, 12 sales delivery) when the document's
// kind is the mode's order kind; none otherwise (the button does nothing then).
std::optional<TakeOverTarget> TakeOverTargetOf(int registerMode, const QString& ywlx);

// "确定把[采购订单]:[12]加入入库单吗？" / "确定把[销售订单]:[12]加入出库单吗？"
QString TakeOverQuestion(TakeOverTarget target, qint64 bseqid);
// Asked when the order was taken over before: "该订单已经加入过入库单，是否再次加入？".
QString TakeOverAgainQuestion(TakeOverTarget target);
QString TakeOverSuccessText();  // "订单导入成功！"
QString TakeOverFailureText();  // "订单导入失败"

// Whether this order was taken over into the target before.
bool OrderTakenOver(Db& db, TakeOverTarget target, qint64 bseqid);

// Copies the order's lines whose goods still exist, in their order, and remembers the
// take-over, in one transaction. Throws Error when the document is not an order of the
// target's kind. Returns the number of lines copied.
int TakeOverOrder(Db& db, TakeOverTarget target, qint64 bseqid);

}  // namespace syt::documents
