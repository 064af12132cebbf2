#include "support/books.h"

#include "core/posting/kinds.h"
#include "core/util/numbers.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace syt::test {

namespace {

constexpr double kQtyTolerance = 1e-4;
// Stock values are averaged and rounded to six decimals at every movement: the books agree
// to the half cent.
constexpr double kMoneyTolerance = 0.005;

// Vouchers book on the payable pair amountyf / yfyjs without a document: money in adds,
// money out subtracts (the ledger row's jslx tells which).
const QStringList kVoucherIn = {QStringLiteral("存入"), QStringLiteral("借入"), QStringLiteral("收回"), QStringLiteral("收入")};
const QStringList kVoucherOut = {QStringLiteral("取出"), QStringLiteral("还款"), QStringLiteral("借出"), QStringLiteral("支出")};

bool near(double a, double b, double tolerance)
{
    // Beyond about 10^12 a double no longer holds cents: compare to its own precision there.
    return std::fabs(a - b) < std::max(tolerance, 1e-12 * std::max(std::fabs(a), std::fabs(b)));
}

QString num(double v)
{
    return QString::number(v, 'f', 6);
}

struct Sums {
    double qty = 0;
    double value = 0;
    bool valueUnknown = false;
};

struct Totals {
    Money total, settled, open;
};

// Money between the shop and a partner is stored as the double of its cents.
bool wholeCents(double v)
{
    return Money::FromStored(v).value() == v;
}

// Every figure of money with a partner is whole cents, each document's open part what it owes
// less what is settled, and it has an open bill while, and only while, a cent of it is open:
// the bill with the document's own figures. Ledger rows of documents are whole cents too, but
// for what was paid (jsamount), which an earlier release took to a fraction of a cent.
void checkWholeCents(Db& db, QStringList& faults)
{
    for (const BooksKind& k : BooksKinds()) {
        if (k.side == 0)
            continue;
        const QString bills = k.side == 1 ? QStringLiteral("t_yfjs_detail") : QStringLiteral("t_ysjs_detail");
        Query q(db, QStringLiteral("select h.bseqid, coalesce(h.amount,0) as amount, coalesce(h.yjs,0) as yjs, "
                                   "coalesce(h.wjs,0) as wjs, coalesce(h.yhje,0) as yhje, count(o.ID) as bills, "
                                   "min(o.amount) as ba, min(o.yjs) as by, min(o.wjs) as bw, max(o.amount) as ba2 "
                                   "from t_bill_header h left join %1 o on o.bseqid=h.bseqid where h.ywlx=:k "
                                   "group by h.bseqid, h.amount, h.yjs, h.wjs, h.yhje")
                        .arg(bills));
        q.bind(QStringLiteral(":k"), k.ywlx).exec();
        while (q.next()) {
            const qint64 b = q.toInt64(QStringLiteral("bseqid"));
            for (const char* c : {"amount", "yjs", "wjs", "yhje"})
                if (!wholeCents(q.dbl(QLatin1String(c))))
                    faults << QStringLiteral("单据%1的%2为%3，不是整分").arg(b).arg(QLatin1String(c), num(q.dbl(QLatin1String(c))));
            const Money amount = Money::FromStored(q.dbl(QStringLiteral("amount")));
            const Money yjs = Money::FromStored(q.dbl(QStringLiteral("yjs")));
            const Money wjs = Money::FromStored(q.dbl(QStringLiteral("wjs")));
            if (wjs != amount - yjs)
                faults << QStringLiteral("单据%1未结算%2不等于票据金额%3减已结算%4")
                              .arg(b)
                              .arg(num(wjs.value()), num(amount.value()), num(yjs.value()));
            const int n = q.toInt(QStringLiteral("bills"));
            if (n != (wjs.isZero() ? 0 : 1))
                faults << QStringLiteral("单据%1未结算%2，未结票据却有%3张").arg(b).arg(num(wjs.value())).arg(n);
            if (n == 1
                && (q.dbl(QStringLiteral("ba")) != q.dbl(QStringLiteral("amount")) || q.dbl(QStringLiteral("by")) != q.dbl(QStringLiteral("yjs"))
                    || q.dbl(QStringLiteral("bw")) != q.dbl(QStringLiteral("wjs"))))
                faults << QStringLiteral("单据%1的未结票据%2/%3/%4与表头%5/%6/%7不同")
                              .arg(b)
                              .arg(num(q.dbl(QStringLiteral("ba"))), num(q.dbl(QStringLiteral("by"))), num(q.dbl(QStringLiteral("bw"))),
                                   num(amount.value()), num(yjs.value()), num(wjs.value()));
        }
    }
    Query j(db, QStringLiteral("select ID, bseqid, amount, yjs, wjs, yhje from t_js_detail where bseqid is not null"));
    j.exec();
    while (j.next())
        for (const char* c : {"amount", "yjs", "wjs", "yhje"})
            if (!j.isNull(QLatin1String(c)) && !wholeCents(j.dbl(QLatin1String(c))))
                faults << QStringLiteral("结算记录%1（单据%2）的%3为%4，不是整分")
                              .arg(j.toInt64(QStringLiteral("ID")))
                              .arg(j.toInt64(QStringLiteral("bseqid")))
                              .arg(QLatin1String(c), num(j.dbl(QLatin1String(c))));
}

void checkDocuments(Db& db, QStringList& faults)
{
    {
        Query q(db, QStringLiteral("select distinct bseqid from t_bill_detail "
                                   "where bseqid not in (select bseqid from t_bill_header)"));
        q.exec();
        while (q.next())
            faults << QStringLiteral("单据%1有明细没有表头").arg(q.value(0).toLongLong());
    }
    for (const BooksKind& k : BooksKinds()) {
        // Each line's amount as shown in cents (shown(), core/data/billsums.h), for what a
        // document of partner money owes.
        Query q(db, QStringLiteral("select h.bseqid, h.amount, count(d.ID) as n, coalesce(sum(d.amount),0) as s, "
                                   "coalesce(sum(shown(d.amount, 2)),0) as each_shown "
                                   "from t_bill_header h left join t_bill_detail d on d.bseqid=h.bseqid "
                                   "where h.ywlx=:k group by h.bseqid, h.amount"));
        q.bind(QStringLiteral(":k"), k.ywlx).exec();
        while (q.next()) {
            const qint64 b = q.toInt64(QStringLiteral("bseqid"));
            if (k.needsLines && q.toInt(QStringLiteral("n")) == 0)
                faults << QStringLiteral("单据%1(%2)没有明细").arg(b).arg(k.ywlx);
            if (!k.headerIsLineSum)
                continue;
            const double amount = q.dbl(QStringLiteral("amount"));
            const double s = q.dbl(QStringLiteral("s"));
            if (k.side == 0) {
                if (!near(amount, s, kMoneyTolerance))
                    faults << QStringLiteral("单据%1(%2)表头金额%3不等于明细合计%4").arg(b).arg(k.ywlx, num(amount), num(s));
                continue;
            }
            const Money owed = k.owesEachLine ? Money::FromCents(q.toInt64(QStringLiteral("each_shown"))) : Money::Shown(s);
            if (Money::FromStored(amount) != owed || !wholeCents(amount))
                faults << QStringLiteral("单据%1(%2)表头金额%3不是明细合计%4显示到分的%5")
                              .arg(b)
                              .arg(k.ywlx, num(amount), num(s), num(owed.value()));
        }
    }
    checkWholeCents(db, faults);
    {
        QSet<QString> known;
        for (const BooksKind& k : BooksKinds())
            known.insert(k.ywlx);
        Query q(db, QStringLiteral("select distinct ywlx from t_bill_header union select distinct ywlx from t_bill_detail"));
        q.exec();
        while (q.next())
            if (!known.contains(q.value(0).toString()))
                faults << QStringLiteral("账目检查不认识单据类型%1").arg(q.value(0).toString());
    }
    for (const char* table : {"t_js_detail", "t_sz_detail", "t_yfjs_detail", "t_ysjs_detail"}) {
        Query q(db, QStringLiteral("select distinct bseqid from %1 where bseqid is not null "
                                   "and bseqid not in (select bseqid from t_bill_header)")
                        .arg(QLatin1String(table)));
        q.exec();
        while (q.next())
            faults << QStringLiteral("%1有单据%2的记录，单据却不存在").arg(QLatin1String(table)).arg(q.value(0).toLongLong());
    }
    for (const char* table : {"t_yfjs_detail", "t_ysjs_detail"}) {
        Query q(db, QStringLiteral("select o.bseqid, o.amount, o.yjs, o.wjs, h.amount as ha, h.yjs as hy, h.wjs as hw "
                                   "from %1 o join t_bill_header h on h.bseqid=o.bseqid")
                        .arg(QLatin1String(table)));
        q.exec();
        while (q.next()) {
            for (const auto& [own, head] : {std::pair{"amount", "ha"}, {"yjs", "hy"}, {"wjs", "hw"}}) {
                if (!near(q.dbl(QLatin1String(own)), q.dbl(QLatin1String(head)), kMoneyTolerance))
                    faults << QStringLiteral("未结票据%1的%2为%3，表头为%4")
                                  .arg(q.toInt64(QStringLiteral("bseqid")))
                                  .arg(QLatin1String(own), num(q.dbl(QLatin1String(own))), num(q.dbl(QLatin1String(head))));
            }
        }
    }
}

// A header says what its settlement rows say: each row records the bill as it stood after
// it, so the last one holds the header's yjs and wjs, to the cent.
void checkSettledFigures(Db& db, QStringList& faults)
{
    Query q(db, QStringLiteral("select h.bseqid, h.yjs as hy, h.wjs as hw, j.yjs, j.wjs from t_bill_header h "
                               "join t_js_detail j on j.ID=(select max(ID) from t_js_detail where bseqid=h.bseqid)"));
    q.exec();
    while (q.next()) {
        for (const auto& [head, row] : {std::pair{"hy", "yjs"}, {"hw", "wjs"}}) {
            const QVariant h = q.value(QLatin1String(head));
            if (h.isNull() || Money::FromStored(h.toDouble()) != Money::FromStored(q.dbl(QLatin1String(row))))
                faults << QStringLiteral("单据%1表头的%2为%3，结算记录为%4")
                              .arg(q.toInt64(QStringLiteral("bseqid")))
                              .arg(QLatin1String(row), h.isNull() ? QStringLiteral("空") : num(h.toDouble()),
                                   num(q.dbl(QLatin1String(row))));
        }
    }
}

// The money rows a posting must have written, on documents that no settlement has touched
// since (their only ledger row, if any, is the posting's own).
void checkMoneyRows(Db& db, QStringList& faults)
{
    for (const BooksKind& k : BooksKinds()) {
        if (!k.moneyRows)
            continue;
        const QString openTable = k.side == 1 ? QStringLiteral("t_yfjs_detail") : QStringLiteral("t_ysjs_detail");
        Query q(db, QStringLiteral("select h.bseqid, h.amount, h.yjs, h.wjs, "
                                   "(select count(*) from %1 o where o.bseqid=h.bseqid) as bills, "
                                   "(select count(*) from t_js_detail j where j.bseqid=h.bseqid) as ledger, "
                                   "(select count(*) from t_sz_detail s where s.bseqid=h.bseqid) as cash "
                                   "from t_bill_header h where h.ywlx=:k")
                        .arg(openTable));
        q.bind(QStringLiteral(":k"), k.ywlx).exec();
        while (q.next()) {
            const int ledger = q.toInt(QStringLiteral("ledger"));
            if (ledger > 1)
                continue;
            const qint64 b = q.toInt64(QStringLiteral("bseqid"));
            const double sign = k.sign != 0 ? k.sign : q.dbl(QStringLiteral("amount")) < 0 ? -1 : 1;
            const double total = sign * q.dbl(QStringLiteral("amount"));
            const double paid = sign * q.dbl(QStringLiteral("yjs"));  // P + D
            // A bill while what is owed and what is paid differ by a cent or more.
            const bool wantBill = Cents(total) != Cents(paid);
            if ((q.toInt(QStringLiteral("bills")) > 0) != wantBill)
                faults << QStringLiteral("单据%1的未结票据%2（合计%3，已结%4）")
                              .arg(b)
                              .arg(wantBill ? QStringLiteral("缺失") : QStringLiteral("多余"), num(total), num(paid));
            if ((ledger > 0) != (paid != 0))
                faults << QStringLiteral("单据%1的结算记录%2").arg(b).arg(paid != 0 ? QStringLiteral("缺失") : QStringLiteral("多余"));
            if ((q.toInt(QStringLiteral("cash")) > 0) != (paid > 0))
                faults << QStringLiteral("单据%1的收支记录%2").arg(b).arg(paid > 0 ? QStringLiteral("缺失") : QStringLiteral("多余"));
        }
    }
}

void checkStock(Db& db, QStringList& faults)
{
    QHash<QString, Sums> perStore;  // folded store + '\n' + goodsid
    QHash<int, Sums> perGoods;
    for (const BooksKind& k : BooksKinds()) {
        if (!k.movesStock)
            continue;
        const QString storeValue = k.storeValue.isEmpty() ? QStringLiteral("0") : k.storeValue;
        const QString stockValue = k.stockValue.isEmpty() ? QStringLiteral("0") : k.stockValue;
        Query q(db, QStringLiteral("select d.store, d.goodsid, sum(%1) as sq, sum(%2) as sv, sum(%3) as gq, sum(%4) as gv "
                                   "from t_bill_detail d where d.ywlx=:k group by d.store, d.goodsid")
                        .arg(k.storeQty, storeValue, k.stockQty, stockValue));
        q.bind(QStringLiteral(":k"), k.ywlx).exec();
        while (q.next()) {
            const int goodsid = q.toInt(QStringLiteral("goodsid"));
            Sums& s = perStore[q.str(QStringLiteral("store")).toCaseFolded() + u'\n' + QString::number(goodsid)];
            s.qty += q.dbl(QStringLiteral("sq"));
            s.value += q.dbl(QStringLiteral("sv"));
            s.valueUnknown |= k.storeValue.isEmpty();
            Sums& g = perGoods[goodsid];
            g.qty += q.dbl(QStringLiteral("gq"));
            g.value += q.dbl(QStringLiteral("gv"));
            g.valueUnknown |= k.stockValue.isEmpty();
        }
    }
    QSet<QString> seenStore;
    Query st(db, QStringLiteral("select store, goodsid, coalesce(total,0) as total, coalesce(amount,0) as amount from t_store"));
    st.exec();
    while (st.next()) {
        const QString key = st.str(QStringLiteral("store")).toCaseFolded() + u'\n' + st.str(QStringLiteral("goodsid"));
        seenStore.insert(key);
        const Sums s = perStore.value(key);
        const QString where = QStringLiteral("仓库%1商品%2").arg(st.str(QStringLiteral("store")), st.str(QStringLiteral("goodsid")));
        if (!near(st.dbl(QStringLiteral("total")), s.qty, kQtyTolerance))
            faults << QStringLiteral("%1库存数量%2不等于单据合计%3").arg(where, num(st.dbl(QStringLiteral("total"))), num(s.qty));
        if (!s.valueUnknown && !near(st.dbl(QStringLiteral("amount")), s.value, kMoneyTolerance))
            faults << QStringLiteral("%1库存金额%2不等于单据合计%3").arg(where, num(st.dbl(QStringLiteral("amount"))), num(s.value));
    }
    for (auto it = perStore.cbegin(); it != perStore.cend(); ++it)
        if (!seenStore.contains(it.key()) && (!near(it->qty, 0, kQtyTolerance) || !near(it->value, 0, kMoneyTolerance)))
            faults << QStringLiteral("仓库库存缺少一行: %1").arg(QString(it.key()).replace(u'\n', u' '));

    QSet<int> seenGoods;
    Query gs(db, QStringLiteral("select goodsid, coalesce(total,0) as total, coalesce(amount,0) as amount from t_stock"));
    gs.exec();
    while (gs.next()) {
        const int goodsid = gs.toInt(QStringLiteral("goodsid"));
        seenGoods.insert(goodsid);
        const Sums s = perGoods.value(goodsid);
        if (!near(gs.dbl(QStringLiteral("total")), s.qty, kQtyTolerance))
            faults << QStringLiteral("商品%1库存数量%2不等于单据合计%3").arg(goodsid).arg(num(gs.dbl(QStringLiteral("total"))), num(s.qty));
        if (!s.valueUnknown && !near(gs.dbl(QStringLiteral("amount")), s.value, kMoneyTolerance))
            faults << QStringLiteral("商品%1库存金额%2不等于单据合计%3").arg(goodsid).arg(num(gs.dbl(QStringLiteral("amount"))), num(s.value));
    }
    for (auto it = perGoods.cbegin(); it != perGoods.cend(); ++it)
        if (!seenGoods.contains(it.key()) && (!near(it->qty, 0, kQtyTolerance) || !near(it->value, 0, kMoneyTolerance)))
            faults << QStringLiteral("商品%1缺少库存行").arg(it.key());
}

// A goods row holds the sums of its warehouse rows, and no stock row is costed below 0.
void checkGoodsRows(Db& db, QStringList& faults)
{
    {
        Query q(db, QStringLiteral("select g.goodsid, coalesce(s.total,0) as st, coalesce(s.amount,0) as sa, "
                                   "coalesce(k.total,0) as gt, coalesce(k.amount,0) as ga, k.goodsid is not null as has "
                                   "from (select goodsid from t_stock union select goodsid from t_store) g "
                                   "left join (select goodsid, sum(total) as total, sum(amount) as amount from t_store "
                                   "group by goodsid) s on s.goodsid=g.goodsid "
                                   "left join t_stock k on k.goodsid=g.goodsid"));
        q.exec();
        while (q.next()) {
            const int goodsid = q.toInt(QStringLiteral("goodsid"));
            const double st = q.dbl(QStringLiteral("st")), sa = q.dbl(QStringLiteral("sa"));
            const double gt = q.dbl(QStringLiteral("gt")), ga = q.dbl(QStringLiteral("ga"));
            if (!q.flag(QStringLiteral("has")) && (!near(st, 0, kQtyTolerance) || !near(sa, 0, kMoneyTolerance)))
                faults << QStringLiteral("商品%1有仓库库存，却没有商品库存行").arg(goodsid);
            else if (!near(gt, st, kQtyTolerance) || !near(ga, sa, kMoneyTolerance))
                faults << QStringLiteral("商品%1库存%2/%3不等于各仓库合计%4/%5").arg(goodsid).arg(num(gt), num(ga), num(st), num(sa));
        }
    }
    // Quantities are held to the grain of six decimals: a trace below it would pass for stock.
    for (const char* sql : {"select goodsid, '' as store, total from t_stock", "select goodsid, store, total from t_store"}) {
        Query q(db, QString::fromLatin1(sql));
        q.exec();
        while (q.next())
            if (const double t = q.dbl(QStringLiteral("total")); Round6(t) != t)
                faults << QStringLiteral("%1商品%2库存数量%3不是六位小数")
                              .arg(q.str(QStringLiteral("store")), q.str(QStringLiteral("goodsid")))
                              .arg(t, 0, 'g', 17);
    }
    for (const char* sql : {"select goodsid, '' as store, price from t_stock", "select goodsid, store, price from t_store"}) {
        Query q(db, QString::fromLatin1(sql));
        q.exec();
        while (q.next())
            if (!(q.dbl(QStringLiteral("price")) >= 0))
                faults << QStringLiteral("%1商品%2成本价%3为负")
                              .arg(q.str(QStringLiteral("store")), q.str(QStringLiteral("goodsid")), num(q.dbl(QStringLiteral("price"))));
    }
}

void checkPartners(Db& db, QStringList& faults)
{
    QHash<qint64, Totals> payable, receivable;
    for (const BooksKind& k : BooksKinds()) {
        if (k.side == 0)
            continue;
        Query q(db, QStringLiteral("select h.companyid, sum(%1) as t, sum(%2) as s, sum(%3) as o from t_bill_header h "
                                   "where h.ywlx=:k group by h.companyid")
                        .arg(k.partnerTotal, k.partnerSettled, k.partnerOpen));
        q.bind(QStringLiteral(":k"), k.ywlx).exec();
        while (q.next()) {
            Totals& t = (k.side == 1 ? payable : receivable)[q.toInt64(QStringLiteral("companyid"))];
            t.total += Money::FromStored(q.dbl(QStringLiteral("t")));
            t.settled += Money::FromStored(q.dbl(QStringLiteral("s")));
            t.open += Money::FromStored(q.dbl(QStringLiteral("o")));
        }
    }
    {
        Query q(db, QStringLiteral("select companyid, jslx, coalesce(sum(amount),0) as a from t_js_detail "
                                   "where bseqid is null group by companyid, jslx"));
        q.exec();
        while (q.next()) {
            const QString jslx = q.str(QStringLiteral("jslx"));
            const double sign = kVoucherIn.contains(jslx) ? 1 : kVoucherOut.contains(jslx) ? -1 : 0;
            Totals& t = payable[q.toInt64(QStringLiteral("companyid"))];
            const Money a = Money::FromStored(q.dbl(QStringLiteral("a"))).signedBy(sign);
            t.total += a;
            t.settled += a;
        }
    }
    Query c(db, QStringLiteral("select companyid, companyinfo, coalesce(amountyf,0) as a1, coalesce(yfyjs,0) as a2, "
                               "coalesce(yfwjs,0) as a3, coalesce(amountys,0) as b1, coalesce(ysyjs,0) as b2, "
                               "coalesce(yswjs,0) as b3 from t_company_info"));
    c.exec();
    while (c.next()) {
        const qint64 id = c.toInt64(QStringLiteral("companyid"));
        const QString who = QStringLiteral("往来单位%1(%2)").arg(c.str(QStringLiteral("companyinfo"))).arg(id);
        const Totals p = payable.value(id);
        const Totals r = receivable.value(id);
        const struct {
            const char* column;
            const char* words;
            Money expected;
        } cols[] = {{"a1", "应付金额", p.total}, {"a2", "应付已结算", p.settled}, {"a3", "应付未结算", p.open},
                    {"b1", "应收金额", r.total}, {"b2", "应收已结算", r.settled}, {"b3", "应收未结算", r.open}};
        for (const auto& col : cols) {
            const double stored = c.dbl(QLatin1String(col.column));
            if (!wholeCents(stored) || Money::FromStored(stored) != col.expected)
                faults << QStringLiteral("%1的%2为%3，单据合计为%4")
                              .arg(who, QString::fromUtf8(col.words), num(stored), num(col.expected.value()));
        }
    }
}

void checkAccounts(Db& db, QStringList& faults)
{
    Query q(db, QStringLiteral("select yhname, coalesce(qcje,0) as qcje, coalesce(sr,0) as sr, coalesce(zc,0) as zc, "
                               "coalesce(amount,0) as amount from t_yh_detail"));
    q.exec();
    while (q.next()) {
        const double expected = q.dbl(QStringLiteral("qcje")) + q.dbl(QStringLiteral("sr")) - q.dbl(QStringLiteral("zc"));
        if (!near(q.dbl(QStringLiteral("amount")), expected, kMoneyTolerance))
            faults << QStringLiteral("账户%1余额%2不等于期初+收入-支出%3")
                          .arg(q.str(QStringLiteral("yhname")), num(q.dbl(QStringLiteral("amount"))), num(expected));
    }
}

// The till's money: what a retail header took in cash kept, bank card, stored value and
// write-off is its lines' amount (the return's cash is the negative refund). The due is
// rounded to the cent from a total shown to the cent: a cent apart at most.
void checkTillMoney(Db& db, QStringList& faults)
{
    Query q(db, QStringLiteral("select h.bseqid, h.ywlx, coalesce(h.xjje,0) as xj, coalesce(h.ylje,0) as yl, "
                               "coalesce(h.czje,0) as cz, coalesce(h.mlje,0) as ml, coalesce(h.ssje,0) as ss, "
                               "coalesce(h.zlje,0) as zl, (select coalesce(sum(d.amount),0) from t_bill_detail d "
                               "where d.bseqid=h.bseqid) as lines from t_bill_header h where h.") +
                       posting::YwlxIn(posting::KindsOf(posting::Trade::Retail)));
    q.exec();
    while (q.next()) {
        const qint64 b = q.toInt64(QStringLiteral("bseqid"));
        const double taken = q.dbl(QStringLiteral("xj")) + q.dbl(QStringLiteral("yl")) + q.dbl(QStringLiteral("cz")) + q.dbl(QStringLiteral("ml"));
        // The document holds the money taken, to the cent and below.
        if (!near(taken, q.dbl(QStringLiteral("lines")), 1e-6))
            faults << QStringLiteral("单据%1(%2)收款%3(现金、银联卡、充值卡、抹零)不等于明细合计%4")
                          .arg(b)
                          .arg(q.str(QStringLiteral("ywlx")), num(taken), num(q.dbl(QStringLiteral("lines"))));
        if (!near(q.dbl(QStringLiteral("xj")), q.dbl(QStringLiteral("ss")) - q.dbl(QStringLiteral("zl")), kMoneyTolerance))
            faults << QStringLiteral("单据%1(%2)现金%3不等于实收%4减找零%5")
                          .arg(b)
                          .arg(q.str(QStringLiteral("ywlx")), num(q.dbl(QStringLiteral("xj"))), num(q.dbl(QStringLiteral("ss"))),
                               num(q.dbl(QStringLiteral("zl"))));
    }
}

// The trade summaries' buckets equal the posted lines added up by kind, key and month and
// year (the goods' with their lowest and highest price) and per business time: the same
// buckets with the same counts, and figures equal but for the last digits a long sum taken
// in another order changes.
void checkSummaryBuckets(Db& db, QStringList& faults)
{
    if (!db.hasTable(QStringLiteral("t_bill_sums")))
        return;
    // The kinds of each bucket as the registry has them.
    const auto kinds = [](const char* dim) { return posting::YwlxIn(posting::BucketKinds(QLatin1Char(*dim))); };
    const struct {
        const char* dim;
        QString key;
        bool prices;
    } dims[] = {
        {"g", QStringLiteral("goodsid"), true},
        {"c", QStringLiteral("companyid"), false},
        {"j", QStringLiteral("jbrid"), false},
        {"u", QStringLiteral("userid"), false},
        {"x", QStringLiteral("cxyid"), false},
    };
    const QString figures = QStringLiteral("sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc)");
    QStringList lines;
    for (const auto& d : dims) {
        const QString prices = d.prices ? QStringLiteral("min(price), max(price)") : QStringLiteral("null, null");
        // The goods also per quarter, "2025-Q1".
        const char* quarter = "substr(fsrq, 1, 4)||'-Q'||((cast(substr(fsrq, 6, 2) as integer)+2)/3)";
        for (const auto& [grain, yf] : {std::pair{"m", "substr(fsrq, 1, 7)"}, std::pair{"y", "substr(fsrq, 1, 4)"},
                                        std::pair{"q", quarter}}) {
            if (grain == std::string_view("q") && d.dim != std::string_view("g"))
                continue;
            lines << QStringLiteral("select ywlx, '%1', '%2', %3, coalesce(%4, -2147483648), count(*), %5, %6 from t_bill_detail "
                                    "where fsrq is not null and %7 group by ywlx, %3, coalesce(%4, -2147483648)")
                         .arg(QLatin1String(d.dim), QLatin1String(grain), QLatin1String(yf), d.key, figures, prices, kinds(d.dim));
        }
    }
    lines << QStringLiteral("select ywlx, 'd', 'd', fsrq, 0, count(*), %1, null, null from t_bill_detail "
                            "where fsrq is not null and %2 group by ywlx, fsrq")
                 .arg(figures, kinds("d"));
    // key (ywlx|dim|grain|yf|k) -> n and the seven figures (null as an invalid QVariant)
    using Bucket = QVector<QVariant>;
    auto read = [&db](const QString& sql) {
        QMap<QString, Bucket> out;
        Query q(db, sql);
        q.exec();
        while (q.next()) {
            QStringList key;
            for (int i = 0; i < 5; ++i)
                key << q.value(i).toString();
            Bucket b;
            for (int i = 5; i < 13; ++i)
                b << (q.value(i).isNull() ? QVariant() : q.value(i));
            out.insert(key.join(u'|'), b);
        }
        return out;
    };
    const QMap<QString, Bucket> fromLines = read(lines.join(QStringLiteral(" union all ")));
    const QMap<QString, Bucket> buckets = read(QStringLiteral(
        "select ywlx, dim, grain, yf, k, n, total, amount, ml, cb, jjtc, minprice, maxprice from t_bill_sums"));
    auto text = [](const Bucket& b) {
        QStringList t;
        for (const QVariant& v : b)
            t << (v.isValid() ? v.toString() : QStringLiteral("null"));
        return t.join(u'|');
    };
    auto same = [](const Bucket& a, const Bucket& b) {
        if (a.value(0).toLongLong() != b.value(0).toLongLong())
            return false;
        for (int i = 1; i < a.size(); ++i) {
            if (a[i].isValid() != b[i].isValid())
                return false;
            const double x = a[i].toDouble(), y = b[i].toDouble();
            if (a[i].isValid() && !near(x, y, std::max(1e-6, 1e-9 * std::max(std::abs(x), std::abs(y)))))
                return false;
        }
        return true;
    };
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        if (!fromLines.contains(it.key()))
            faults << QStringLiteral("汇总桶多出: %1 %2").arg(it.key(), text(it.value()));
        else if (!same(it.value(), fromLines.value(it.key())))
            faults << QStringLiteral("汇总桶不符: %1 桶 %2 明细 %3").arg(it.key(), text(it.value()), text(fromLines.value(it.key())));
    }
    for (auto it = fromLines.cbegin(); it != fromLines.cend(); ++it)
        if (!buckets.contains(it.key()))
            faults << QStringLiteral("汇总桶缺少: %1 %2").arg(it.key(), text(it.value()));
}

