/*
 * Writes the money side of a posting, a settlement or a voucher into the settlement ledger, the
 * cash book, the accounts, the partner totals and the open-bill tables. The Append functions bind
 * a prepared row struct column by column. The Grow, Apply and Move functions build update
 * statements whose running totals are re-rounded to whole cents by CentsAdded, so repeated
 * movements never pile up a fraction of a cent. Every writer first calls RequireTransaction, so
 * the caller's transaction holds them all. moveAccount and MovePartnerTotals throw MoneyError when
 * their update touches no row. SettleOpenBill reads a bill through LoadOpenBill, moves its settled
 * and open amounts, and mirrors that move on the partner and the document header;
 * DropSettledOpenBill deletes the bill once nothing of it is open.
 */
#include "core/posting/money.h"

#include "core/util/numbers.h"

namespace syt::posting {

namespace {

// An unset optional binds as a null QVariant, so the column stays null rather than becoming an
// empty string or zero. The three overloads differ only in how a present value is wrapped; Money
// binds its value().
QVariant orNull(const std::optional<QString>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant orNull(const std::optional<Money>& v)
{
    return v ? QVariant(v->value()) : QVariant();
}

QVariant orNull(const std::optional<qint64>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Table names come from this switch only, never from input.
QString openBillTable(Side side)
{
    // Any side other than Payable maps to the receivable table.
    return side == Side::Payable ? QStringLiteral("t_yfjs_detail") : QStringLiteral("t_ysjs_detail");
}

// One update of the account named (trimmed) :n by :a; no such account throws. Its figures
// move by whole cents and stay whole cents (CentsAdded), as a partner's totals do: the
// doubles' own sum would keep a binary rest (0.1 + 0.2 in, 0.3 out leaves 5.6e-17).
// :a is the movement, :m the movement of the balance (amount).
void moveAccount(Db& db, const QString& account, Money a, Money m, const QString& sql)
{
    RequireTransaction(db, QStringLiteral("账户余额"));
    const QString name = account.trimmed();
    // exec returns the number of rows changed. Zero means the trimmed name matched no account, and
    // the throw lets the owning transaction drop the rest of the movement.
    if (db.exec(sql, {{QStringLiteral(":a"), a.value()}, {QStringLiteral(":m"), m.value()}, {QStringLiteral(":n"), name}}) == 0)
        throw MoneyError(QStringLiteral("账户【%1】不存在，请重新选择账户").arg(name));
}

}  // namespace

QString SettlementKind(Side side)
{
    return side == Side::Payable ? QStringLiteral("应付") : QStringLiteral("应收");
}

QString DirectionText(Direction d)
{
    return d == Direction::In ? QStringLiteral("收入") : QStringLiteral("支出");
}

void AppendSettlementRow(Db& db, const SettlementRow& r)
{
    // Only bseqid, companyinfo and yhje go through orNull and can be written as null. Every other
    // field is written as given, zero ids included.
    RequireTransaction(db, QStringLiteral("结算记录"));
    Query q(db, QStringLiteral(
                    "insert into t_js_detail(jslx,ywlx,bseqid,companyid,companyinfo,amount,jsamount,yhje,yjs,wjs,"
                    "userid,jbrid,fsrq,czrq,jsbseqid,bz) "
                    "values(:jslx,:ywlx,:bseqid,:companyid,:companyinfo,:amount,:jsamount,:yhje,:yjs,:wjs,"
                    ":userid,:jbrid,:fsrq,:czrq,:jsbseqid,:bz)"));
    q.bind(QStringLiteral(":jslx"), r.jslx)
        .bind(QStringLiteral(":ywlx"), r.ywlx)
        .bind(QStringLiteral(":bseqid"), orNull(r.bseqid))
        .bind(QStringLiteral(":companyid"), r.companyid)
        .bind(QStringLiteral(":companyinfo"), orNull(r.companyinfo))
        .bind(QStringLiteral(":amount"), r.amount.value())
        .bind(QStringLiteral(":jsamount"), r.jsamount.value())
        .bind(QStringLiteral(":yhje"), orNull(r.yhje))
        .bind(QStringLiteral(":yjs"), r.yjs.value())
        .bind(QStringLiteral(":wjs"), r.wjs.value())
        .bind(QStringLiteral(":userid"), r.userid)
        .bind(QStringLiteral(":jbrid"), r.jbrid)
        .bind(QStringLiteral(":fsrq"), r.fsrq)
        .bind(QStringLiteral(":czrq"), r.czrq)
        .bind(QStringLiteral(":jsbseqid"), r.jsbseqid)
        .bind(QStringLiteral(":bz"), r.bz)
        .exec();
}

void AppendCashBookRow(Db& db, const CashBookRow& r)
{
    RequireTransaction(db, QStringLiteral("收支记录"));
    // Only one column pair is filled. For money in, sr and srzh carry the money and the account
    // while zc and zczh stay null; for money out it is the other way round. szlb records the
    // direction as text.
    const bool in = r.direction == Direction::In;
    Query q(db, QStringLiteral(
                    "insert into t_sz_detail(szlb,szxm,jsbseqid,companyid,sr,srzh,zc,zczh,jsfs,jbrid,amount,bseqid,yhje,"
                    "userid,fsrq,kprq,bz) "
                    "values(:szlb,:szxm,:jsbseqid,:companyid,:sr,:srzh,:zc,:zczh,:jsfs,:jbrid,:amount,:bseqid,:yhje,"
                    ":userid,:fsrq,:kprq,:bz)"));
    q.bind(QStringLiteral(":szlb"), DirectionText(r.direction))
        .bind(QStringLiteral(":szxm"), r.szxm)
        .bind(QStringLiteral(":jsbseqid"), r.jsbseqid)
        .bind(QStringLiteral(":companyid"), r.companyid)
        .bind(QStringLiteral(":sr"), in ? QVariant(r.money.value()) : QVariant())
        .bind(QStringLiteral(":srzh"), in ? QVariant(r.account) : QVariant())
        .bind(QStringLiteral(":zc"), in ? QVariant() : QVariant(r.money.value()))
        .bind(QStringLiteral(":zczh"), in ? QVariant() : QVariant(r.account))
        .bind(QStringLiteral(":jsfs"), orNull(r.jsfs))
        .bind(QStringLiteral(":jbrid"), r.jbrid)
        .bind(QStringLiteral(":amount"), r.amount.value())
        .bind(QStringLiteral(":bseqid"), orNull(r.bseqid))
        .bind(QStringLiteral(":yhje"), orNull(r.yhje))
        .bind(QStringLiteral(":userid"), r.userid)
        .bind(QStringLiteral(":fsrq"), r.fsrq)
        .bind(QStringLiteral(":kprq"), r.kprq)
        .bind(QStringLiteral(":bz"), r.bz)
        .exec();
}

void SettlementRowGrow(Db& db, const SettlementRow& a)
{
    RequireTransaction(db, QStringLiteral("结算记录"));
    // Only the row with the lowest ID for this bseqid is updated. An unset bseqid binds null,
    // which matches no row, and then nothing changes and nothing is raised. amount, jsamount and
    // yjs are added to; userid, jbrid, fsrq and czrq are overwritten.
    db.exec(QStringLiteral("update t_js_detail set amount=%1, jsamount=%2, yjs=%3, userid=:u, jbrid=:j, fsrq=:d, czrq=:t "
                           "where ID=(select min(ID) from t_js_detail where bseqid=:b)")
                .arg(CentsAdded(QStringLiteral("amount"), QStringLiteral(":amount")),
                     CentsAdded(QStringLiteral("jsamount"), QStringLiteral(":js")),
                     CentsAdded(QStringLiteral("yjs"), QStringLiteral(":yjs"))),
            {{QStringLiteral(":b"), orNull(a.bseqid)}, {QStringLiteral(":amount"), a.amount.value()},
             {QStringLiteral(":js"), a.jsamount.value()}, {QStringLiteral(":yjs"), a.yjs.value()},
             {QStringLiteral(":u"), a.userid}, {QStringLiteral(":j"), a.jbrid},
             {QStringLiteral(":d"), a.fsrq}, {QStringLiteral(":t"), a.czrq}});
}

void CashBookRowGrow(Db& db, const CashBookRow& a)
{
    RequireTransaction(db, QStringLiteral("收支记录"));
    // The money goes into sr for money in and zc for money out, the same column AppendCashBookRow
    // filled. The column name comes from these two literals only. As in SettlementRowGrow, a
    // document with no row is skipped silently.
    const QString column = a.direction == Direction::In ? QStringLiteral("sr") : QStringLiteral("zc");
    db.exec(QStringLiteral("update t_sz_detail set %1=%2, amount=%3, jbrid=:j, userid=:u, fsrq=:d, kprq=:k "
                           "where ID=(select min(ID) from t_sz_detail where bseqid=:b)")
                .arg(column, CentsAdded(column, QStringLiteral(":m")), CentsAdded(QStringLiteral("amount"), QStringLiteral(":amount"))),
            {{QStringLiteral(":b"), orNull(a.bseqid)}, {QStringLiteral(":m"), a.money.value()}, {QStringLiteral(":amount"), a.amount.value()},
             {QStringLiteral(":j"), a.jbrid}, {QStringLiteral(":u"), a.userid}, {QStringLiteral(":d"), a.fsrq},
             {QStringLiteral(":k"), a.kprq}});
}

bool AccountExists(Db& db, const QString& name)
{
    // The name is trimmed here, as moveAccount trims it, so both agree on which account is meant.
    // The account counts as found only when scalar returns a valid value.
    return db.scalar(QStringLiteral("select 1 from t_yh_detail where yhname=:a"),
                     {{QStringLiteral(":a"), name.trimmed()}})
        .isValid();
}

void EnsureCashAccount(Db& db)
{
    RequireTransaction(db, QStringLiteral("现金账户"));
    // The insert runs only when no row of that name exists, so repeated calls create the account
    // once. A new account starts at zero in every figure.
    db.exec(QStringLiteral("insert into t_yh_detail(yhname,qcje,sr,zc,amount) select :a,0,0,0,0 "
                           "where not exists(select 1 from t_yh_detail where yhname=:a)"),
            {{QStringLiteral(":a"), CashAccountName()}});
}

void ApplyAccountMovement(Db& db, const QString& account, Money a, Direction direction)
{
    // Example: 12.34 in adds 12.34 to sr and 12.34 to amount. 12.34 out adds 12.34 to zc and
    // -12.34 to amount. sr and zc record the movement as passed, and only amount takes the
    // direction's sign.
    const bool in = direction == Direction::In;
    moveAccount(db, account, a, in ? a : -a,
                QStringLiteral("update t_yh_detail set %1=%2, amount=%3 where yhname=:n")
                    .arg(in ? QStringLiteral("sr") : QStringLiteral("zc"), CentsAdded(in ? QStringLiteral("sr") : QStringLiteral("zc"), QStringLiteral(":a")),
                         CentsAdded(QStringLiteral("amount"), QStringLiteral(":m"))));
}

void ApplyOpeningPayment(Db& db, const QString& account, Money a)
{
    // The balance movement is a zero Money, so amount only gets re-rounded to cents. qcje and zc
    // both grow by a. For 50.00, qcje + sr - zc is unchanged because qcje and zc each rise by
    // 50.00.
    moveAccount(db, account, a, Money(),
                QStringLiteral("update t_yh_detail set qcje=%1, zc=%2, amount=%3 where yhname=:n")
                    .arg(CentsAdded(QStringLiteral("qcje"), QStringLiteral(":a")), CentsAdded(QStringLiteral("zc"), QStringLiteral(":a")),
                         CentsAdded(QStringLiteral("amount"), QStringLiteral(":m"))));
}

int AccountsToWholeCents(Db& db)
{
    RequireTransaction(db, QStringLiteral("账户余额按分核对"));
    // Every use of cents divides it by 100.0, so cents(x) stands for x counted in whole cents.
    const auto cents = [](const QString& x) { return QStringLiteral("shown(%1, 2)").arg(x); };
    // coalesce treats a null figure as 0, so an account with a null column is still compared and
    // written with whole-cent values.
    const QString q = QStringLiteral("coalesce(qcje,0)"), s = QStringLiteral("coalesce(sr,0)"), z = QStringLiteral("coalesce(zc,0)");
    // The balance follows its parts (amount = qcje + sr - zc), keeping what it differed from
    // them by, to the cent.
    const QString balance = QStringLiteral("(%1 + %2 + %3 - %4)/100.0")
                                .arg(cents(QStringLiteral("coalesce(amount,0) - (%1 + %2 - %3)").arg(q, s, z)), cents(q), cents(s), cents(z));
    // Example: qcje 100, sr 18.469999…, zc 0 and amount 118.469999…. The difference amount - (qcje
    // + sr - zc) rounds to 0 cents, so the new amount is (0 + 10000 + 1847 - 0)/100.0 = 118.47.
    // The where clause touches only rows in which some figure differs from its cent value, so exec
    // counts just the accounts that changed.
    return db.exec(QStringLiteral("update t_yh_detail set qcje=%1/100.0, sr=%2/100.0, zc=%3/100.0, amount=%4 "
                                  "where %5<>%1/100.0 or %6<>%2/100.0 or %7<>%3/100.0 or coalesce(amount,0)<>%4")
                       .arg(cents(q), cents(s), cents(z), balance, q, s, z));
}

bool PartnerExists(Db& db, qint64 companyid)
{
    return db.scalar(QStringLiteral("select 1 from t_company_info where companyid=:a"),
                     {{QStringLiteral(":a"), companyid}})
        .isValid();
}

void MovePartnerTotals(Db& db, qint64 companyid, Side side, Money total, Money settled, Money open)
{
    RequireTransaction(db, QStringLiteral("往来余额"));
    const bool payable = side == Side::Payable;
    const QString t = payable ? QStringLiteral("amountyf") : QStringLiteral("amountys");
    const QString s = payable ? QStringLiteral("yfyjs") : QStringLiteral("ysyjs");
    const QString o = payable ? QStringLiteral("yfwjs") : QStringLiteral("yswjs");
    // Column names come from the two sides above, never from input.
    const QString sql = QStringLiteral("update t_company_info set %1=%2, %3=%4, %5=%6 where companyid=:id")
                            .arg(t, CentsAdded(t, QStringLiteral(":t")), s, CentsAdded(s, QStringLiteral(":s")), o,
                                 CentsAdded(o, QStringLiteral(":o")));
    // A zero row count means no partner has that id. Example: settling 30.00 on a payable bill
    // passes total 0, settled +30.00 and open -30.00, so amountyf stays while yfyjs rises and
    // yfwjs falls by 30.00.
    if (db.exec(sql, {{QStringLiteral(":t"), total.value()},
                      {QStringLiteral(":s"), settled.value()},
                      {QStringLiteral(":o"), open.value()},
                      {QStringLiteral(":id"), companyid}}) == 0)
        throw MoneyError(QStringLiteral("往来单位已不存在(编号%1)，不能记账").arg(companyid));
}

qint64 AppendOpenBill(Db& db, Side side, const OpenBill& b)
{
    RequireTransaction(db, QStringLiteral("未结票据"));
    // The key comes back with the insert: on a server no second statement asks for it.
    Query q(db, QStringLiteral("insert into %1(ywlx,bseqid,companyid,companyinfo,amount,yhje,yjs,wjs,fsrq,bz) "
                               "values(:ywlx,:bseqid,:companyid,:companyinfo,:amount,:yhje,:yjs,:wjs,:fsrq,:bz) returning ID")
                    .arg(openBillTable(side)));
    q.bind(QStringLiteral(":ywlx"), b.ywlx)
        .bind(QStringLiteral(":bseqid"), b.bseqid)
        .bind(QStringLiteral(":companyid"), b.companyid)
        .bind(QStringLiteral(":companyinfo"), b.companyinfo)
        .bind(QStringLiteral(":amount"), b.amount.value())
        .bind(QStringLiteral(":yhje"), b.yhje.value())
        .bind(QStringLiteral(":yjs"), b.yjs.value())
        .bind(QStringLiteral(":wjs"), b.wjs.value())
        .bind(QStringLiteral(":fsrq"), b.fsrq)
        .bind(QStringLiteral(":bz"), b.bz)
        .exec();
    // The returning clause yields one result row. Without one, the insert is reported as a DbError
    // and not as a MoneyError meant for the user.
    if (!q.next())
        throw DbError(QStringLiteral("未结票据没有写入"));
    return q.value(0).toLongLong();
}

std::optional<OpenBill> LoadOpenBill(Db& db, Side side, qint64 id)
{
    // Reading needs no transaction, unlike the writers. An unknown id gives nullopt, which
    // SettleOpenBill and DropSettledOpenBill each handle in their own way.
    Query q(db, QStringLiteral("select ID,ywlx,bseqid,companyid,companyinfo,amount,yhje,yjs,wjs,fsrq,bz from %1 "
                               "where ID=:id")
                    .arg(openBillTable(side)));
    q.bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return std::nullopt;
    OpenBill b;
    b.id = q.toInt64(QStringLiteral("ID"));
    b.ywlx = q.str(QStringLiteral("ywlx"));
    b.bseqid = q.toInt64(QStringLiteral("bseqid"));
    b.companyid = q.toInt64(QStringLiteral("companyid"));
    b.companyinfo = q.str(QStringLiteral("companyinfo"));
    b.amount = Money::FromStored(q.dbl(QStringLiteral("amount")));
    b.yhje = Money::FromStored(q.dbl(QStringLiteral("yhje")));
    b.yjs = Money::FromStored(q.dbl(QStringLiteral("yjs")));
    b.wjs = Money::FromStored(q.dbl(QStringLiteral("wjs")));
    b.fsrq = q.str(QStringLiteral("fsrq"));
    b.bz = q.str(QStringLiteral("bz"));
    return b;
}

OpenBill SettleOpenBill(Db& db, Side side, qint64 id, Money a)
{
    RequireTransaction(db, QStringLiteral("票据结算"));
    std::optional<OpenBill> bill = LoadOpenBill(db, side, id);
    if (!bill)
        throw MoneyError(QStringLiteral("这张票据已经结清或已被删除"));
    // The movement's sign follows the bill. With wjs 80.00 and a = 30.00, s is 30.00: yjs rises by
    // 30.00 and wjs falls to 50.00. With wjs -80.00, s is -30.00, so wjs moves up toward zero, to
    // -50.00.
    const Money s = bill->wjs > Money() ? a : -a;
    bill->yjs += s;
    bill->wjs -= s;
    // yjs and wjs are written as the absolute values computed in Money, not as increments in SQL.
    db.exec(QStringLiteral("update %1 set yjs=:y, wjs=:w where ID=:id").arg(openBillTable(side)),
            {{QStringLiteral(":y"), bill->yjs.value()}, {QStringLiteral(":w"), bill->wjs.value()}, {QStringLiteral(":id"), id}});
    // A bill whose partner is gone still settles; only the partner's settled and open totals are
    // skipped. The total moves by zero either way.
    if (PartnerExists(db, bill->companyid))
        MovePartnerTotals(db, bill->companyid, side, Money(), s, -s);
    // The header moves by increments kept at whole cents: yjs by s and wjs by -s, the same as the
    // bill and the partner. A header with no matching bseqid changes no row and raises nothing.
    db.exec(QStringLiteral("update t_bill_header set yjs=%1, wjs=%2 where bseqid=:b")
                .arg(CentsAdded(QStringLiteral("yjs"), QStringLiteral(":s")), CentsAdded(QStringLiteral("wjs"), QStringLiteral(":m"))),
            {{QStringLiteral(":s"), s.value()}, {QStringLiteral(":m"), (-s).value()}, {QStringLiteral(":b"), bill->bseqid}});
    return *bill;
}

bool DropSettledOpenBill(Db& db, Side side, qint64 id)
{
    RequireTransaction(db, QStringLiteral("票据结清"));
    const std::optional<OpenBill> bill = LoadOpenBill(db, side, id);
    // A missing bill and a bill with any open cent left both return false. A partly settled bill
    // is kept so it can be settled further later.
    if (!bill || !bill->wjs.isZero())
        return false;
    db.exec(QStringLiteral("delete from %1 where ID=:id").arg(openBillTable(side)), {{QStringLiteral(":id"), id}});
    return true;
}

// Example: with 0.2 stored and 0.1 passed, the rounded sum is taken as 30 cents, and /100.0 gives
// 0.3 instead of the doubles' sum. The column and the parameter are pasted into the SQL as text,
// so callers pass only literal column names and bound parameter names.
QString CentsAdded(const QString& column, const QString& param)
{
    // shown() rounds as the grids do on both engines alike (core/data/billsums.h), so that a
    // half cent an earlier release left goes the same way on each.
    return QStringLiteral("shown(coalesce(%1,0)+%2, 2)/100.0").arg(column, param);
}

}  // namespace syt::posting
