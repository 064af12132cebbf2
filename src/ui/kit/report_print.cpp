/*
 * Connects screens to report templates: a template named by the caller is loaded from its file,
 * laid out with the rows and the standard named values, and then either printed through the print
 * dialog or shown in the preview, as the config switch decides. PrintReportTemplate loads the
 * template, then printOrPreview lays it out and chooses the path; PrintWithDialog turns the
 * dialog's page choice into the page list for PrintReportPages. The only shared state is the
 * dialog hook, a function-local static that RunPrintDialog consults before any real dialog and
 * SetPrintDialogHook swaps. Menu entries keep the row and value callbacks and call them only when
 * an entry is chosen, so each choice takes a fresh snapshot.
 */
#include "ui/kit/report_print.h"

#include "core/data/db.h"
#include "core/data/dbfiles.h"
#include "core/data/inifile.h"
#include "core/pos/possettings.h"
#include "core/printing/document.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/designer/report_designer.h"
#include "ui/kit/report_preview.h"
#include "ui/kit/report_render.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>

namespace syt::ui {

using namespace syt::printing;

namespace {

// A function-local static exists from its first use whatever the initialisation order; an empty
// function means no hook is set.
PrintDialogHook& dialogHook()
{
    static PrintDialogHook h;
    return h;
}

QString caption()
{
    return QStringLiteral("温馨提示");
}

void warn(const QString& text, QWidget* parent)
{
    Msg(text, caption(), QMessageBox::Warning, QMessageBox::Ok, parent);
}

}  // namespace

bool PrintOrPreviewSwitch()
{
    // A missing config.ini or key keeps the default: print through the dialog.
    return Config().ReadBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true);
}

ReportData GridRows(const Grid& grid)
{
    const GridModel* m = grid.rows();
    // The report takes every field of the model, and each row copies its values in model order; an
    // empty grid gives a report with fields and no rows.
    ReportData d(m->fields());
    for (int r = 0; r < m->rowCount(); ++r)
        d.addRow(QVariantList(m->rowValues(r).begin(), m->rowValues(r).end()));
    return d;
}

ReportValues StandardReportValues(const QString& name, const ReportValues& given)
{
    // The defaults fill only keys the copy lacks, so a caller's title or firm is kept; given only
    // a title, just firm is added.
    ReportValues v = given;
    if (!v.contains(QStringLiteral("title")))
        v.insert(QStringLiteral("title"), name);
    if (!v.contains(QStringLiteral("firm")))
        v.insert(QStringLiteral("firm"), pos::ShopFirmName(Db::main()));
    return v;
}

bool LoadReportTemplate(const QString& name, ReportTemplate* report, QWidget* parent)
{
    QString error;
    // A readable file fills the template. A missing file yields a fresh template titled with the
    // name and still counts as success. A corrupt file falls through to the warning, which shows
    // the loader's error text.
    switch (LoadTemplateFile(TemplatePath(name), report, &error)) {
    case LoadStatus::Ok:
        return true;
    case LoadStatus::Missing:
        *report = ReportTemplate();
        report->title = name;
        return true;
    case LoadStatus::Corrupt:
        break;
    }
    warn(error, parent);
    return false;
}

void DesignReportTemplate(const QString& name, const ReportData& rows, QWidget* parent, const ReportValues& values)
{
    ReportTemplate t;
    bool keepOld = false;
    if (!LoadReportTemplate(name, &t, parent)) {
        // The message said why; the designer starts empty and keeps the old file aside.
        t = ReportTemplate();
        t.title = name;
        keepOld = true;
        ShowMessage(QStringLiteral("将打开空白报表；保存时原文件改名为“%1.frf.bak”保留。").arg(name), parent);
    }
    // The designer gets the file path rather than the name, so saving writes back to the same
    // template file that was loaded.
    ReportDesigner d(TemplatePath(name), std::move(t), rows, StandardReportValues(name, values), parent);
    d.setKeepOldFileOnSave(keepOld);
    OpenModal(d);
}

std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, QWidget* parent, int maxPage)
{
    auto dlg = std::make_unique<QPrintDialog>(&printer, parent);
    dlg->setWindowTitle(QStringLiteral("打印"));
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize;
    // The range is offered only for a known page count; setMinMax bounds what the user can enter,
    // e.g. 1..3 for a three-page report.
    if (maxPage > 0) {
        dlg->setMinMax(1, maxPage);
        options |= QAbstractPrintDialog::PrintPageRange;
    }
    dlg->setOptions(options);
    return dlg;
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent, int maxPage)
{
    bool confirmed = false;
    // The hook wins over any real dialog. Under the offscreen platform with no hook, no one could
    // confirm a dialog, so the function returns false without showing one.
    if (dialogHook()) {
        confirmed = dialogHook()(printer);
    } else if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qWarning("print dialog without a hook: nothing printed");
        return false;
    } else {
        confirmed = MakePrintDialog(printer, parent, maxPage)->exec() == QDialog::Accepted;
    }
    // Printing into the database file would overwrite it under SQLite.
    if (confirmed && printer.outputFormat() == QPrinter::PdfFormat && IsDatabaseFile(Db::main(), printer.outputFileName())) {
        warn(QStringLiteral("“%1”是正在使用的数据库文件，不能打印到这个文件，请另选文件。")
                 .arg(QFileInfo(printer.outputFileName()).fileName()),
             parent);
        return false;
    }
    return confirmed;
}

