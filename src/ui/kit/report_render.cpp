/*
 * Turns laid-out reports into painted output and supplies the font measurement the layout relies
 * on. QtTextMeasurer measures on a 1x1 image set to kMeasureDpi, caching metrics per font key and
 * widths per character, and LayoutWithFonts hands it to LayoutReport. PaintReportPage draws one
 * page onto any painter by converting millimetres with the device's logical DPI, so the same
 * drawing serves images, PDF files and printers. RenderReportPage, WriteReportPdf and
 * PrintReportPages each set up their device and call PaintReportPage once per page, while
 * ReportFont and ReportPageLayout map the template's font and paper settings to Qt.
 */
#include "ui/kit/report_render.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace syt::ui {

using namespace syt::printing;

namespace {

// Text is measured as if printed at this resolution.
constexpr double kMeasureDpi = 1200;

// Joins family, size and the three style flags; family F at size 10, bold only, gives "F|10|100".
// It keys the metrics cache and lets PaintReportPage skip setFont while consecutive texts share a
// font.
QString fontKey(const FontSpec& f)
{
    return QStringLiteral("%1|%2|%3%4%5").arg(f.family).arg(f.size).arg(int(f.bold)).arg(int(f.italic)).arg(int(f.underline));
}

// Values outside the switch fall back to left alignment.
Qt::Alignment hAlign(HAlign a)
{
    switch (a) {
    case HAlign::Left: return Qt::AlignLeft;
    case HAlign::Center: return Qt::AlignHCenter;
    case HAlign::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

}  // namespace

QFont ReportFont(const FontSpec& spec)
{
    QFont f(spec.family);
    f.setPointSizeF(spec.size);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Hinting bends widths by resolution; without it widths scale with the device.
    f.setHintingPreference(QFont::PreferNoHinting);
    // PreferOutline asks for outline fonts, which scale with the device instead of using fixed
    // bitmap glyphs.
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// Per-font state: metrics bound to the measuring image and a per-character width cache in
// millimetres, filled as characters are first asked for.
struct QtTextMeasurer::Metrics {
    Metrics(const QFont& f, QPaintDevice* device) : fm(f, device) {}
    QFontMetricsF fm;
    QHash<QChar, double> advance;  // mm
};

QtTextMeasurer::QtTextMeasurer() : m_device(1, 1, QImage::Format_RGB32)
{
    // Dots per metre from dots per inch: 1200 / 0.0254 ≈ 47244.09, rounded to 47244, so metrics
    // built on this image measure at 1200 dpi.
    const int dpm = int(kMeasureDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

QtTextMeasurer::Metrics& QtTextMeasurer::metrics(const FontSpec& font)
{
    const QString key = fontKey(font);
    auto it = m_cache.find(key);
    // Entries are held by shared pointer, so the returned reference points at the Metrics object
    // itself and stays valid when later insertions reorganise the cache.
    if (it == m_cache.end())
        it = m_cache.insert(key, std::make_shared<Metrics>(ReportFont(font), &m_device));
    return *it.value();
}

QStringList QtTextMeasurer::lines(const QString& text, const FontSpec& font, double widthMm, bool wordWrap)
{
    // Without wrapping no widths are needed, so WrapText gets an empty width function.
    if (!wordWrap)
        return WrapText(text, widthMm, false, {});
    Metrics& m = metrics(font);
    // Advances come in dots at 1200 dpi; one dot is 25.4/1200 ≈ 0.0212 mm, so a 48-dot character
    // measures about 1.016 mm.
    constexpr double mmPerDot = 25.4 / kMeasureDpi;
    return WrapText(text, widthMm, true, [&m](QStringView s) {
        // A single character is measured once per font and then read from the cache; longer
        // strings are measured whole on every call.
        if (s.size() == 1) {
            const QChar c = s.front();
            auto it = m.advance.constFind(c);
            if (it != m.advance.constEnd())
                return it.value();
            const double w = m.fm.horizontalAdvance(c) * mmPerDot;
            m.advance.insert(c, w);
            return w;
        }
        return m.fm.horizontalAdvance(s.toString()) * mmPerDot;
    });
}

double QtTextMeasurer::lineHeight(const FontSpec& font)
{
    // Line spacing in dots, converted to millimetres the same way as the advances.
    return metrics(font).fm.lineSpacing() * 25.4 / kMeasureDpi;
}

LaidOutReport LayoutWithFonts(const ReportTemplate& report, const ReportData& data, const ReportValues& values,
                              const QDateTime& now)
{
    // A fresh measurer per call, so its caches last for this one report only.
    QtTextMeasurer m;
    return LayoutReport(report, data, values, m, now);
}

QPageLayout ReportPageLayout(const PageSetup& page)
{
    QPageSize size;
    switch (page.paper) {
    case Paper::A4: size = QPageSize(QPageSize::A4); break;
    case Paper::A5: size = QPageSize(QPageSize::A5); break;
    case Paper::B5: size = QPageSize(QPageSize::B5); break;
    case Paper::Letter: size = QPageSize(QPageSize::Letter); break;
    case Paper::Custom:
        // Custom paper takes the template's millimetre size with ExactMatch, so Qt keeps that size
        // instead of snapping to a nearby standard one.
        size = QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        break;
    }
    // Margins are zero, so page coordinates start at the paper's edge.
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void PaintReportPage(QPainter& painter, const LaidOutReport& laid, int page)
{
    // A page index out of range draws nothing.
    if (page < 0 || page >= laid.pageCount())
        return;
    QPaintDevice* dev = painter.device();
    // Millimetres to device pixels: at 96 dpi one millimetre is 96/25.4 ≈ 3.78 px, at 1200 dpi
    // about 47.24.
    const double sx = dev->logicalDpiX() / 25.4;
    const double sy = dev->logicalDpiY() / 25.4;
    auto toDev = [&](const QRectF& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    auto pen = [&](double widthMm) {
        QPen p(Qt::black);
        // Lines are never thinner than one device pixel, so thin frames stay visible at low
        // resolutions.
        p.setWidthF(std::max(widthMm * sx, 1.0));
        p.setCapStyle(Qt::SquareCap);
        return p;
    };

    // Saving and restoring leaves the caller's painter unchanged; WriteReportPdf and
    // PrintReportPages reuse one painter across all pages.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Key of the font last set on the painter, so setFont runs only when the font changes between
    // objects.
    QString currentFont;
    for (const PlacedObject& p : laid.pages[size_t(page)].objects) {
        const ReportObject& ob = *p.object;
        const QRectF r = toDev(p.rect);
        switch (ob.kind) {
        case ObjectKind::Text: {
            if (!p.lines.isEmpty()) {
                const QString key = fontKey(p.font);
                if (key != currentFont) {
                    painter.setFont(ReportFont(p.font));
                    currentFont = key;
                }
                painter.setPen(Qt::black);
                const Qt::Alignment align = hAlign(ob.halign) | Qt::AlignVCenter;
                const double x = r.x() + TextPadX * sx;
                const double w = r.width() - 2 * TextPadX * sx;
                const double lh = p.lineHeight * sy;
                double y = r.y() + p.textTop * sy;
                // Clipping is set up only when text starts above the box or its lines run past the
                // bottom, with 1e-6 mm for rounding: 3 lines of 5 mm from textTop 1 in a 12 mm box
                // end at 16 mm and are clipped.
                const bool overflow = p.textTop < 0 || p.textTop + p.lines.size() * p.lineHeight > p.rect.height() + 1e-6;
                if (overflow) {
                    painter.save();
                    painter.setClipRect(r, Qt::IntersectClip);
                }
                for (const QString& line : p.lines) {
                    // Lines wholly outside the box are skipped, and empty lines only move y down.
                    if (!line.isEmpty() && y + lh > r.top() && y < r.bottom())
                        painter.drawText(QRectF(x, y, w, lh), int(align | Qt::TextSingleLine), line);
                    y += lh;
                }
                if (overflow)
                    painter.restore();
            }
            if (ob.frame.any()) {
                painter.setPen(pen(ob.frame.width));
                if (ob.frame.left)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (ob.frame.top)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (ob.frame.right)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (ob.frame.bottom)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        }
        case ObjectKind::Line:
            painter.setPen(pen(ob.lineWidth));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Rect:
            painter.setPen(pen(ob.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case ObjectKind::Image: {
            QImage img;
            // The image bytes are decoded on every paint; data that fails to decode draws nothing,
            // though the frame is still drawn.
            if (!ob.image.isEmpty() && img.loadFromData(ob.image)) {
                QRectF target = r;
                if (ob.keepAspect && img.width() > 0 && img.height() > 0) {
                    // With keepAspect the image is scaled into the box and centred: a 200x100
                    // image in a 40x40 box becomes 40x20 placed 10 down from the top.
                    const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2,
                                    s.width(), s.height());
                }
                painter.drawImage(target, img);
            }
            if (ob.frame.any()) {
                painter.setPen(pen(ob.frame.width));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        }
    }
    painter.restore();
}

QImage RenderReportPage(const LaidOutReport& laid, int page, double dpi)
{
    const QSizeF mm = laid.pageSize;
    // Pixel size rounds the millimetres at dpi, at least 1 px; 210 mm at 96 dpi is 793.7, giving
    // 794.
    const QSize px(std::max(1, int(mm.width() * dpi / 25.4 + 0.5)), std::max(1, int(mm.height() * dpi / 25.4 + 0.5)));
    QImage img(px, QImage::Format_RGB32);
    // The image's resolution is set so PaintReportPage, which reads the logical DPI, maps
    // millimetres onto these pixels.
    const int dpm = int(dpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // A Format_RGB32 image starts uninitialised, so the fill gives the white paper.
    img.fill(Qt::white);
    QPainter p(&img);
    PaintReportPage(p, laid, page);
    return img;
}

bool WriteReportPdf(const LaidOutReport& laid, const QString& path, QString* error)
{
    auto fail = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    if (!laid.error.isEmpty())
        return fail(laid.error);
    if (!laid.report || laid.pageCount() == 0)
        return fail(QStringLiteral("报表没有可打印的页"));
    QPdfWriter writer(path);
    // The PDF resolution matches the measuring resolution, so text drawn here has the widths the
    // layout measured.
    writer.setResolution(int(kMeasureDpi));
    writer.setPageLayout(ReportPageLayout(laid.report->page));
    writer.setTitle(laid.report->title);
    writer.setCreator(QStringLiteral("石韵通"));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("无法写入文件“%1”").arg(path));
    for (int i = 0; i < laid.pageCount(); ++i) {
        // newPage only between pages; the first page exists once the painter has begun.
        if (i > 0)
            writer.newPage();
        PaintReportPage(painter, laid, i);
    }
    if (!painter.end())
        return fail(QStringLiteral("无法写入文件“%1”").arg(path));
    return true;
}

bool PrintReportPages(QPrinter& printer, const LaidOutReport& laid, const QList<int>& pages)
{
    if (!laid.report || laid.pageCount() == 0)
        return false;
    QList<int> list;
    for (int p : pages)
        if (p >= 0 && p < laid.pageCount())
            list << p;
    // An empty request means every page; a request holding only out-of-range pages leaves the list
    // empty and returns false.
    if (pages.isEmpty())
        for (int p = 0; p < laid.pageCount(); ++p)
            list << p;
    if (list.isEmpty())
        return false;
    // The paper is the printer's as set up (the print dialog's choice wins over the
    // template's page); each page is scaled to fit that sheet, centred across it.
    printer.setFullPage(true);
    // The sheet in printer pixels and the laid page at the same resolution give a scale that fits
    // both ways: an A4 layout (210x297) on Letter (215.9x279.4) scales by 279.4/297 ≈ 0.941, and
    // smaller layouts scale up.
    const QRectF sheet = printer.pageLayout().fullRectPixels(printer.resolution());
    const double dpmm = printer.resolution() / 25.4;
    const QSizeF laidPx(laid.pageSize.width() * dpmm, laid.pageSize.height() * dpmm);
    double scale = 1;
    if (!laidPx.isEmpty() && !sheet.isEmpty())
        scale = std::min(sheet.width() / laidPx.width(), sheet.height() / laidPx.height());
    // Within 0.1 % of 1 the page is drawn unscaled.
    const bool fit = std::abs(scale - 1) > 1e-3;
    // A printer that makes its own copies gets the pages once.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool first = true;
    auto page = [&](int p) {
        if (!first)
            printer.newPage();
        first = false;
        if (!fit) {
            PaintReportPage(painter, laid, p);
            return;
        }
        painter.save();
        // Centred across the sheet only; the page stays at the top edge.
        painter.translate((sheet.width() - laidPx.width() * scale) / 2, 0);
        painter.scale(scale, scale);
        PaintReportPage(painter, laid, p);
        painter.restore();
    };
    // Collated output prints whole sets, so pages 1,2 in 2 copies come out 1,2,1,2, and otherwise
    // 1,1,2,2.
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p : list)
                page(p);
    } else {
        for (int p : list)
            for (int c = 0; c < copies; ++c)
                page(p);
    }
    // end() reports whether the job finished, and PrintWithDialog shows a warning when it did not.
    return painter.end();
}

}  // namespace syt::ui
