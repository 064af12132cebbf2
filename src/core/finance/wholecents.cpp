#include "core/finance/wholecents.h"

#include "core/data/enginesql.h"
#include "core/finance/partner_totals.h"
#include "core/posting/kinds.h"
#include "core/posting/posting.h"

#include <QSet>

#include <algorithm>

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

// A row whose money columns hold anything but whole cents, or whose open part is not what
// is owed less what is settled. A figure is in whole cents when it is the double of its cents,
// which plain round() tells as surely as shown() (a whole cent times 100 is within a hair of
// its cents, never near a half) at a fraction of the cost: every login reads every header so.
QString offTheCent()
{
    const auto cents = [](const QString& column) { return QStringLiteral("round(%1 * 100)").arg(column); };
    return QStringLiteral("(amount is null or amount <> %1 / 100.0 or yjs is null or yjs <> %2 / 100.0 "
                          "or coalesce(yhje,0) <> coalesce(%3 / 100.0,0) or wjs is null or wjs <> (%1 - %2) / 100.0)")
        .arg(cents(QStringLiteral("amount")), cents(QStringLiteral("yjs")), cents(QStringLiteral("yhje")));
}

// The money columns set to whole cents where a row holds anything else.
QString toCents(const QString& table)
{
    return QStringLiteral("update %1 set amount=%2, yjs=%3, yhje=%4, wjs=%5")
               .arg(table, shownCents(QStringLiteral("coalesce(amount,0)")), shownCents(QStringLiteral("coalesce(yjs,0)")),
                    shownCents(QStringLiteral("yhje")), openCents(QStringLiteral("amount"), QStringLiteral("yjs"))) +
           QStringLiteral(" where bseqid > :a and bseqid <= :b and ") + offTheCent();
}

// What a day's opening stock owes: its lines as shown, added (a header without lines, which
// no posting makes, its own figure as shown).
QString openingOwed(const QString& header)
{
    return QStringLiteral("coalesce((select sum(shown(d.amount, 2)) from t_bill_detail d where d.bseqid = %1.bseqid), "
                          "shown(coalesce(%1.amount, 0), 2)) / 100.0")
        .arg(header);
}

// A day's opening stock owes what its entries were paid, each entry's value to the cent as
// its posting pays it (core/documents/opening_stock.h): the sum of its lines as shown, paid
// in full. Its ledger row says the same, and so does its payment, which was never money that
// moved: the cash account's opening balance took it in and paid it out at once, so both move
// by the same and the account's balance stays.
void openingStockPaid(Db& db, const Params& range)
{
    Params p = range;
    p.append({QStringLiteral(":o"), ywlx::OpeningStock()});
    struct Paid {
        qint64 row;
        QString account;
        double was, now;
    };
    QVector<Paid> moved;
    {
        Query q(db, QStringLiteral("select s.ID, s.zczh, s.zc, h.amount from t_sz_detail s join t_bill_header h on h.bseqid=s.bseqid "
                                   "where h.ywlx=:o and h.bseqid > :a and h.bseqid <= :b and (s.zc is null or s.zc <> h.amount)"));
        q.bind(p).exec();
        while (q.next())
            moved.append({q.toInt64(QStringLiteral("ID")), q.str(QStringLiteral("zczh")), q.dbl(QStringLiteral("zc")),
                          q.dbl(QStringLiteral("amount"))});
    }
    for (const Paid& m : moved) {
        db.exec(QStringLiteral("update t_sz_detail set zc=:n, amount=:n where ID=:id"),
                {{QStringLiteral(":n"), m.now}, {QStringLiteral(":id"), m.row}});
        // The account in whole cents, as every account is kept.
        db.exec(QStringLiteral("update t_yh_detail set qcje=shown(coalesce(qcje,0)+:d, 2) / 100.0, zc=shown(coalesce(zc,0)+:d, 2) / 100.0 "
                               "where yhname=:y"),
                {{QStringLiteral(":d"), m.now - m.was}, {QStringLiteral(":y"), m.account}});
    }
    db.exec(QStringLiteral("update t_js_detail set jsamount=amount where bseqid > :a and bseqid <= :b and (jsamount is null or jsamount <> amount) "
                           "and bseqid in (select bseqid from t_bill_header where ywlx=:o and bseqid > :a and bseqid <= :b)"),
            p);
}