bool PrintWithDialog(const LaidOutReport& laid, QWidget* parent)
{
    // No report or no pages returns false before a printer is set up, so the dialog never opens
    // for an empty layout.
    if (!laid.report || laid.pageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(ReportPageLayout(laid.report->page));
    printer.setDocName(laid.report->title);
    // From/to start at the whole report, 1..pageCount, so the dialog opens with every page
    // selected.
    printer.setFromTo(1, laid.pageCount());
    if (!RunPrintDialog(printer, parent, laid.pageCount()))
        return false;
    QList<int> pages;
    // Dialog ranges are 1-based and page indices 0-based: a range 2-3 on a 5-page report gives
    // {1,2}. A range wholly outside the report leaves the list empty and nothing is printed,
    // whereas an empty list passed on means every page.
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty()) {
        for (int p = 1; p <= laid.pageCount(); ++p)
            if (printer.pageRanges().contains(p))
                pages << p - 1;
        if (pages.isEmpty())
            return false;
    }
    if (!PrintReportPages(printer, laid, pages)) {
        warn(QStringLiteral("打印失败，请检查打印机。"), parent);
        return false;
    }
    return true;
}

namespace {

bool printOrPreview(const QString& name, const ReportTemplate& t, const ReportData& rows, const ReportValues& values,
                    QWidget* parent)
{
    // Layout errors are reported before the switch is read, so neither the dialog nor the preview
    // opens for a broken template.
    LaidOutReport laid = LayoutWithFonts(t, rows, StandardReportValues(name, values));
    if (!laid.error.isEmpty()) {
        warn(QStringLiteral("报表模板“%1.frf”无法打印：%2").arg(name, laid.error), parent);
        return false;
    }
    if (PrintOrPreviewSwitch())
        return PrintWithDialog(laid, parent);
    // The layout is moved into the preview for the dialog's life; reaching this point counts as
    // shown, hence true.
    ReportPreview preview(std::move(laid), parent);
    OpenModal(preview);
    return true;
}

}  // namespace

bool PrintReportTemplate(const QString& name, const ReportData& rows, QWidget* parent, const ReportValues& values)
{
    ReportTemplate t;
    if (!LoadReportTemplate(name, &t, parent))
        return false;
    return printOrPreview(name, t, rows, values, parent);
}

bool PrintDocument(Db& db, const QString& name, qint64 bseqid, QWidget* parent)
{
    const ReportData rows = DocumentPrintRows(db, bseqid);
    // A document without lines returns false with no message and before any template is loaded.
    if (rows.rowCount() == 0)
        return false;
    return PrintReportTemplate(name, rows, parent, DocumentPrintValues(db, bseqid));
}

void AddReportTemplateMenu(QMenu* menu, const QString& name, std::function<ReportData()> rows, QWidget* parent,
                           const QString& designName, const QString& printName, const QString& fileName)
{
    AddReportTemplateMenu(menu, name, std::move(rows), nullptr, parent, designName, printName, fileName);
}

void AddReportTemplateMenu(QMenu* menu, const QString& name, std::function<ReportData()> rows,
                           std::function<ReportValues()> values, QWidget* parent, const QString& designName,
                           const QString& printName, const QString& fileName)
{
    // An empty fileName uses the caption name as the template file.
    const QString file = fileName.isEmpty() ? name : fileName;
    auto* design = menu->addAction(QStringLiteral("<%1>设计").arg(name));
    design->setObjectName(designName);
    menu->addSeparator();
    auto* print = menu->addAction(QStringLiteral("<%1>打印").arg(name));
    print->setObjectName(printName);
    // values may be empty (the first overload passes nullptr), so this lambda yields an empty set
    // then; both actions capture the callbacks by value and call them on every trigger.
    auto valuesNow = [values] { return values ? values() : ReportValues(); };
    // The menu is the context object, so both connections end when the menu is destroyed.
    QObject::connect(design, &QAction::triggered, menu,
                     [file, rows, valuesNow, parent] { DesignReportTemplate(file, rows(), parent, valuesNow()); });
    QObject::connect(print, &QAction::triggered, menu,
                     [file, rows, valuesNow, parent] { PrintReportTemplate(file, rows(), parent, valuesNow()); });
}

PrintDialogHook SetPrintDialogHook(PrintDialogHook hook)
{
    // Moving the old hook out before assigning returns it to the caller, who can put it back
    // later.
    PrintDialogHook previous = std::move(dialogHook());
    dialogHook() = std::move(hook);
    return previous;
}

}  // namespace syt::ui
