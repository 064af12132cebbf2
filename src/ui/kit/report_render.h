#pragma once
// Draws laid-out reports with QPainter: on a printer, into a PDF file, into page images
// for the preview. Text is measured with the real fonts at print resolution without
// hinting, so what the layout wrapped is what the painter draws.

#include "core/printing/layout.h"
#include "core/util/clock.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPageLayout>

class QPainter;
class QPrinter;

namespace syt::ui {

QFont ReportFont(const printing::FontSpec& spec);

class QtTextMeasurer : public printing::TextMeasurer {
public:
    QtTextMeasurer();
    QStringList lines(const QString& text, const printing::FontSpec& font, double widthMm, bool wordWrap) override;
    double lineHeight(const printing::FontSpec& font) override;

private:
    struct Metrics;
    Metrics& metrics(const printing::FontSpec& font);
    QHash<QString, std::shared_ptr<Metrics>> m_cache;
    QImage m_device;
};

// Lays out with QtTextMeasurer.
printing::LaidOutReport LayoutWithFonts(const printing::ReportTemplate& report, const printing::ReportData& data,
                                      const printing::ReportValues& values,
                                      const QDateTime& now = Now());

// The paper of a template: size, orientation, no margins (the layout keeps its own).
QPageLayout ReportPageLayout(const printing::PageSetup& page);

// Paints one page with its top-left corner at the painter's origin, at the device's
// resolution.
void PaintReportPage(QPainter& painter, const printing::LaidOutReport& laid, int page);

// A page as an image at dpi dots per inch, on white.
QImage RenderReportPage(const printing::LaidOutReport& laid, int page, double dpi);

// Writes every page to a PDF file; false with *error (Chinese) when it cannot.
bool WriteReportPdf(const printing::LaidOutReport& laid, const QString& path, QString* error = nullptr);

// Prints the given pages (0-based; empty: every page) on a printer that has been set up,
// copies included when the printer cannot make them itself. The printer's paper stays as
// it was set up; pages of another size are scaled to fit it. False when nothing could be
// printed.
bool PrintReportPages(QPrinter& printer, const printing::LaidOutReport& laid, const QList<int>& pages = {});

}  // namespace syt::ui
