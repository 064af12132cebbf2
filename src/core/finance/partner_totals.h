#pragma once
// A partner's six totals (amountyf, yfyjs, yfwjs, amountys, ysyjs, yswjs) are the sums of
// its documents and vouchers: each side's headers add their amount, yjs and wjs (opening
// stock is paid in full), each voucher its amount to the payable total and settled pair,
// in for money in and out for money out. Postings and settlements keep them so; this
// computes them anew from the books, for files that earlier builds left otherwise.

#include "core/data/db.h"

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

}  // namespace syt::finance
