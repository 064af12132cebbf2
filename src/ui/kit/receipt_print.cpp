/*
 * Sends a text receipt to each output the settings enable: PrintTextReceipt loads the settings,
 * lays out the caller's body for each output, writes output.txt and then copies it to the receipt
 * port or prints its lines. PrintTextLines paints the GBK-decoded lines from the top of the page
 * down and starts a new page when the baseline passes the printable height.
 */
#include "ui/kit/receipt_print.h"

#include "core/data/apppaths.h"
#include "core/data/failurelog.h"
#include "core/util/gbk.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace syt::ui {

void PrintTextLines(const QList<QByteArray>& lines, const devices::TextPrinterChoice& choice)
{
    QPrinter printer;
    // An output file wins over a printer name; with neither, QPrinter keeps the default printer.
    if (!choice.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.outputFile);
    } else if (!choice.printerName.isEmpty()) {
        printer.setPrinterName(choice.printerName);
    }
    printer.setDocName(QStringLiteral("POS小票"));
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw Error(QStringLiteral("没有可用的打印机"));
    // A fixed pitch keeps the columns the receipt counts in bytes.
    QFont font(QStringLiteral("WenQuanYi Micro Hei Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(9);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const int lineHeight = metrics.lineSpacing();
    const int bottom = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    int y = metrics.ascent();
    for (const QByteArray& l : lines) {
        // The check comes before each line is drawn, so a line whose baseline would fall below the
        // printable height goes to a new page, where y restarts at the ascent so that the line's
        // top meets the page's top.
        if (y > bottom) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, FromGbk(l));
        y += lineHeight;
    }
    painter.end();
}

QStringList PrintTextReceipt(Db& db, const ReceiptBodyOf& body)
{
    QStringList failed;
    std::optional<pos::ReceiptSettings> settings;
    try {
        settings = pos::LoadReceiptSettings(db);
    } catch (const std::exception& e) {
        // A failed settings read stops everything at once, before any output is tried, and comes
        // back as the only failure text.
        return {ErrorText(e)};
    }
    // No settings row: nothing is printed and the list stays empty.
    if (!settings)
        return failed;
    for (const pos::ReceiptOutput output : settings->outputs()) {
        try {
            const QList<QByteArray> lines = pos::LayoutReceipt(*settings, output, body(*settings, output));
            const QString file = AppPaths::outputTxt();
            if (output == pos::ReceiptOutput::Port) {
                // The copy runs even when the file was written only in part.
                QString written;
                try {
                    pos::WriteReceiptFile(file, lines);
                } catch (const std::exception& e) {
                    written = ErrorText(e);
                }
                // The port gets whatever the file now holds. A failed send throws to the outer
                // catch and is logged; a failed write is only added to the list.
                devices::SendFileToReceiptPort(db, file);
                if (!written.isEmpty())
                    failed << written;
            } else {
                pos::WriteReceiptFile(file, lines);
                PrintTextLines(lines, devices::CurrentTextPrinter());
            }
        } catch (const std::exception& e) {
            // Each output's failure is logged and collected, and the loop goes on with the next
            // output.
            LogFailure(QStringLiteral("小票未打印"), e);
            failed << ErrorText(e);
        }
    }
    return failed;
}

}  // namespace syt::ui
