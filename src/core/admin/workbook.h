#pragma once
// Reading one sheet of a workbook, row by row: Excel 97-2003 (.xls, through FreeXL) and
// Office Open XML (.xlsx, through libzip and Qt's XML stream reader). The format is told by
// the file's content, not its name. Nothing here knows what the rows mean.

#include "core/util/error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace syt::admin {

// Why a workbook could not be read; the text names the file or sheet for the user.
class WorkbookError : public Error {
public:
    using Error::Error;
};

struct Cell {
    enum Kind { Empty, Number, Text, Date, Bool, ErrorValue };
    Kind kind = Empty;
    double number = 0;  // Number; Bool 1 or 0
    QString text;       // Text; ErrorValue: the code ("#DIV/0!")
    QDateTime date;     // Date (a date alone at 00:00:00)

    // No value, or only blanks.
    bool blank() const;
};

// One row: its number as the sheet shows it (1 is the first) and its cells by column
// (0 is column A); a row without cells is blank.
using RowVisitor = std::function<void(int rowNumber, const QVector<Cell>& cells)>;

enum class WorkbookFormat { Unknown, Xls, Xlsx };
// By the first bytes of the file; Unknown also when it cannot be opened.
WorkbookFormat DetectWorkbookFormat(const QString& path);

// The names of the workbook's sheets in their order. Throws WorkbookError.
QStringList WorkbookSheetNames(const QString& path);

// Visits every row of the sheet named sheet (blanks around the name and letter case are
// ignored) from row 1 to the last row that holds a value, blank rows between included.
// A formula cell gives the result the workbook stored with it (none: empty). Throws
// WorkbookError when the file is missing, is no workbook, is damaged or lacks the sheet;
// whatever the visitor throws passes through.
void ReadWorkbookSheet(const QString& path, const QString& sheet, const RowVisitor& visit);

// The day of a spreadsheet serial number (days since 1899-12-30, or since 1904-01-01 in
// workbooks of the 1904 system; Excel's day 60 is the 1900-02-29 that never was). Invalid
// when the number lies outside the years 1900 to 9999.
QDateTime SerialToDateTime(double serial, bool date1904 = false);

}  // namespace syt::admin
