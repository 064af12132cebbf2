#pragma once
// Brings the documents of earlier releases to money in whole cents (core/posting/money.h):
// each document with partner money owes its total as shown, and its settled part is what
// was settled to the cent, so that its open part is whole cents too, and a bill is open
// exactly while a cent of it is. The cash book keeps what was really paid (the accounts come to
// whole cents on their own, AccountsToWholeCents), but for a day's opening stock, below.
//
// For the headers of the money kinds in a range of document numbers, in one statement each:
//   amount, yjs, yhje  the figure as the grids show it (shown(x, 2), core/data/billsums.h)
//   wjs                amount - yjs
//   the open bill      made where a cent is open and none was (an earlier release dropped it
//                      when its rest read 0.00), brought to the header's figures where one
//                      is, deleted where nothing is open
//   the ledger rows    amount, yhje, yjs as shown and wjs = amount - yjs, as the bill was
//                      after each settlement; jsamount, what was paid, stays
//   opening stock      a day's document owes the sum of its entries as each was shown and
//                      paid (its lines to the cent, added), paid in full, as this build posts
//                      it: 1.215 x 3, 10.005, 0.333 x 7.5 and 12.3456 x 2 owe 40.85, not the
//                      40.84 of their exact sum; its ledger row, its cash-book row and the
//                      cash account's opening and paid-out figures likewise (a payment the
//                      opening balance took in and paid out at once: no money moved)
// The partners' totals are then counted from these (core/finance/partner_totals.h).

#include "core/data/db.h"

#include <QVector>

namespace syt::finance {

// The money-kind headers with number above after, up to about rows of them: the last number
// of the slice, or none when there is no more.
std::optional<qint64> WholeCentsSliceEnd(Db& db, qint64 after, int rows);

// Brings the headers with after < bseqid <= last, their open bills and ledger rows to whole
// cents; returns how many headers changed. A step of its owner's transaction.
int BringToWholeCents(Db& db, qint64 after, qint64 last);

// The money-kind headers that are not in whole cents, or whose open part is not what is owed
// less what is settled, in the order of their number, at most limit of them: what a writer
// that does not hold the rule left (a program of an earlier release that posted after the
// upgrade, before the database refused it; a hand edit). One read of the headers, for every
// login: none on a shop this build has kept.
QVector<qint64> DocumentsOffTheCent(Db& db, int limit);
// Brings those documents, their bills and ledger rows to whole cents and counts their
// partners' totals anew from their books. A step of its owner's transaction; returns how many
// documents changed.
int MendDocumentsOffTheCent(Db& db, const QVector<qint64>& documents);

}  // namespace syt::finance