// Goods tracking's kinds (t_kind_sums) equal the lines added up by kind and month: the same
// months with the same counts, and sums equal to each line's figures in whole cents, as the
// line lists show them.
void checkKindSums(Db& db, QStringList& faults)
{
    if (!db.hasTable(QStringLiteral("t_kind_sums")))
        return;
    struct Kind {
        int n = 0;
        qint64 total = 0, amount = 0;  // cents
    };
    QMap<QString, Kind> lines;
    {
        Query q(db, QStringLiteral("select ywlx, coalesce(substr(fsrq, 1, 7), '') as yf, total, amount from t_bill_detail "
                                   "where ywlx is not null"));
        q.exec();
        while (q.next()) {
            Kind& k = lines[q.str(QStringLiteral("ywlx")) + u'|' + q.str(QStringLiteral("yf"))];
            ++k.n;
            k.total += Cents(q.dbl(QStringLiteral("total")));
            k.amount += Cents(q.dbl(QStringLiteral("amount")));
        }
    }
    QMap<QString, Kind> kept;
    {
        Query q(db, QStringLiteral("select ywlx, yf, n, total, amount from t_kind_sums"));
        q.exec();
        while (q.next())
            kept.insert(q.str(QStringLiteral("ywlx")) + u'|' + q.str(QStringLiteral("yf")),
                        {q.toInt(QStringLiteral("n")), qint64(std::llround(q.dbl(QStringLiteral("total")))),
                         qint64(std::llround(q.dbl(QStringLiteral("amount"))))});
    }
    auto text = [](const Kind& k) { return QStringLiteral("%1 %2分 %3分").arg(k.n).arg(k.total).arg(k.amount); };
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        const Kind l = lines.value(it.key());
        if (l.n != it->n || l.total != it->total || l.amount != it->amount)
            faults << QStringLiteral("业务类型汇总不符: %1 汇总 %2 明细 %3").arg(it.key(), text(*it), text(l));
    }
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        if (!kept.contains(it.key()))
            faults << QStringLiteral("业务类型汇总缺少: %1 %2").arg(it.key(), text(*it));
}

}  // namespace

