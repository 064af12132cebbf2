#pragma once
// The mend of a file whose stock rows were written under an earlier cost rule: a goods row
// (t_stock) that does not hold the sums of its warehouse rows (t_store), and costs that the
// one rule of every stock row would not give.

#include "core/data/db.h"

#include <QDateTime>
#include <QString>

namespace syt::stock {

// Rebuilds every t_stock row from its warehouse rows where they disagree (quantity beyond
// Round6, value beyond half a cent; a goods with warehouse rows but no goods row gets one, a
// goods row without warehouse rows is emptied), re-derives the cost of every goods row by
// the rule (posting::SettledCost) and lifts a negative warehouse cost to 0. The first time
// on a file it also takes every warehouse cost by the rule (the average, raised no further
// than kTypedCostCeiling times the cost the row had) and records that in t_stock_rule.
// Everything in one transaction (the caller's, when it has one open: the login runs it once
// per file as the named migration "goods-stock-from-warehouses"), with a t_log row naming
// the count by userid at now; nothing is written (not even the lock taken) when every row
// agrees, so a second run changes nothing. Returns the number of rows changed. Throws
// DbError; the file is then unchanged.
int RebuildGoodsStock(Db& db, int userid, const QDateTime& now);

// The t_log text of a rebuild of n rows, and what the login tells the user.
QString StockRebuildLogText(int n);
QString StockRebuildNotice(int n);

}  // namespace syt::stock
