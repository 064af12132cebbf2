#pragma once
// Purchase and sales orders (Tt_buy_dd, Tt_sale_dd): lines collected in the order's work
// table and posted as a document of kind "采购订单" or "销售订单" in t_bill_header and
// t_bill_detail only. An order moves no stock and no money: no stock, statistics, partner
// balance, open bill, settlement, cash-book or account row is written. The order take-over
// (core/documents/takeover.h) later copies its lines into a receipt or a delivery.

#include "core/posting/posting.h"

namespace syt::documents {

enum class OrderKind { Purchase, Sales };

// The work table and the business type of an order kind.
posting::WorkTable OrderWorkTable(OrderKind kind);
QString OrderYwlx(OrderKind kind);

// Posts the order's work table with the header boxes (partner, handler, date, remark; the
// money and warehouse boxes are not read). Refuses an empty partner box or one naming no
// partner ("请选择有效【供货单位】", the sales order too) and an empty handler box or one
// naming no employee ("请选择有效【经办人】"), and a line whose goods record was deleted.
// One transaction: lines, header (amount = sum of the posted lines), work table
// emptied. Returns the document number, 0 when the work table was empty (nothing happens).
qint64 PostOrder(Db& db, OrderKind kind, const posting::DocumentEntry& entry, const posting::LineProgress& progress = {});

}  // namespace syt::documents
