#include "core/finance/partner_totals.h"

#include "core/finance/vouchers.h"
#include "core/posting/kinds.h"
#include "core/posting/money.h"

#include <QHash>
#include <cmath>

namespace syt::finance {

using namespace posting;

namespace {

const QString kId = QStringLiteral(":id");

// The voucher kinds by the direction their money moves: in adds to the payable pair, out
// takes from it.
void voucherKinds(QStringList& in, QStringList& out)
{
    for (const VoucherKind k : {VoucherKind::Deposit, VoucherKind::Withdrawal, VoucherKind::Borrow, VoucherKind::Repay,
                                VoucherKind::Collect, VoucherKind::Lend, VoucherKind::OtherIncome, VoucherKind::OtherExpense}) {
        const VoucherRule& r = VoucherRuleOf(k);
        (r.direction == Direction::In ? in : out) << r.jslx;
    }
}

// Every partner's totals, or one partner's (companyid above 0).
QHash<qint64, PartnerTotals> totalsFromBooks(Db& db, qint64 companyid)
{
    QHash<qint64, PartnerTotals> totals;
    const QString one = companyid > 0 ? QStringLiteral(" and companyid=:id") : QString();
    for (const Side side : {Side::Payable, Side::Receivable}) {
        Params p{{QStringLiteral(":open"), ywlx::OpeningStock()}};
        if (companyid > 0)
            p.append({kId, companyid});
        const QString kinds = InList(QStringLiteral(":k"), SideKinds(side), p);
        // Opening stock is paid in full whatever an early release left in its yjs and wjs.
        Query q(db, QStringLiteral("select companyid, coalesce(sum(amount),0) as t, "
                                   "coalesce(sum(case when ywlx=:open then amount else yjs end),0) as s, "
                                   "coalesce(sum(case when ywlx=:open then 0 else wjs end),0) as o "
                                   "from t_bill_header where ywlx in %1%2 group by companyid")
                        .arg(kinds, one));
        q.bind(p).exec();
        while (q.next()) {
            PartnerTotals& t = totals[q.toInt64(QStringLiteral("companyid"))];
            (side == Side::Payable ? t.payable : t.receivable) += q.dbl(QStringLiteral("t"));
            (side == Side::Payable ? t.payableSettled : t.receivableSettled) += q.dbl(QStringLiteral("s"));
            (side == Side::Payable ? t.payableOpen : t.receivableOpen) += q.dbl(QStringLiteral("o"));
        }
    }
    QStringList in, out;
    voucherKinds(in, out);
    Params p;
    if (companyid > 0)
        p.append({kId, companyid});
    const QString inList = InList(QStringLiteral(":i"), in, p);
    const QString outList = InList(QStringLiteral(":o"), out, p);
    Query v(db, QStringLiteral("select companyid, coalesce(sum(case when jslx in %1 then amount when jslx in %2 then -amount "
                               "else 0 end),0) as a from t_js_detail where bseqid is null%3 group by companyid")
                    .arg(inList, outList, one));
    v.bind(p).exec();
    while (v.next()) {
        PartnerTotals& t = totals[v.toInt64(QStringLiteral("companyid"))];
        t.payable += v.dbl(QStringLiteral("a"));
        t.payableSettled += v.dbl(QStringLiteral("a"));
    }
    return totals;
}

bool differs(double a, double b)
{
    return std::fabs(a - b) > 1e-6;
}

}  // namespace

PartnerTotals PartnerTotalsFromBooks(Db& db, qint64 companyid)
{
    return totalsFromBooks(db, companyid).value(companyid);
}

int RecomputePartnerTotals(Db& db)
{
    RequireTransaction(db, QStringLiteral("往来余额重算"));
    const QHash<qint64, PartnerTotals> books = totalsFromBooks(db, 0);
    struct Stored {
        qint64 id;
        PartnerTotals t;
    };
    QVector<Stored> stored;
    {
        Query q(db, QStringLiteral("select companyid, coalesce(amountyf,0) as a1, coalesce(yfyjs,0) as a2, "
                                   "coalesce(yfwjs,0) as a3, coalesce(amountys,0) as b1, coalesce(ysyjs,0) as b2, "
                                   "coalesce(yswjs,0) as b3 from t_company_info"));
        q.exec();
        while (q.next())
            stored.append(Stored{q.toInt64(QStringLiteral("companyid")),
                                 PartnerTotals{q.dbl(QStringLiteral("a1")), q.dbl(QStringLiteral("a2")), q.dbl(QStringLiteral("a3")),
                                               q.dbl(QStringLiteral("b1")), q.dbl(QStringLiteral("b2")), q.dbl(QStringLiteral("b3"))}});
    }
    int changed = 0;
    for (const Stored& s : stored) {
        const PartnerTotals b = books.value(s.id);
        const PartnerTotals& t = s.t;
        if (!differs(t.payable, b.payable) && !differs(t.payableSettled, b.payableSettled) && !differs(t.payableOpen, b.payableOpen)
            && !differs(t.receivable, b.receivable) && !differs(t.receivableSettled, b.receivableSettled)
            && !differs(t.receivableOpen, b.receivableOpen))
            continue;
        ++changed;
        db.exec(QStringLiteral("update t_company_info set amountyf=:a1, yfyjs=:a2, yfwjs=:a3, amountys=:b1, ysyjs=:b2, "
                               "yswjs=:b3 where companyid=:id"),
                {{QStringLiteral(":a1"), b.payable},
                 {QStringLiteral(":a2"), b.payableSettled},
                 {QStringLiteral(":a3"), b.payableOpen},
                 {QStringLiteral(":b1"), b.receivable},
                 {QStringLiteral(":b2"), b.receivableSettled},
                 {QStringLiteral(":b3"), b.receivableOpen},
                 {kId, s.id}});
    }
    return changed;
}

}  // namespace syt::finance
