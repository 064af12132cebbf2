/*
 * Recomputes each partner's six payable and receivable totals. The sources are the document
 * headers in t_bill_header and the voucher rows in t_js_detail not tied to a document. Totals that
 * differ from what t_company_info holds are rewritten. totalsFromBooks sums a key range,
 * storedTotals reads the held figures, and anyDiffers and writeTotals decide and write;
 * RecomputePartnerTotals joins them inside the caller's transaction. For a partner too large to
 * read under the lock, TakePartnerSnapshot reads both sides in one consistent view, and
 * ApplyPartnerSnapshot later corrects the held figures by the gap seen then. PartnerRuns cuts the
 * keys into ranges for slice-by-slice recomputation.
 */
#include "core/finance/partner_totals.h"

#include "core/finance/vouchers.h"
#include "core/posting/kinds.h"
#include "core/posting/money.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace syt::finance {

using namespace posting;

namespace {

// The voucher kinds by the direction their money moves: in adds to the payable pair, out
// takes from it.
void voucherKinds(QStringList& in, QStringList& out)
{
    // Eight voucher kinds, each placed in the in or out list by its rule's direction; the lists
    // hold their jslx values.
    for (const VoucherKind k : {VoucherKind::Deposit, VoucherKind::Withdrawal, VoucherKind::Borrow, VoucherKind::Repay,
                                VoucherKind::Collect, VoucherKind::Lend, VoucherKind::OtherIncome, VoucherKind::OtherExpense}) {
        const VoucherRule& r = VoucherRuleOf(k);
        (r.direction == Direction::In ? in : out) << r.jslx;
    }
}

// The totals of the partners with first <= companyid <= last.
QHash<qint64, PartnerTotals> totalsFromBooks(Db& db, qint64 first, qint64 last)
{
    QHash<qint64, PartnerTotals> totals;
    // The same key range is appended to both statements; each statement binds its own copy of
    // ends.
    const QString range = QStringLiteral(" and companyid between :first and :last");
    const Params ends{{QStringLiteral(":first"), first}, {QStringLiteral(":last"), last}};
    for (const Side side : {Side::Payable, Side::Receivable}) {
        Params p = ends;
        p.append({QStringLiteral(":open"), ywlx::OpeningStock()});
        // InList appends one bound parameter per kind to p and returns the bracketed placeholder
        // list for the in clause.
        const QString kinds = InList(QStringLiteral(":k"), SideKinds(side), p);
        // Opening stock is paid in full whatever an early release left in its yjs and wjs.
        Query q(db, QStringLiteral("select companyid, coalesce(sum(amount),0) as t, "
                                   "coalesce(sum(case when ywlx=:open then amount else yjs end),0) as s, "
                                   "coalesce(sum(case when ywlx=:open then 0 else wjs end),0) as o "
                                   "from t_bill_header where ywlx in %1%2 group by companyid")
                        .arg(kinds, range));
        q.bind(p).exec();
        while (q.next()) {
            // operator[] default-constructs the entry the first time a companyid appears, so a
            // partner seen on only one side keeps the other side's defaults.
            PartnerTotals& t = totals[q.toInt64(QStringLiteral("companyid"))];
            (side == Side::Payable ? t.payable : t.receivable) += Money::FromStored(q.dbl(QStringLiteral("t")));
            (side == Side::Payable ? t.payableSettled : t.receivableSettled) += Money::FromStored(q.dbl(QStringLiteral("s")));
            (side == Side::Payable ? t.payableOpen : t.receivableOpen) += Money::FromStored(q.dbl(QStringLiteral("o")));
        }
    }
    QStringList in, out;
    voucherKinds(in, out);
    Params p = ends;
    const QString inList = InList(QStringLiteral(":i"), in, p);
    const QString outList = InList(QStringLiteral(":o"), out, p);
    // Rows whose jslx is in neither list add 0 to the sum, but they still make an entry for their
    // companyid.
    Query v(db, QStringLiteral("select companyid, coalesce(sum(case when jslx in %1 then amount when jslx in %2 then -amount "
                               "else 0 end),0) as a from t_js_detail where bseqid is null%3 group by companyid")
                    .arg(inList, outList, range));
    v.bind(p).exec();
    while (v.next()) {
        PartnerTotals& t = totals[v.toInt64(QStringLiteral("companyid"))];
        const Money a = Money::FromStored(v.dbl(QStringLiteral("a")));
        t.payable += a;
        t.payableSettled += a;
    }
    return totals;
}

struct Stored {
    qint64 id;
    PartnerTotals t;
    bool wholeCents = true;  // every figure the double of its cents, as a write of ours leaves it
};

// A held row with a fraction of a cent is rewritten even when its rounded figures already equal
// the books.
bool anyDiffers(const Stored& s, const PartnerTotals& b)
{
    return !s.wholeCents || s.t != b;
}

// The totals t_company_info holds for the partners with first <= companyid <= last.
QVector<Stored> storedTotals(Db& db, qint64 first, qint64 last)
{
    QVector<Stored> stored;
    Query q(db, QStringLiteral("select companyid, coalesce(amountyf,0) as a1, coalesce(yfyjs,0) as a2, "
                               "coalesce(yfwjs,0) as a3, coalesce(amountys,0) as b1, coalesce(ysyjs,0) as b2, "
                               "coalesce(yswjs,0) as b3 from t_company_info where companyid between :first and :last"));
    q.bind(QStringLiteral(":first"), first).bind(QStringLiteral(":last"), last).exec();
    while (q.next()) {
        // wholeCents starts true and is cleared by any column that fails the check below.
        Stored s{q.toInt64(QStringLiteral("companyid")), {}};
        Money* figures[] = {&s.t.payable,    &s.t.payableSettled,    &s.t.payableOpen,
                            &s.t.receivable, &s.t.receivableSettled, &s.t.receivableOpen};
        const char* columns[] = {"a1", "a2", "a3", "b1", "b2", "b3"};
        for (int i = 0; i < 6; ++i) {
            const double v = q.dbl(QLatin1String(columns[i]));
            *figures[i] = Money::FromStored(v);
            // When the Money built from the held double does not give back that same double, the
            // column holds more than whole cents.
            s.wholeCents = s.wholeCents && figures[i]->value() == v;
        }
        stored.append(s);
    }
    return stored;
}

void writeTotals(Db& db, qint64 id, const PartnerTotals& b)
{
    db.exec(QStringLiteral("update t_company_info set amountyf=:a1, yfyjs=:a2, yfwjs=:a3, amountys=:b1, ysyjs=:b2, "
                           "yswjs=:b3 where companyid=:id"),
            {{QStringLiteral(":a1"), b.payable.value()},
             {QStringLiteral(":a2"), b.payableSettled.value()},
             {QStringLiteral(":a3"), b.payableOpen.value()},
             {QStringLiteral(":b1"), b.receivable.value()},
             {QStringLiteral(":b2"), b.receivableSettled.value()},
             {QStringLiteral(":b3"), b.receivableOpen.value()},
             {QStringLiteral(":id"), id}});
}

}  // namespace