const QVector<BooksKind>& BooksKinds()
{
    static const QVector<BooksKind> kinds = [] {
        using K = posting::BusinessKind;
        QVector<BooksKind> out;
        for (const posting::KindEntry& e : posting::AllKinds()) {
            // The partner side and the sign are the registry's; a kind that books partner
            // money writes the money rows its figures call for.
            BooksKind k;
            k.ywlx = e.ywlx;
            k.side = !e.money ? 0 : e.money->side == posting::Side::Payable ? 1 : 2;
            k.moneyRows = e.money.has_value();
            k.sign = e.sign;
            // Where a kind's rows move the books otherwise than the stock at their line
            // amounts (the purchase, other stock-in and stock-out, a new kind's default).
            switch (e.kind) {
            case K::OpeningStock:
                // Its header is paid in full and grows with every entry of the day.
                k.moneyRows = false;
                k.owesEachLine = true;
                k.partnerSettled = QStringLiteral("h.amount");
                k.partnerOpen = QStringLiteral("0");
                break;
            case K::PurchaseOrder:
            case K::SalesOrder:
                // Orders move nothing: a header and its lines only.
                k.movesStock = false;
                break;
            case K::PriceAdjustment:
                // The stock value, never the quantity; its money like a receipt when it raises
                // the cost and like a return when it lowers it (sign 0).
                k.storeQty = k.stockQty = QStringLiteral("0");
                break;
            case K::SalesDelivery:
                // The stock issued at the warehouse's cost, the line's cb, from the
                // warehouse's and the goods' row alike.
                k.storeQty = k.stockQty = QStringLiteral("-d.total");
                k.storeValue = k.stockValue = QStringLiteral("-d.cb");
                break;
            case K::SalesReturn:
                // The quantity taken back at the warehouse's average cost (or at the line
                // amount into a row that did not exist), the goods' row by the same value: the
                // line's cost (cb, positive on the return's negative lines).
                k.storeQty = k.stockQty = QStringLiteral("-d.total");
                k.storeValue = k.stockValue = QStringLiteral("d.cb");
                break;
            case K::StockCount:
            case K::StockSurplus:
                // Stock-taking sets the warehouse row and moves the goods' stock by what that
                // changed, the line's amount; a surplus raises both. A document whose goods
                // were all deleted is a header alone.
                k.needsLines = false;
                break;
            case K::TransferIn:
            case K::TransferOut:
                // Between warehouses only.
                k.stockQty = k.stockValue = QStringLiteral("0");
                break;
            case K::RetailSale:
            case K::RetailReturn:
                // Stock out at its cost (cb), lines in base units; the return the same rows
                // with the opposite signs.
                k.storeQty = k.stockQty = QStringLiteral("-d.total");
                k.storeValue = k.stockValue = QStringLiteral("-coalesce(d.cb,0)");
                break;
            default:
                break;
            }
            out << k;
        }
        return out;
    }();
    return kinds;
}

QStringList CheckBooks(Db& db)
{
    QStringList faults;
    checkDocuments(db, faults);
    checkMoneyRows(db, faults);
    checkSettledFigures(db, faults);
    checkStock(db, faults);
    checkGoodsRows(db, faults);
    checkPartners(db, faults);
    checkAccounts(db, faults);
    checkTillMoney(db, faults);
    checkSummaryBuckets(db, faults);
    checkKindSums(db, faults);
    return faults;
}

::testing::AssertionResult BooksBalance(Db& db)
{
    const QStringList faults = CheckBooks(db);
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "账目不平:\n" << faults.join(QStringLiteral("\n")).toStdString();
}

}  // namespace syt::test
