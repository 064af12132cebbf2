#pragma once
// Printing through report templates, for every screen:
//
//   the report template pair of a report or list screen (its print menu):
//       AddReportTemplateMenu(pm1, "采购排行", [this] { return GridRows(*cxgrd1); }, this);
//     or by hand:
//       DesignReportTemplate("采购排行", GridRows(*cxgrd1), this);   // "<采购排行>设计"
//       PrintReportTemplate("采购排行", GridRows(*cxgrd1), this);    // "<采购排行>打印"
//
//   a posted document (after the commit), by its template name:
//       PrintDocument(db, "购进入库", bseqid, this);
//
// Templates live in prints/<name>.frf in the program folder. A missing file gives an empty
// report; a file that cannot be read is reported and nothing is printed. Printing follows
// the print-or-preview switch of config.ini, [PRINTS] PRINTS (default true, also when the
// file is missing): true shows the print dialog, false the preview.

#include "core/printing/data.h"
#include "core/printing/layout.h"

#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QAction;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace syt {
class Db;
}

namespace syt::ui {

class Grid;

// The switch [PRINTS] PRINTS: true prints through the dialog, false previews.
bool PrintOrPreviewSwitch();

// Every row of a grid in its current order with every field it holds (not only the
// visible columns), as a snapshot: the grid and its focused row are not touched.
printing::ReportData GridRows(const Grid& grid);

// Named values every template may print: title (the template name unless given) and
// firm (the shop's firm name, pos::ShopFirmName); values given win.
printing::ReportValues StandardReportValues(const QString& name, const printing::ReportValues& given = {});

// "<X>设计": the designer over prints/X.frf with these rows, modal (through OpenModal).
void DesignReportTemplate(const QString& name, const printing::ReportData& rows, QWidget* parent = nullptr,
                          const printing::ReportValues& values = {});

// "<X>打印": prints through the dialog or opens the preview. Returns false when nothing
// was printed or shown (unreadable template, cancelled dialog).
bool PrintReportTemplate(const QString& name, const printing::ReportData& rows, QWidget* parent = nullptr,
                         const printing::ReportValues& values = {});

// A posted document: the lines of t_detail with this number through prints/<name>.frf,
// name being the template of the document kind (its ywlx, but "库存盈亏" for "盘点盈亏"),
// with the header's values (printing::DocumentPrintValues: ck, zy, hjje, jsje, yhje, wjs, czy).
// No lines: nothing happens. Returns whether something was printed or shown.
bool PrintDocument(Db& db, const QString& name, qint64 bseqid, QWidget* parent = nullptr);

// The pair on a print menu: "<X>设计" (objectName designName), a separator, "<X>打印"
// (objectName printName). rows is called when an entry is chosen. fileName: the template
// when it differs from the caption's X (the menu "<日销售统计汇总>" prints 日统计汇总.frf).
void AddReportTemplateMenu(QMenu* menu, const QString& name, std::function<printing::ReportData()> rows,
                           QWidget* parent, const QString& designName = QStringLiteral("N1"),
                           const QString& printName = QStringLiteral("N3"), const QString& fileName = QString());
// The same with named values for the template (what the rows cover, say), asked for
// together with the rows.
void AddReportTemplateMenu(QMenu* menu, const QString& name, std::function<printing::ReportData()> rows,
                           std::function<printing::ReportValues()> values, QWidget* parent,
                           const QString& designName = QStringLiteral("N1"),
                           const QString& printName = QStringLiteral("N3"), const QString& fileName = QString());

// Loads prints/<name>.frf: true with the template (empty when the file is missing);
// false after telling the user why it cannot be read.
bool LoadReportTemplate(const QString& name, printing::ReportTemplate* report, QWidget* parent = nullptr);

// Shows the print dialog for a laid-out report and prints what it confirms (copies, page
// ranges). Returns false when cancelled or when nothing could be printed.
bool PrintWithDialog(const printing::LaidOutReport& laid, QWidget* parent = nullptr);

// The print dialog for a printer (the hook below in tests): true when confirmed. maxPage > 0
// offers the pages 1..maxPage to choose from.
// A printer whose output file is the open database is refused with a message.
bool RunPrintDialog(QPrinter& printer, QWidget* parent = nullptr, int maxPage = 0);
// The dialog RunPrintDialog shows (collate, page size, print to file; the pages when maxPage > 0).
std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, QWidget* parent = nullptr, int maxPage = 0);

// Tests: receives the printer instead of the print dialog; returns whether to print.
// The printer is set to the report's paper; a hook may send it to a PDF file.
using PrintDialogHook = std::function<bool(QPrinter&)>;
PrintDialogHook SetPrintDialogHook(PrintDialogHook hook);

}  // namespace syt::ui
