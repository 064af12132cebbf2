#pragma once
// Transfer between warehouses (移库调拨, t_store_yd): each line takes its quantity out of
// its source warehouse at that warehouse's average cost and puts the same quantity and
// value into the destination. The goods' stock, statistics and running counters do not
// move. A posting writes two documents against the pseudo partner "临时往来单位": the
// move-out "异动移出" numbered N (negative lines) and the move-in "异动移入" numbered N + 1,
// both settled (yjs = amount, wjs 0).

#include "core/masterdata/codetree.h"
#include "core/posting/posting.h"

namespace syt::stock {

struct TransferEntry {
    QString source;   // 调出仓库: the warehouse of lines whose own warehouse is not known
    QString target;   // 调入仓库
    QString handler;  // 经办人
    QDate date;       // invalid: today
    std::optional<posting::ShownLines> shown;  // the lines as the screen showed them
};

struct TransferPosted {
    qint64 moveOut = 0;  // N, 0 when the work table was empty (nothing happened)
    qint64 moveIn = 0;   // N + 1
};

// Checks, in order: 调入仓库 a known warehouse and no group of the tree, 调出仓库 not the same,
// the handler, a known warehouse for every line (its own, or 调出仓库 when its own is gone; an
// empty 调出仓库 is fine while no line needs it; a group is fine, so that stock booked into
// one can leave it), at least one line whose goods record exists, and no line that moves
// nothing (quantity 0 and no value, naming the line) (posting::Refusal). Lines whose goods
// record is gone are skipped. A line that takes all the pieces a group's row holds takes all
// its value with them (0 pieces: the value alone), so that a group is left empty, and the
// emptied row goes. Empties the work table in the same transaction.
TransferPosted PostTransfer(Db& db, const TransferEntry& entry, const posting::LineProgress& progress = {});

// Moves all the stock the warehouse `from` holds (StockHeldBy: every row with a quantity or a
// value of a cent) into `to` as one transfer written as PostTransfer writes it, dated today
// with the operator as handler: each row's whole quantity and value, at its cost, so that the
// goods' stock and average do not change. The emptied rows of `from` are deleted. Inside the
// caller's transaction; returns the documents, none when `from` held nothing.
TransferPosted MoveAllStock(Db& db, const QString& from, const QString& to);

// Adds the warehouse `name` under `parent` (AddCodeNode, which points the parent's open lines,
// the tills' carts and held bills among them, to the new warehouse) and, where the parent is
// a warehouse that holds stock (which would be left in a group), moves that stock into the
// new warehouse by MoveAllStock: one transaction, the add, the lines and the transfer or
// nothing.
CodeEditResult AddWarehouseTakingStock(Db& db, const QString& name, const QString& parent, const QString& remark);

// The pseudo partner of transfers, created (with its class "期初新增" under "全部") when
// missing. Runs inside the caller's transaction; returns its companyid.
qint64 EnsureTransferPartner(Db& db);
QString TransferPartnerName();  // "临时往来单位"

}  // namespace syt::stock
