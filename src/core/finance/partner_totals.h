#pragma once
// A partner's six totals (amountyf, yfyjs, yfwjs, amountys, ysyjs, yswjs) are the sums of
// its documents and vouchers: each side's headers add their amount, yjs and wjs (opening
// stock is paid in full), each voucher its amount to the payable total and settled pair,
// in for money in and out for money out; all of it whole cents (core/posting/money.h).
// Postings and settlements keep them so; this computes them anew from the books, for files
// that earlier builds left otherwise.

#include "core/data/db.h"
#include "core/util/numbers.h"

#include <QVector>

namespace syt::finance {

struct PartnerTotals {
    Money payable, payableSettled, payableOpen;
    Money receivable, receivableSettled, receivableOpen;
    bool operator==(const PartnerTotals&) const = default;
};

// The totals of one partner as its documents and vouchers give them.
PartnerTotals PartnerTotalsFromBooks(Db& db, qint64 companyid);

// Writes every partner's totals from its books; returns how many partners had totals that
// differed (by a cent or more, or held a fraction of one). A step of its owner's transaction.
int RecomputePartnerTotals(Db& db);
// The same for the partners with first <= companyid <= last: a slice of the whole, each
// partner read and written within the one transaction, so that a posting between slices
// moves its totals and its books alike and the slices come to the whole's figures.
int RecomputePartnerTotals(Db& db, qint64 first, qint64 last);

// A partner's totals as its books give them and as t_company_info holds them, read in one
// consistent view (ReadSnapshot) outside the writers' lock: for a partner with more
// documents than one slice may read under the lock (the walk-in customer of the till).
struct PartnerSnapshot {
    qint64 id = 0;
    bool found = false;  // the partner exists
    PartnerTotals books, stored;
};
PartnerSnapshot TakePartnerSnapshot(Db& db, qint64 companyid);
// Writes the partner's totals from a snapshot taken earlier, a step of its owner's
// transaction. Postings since moved the stored totals and the books alike, so a figure is
// the books' at the snapshot where nothing moved it, else what it holds now less what it
// was off by then. Returns whether the totals changed.
bool ApplyPartnerSnapshot(Db& db, const PartnerSnapshot& s);

// The partners' keys cut into runs [first, last] in their order, each holding documents of
// about `rows` headers, together covering every key from the first partner's on (a partner
// made later, with a higher key, falls in the last). A partner with more than `rows` is a
// run of its own, named by `big`. Headers without a partner (the till's, key 0) fall in none.
struct PartnerRun {
    qint64 first = 0, last = 0;
    qint64 big = 0;
};
QVector<PartnerRun> PartnerRuns(Db& db, int rows);

}  // namespace syt::finance
