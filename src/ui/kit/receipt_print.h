#pragma once
// The text receipt on its way out, after a retail posting's commit: for each output the
// settings row switches on, output.txt is written in that output's layout; the port output
// copies it to the receipt port (SendFileToReceiptPort), the printer output prints its lines
// as plain text on the current text printer (devices::CurrentTextPrinter, else the default
// printer). A failure of one output never stops the other; the failures come back in words
// for the caller to report, as the sale stands, and each goes whole to the error log.
//
//     const QStringList failed = PrintTextReceipt(db, [&](const pos::ReceiptSettings& s, pos::ReceiptOutput o) {
//         return pos::SaleReceipt(db, s, o, figures);
//     });

#include "core/pos/receipt.h"
#include "devices/printer.h"

#include <QStringList>
#include <functional>

namespace syt::ui {

using ReceiptBodyOf = std::function<pos::ReceiptBody(const pos::ReceiptSettings&, pos::ReceiptOutput)>;

// Empty when every output switched on printed (or none is switched on, or the settings
// row is missing).
QStringList PrintTextReceipt(Db& db, const ReceiptBodyOf& body);

// Prints GBK lines as plain text on a printer of the print system (or into its PDF file).
// Throws Error when no printer can be used.
void PrintTextLines(const QList<QByteArray>& lines, const devices::TextPrinterChoice& printer);

}  // namespace syt::ui
