#pragma once
// Brings the documents of earlier releases to money in whole cents (core/posting/money.h):
// each document with partner money owes its total as shown, and its settled part is what
// was settled to the cent, so that its open part is whole cents too, and a bill is open
// exactly while a cent of it is. The cash book and the accounts keep what was really paid.
//
// For the headers of the money kinds in a range of document numbers, in one statement each:
//   amount, yjs, yhje  the figure as the grids show it (shown(x, 2), core/data/billsums.h)
//   wjs                amount - yjs
//   the open bill      made where a cent is open and none was (an earlier release dropped it
//                      when its rest read 0.00), brought to the header's figures where one
//                      is, deleted where nothing is open
//   the ledger rows    amount, yhje, yjs as shown and wjs = amount - yjs, as the bill was
//                      after each settlement; jsamount, what was paid, stays
// The partners' totals are then counted from these (core/finance/partner_totals.h).

#include "core/data/db.h"

namespace syt::finance {

// The money-kind headers with number above after, up to about rows of them: the last number
// of the slice, or none when there is no more.
std::optional<qint64> WholeCentsSliceEnd(Db& db, qint64 after, int rows);

// Brings the headers with after < bseqid <= last, their open bills and ledger rows to whole
// cents; returns how many headers changed. A step of its owner's transaction.
int BringToWholeCents(Db& db, qint64 after, qint64 last);

}  // namespace syt::finance
