#include "core/finance/wholecents.h"

#include "core/posting/kinds.h"
#include "core/posting/posting.h"

namespace syt::finance {

using namespace posting;

namespace {

// A figure as the grids show it, as the double of its cents.
QString shownCents(const QString& column)
{
    return QStringLiteral("shown(%1, 2) / 100.0").arg(column);
}

// What is still open: what is owed less what is settled, both as shown.
QString openCents(const QString& amount, const QString& yjs)
{
    return QStringLiteral("(shown(coalesce(%1,0), 2) - shown(coalesce(%2,0), 2)) / 100.0").arg(amount, yjs);
}

// The money columns set to whole cents where a row holds anything else.
QString toCents(const QString& table)
{
    return QStringLiteral("update %1 set amount=%2, yjs=%3, yhje=%4, wjs=%5")
               .arg(table, shownCents(QStringLiteral("coalesce(amount,0)")), shownCents(QStringLiteral("coalesce(yjs,0)")),
                    shownCents(QStringLiteral("yhje")), openCents(QStringLiteral("amount"), QStringLiteral("yjs"))) +
           QStringLiteral(" where bseqid > :a and bseqid <= :b and (amount is null or amount <> %1 or yjs is null or yjs <> %2 "
                          "or coalesce(yhje,0) <> coalesce(%3,0) or wjs is null or wjs <> %4)")
               .arg(shownCents(QStringLiteral("amount")), shownCents(QStringLiteral("yjs")), shownCents(QStringLiteral("yhje")),
                    openCents(QStringLiteral("amount"), QStringLiteral("yjs")));
}

QString billTable(Side side)
{
    return side == Side::Payable ? QStringLiteral("t_yfjs_detail") : QStringLiteral("t_ysjs_detail");
}

// The open bills of one side's headers in the range: none where nothing is open, the
// header's figures where a bill is, a bill made where a cent is open and none is.
void mendBills(Db& db, Side side, const Params& range)
{
    const QString table = billTable(side);
    Params p = range;
    const QString kinds = InList(QStringLiteral(":k"), SideKinds(side), p);
    const QString headers = QStringLiteral("select bseqid from t_bill_header where ywlx in %1 and bseqid > :a and bseqid <= :b").arg(kinds);
    db.exec(QStringLiteral("delete from %1 where bseqid > :a and bseqid <= :b and bseqid in (%2 and wjs = 0)").arg(table, headers), p);
    const QString of = QStringLiteral("(select h.%2 from t_bill_header h where h.bseqid = %1.bseqid)");
    auto figure = [&](const char* column) { return of.arg(table, QLatin1String(column)); };
    db.exec(QStringLiteral("update %1 set amount=%2, yjs=%3, wjs=%4, yhje=%5 where bseqid > :a and bseqid <= :b and bseqid in (%6) "
                           "and (amount <> %2 or yjs <> %3 or wjs <> %4 or coalesce(yhje,0) <> coalesce(%5,0))")
                .arg(table, figure("amount"), figure("yjs"), figure("wjs"), figure("yhje"), headers),
            p);
    db.exec(QStringLiteral("insert into %1(ywlx,bseqid,companyid,companyinfo,amount,yhje,yjs,wjs,fsrq,bz) "
                           "select h.ywlx, h.bseqid, h.companyid, c.companyinfo, h.amount, h.yhje, h.yjs, h.wjs, h.fsrq, h.bz "
                           "from t_bill_header h left join t_company_info c on c.companyid = h.companyid "
                           "where h.ywlx in %2 and h.bseqid > :a and h.bseqid <= :b and h.wjs <> 0 "
                           "and not exists(select 1 from %1 o where o.bseqid = h.bseqid)")
                .arg(table, kinds),
            p);
}

}  // namespace

std::optional<qint64> WholeCentsSliceEnd(Db& db, qint64 after, int rows)
{
    Params p{{QStringLiteral(":a"), after}, {QStringLiteral(":n"), rows}};
    const QString kinds = InList(QStringLiteral(":k"), SideKinds(Side::Payable) + SideKinds(Side::Receivable), p);
    const QVariant last = db.scalar(QStringLiteral("select max(bseqid) from (select bseqid from t_bill_header where ywlx in %1 "
                                                   "and bseqid > :a order by bseqid limit :n) s")
                                        .arg(kinds),
                                    p);
    if (last.isNull())
        return std::nullopt;
    return last.toLongLong();
}

int BringToWholeCents(Db& db, qint64 after, qint64 last)
{
    RequireTransaction(db, QStringLiteral("金额按分"));
    const Params range{{QStringLiteral(":a"), after}, {QStringLiteral(":b"), last}};
    Params p = range;
    const QString kinds = InList(QStringLiteral(":k"), SideKinds(Side::Payable) + SideKinds(Side::Receivable), p);
    const int changed = db.exec(toCents(QStringLiteral("t_bill_header")) + QStringLiteral(" and ywlx in ") + kinds, p);
    for (const Side side : {Side::Payable, Side::Receivable})
        mendBills(db, side, range);
    // The documents' ledger rows; a voucher's (no document) was typed whole.
    db.exec(toCents(QStringLiteral("t_js_detail")), range);
    return changed;
}

}  // namespace syt::finance
