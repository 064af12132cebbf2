#pragma once
// The text receipt of a retail bill (POS小票): GBK lines for a small receipt printer, one
// layout shared by the till's sale, the retail return and the document register's reprint.
// Widths count GBK bytes, so a Chinese character takes two columns.
//
// Two outputs exist, each switched on in the settings row t_jbsz:
//   ReceiptOutput::Port     BINGKOU: output.txt copied to the receipt port (firm name
//                           centred on 32, date caption "日期:");
//   ReceiptOutput::Printer  USBKOU: the same text printed on the current printer (firm name
//                           centred on 30, the caller's own date caption).
//
// A caller fills a ReceiptBody per output and lays it out:
//
//     const std::optional<ReceiptSettings> s = LoadReceiptSettings(db);   // none: no receipt
//     for (ReceiptOutput o : s->outputs()) {
//         const QList<QByteArray> lines = LayoutReceipt(*s, o, SaleReceipt(db, *s, o, figures));
//         WriteReceiptFile(AppPaths::outputTxt(), lines);     // CR LF after each line
//         ...  // the port: SendFileToReceiptPort; the printer: print the lines as text
//     }
//
// The till's sale fills its body with SaleReceipt (the dialog's figures as shown). A
// return or a reprint builds its own body: the items of the bill (ReceiptItems), its own
// summary lines (made with ReceiptField and ReceiptLine), the member line (MemberLine), the
// operator and the number.

#include "core/data/db.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace syt::pos {

enum class ReceiptOutput { Port, Printer };

// The receipt columns of the settings row.
struct ReceiptSettings {
    QString header1, header2;  // TAITOUONE, TAITOUTWO
    QStringList footers;       // YEWEIONE..YEWEIFOUR
    bool printNumber = false;  // BSEQID
    bool allowance = false;    // ZHERANG: the discount line shows the allowance
    QString feed;              // ZOUZHI: blank lines after the receipt, empty means 2
    bool toPort = false;       // BINGKOU
    bool toPrinter = false;    // USBKOU
    // The outputs switched on, port first.
    QVector<ReceiptOutput> outputs() const;
};
// The first settings row; none when the table is empty (nothing is printed then).
std::optional<ReceiptSettings> LoadReceiptSettings(Db& db);

// One line of the bill as the receipt prints it.
struct ReceiptItem {
    QString company;
    double total = 0;
    double price = 0;
    double amount = 0;
};
// The posted lines of the bill (t_detail), in their order.
QVector<ReceiptItem> ReceiptItems(Db& db, qint64 bseqid);

// What one receipt prints between the settings' header and footer lines.
struct ReceiptBody {
    QString firm;              // centred on 32 (Port) or 30 (Printer)
    QString dateLine;          // "日期:24-03-01 10:15:00"
    QVector<ReceiptItem> items;
    QList<QByteArray> summary; // after the closing rule: totals, payment, member
    QString operatorCaption;   // "操作员:张三", left-aligned in 10
    qint64 bseqid = 0;         // printed when the settings say so
};

// The receipt's lines (GBK, without line ends). An item line is its name (14), quantity (right
// in 2), price ("0.00", right in 6) and amount ("0.0", right in 6) side by side; a value that
// fills its field or is wider keeps one blank from its neighbour before it. Figures too wide
// for the printer's 32 columns beside the name go on a line of their own under it, ending in
// the last column. Every text is printed as ReceiptBytes gives it.
QList<QByteArray> LayoutReceipt(const ReceiptSettings& s, ReceiptOutput output, const ReceiptBody& body);

// Pieces of the layout. GBK bytes of a text, printable characters only: a control character or
// a line or paragraph separator (a line break in a goods name, an ESC the printer would take
// for a command) becomes a blank, a run of them one blank; an invisible formatting character
// (a zero-width space) is left out.
QByteArray ReceiptBytes(const QString& text);
// text right-aligned in width bytes (a longer text whole).
QByteArray ReceiptField(const QString& text, int width);
// text preceded by (width - its length) div 2 blanks.
QByteArray ReceiptCentred(const QString& text, int width);
// The 14-byte name column: padded with blanks; a longer name cut to 14 bytes, or to 13
// bytes and a blank where the cut would split a two-byte character.
QByteArray ReceiptName(const QString& company);
// caption + value right in width + ":" + caption2 + value2 right in width2 ("合计:    12.50:应收:  11.63").
QByteArray ReceiptPair(const QString& caption, const QString& value, int width, const QString& caption2,
                       const QString& value2, int width2);
// "会员:" + name right in 8 + ":积分:" + points right in 7.
QByteArray MemberLine(const QString& name, const QString& points);

// The settlement dialog's figures as it shows them, for the till's receipt.
struct SaleReceiptFigures {
    QString total;     // 合计
    QString due;       // 应收
    QString discount;  // 整单折扣
    QString cash;      // 实收
    QString change;    // 找零
    QString member;    // the till's 会员 box
    QString card;      // the till's 卡号 box
    QString operatorCaption;  // "操作员:" + the operator's name
    QDateTime printed;        // the time on the date line
    qint64 bseqid = 0;
};
// The till's sale: firm name of config.ini, the bill's lines, total and due, discount (with
// the allowance when the settings say so), cash and change, and the member line when the
// till names a member whose card exists (its points after the sale).
ReceiptBody SaleReceipt(Db& db, const ReceiptSettings& s, ReceiptOutput output, const SaleReceiptFigures& f);

// What the return screen shows when its receipt prints.
struct ReturnReceiptFigures {
    QString member;           // the screen's 会员 box: no member line when blank
    QString card;             // its 卡号 box
    QString points;           // its 积分 box: the printer's member line when the card is gone
    QString operatorCaption;  // "操作员:" + the operator's name
    QDateTime printed;        // the time on the date line
    qint64 bseqid = 0;
};
// The retail return: the till's layout with the return's lines as stored (negative), one
// total line ("退货:" with one decimal on the port, "退款:" with six on the printer; the sum
// of the printed amounts) and the member line with the card's points after the return.
ReceiptBody ReturnReceipt(Db& db, ReceiptOutput output, const ReturnReceiptFigures& f);

// Writes the lines to a file, each ended with CR LF. Throws Error when it cannot.
void WriteReceiptFile(const QString& path, const QList<QByteArray>& lines);

}  // namespace syt::pos
