/*
 * Totals the retail documents not yet handed over, writes the cash-box handover, books the till's
 * takings and defines the handover history report. readWaiting sums the waiting documents and the
 * carry-over; ReadCashBox calls it with no cutoff for the screen, and HandOverCashBox calls it
 * again inside its transaction up to the cutoff the screen showed. When the two readings agree in
 * cents, the handover stores one t_qxjb record, flags the documents up to the cutoff, books the
 * cash through BookTillTakings and stores the new balance and cutoff in the first settings row.
 * The next handover then starts from that row.
 */
#include "core/pos/cashbox.h"

#include "core/pos/retail_sale.h"
#include "core/posting/kinds.h"
#include "core/posting/money.h"
#include "core/posting/posting.h"
#include "core/shell/keys.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"

namespace syt::pos {

using namespace reports;

namespace {

// The retail documents not handed over; with a cutoff, only those up to it.
CashBoxFigures readWaiting(Db& db, std::optional<qint64> cutoff)
{
    CashBoxFigures f;
    // The sums are coalesced, so with no waiting documents every figure reads 0 and n is 0.
    // max(bseqid) is then 0 as well, which is the cue for the fallback to the settings row below.
    QString sql = QStringLiteral(
        "select coalesce(sum(yhje),0) as yhhj, coalesce(sum(mlje),0) as mlhj, coalesce(sum(xjje),0) as xsxj, "
        "coalesce(sum(ylje),0) as xsyl, coalesce(sum(czje),0) as xscz, coalesce(sum(ssje),0) as xsss, "
        "coalesce(sum(zlje),0) as xszl, coalesce(sum(kdsl),0) as kdhj, coalesce(max(bseqid),0) as maxbseqid, "
        "count(*) as n from t_bill_header where qxjb=0 and ") + posting::YwlxIn(posting::KindsOf(posting::Trade::Retail));
    Params params;
    // The cutoff is bound only when given: ReadCashBox passes none and so sees every waiting
    // document, while the handover's re-read stops at the number the cashier saw.
    if (cutoff) {
        sql += QStringLiteral(" and bseqid<=:c");
        params.append({QStringLiteral(":c"), *cutoff});
    }
    {
        Query q(db, sql);
        q.bind(params).exec();
        // An aggregate with no group by always yields exactly one row, so the result of next()
        // needs no check.
        q.next();
        f.discount = q.dbl(QStringLiteral("yhhj"));
        f.writeOff = q.dbl(QStringLiteral("mlhj"));
        f.cash = q.dbl(QStringLiteral("xsxj"));
        f.bankCard = q.dbl(QStringLiteral("xsyl"));
        f.storedValue = q.dbl(QStringLiteral("xscz"));
        f.received = q.dbl(QStringLiteral("xsss"));
        f.change = q.dbl(QStringLiteral("xszl"));
        f.customers = q.value(QStringLiteral("kdhj")).toLongLong();
        f.cutoff = q.value(QStringLiteral("maxbseqid")).toLongLong();
        f.documents = q.toInt(QStringLiteral("n"));
    }
    // Only the first settings row by ID is read, and the handover later updates that same row
    // through min(ID).
    Query s(db, QStringLiteral("select QIANXIANGYUE, JZBSEQID from t_jbsz order by ID limit 1"));
    s.exec();
    if (s.next()) {
        f.hasSettings = true;
        f.carried = s.dbl(QStringLiteral("QIANXIANGYUE"));
        // With no waiting documents, the cutoff falls back to the last handover's JZBSEQID. For
        // example, if the last handover stored 812 and nothing has been posted since, the cutoff
        // is 812 and the handover's update flags no new documents.
        if (f.cutoff == 0)
            f.cutoff = s.value(QStringLiteral("JZBSEQID")).toLongLong();
    }
    return f;
}

// Compared in cents, as the screen showed them.
bool sameFigures(const CashBoxFigures& a, const CashBoxFigures& b)
{
    // The cutoff and hasSettings are not compared: the re-read is already bounded by the shown
    // cutoff. A document handed over on another till changes the count or a sum, and so the
    // comparison fails.
    return a.documents == b.documents && a.customers == b.customers && Cents(a.cash) == Cents(b.cash)
           && Cents(a.discount) == Cents(b.discount) && Cents(a.writeOff) == Cents(b.writeOff)
           && Cents(a.bankCard) == Cents(b.bankCard) && Cents(a.storedValue) == Cents(b.storedValue)
           && Cents(a.received) == Cents(b.received) && Cents(a.change) == Cents(b.change) && Cents(a.carried) == Cents(b.carried);
}

// A figure of the handover as stored and shown: whole cents, rounded as the grids round it.
double asShown(double v)
{
    return Money::Shown(v).value();
}

ReportStatement historyStatement(const ReportRequest& r)
{
    const QString order = QStringLiteral(" order by fsrq, ID");
    // Opened from a cash-book row in CashBook mode, the report shows only the record whose fsrq
    // equals the opener's key, which is the handover's time to the second. Every other opening
    // uses the chosen period.
    if (r.trigger == Trigger::Open && CashBoxHistoryMode(r.open.mode) == CashBoxHistoryMode::CashBook)
        return {QStringLiteral("select * from t_qxjb where fsrq=:a") + order, {{QStringLiteral(":a"), r.open.key.toString()}}};
    return {QStringLiteral("select * from t_qxjb where fsrq between :a and :b") + order, PeriodParams(r.period)};
}

}  // namespace

CashBoxFigures ReadCashBox(Db& db)
{
    return readWaiting(db, std::nullopt);
}

double CashBoxBalance(double boxAmount, double takenOut, double putIn)
{
    // Each term is taken at its shown cents before the arithmetic, so the stored balance equals
    // what the screen showed. For example, a box of 500.00, 200.00 taken out and 50.00 put in
    // gives 350.00.
    return (Money::Shown(boxAmount) - Money::Shown(takenOut) + Money::Shown(putIn)).value();
}

QString CashBoxFailureText()
{
    return QStringLiteral("结算失败");
}

QString CashBoxSuccessText()
{
    return QStringLiteral("结算成功");
}

QString TillTakingsItem()
{
    return QStringLiteral("POS营业款");
}

void BookTillTakings(Db& db, const TillTakings& t)
{
    // This runs only within a transaction the caller already holds (the handover's); the label
    // names the step.
    RequireTransaction(db, QStringLiteral("POS营业款"));
    if (Cents(t.cash) == 0)
        return;
    posting::EnsureCashAccount(db);
    posting::CashBookRow row;
    // Negative takings (returns outweighing sales) post as money out. For example, cash of −35.50
    // gives direction Out, money 35.50 and amount −35.50.
    row.direction = t.cash > 0 ? posting::Direction::In : posting::Direction::Out;
    row.szxm = TillTakingsItem();
    row.jsbseqid = NextSettleSeq(db);
    row.companyid = EnsureWalkInPartner(db);
    // Cash is counted to the cent.
    const Money cash = Money::Shown(t.cash);
    row.money = cash.abs();
    row.account = posting::CashAccountName();
    row.jsfs = QString(QLatin1String(""));
    row.jbrid = t.userid;
    row.amount = cash;
    row.yhje = Money::Shown(t.discount);
    row.userid = t.userid;
    row.fsrq = t.time;
    row.kprq = t.time;
    row.bz = t.note;
    posting::AppendCashBookRow(db, row);
    // The account moves by the same unsigned money in the row's direction, so the cash book and
    // the account change together.
    posting::ApplyAccountMovement(db, row.account, row.money, row.direction);
}

QDateTime HandOverCashBox(Db& db, const CashBoxHandover& h)
{
    // Both amounts are checked before the transaction opens, so a refusal writes nothing.
    if (!NumberInRange(h.takenOut))
        throw InputRefusal(QStringLiteral("本次出款不是有效的金额，请重新输入"));
    if (!NumberInRange(h.putIn))
        throw InputRefusal(QStringLiteral("本次入款不是有效的金额，请重新输入"));
    return posting::PostingTransaction(db, [&] {
        const QDateTime t = Now();
        // This one string is the record's fsrq, the documents' qxfsrq and the takings row's time.
        // The CashBook mode of the history relies on these matching exactly.
        const QString fsrq = t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const CashBoxFigures& shown = h.figures;
        // Read again up to the cutoff shown: only what the cashier counted is handed over.
        const CashBoxFigures now = readWaiting(db, shown.cutoff);
        // A difference means the documents changed since the screen read them. The throw leaves
        // nothing written.
        if (!sameFigures(shown, now))
            throw Error(QStringLiteral("钱箱数据已变动(可能已在其他收银台结款)，请重新打开本窗口后再结款"));
        const double balance = CashBoxBalance(shown.boxAmount(), h.takenOut, h.putIn);
        // The stored figures come from the re-read, rounded to shown cents. amountck is the net of
        // put-in minus taken-out, so putting in 50 and taking out 200 stores −150.
        db.exec(QStringLiteral("insert into t_qxjb(fsrq, amountsy, scjy, amountck, bcjy, yhje, mlje, ylje, ssje, czje, zlje, "
                               "jzbseqid, kdl, userid, bz) values(:t, :sy, :sc, :ck, :bc, :yh, :ml, :yl, :ss, :cz, :zl, :jz, :kd, :u, :bz)"),
                {{QStringLiteral(":t"), fsrq},
                 {QStringLiteral(":sy"), asShown(now.cash)},
                 {QStringLiteral(":sc"), asShown(now.carried)},
                 {QStringLiteral(":ck"), (Money::Shown(h.putIn) - Money::Shown(h.takenOut)).value()},
                 {QStringLiteral(":bc"), balance},
                 {QStringLiteral(":yh"), asShown(now.discount)},
                 {QStringLiteral(":ml"), asShown(now.writeOff)},
                 {QStringLiteral(":yl"), asShown(now.bankCard)},
                 {QStringLiteral(":ss"), asShown(now.received)},
                 {QStringLiteral(":cz"), asShown(now.storedValue)},
                 {QStringLiteral(":zl"), asShown(now.change)},
                 {QStringLiteral(":jz"), shown.cutoff},
                 {QStringLiteral(":kd"), now.customers},
                 {QStringLiteral(":u"), Session::current().userid},
                 {QStringLiteral(":bz"), h.note.trimmed()}});
        // The filter repeats the re-read's (qxjb=0, retail kinds, bseqid up to the shown cutoff).
        // A sale posted after the screen opened has a higher bseqid and stays waiting for the next
        // handover.
        db.exec(QStringLiteral("update t_bill_header set qxjb=1, qxfsrq=:a where qxjb=0 and ") +
                    posting::YwlxIn(posting::KindsOf(posting::Trade::Retail)) + QStringLiteral(" and bseqid<=:c"),
                {{QStringLiteral(":a"), fsrq}, {QStringLiteral(":c"), shown.cutoff}});
        BookTillTakings(db, TillTakings{fsrq, now.cash, now.discount, Session::current().userid, h.note.trimmed()});
        const Params carry{{QStringLiteral(":y"), balance}, {QStringLiteral(":j"), shown.cutoff}};
        // The balance becomes the next handover's carry-over, and the cutoff becomes its fallback
        // when nothing is waiting. The row is inserted the first time, when no settings row
        // exists.
        if (now.hasSettings)
            db.exec(QStringLiteral("update t_jbsz set QIANXIANGYUE=:y, JZBSEQID=:j where ID=(select min(ID) from t_jbsz)"), carry);
        else
            db.exec(QStringLiteral("insert into t_jbsz(QIANXIANGYUE, JZBSEQID) values(:y, :j)"), carry);
        return t;
    });
}

const ReportDef& CashBoxHistoryDef()
{
    // The definition is built once, on the first call, as a function-local static and shared by
    // every later call.
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_qxjb_detail");
        d.title = QStringLiteral("钱箱款出入历史");
        d.right = QStringLiteral("钱箱出入款历史");
        d.wording = RefusalWording::B;
        d.kind = ReportKind::Summary;
        d.templateName = QStringLiteral("钱箱款出入历史");
        d.periodFromOpener = {int(CashBoxHistoryMode::CashBook)};
        d.columns = {
            {QStringLiteral("发生日期"), QStringLiteral("fsrq"), 140, QStringLiteral("yyyy-MM-dd hh:mm:ss")},
            {QStringLiteral("本次收益"), QStringLiteral("amountsy"), 80, QStringLiteral("0.00")},
            {QStringLiteral("上次结余"), QStringLiteral("scjy"), 80, QStringLiteral("0.00")},
            {QStringLiteral("操作金额"), QStringLiteral("amountck"), 80, QStringLiteral("0.00")},
            {QStringLiteral("钱箱余款"), QStringLiteral("bcjy"), 80, QStringLiteral("0.00")},
            {QStringLiteral("截止流水"), QStringLiteral("jzbseqid"), 70},
            {QStringLiteral("备注"), QStringLiteral("bz"), 160},
            {QStringLiteral("ID"), QStringLiteral("userid"), 50},
        };
        d.footer = {
            {ReportFooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("fsrq")},
            {ReportFooterItem::Sum, QStringLiteral("amountsy"), QStringLiteral("0.00"), QStringLiteral("amountsy")},
            {ReportFooterItem::Sum, QStringLiteral("amountck"), QStringLiteral("0.00"), QStringLiteral("amountck")},
        };
        d.statement = historyStatement;
        return d;
    }();
    return def;
}

}  // namespace syt::pos
