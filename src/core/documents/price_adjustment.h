#pragma once
// Purchase price adjustment (Tt_bill_zk, "购进调价"): a price difference per unit for a
// quantity of goods received earlier, posted as one document that changes the stock value
// (not the quantity) of the goods and of the warehouse of each picked receipt line, the
// statistics and the cost record, the supplier's payable, and what is paid or refunded now.
//
// The sign of the work table's total F (the grid's footer) decides how the money is booked:
// a rise (F >= 0) like a purchase receipt, a reduction (F < 0) like a return: the header,
// open bill and settlement row carry negative settled figures, and the cash-book row stays
// "支出" with a negative zc, while the account's zc falls and its amount rises by what was
// refunded.

#include "core/posting/posting.h"

#include <optional>

namespace syt::documents {

// The boxes the checks of 加入调价单 may focus.
enum class AdjustmentBox { Code, Quantity, Difference };

struct AdjustmentRefusal {
    AdjustmentBox box;
    QString message;
};

// A receipt line picked in the purchase detail (its goods id and warehouse) with the
// quantity and difference boxes as typed.
struct AdjustmentEntry {
    QString goodsid;  // the picked goods as text: empty when nothing was picked
    QString store;
    QString quantity;
    QString difference;
};

// Where an adjustment of goods received into `store` changes the value: that warehouse, or,
// where it has become a group of the warehouse tree since (a warehouse added under it took
// its stock), the warehouse below it that holds pieces of the goods, or the only warehouse
// below it. No group row is ever adjusted: where no one warehouse is found, refusal says
// why and what to do (a transfer that brings the goods together, or deleting the line).
struct AdjustmentWarehouse {
    QString store;
    QString refusal;  // empty when store is found
};
AdjustmentWarehouse WarehouseOfAdjustment(Db& db, int goodsid, const QString& store);

// Adds the pending line to t_buy_tj: goods texts and remark from the goods record, price =
// the difference, total = the quantity, amount = their product, each through "%.6f", store
// = the picked line's warehouse, or where the goods now lie when that has become a group
// (WarehouseOfAdjustment). Checks in order: nothing picked, quantity empty or "0",
// difference empty or "0" (texts: "0.00" passes), a box that is not a number, the goods
// record, the warehouse. Returns the refusal, none when the line was added.
std::optional<AdjustmentRefusal> AddAdjustmentLine(Db& db, const AdjustmentEntry& entry);

// 结算金额 proposed for a footer total: "0" without lines, the footer's text for a total
// above 0, else the negated total to the cent in the general number format: always the
// absolute value.
QString ProposedAdjustmentSettlement(const QString& footerText, double total);

// Posts t_buy_tj with the header boxes (partner, handler, date, remark, 结算金额 S, 优惠金额
// D, account; no warehouse). Refuses, before anything is written: a partner or handler that
// is empty or names no record, a money box that is not a number, S + D above |F| (through
// "%.2f"), an account that does not exist, a line whose goods record was deleted; and a line
// whose warehouse, a group now, leaves no one warehouse to adjust (WarehouseOfAdjustment,
// rolled back). Each line adjusts the warehouse WarehouseOfAdjustment gives and names it.
// Returns the document number, 0 when the work table was empty.
qint64 PostPriceAdjustment(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress = {});

}  // namespace syt::documents
