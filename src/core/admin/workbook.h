#pragma once
// Reading one sheet of a workbook, row by row: Excel 97-2003 (.xls, through FreeXL, and the
// workbook's own records for what FreeXL does not read: core/admin/xlsrecords.h) and Office
// Open XML (.xlsx, through libzip and Qt's XML stream reader). The format is told by the
// file's content, not its name. Nothing here knows what the rows mean.

#include "core/util/error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

namespace syt::admin {

// Why a workbook could not be read; the text names the file or sheet for the user.
class WorkbookError : public Error {
public:
    using Error::Error;
};

struct Cell {
    // NoResult: a formula the workbook stored without its result, as some writers leave it.
    enum Kind { Empty, Number, Text, Date, Bool, ErrorValue, NoResult };
    Kind kind = Empty;
    double number = 0;  // Number; Bool 1 or 0
    QString text;       // Text; ErrorValue: the code ("#DIV/0!")
    QDateTime date;     // Date (a date alone at 00:00:00)

    // No value, or only blanks.
    bool blank() const;
};

// A cell of a row and its column (0 is column A).
struct RowCell {
    int column = 0;
    Cell cell;
};

// One row: its number as the sheet shows it (1 is the first) and the cells that hold
// something, in column order; a row without cells is blank.
using RowVisitor = std::function<void(int rowNumber, const QVector<RowCell>& cells)>;

// Cells merged into one: rows as the sheet shows them (1 is the first), columns from 0, both
// ends included. The value stands in the first row and column; the sheet shows it over the
// whole range, and the cells it covers give nothing.
struct MergedRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};
using MergeVisitor = std::function<void(const MergedRange&)>;

// Bounds of one read, far beyond any shop's sheet, so that a hostile or broken workbook is
// refused early instead of taking the machine's memory and minutes of time.
struct WorkbookLimits {
    int rows = 200000;                           // rows with a value below the first row
    qint64 cells = 5000000;                      // cells read, empty ones with a format included
    int cellChars = 32767;                       // characters of one text, as in the spreadsheet programs
    qint64 memory = qint64(300) << 20;           // bytes the read and its caller hold (hold())
    qint64 sheetBytes = qint64(512) << 20;       // the sheet's XML (.xlsx), unpacked
};

// A bound of WorkbookLimits was passed; the text names it.
class WorkbookLimitError : public WorkbookError {
public:
    using WorkbookError::WorkbookError;
};

// The read was cancelled (WorkbookRead::cancel); nothing of it is to be kept.
class ReadCancelled : public Error {
public:
    ReadCancelled();
};

// One read: its bounds, the memory it holds, how far it got, and whether it is to stop. The
// reader runs on one thread; progress() and cancel() may be called from any other.
class WorkbookRead {
public:
    explicit WorkbookRead(const WorkbookLimits& limits = {}) : m_limits(limits) {}
    const WorkbookLimits& limits() const { return m_limits; }

    // Counts bytes the read keeps until it ends; throws WorkbookLimitError past the bound.
    void hold(qint64 bytes);
    qint64 held() const { return m_held; }

    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    // Throws ReadCancelled once cancel() was called.
    void checkCancelled() const;

    // How far the reader got, 0 to 100.
    int progress() const { return m_percent; }
    void setProgress(qint64 done, qint64 total);

private:
    WorkbookLimits m_limits;
    qint64 m_held = 0;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_percent{0};
};

enum class WorkbookFormat { Unknown, Xls, Xlsx };
// By the first bytes of the file; Unknown also when it cannot be opened.
WorkbookFormat DetectWorkbookFormat(const QString& path);

// The names of the workbook's sheets in their order. Throws WorkbookError.
QStringList WorkbookSheetNames(const QString& path);

// Visits every row of the sheet named sheet (blanks around the name and letter case are
// ignored) from row 1 to the last row that holds a value, blank rows between included,
// then each merged range of the sheet with merged. A formula cell gives the result the
// workbook stored with it (NoResult when it stored none), boolean and error cells their
// own kinds, in .xls and .xlsx alike; a merged range counts against the bound of cells
// with every cell it covers. Throws WorkbookError when the file is missing, is no workbook,
// is damaged or lacks the sheet, or is an .xls of Excel 95 or older with formula, boolean
// or error cells (they cannot be read there); WorkbookLimitError past a bound of read,
// ReadCancelled when read was cancelled; whatever a visitor throws passes through.
void ReadWorkbookSheet(const QString& path, const QString& sheet, const RowVisitor& visit, WorkbookRead& read,
                       const MergeVisitor& merged = {});

// The day of a spreadsheet serial number (days since 1899-12-30, or since 1904-01-01 in
// workbooks of the 1904 system; Excel's day 60 is the 1900-02-29 that never was). Invalid
// when the number lies outside the years 1900 to 9999.
QDateTime SerialToDateTime(double serial, bool date1904 = false);

}  // namespace syt::admin
