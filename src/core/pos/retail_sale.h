#pragma once
// The retail posting (零售出库): the till's whole cart becomes one document in one
// transaction through the posting engine: stock out of each line's warehouse at its
// moving average cost, the retail statistics and margin, one document line per cart line,
// the header with the payment split, the member's visits, points, wallet and log row, and
// the emptied cart. Nothing of a device happens here: the drawer, the display, the voice
// and the receipt follow the commit, from the screen, and their failures never undo a sale.
//
//     if (const auto r = CheckTender(db, tender, card)) { refuse; }
//     const PostedRetailSale p = PostRetailSale(db, entry);   // throws: "零售失败", rolled back

#include "core/data/db.h"
#include "core/pos/cart.h"
#include "core/pos/settlement.h"
#include "core/posting/posting.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace syt::pos {

// What the till and its settlement dialog hand to the posting.
struct RetailSaleEntry {
    QString card;         // 卡号 (blank: no member)
    QString salesperson;  // 销售员, found by name (0 when blank or unknown)
    QDate businessDate;   // 发生日期; invalid: today
    QString remark;       // 摘要
    Tender tender;        // the dialog's figures
    // The cart as the till showed it and the dialog totalled it: the posting refuses a cart
    // that changed since. None: nothing showed it (tests, drivers).
    std::optional<posting::ShownLines> shown;
};

struct PostedRetailSale {
    qint64 bseqid = 0;               // 0: the cart was empty and nothing happened
    double billSum = 0;              // s, the header's amount
    std::optional<double> points;    // the header's jfamount
    QDateTime czrq;                  // the entry time of every row
    bool member = false;             // the card's member took the sale
};

// Posts this till's cart as it is in t_sale. Refuses (posting::Refusal, nothing written) a
// whole-order discount outside 1 to 100 (Discount), a cart that is not the one shown and a
// line entered in pieces of a box whose goods has no conversion any more (Lines, naming the
// line, and one picked from a warehouse that has become a group: FindCartLineInGroup), and
// tender figures CheckTenderFigures refuses: no number, a fraction of a cent, a write-off
// outside 0 to the due, too little cash, a card part above what is due (InputRefusal). A cart
// below zero (a return or an exchange at the till) is paid back in cash. Throws on any other
// failure; the transaction is then rolled back and the cart, the stock and the member are as
// before.
PostedRetailSale PostRetailSale(Db& db, const RetailSaleEntry& entry);
QString DiscountRefusalText();  // "整单折扣必须在1到100之间，请重新输入"
// The first cart line picked from a warehouse that has become a group since (a warehouse
// added under it where it could not take the line along): its row in the cart (from 1) and
// what the cashier does about it. One statement. The posting refuses such a line (Lines).
struct CartLineInGroup {
    int row = 0;
    QString message;
};
std::optional<CartLineInGroup> FindCartLineInGroup(Db& db, const QVector<CartLine>& cart);
// A dialog whose 应收 or 找零 is not what its discount and tenders give (Discount).
QString SettledFiguresChangedText();

// The walk-in partner "散客" of the retail postings (class "销售商" under "全部"), created
// with what it needs when missing. Inside the posting's transaction.
qint64 EnsureWalkInPartner(Db& db);
QString WalkInPartnerName();  // "散客"

// The failure text of the posting.
QString RetailSaleFailureText();  // "零售失败"
// What the till says when the answer to a sale's commit was lost (reason: FailureReason of
// it): the failure, and where the cashier sees whether the sale was saved.
QString RetailSaleUncertainText(const QString& reason);

}  // namespace syt::pos
