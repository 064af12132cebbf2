#pragma once
// The register's reprint of a retail bill (零售出库, 零售退回) as the till's text receipt
// (core/pos/receipt.h), built from the stored document: its business date without a time,
// its lines, its total (退款 for a return), for a sale its discount, allowance, cash and
// change as stored, the member line with today's points, the operator given by the caller
// (the one logged in now) and the document's own number.
//
//     PrintTextReceipt(db, [&](const pos::ReceiptSettings& s, pos::ReceiptOutput o) {
//         return RetailReprint(db, s, bseqid, QStringLiteral("操作员:") + Session::current().name);
//     });

#include "core/pos/receipt.h"

namespace syt::pos {

// The receipt body of the stored retail bill bseqid. Throws Error when there is no such bill.
// The layout centres the firm name by the output; the body is the same on both.
ReceiptBody RetailReprint(Db& db, const ReceiptSettings& s, qint64 bseqid, const QString& operatorCaption);

}  // namespace syt::pos
