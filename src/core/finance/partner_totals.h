#pragma once
// A partner's six totals (amountyf, yfyjs, yfwjs, amountys, ysyjs, yswjs) are the sums of
// its documents and vouchers: each side's headers add their amount, yjs and wjs (opening
// stock is paid in full), each voucher its amount to the payable total and settled pair,
// in for money in and out for money out. Postings and settlements keep them so; this
// computes them anew from the books, for files that earlier builds left otherwise.

#include "core/data/db.h"

#include <QVector>
#include <utility>

namespace syt::finance {

struct PartnerTotals {
    double payable = 0, payableSettled = 0, payableOpen = 0;
    double receivable = 0, receivableSettled = 0, receivableOpen = 0;
};

// The totals of one partner as its documents and vouchers give them.
PartnerTotals PartnerTotalsFromBooks(Db& db, qint64 companyid);

// Writes every partner's totals from its books; returns how many partners had totals that
// differed (by more than a millionth). A step of its owner's transaction.
int RecomputePartnerTotals(Db& db);
// The same for the partners with first <= companyid <= last: a slice of the whole, each
// partner read and written within the one transaction, so that a posting between slices
// moves its totals and its books alike and the slices come to the whole's figures.
int RecomputePartnerTotals(Db& db, qint64 first, qint64 last);

// The partners' keys cut into runs (first, last) in their order, each holding documents of
// about `rows` headers (a partner with more is a run of its own), together covering every key
// from the first partner's on (a partner made later, with a higher key, falls in the last).
// Headers without a partner (the till's, key 0) fall in none.
QVector<std::pair<qint64, qint64>> PartnerRuns(Db& db, int rows);

}  // namespace syt::finance
