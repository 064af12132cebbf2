#pragma once
// Opening stock (期初入库): goods already on the shelves when they are first entered, booked
// with the new goods record as a purchase paid in full from the pseudo supplier "期初新增".
// All opening stock of one business date goes into one document (remark "期初库存") that
// grows by a line per goods; its one settlement row and cash-book row ("期初货款", paid from
// "现金") grow with it.
//
// The cash account takes the payment into its opening balance: qcje += A and zc += A, so its
// balance (amount = qcje + sr - zc) is unchanged: stock already paid for before the shop
// started with the books did not leave today's cash.

#include "core/data/db.h"

#include <QString>

namespace syt::documents {

// The pseudo supplier of opening stock and its class (made by EnsureFixedPartner).
inline QString OpeningPartnerName() { return QStringLiteral("期初新增"); }
inline QString OpeningDocumentRemark() { return QStringLiteral("期初库存"); }

// The editor's boxes the booking reads, as typed.
struct OpeningStockEntry {
    QString cost;         // 初始进价 P; "" is 0
    QString quantity;     // 库存数量 Q; "" is 0
    QString warehouse;    // 存放仓库 W
    QString goodsRemark;  // 备注: the goods' remark, also on the line and the settlement row
    QString maker;        // 厂家/产地: the remark of the cash-book row
};

// Books the opening stock of the goods just saved, inside the save's transaction: stock
// rows of the goods and the warehouse at P, Q and A = Round6(P x Q), statistics (totalqc /
// amountqc), the payable of "期初新增" raised and settled by A, and the cash account. A
// quantity of 0 books the stock rows (at 0) but no document, cost record or money row.
// Throws InputRefusal for a box that is no number or a warehouse that does not exist or is a
// group of the tree (the save rolls back). The rows come from today's posting frame; the
// day's document, once written, grows through BillHeaderGrow, SettlementRowGrow and
// CashBookRowGrow.
void BookOpeningStock(Db& db, int goodsid, const OpeningStockEntry& entry);

// Makes the goods editor's save of modes 4 and 5 book through BookOpeningStock (the
// editor's 初始进价, 库存数量, 存放仓库, 备注 and 厂家/产地 boxes). The program installs it
// at start; tests that save opening stock install it too.
void InstallOpeningStockBooker();

}  // namespace syt::documents