int openingStockOwed(Db& db, const Params& range)
{
    Params p = range;
    p.append({QStringLiteral(":o"), ywlx::OpeningStock()});
    const QString owed = openingOwed(QStringLiteral("t_bill_header"));
    const int changed = db.exec(QStringLiteral("update t_bill_header set amount=%1, yjs=%1, wjs=0, yhje=%2 where ywlx=:o and bseqid > :a and bseqid <= :b "
                           "and (amount is null or amount <> %1 or yjs is null or yjs <> %1 or wjs is null or wjs <> 0 "
                           "or coalesce(yhje,0) <> coalesce(%2,0))")
                .arg(owed, shownCents(QStringLiteral("yhje"))),
            p);
    const QString header = QStringLiteral("(select h.%1 from t_bill_header h where h.bseqid = t_js_detail.bseqid)");
    db.exec(QStringLiteral("update t_js_detail set amount=%1, yjs=%2, wjs=%3, yhje=%4 where bseqid > :a and bseqid <= :b "
                           "and bseqid in (select bseqid from t_bill_header where ywlx=:o and bseqid > :a and bseqid <= :b) "
                           "and (amount is null or amount <> %1 or yjs is null or yjs <> %2 or wjs is null or wjs <> %3 "
                           "or coalesce(yhje,0) <> coalesce(%4,0))")
                .arg(header.arg(QStringLiteral("amount")), header.arg(QStringLiteral("yjs")), header.arg(QStringLiteral("wjs")),
                     header.arg(QStringLiteral("yhje"))),
            p);
    openingStockPaid(db, range);
    return changed;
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
    // Along the index of the numbers, on a server too (KeyOrder), which else sorts every header after.
    const QVariant last = db.scalar(QStringLiteral("select max(bseqid) from (select bseqid from t_bill_header where ywlx in %1 "
                                                   "and bseqid > :a%2 limit :n) s")
                                        .arg(kinds, KeyOrder(db, QStringLiteral("bseqid"))),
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
    QStringList money = SideKinds(Side::Payable) + SideKinds(Side::Receivable);
    money.removeAll(ywlx::OpeningStock());
    const QString kinds = InList(QStringLiteral(":k"), money, p);
    int changed = db.exec(toCents(QStringLiteral("t_bill_header")) + QStringLiteral(" and ywlx in ") + kinds, p);
    // The documents' ledger rows; a voucher's (no document) was typed whole.
    db.exec(toCents(QStringLiteral("t_js_detail")), range);
    changed += openingStockOwed(db, range);
    for (const Side side : {Side::Payable, Side::Receivable})
        mendBills(db, side, range);
    return changed;
}

QVector<qint64> DocumentsOffTheCent(Db& db, int limit)
{
    // Two reads, merged: every header of the money kinds by its own figures, then the few
    // days of opening stock by their lines. Each reads the table whole and sorts only what it
    // finds: walking the number's index in order, as "order by bseqid limit" would, reads a
    // server's headers a page at a time (300 ms on 200,000), and the opening stock's lines in
    // the same statement make a server count it costly enough to compile it first (as long
    // again). The kind is compared as text, which the kinds' index does not serve, so that the
    // cheap figures are looked at first.
    QVector<qint64> out;
    const auto read = [&](const QString& sql, const Params& p) {
        Query q(db, sql);
        q.bind(p).exec();
        while (q.next())
            out << q.toInt64(QStringLiteral("bseqid"));
    };
    Params p{{QStringLiteral(":n"), limit}};
    QStringList money = SideKinds(Side::Payable) + SideKinds(Side::Receivable);
    money.removeAll(ywlx::OpeningStock());
    const QString kinds = InList(QStringLiteral(":k"), money, p);
    read(QStringLiteral("select bseqid from t_bill_header where %1 and ywlx || '' in %2 order by bseqid + 0 limit :n").arg(offTheCent(), kinds),
         p);
    read(QStringLiteral("select h.bseqid from t_bill_header h where h.ywlx = :o and (h.amount is null or h.amount <> %1 "
                        "or h.yjs is null or h.yjs <> h.amount or h.wjs is null or h.wjs <> 0) order by h.bseqid + 0 limit :n")
             .arg(openingOwed(QStringLiteral("h"))),
         {{QStringLiteral(":o"), ywlx::OpeningStock()}, {QStringLiteral(":n"), limit}});
    std::sort(out.begin(), out.end());
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

int MendDocumentsOffTheCent(Db& db, const QVector<qint64>& documents)
{
    RequireTransaction(db, QStringLiteral("金额按分"));
    int changed = 0;
    QSet<qint64> partners;
    for (const qint64 b : documents) {
        changed += BringToWholeCents(db, b - 1, b);
        partners.insert(db.scalar(QStringLiteral("select coalesce(companyid, 0) from t_bill_header where bseqid=:b"),
                                  {{QStringLiteral(":b"), b}})
                            .toLongLong());
    }
    partners.remove(0);
    for (const qint64 id : partners)
        RecomputePartnerTotals(db, id, id);
    return changed;
}

}  // namespace syt::finance
