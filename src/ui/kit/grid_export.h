#pragma once
// Export of a whole grid to Excel (.xlsx), XML, text and HTML files, which a spreadsheet reads
// as the grid shows them: in the workbook a figure is a number rounded as its column shows it
// (so that the sheet's own sum of a column is the total row under it), a date a date, the rest
// text, a group footer's sums too; in the text file and the page a text that a spreadsheet would take for a number, a
// date or a formula ("00123", "+8613800138000", "=1+2") is marked as text (the text file
// writes it as the formula ="00123", whose value is the text itself: nothing a cell holds runs);
// the page's totals row is the table's last row.

#include "core/util/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

class QWidget;

namespace syt::ui {

class Grid;

// What a grid shows, in on-screen column order: captions, every row (display texts and
// stored values) and the footer (empty lists: no footer).
struct ExportTable {
    QStringList captions;
    QStringList formats;  // the columns' patterns (numbers or dates)
    QVector<int> widths;
    QVector<QStringList> texts;
    QVector<QVector<QVariant>> values;
    // Per row, whether it is a group footer. Its sums are written as the figures it shows but
    // as text (right-aligned where the format aligns), so that a spreadsheet's own sum of a
    // column, which passes text by, is the total row and not twice it; missing: a row.
    QVector<bool> groupFooters;
    QStringList footer;
    QVector<QVariant> footerValues;  // the counts and sums behind the footer texts
    QStringList footerFormats;       // their patterns ("记录:0", "0.00")
};

enum class ExportFormat { Unsupported, Xlsx, Xml, Text, Html };

// By the file name's extension in upper case: .XLSX, .XML, .TXT, .HTML.
ExportFormat ExportFormatOf(const QString& fileName);

class ExportError : public Error {
public:
    using Error::Error;
};

// Excel keeps at most this many characters in a cell.
constexpr int ExcelCellMaxChars = 32767;

// What the user should hear about a finished export: the cells that Excel could not hold
// whole and that were cut at ExcelCellMaxChars, as "第3行“备注”" (rows numbered as the
// grid numbers them; "标题行", "合计行").
struct ExportNotes {
    QStringList truncatedCells;
};

// Writes the table; the file appears only when complete (an existing file is replaced
// then). Throws ExportError.
ExportNotes WriteExport(const ExportTable& table, const QString& fileName, ExportFormat format);

// The export button of list and report screens: asks for the file (starting in
// [CONFIG] DAOCHULUJING), then writes every row of the grid in the format its
// extension names, or says "不支持的导出格式"; afterwards it names the cells it had to cut.
// A grid of more than ExportRowsPerStep rows is written that many rows at a time, the window
// closed to input but repainting between them and the wait window counting the rows
// (RunInSteps), the file then completed beside the window (RunBesideWindow).
void ExportGridWithDialog(Grid& grid, QWidget* parent = nullptr);
constexpr int ExportRowsPerStep = 2000;

// The dialog's filter.
QString ExportFilter();

}  // namespace syt::ui
