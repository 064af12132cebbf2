#pragma once
// Held bills (挂单 and 取单): the till parks its cart with the sale's member card, price
// strategy and salesperson in t_sale_gdqd and takes it back later. Each hold has a key of
// its own (gdid, drawn inside the hold's transaction), so two holds in the same second
// stay two bills; each held line keeps its conversion flag hs, so a recalled box line
// still sells its pieces and not hssl times the stock.
//
//     const int held = HoldCart(db, {card, strategy, salesperson, now});   // 0: empty cart
//     Grid: HeldBillListSql(), then HeldBillLinesSql() with :a = the row's gdid
//     const RecalledBill r = RecallHeldBill(db, gdid);   // lines appended to the cart

#include "core/data/db.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace syt::pos {

struct HoldInput {
    QString card;         // 卡号
    QString strategy;     // 价格策略
    QString salesperson;  // 销售员
    QDateTime now;        // hold time, whole seconds
};

// Moves every line of this till's cart to a new held bill and empties the cart, in one
// transaction. Any till can recall the bill.
// Returns the number of lines held; 0 for an empty cart (nothing happens). Throws on
// failure, with nothing changed.
int HoldCart(Db& db, const HoldInput& in);

// One row per held bill: gdid, fssj (hold time), cxyname, jgcl, card; oldest first.
QString HeldBillListSql();
// The lines of the held bill :a (gdid), in the order they were held.
QString HeldBillLinesSql();

// What a recall hands the till's header boxes.
struct RecalledBill {
    int lines = 0;
    QString card;         // the held card ("" when none)
    QString strategy;
    QString salesperson;
    // The member of the card as it is now; none when the card is blank or unknown (the
    // till then empties its member boxes).
    struct MemberBoxes {
        QString member, hydj, card, jf, djzk;
    };
    std::optional<MemberBoxes> member;
};

// Appends the held bill's lines to this till's cart (after the lines already there),
// whichever till held it, removes the bill, and reads its member, in one transaction. A bill
// that is gone recalls nothing (lines 0). Throws on failure, with nothing changed.
RecalledBill RecallHeldBill(Db& db, qint64 gdid);

// Gives the holds of a file written before holds had keys one key per list row (hold
// time, card, strategy, salesperson). Part of the schema upgrade.
void NumberOldHolds(Db& db);

}  // namespace syt::pos
