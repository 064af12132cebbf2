#pragma once
// Money records, written by every movement of money: a posted document's payment, the
// settlement of an open bill, a money voucher.
//   t_js_detail    the settlement ledger (one row per movement)
//   t_sz_detail    the cash book (one row per movement of money in or out of an account)
//   t_yh_detail    the money accounts (amount = qcje + sr - zc), whole cents
//   t_company_info the partner's payable and receivable totals
//   t_yfjs_detail / t_ysjs_detail  the open bills of the purchase and the sales side
// Each operation runs inside the transaction of the operation that owns it
// (RequireTransaction) and refuses a movement that names an account or a partner that does
// not exist: nothing of the movement may then stand, so the owner rolls back.
//
// Every figure these records hold of money between the shop and a partner or an account is
// Money: whole cents (core/util/numbers.h). A document owes its total as shown; what is paid,
// settled and discounted on it is whole cents, and so its settled and open amounts are, on
// the header, the open bill, the ledger and the partner alike: a bill is open while a cent
// of it is. The totals a movement adds to (partner, header) are kept at whole cents by the
// statement itself (CentsAdded), so that no rest of a fraction of a cent builds up.

#include "core/data/db.h"
#include "core/util/error.h"
#include "core/util/numbers.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace syt::posting {

// A money movement that cannot be booked (unknown account or partner). The text is for the
// user.
class MoneyError : public Error {
public:
    using Error::Error;
};

// The partner's two balances and their open bills: payable (应付: amountyf, yfyjs, yfwjs,
// t_yfjs_detail) and receivable (应收: amountys, ysyjs, yswjs, t_ysjs_detail).
enum class Side { Payable, Receivable };
// Money into an account (收入: sr += a, amount += a) or out of it (支出: zc += a, amount -= a).
enum class Direction { In, Out };

QString SettlementKind(Side side);       // "应付" / "应收"
QString DirectionText(Direction d);      // "收入" / "支出"
inline QString CashAccountName() { return QStringLiteral("现金"); }

// One row of the settlement ledger. Optional columns left empty stay null ("not written").
struct SettlementRow {
    QString jslx;
    QString ywlx;
    std::optional<qint64> bseqid;
    qint64 companyid = 0;
    std::optional<QString> companyinfo;
    Money amount;
    Money jsamount;
    std::optional<Money> yhje;
    Money yjs;
    Money wjs;
    int userid = 0;
    int jbrid = 0;
    QString fsrq;
    QString czrq;
    int jsbseqid = 0;
    QString bz;
};
void AppendSettlementRow(Db& db, const SettlementRow& row);
// The first settlement row of the document *added.bseqid takes added's money too (amount,
// jsamount and yjs), and its operator, handler and dates; the rest stays. For a document
// that grows in place (the day's opening stock).
void SettlementRowGrow(Db& db, const SettlementRow& added);

// One row of the cash book. money goes into sr/srzh for money in, zc/zczh for money out.
struct CashBookRow {
    Direction direction = Direction::Out;
    QString szxm;
    int jsbseqid = 0;
    qint64 companyid = 0;
    Money money;
    QString account;
    std::optional<QString> jsfs;  // "" from postings and settlements; vouchers write none
    int jbrid = 0;
    Money amount;
    std::optional<qint64> bseqid;
    std::optional<Money> yhje;
    int userid = 0;
    QString fsrq;
    QString kprq;
    QString bz;
};
void AppendCashBookRow(Db& db, const CashBookRow& row);
// The first cash-book row of the document *added.bseqid takes added's money too (into sr or
// zc by its direction, and amount), and its handler, operator and dates (fsrq, kprq); the
// rest stays. For a document that grows in place (the day's opening stock).
void CashBookRowGrow(Db& db, const CashBookRow& added);

bool AccountExists(Db& db, const QString& name);
// Creates the cash account "现金" when it is missing.
void EnsureCashAccount(Db& db);
// Moves the account's totals by a: money in sr += a, amount += a; money out zc += a,
// amount -= a. Throws MoneyError when no account has that (trimmed) name.
void ApplyAccountMovement(Db& db, const QString& account, Money a, Direction direction);
// Money paid out before the books began (opening stock): zc += a and qcje += a, so the
// balance (amount) stays. Throws MoneyError when no account has that (trimmed) name.
void ApplyOpeningPayment(Db& db, const QString& account, Money a);
// Every account's figures in whole cents where an earlier release left a rest of a fraction
// of a cent (its sums of doubles read 118.46999999999966 for 118.47; a payment typed to half a
// cent): qcje, sr and zc each as the account list shows it, and the balance amount as its
// parts make it (qcje + sr - zc, and what it differed from them by, to the cent); the
// movements above keep them so from then on. Returns how many accounts changed. The named
// migration "account-balances-in-whole-cents".
int AccountsToWholeCents(Db& db);

bool PartnerExists(Db& db, qint64 companyid);
// Adds to the partner's totals of one side: total (amountyf / amountys), settled (yfyjs /
// ysyjs) and open (yfwjs / yswjs). A posting moves all three, a settlement the settled and
// open pair, a voucher the total and settled pair. Throws MoneyError when the partner is gone.
void MovePartnerTotals(Db& db, qint64 companyid, Side side, Money total, Money settled, Money open);

// An open bill: the unpaid rest of a posted document.
struct OpenBill {
    qint64 id = 0;  // row of t_yfjs_detail / t_ysjs_detail
    QString ywlx;
    qint64 bseqid = 0;
    qint64 companyid = 0;
    QString companyinfo;
    Money amount;
    Money yhje;
    Money yjs;
    Money wjs;
    QString fsrq;
    QString bz;
};
// Appends the bill to its side's table; returns its row id.
qint64 AppendOpenBill(Db& db, Side side, const OpenBill& bill);
std::optional<OpenBill> LoadOpenBill(Db& db, Side side, qint64 id);

// Books a against the open bill: a bill whose wjs is above zero has yjs += a, wjs -= a and
// the partner's settled total rises, its open total falls; a bill at or below zero (returns,
// other stock-out, a price adjustment downwards) the other way round. The document header
// of the bill's number moves its yjs and wjs the same way. Returns the bill as it now is.
// A bill whose partner is gone (deleted by an older release) still settles, without the
// partner's totals. Throws MoneyError when the bill no longer exists.
OpenBill SettleOpenBill(Db& db, Side side, qint64 id, Money a);
// Deletes the bill when nothing of it is open any more (wjs 0); the last step of a
// settlement, after its ledger, cash-book and account rows. Returns whether it was deleted.
bool DropSettledOpenBill(Db& db, Side side, qint64 id);

// The column moved by whole cents and kept at the double nearest its cents, whatever the
// doubles' own sum would be (the sum as the grids show it, shown(), core/data/billsums.h).
QString CentsAdded(const QString& column, const QString& param);

}  // namespace syt::posting