PartnerTotals PartnerTotalsFromBooks(Db& db, qint64 companyid)
{
    // A partner with no documents and no vouchers is not in the hash, so value() gives default
    // totals.
    return totalsFromBooks(db, companyid, companyid).value(companyid);
}

int RecomputePartnerTotals(Db& db)
{
    // The full qint64 range covers every key, negative keys included.
    return RecomputePartnerTotals(db, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

int RecomputePartnerTotals(Db& db, qint64 first, qint64 last)
{
    // Runs only inside a transaction the caller already holds; the label names the operation for
    // RequireTransaction.
    RequireTransaction(db, QStringLiteral("往来余额重算"));
    const QHash<qint64, PartnerTotals> books = totalsFromBooks(db, first, last);
    int changed = 0;
    // Only partners with a t_company_info row are written. Books under a companyid without one,
    // such as the till's 0, are ignored. A partner without books is compared against default
    // totals.
    for (const Stored& s : storedTotals(db, first, last)) {
        const PartnerTotals b = books.value(s.id);
        if (!anyDiffers(s, b))
            continue;
        ++changed;
        writeTotals(db, s.id, b);
    }
    return changed;
}

PartnerSnapshot TakePartnerSnapshot(Db& db, qint64 companyid)
{
    // The book sums and the held figures are read within this one view, so both describe the same
    // moment.
    ReadSnapshot view(db);
    PartnerSnapshot s;
    s.id = companyid;
    s.books = totalsFromBooks(db, companyid, companyid).value(companyid);
    const QVector<Stored> stored = storedTotals(db, companyid, companyid);
    s.found = !stored.isEmpty();
    if (s.found)
        s.stored = stored.first().t;
    return s;
}

bool ApplyPartnerSnapshot(Db& db, const PartnerSnapshot& s)
{
    RequireTransaction(db, QStringLiteral("往来余额重算"));
    const QVector<Stored> stored = storedTotals(db, s.id, s.id);
    // Nothing is written when the partner was not found at the snapshot or is gone now.
    if (!s.found || stored.isEmpty())
        return false;
    const PartnerTotals& now = stored.first().t;
    // What nothing moved since takes the books' figure exactly; what a posting moved keeps
    // its move, less what it was off by.
    auto mend = [](Money current, Money atSnapshot, Money books) {
        // Suppose at the snapshot the held payable was 100 and the books said 90, and a posting
        // since raised the held figure to 120. The result is 120 - (100 - 90) = 110. Had nothing
        // moved it, the result would be 90.
        return current == atSnapshot ? books : current - (atSnapshot - books);
    };
    const PartnerTotals b{mend(now.payable, s.stored.payable, s.books.payable),
                          mend(now.payableSettled, s.stored.payableSettled, s.books.payableSettled),
                          mend(now.payableOpen, s.stored.payableOpen, s.books.payableOpen),
                          mend(now.receivable, s.stored.receivable, s.books.receivable),
                          mend(now.receivableSettled, s.stored.receivableSettled, s.books.receivableSettled),
                          mend(now.receivableOpen, s.stored.receivableOpen, s.books.receivableOpen)};
    // Compared against the row as held now, so a fraction of a cent there also forces the write.
    if (!anyDiffers(stored.first(), b))
        return false;
    writeTotals(db, s.id, b);
    return true;
}

// Walks partners in key order with their header counts. A new run starts when adding the next
// partner would pass rows and the current run already holds headers. The previous run is then
// closed at id - 1 so the gaps between keys stay covered. With rows 100 and partners 1 (60), 2
// (50) and 5 (30), the runs are [1,1] and [2,max].
QVector<PartnerRun> PartnerRuns(Db& db, int rows)
{
    QVector<PartnerRun> runs;
    Query q(db, QStringLiteral("select c.companyid, (select count(*) from t_bill_header h where h.companyid=c.companyid) as n "
                               "from t_company_info c order by c.companyid"));
    q.exec();
    qint64 held = 0;
    while (q.next()) {
        const qint64 id = q.toInt64(QStringLiteral("companyid"));
        const qint64 n = q.toInt64(QStringLiteral("n"));
        if (runs.isEmpty() || (held > 0 && held + n > rows)) {
            if (!runs.isEmpty())
                runs.last().last = id - 1;
            runs.append({id, id, 0});
            held = 0;
        }
        // A partner over rows is followed by a new run for the next partner, because held is then
        // above rows; so big names the one large partner of its run.
        if (n > rows)
            runs.last().big = id;
        held += n;
    }
    if (!runs.isEmpty())
        runs.last().last = std::numeric_limits<qint64>::max();
    return runs;
}

}  // namespace syt::finance
