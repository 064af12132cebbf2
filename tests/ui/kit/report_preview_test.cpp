/*
 * Tests the report preview dialog and the page renderer it draws with. threePages lays six rows of
 * a 100-high band out as three pages. The preview tests drive that report through child widgets
 * looked up by object name, so those names are part of what is tested. The render tests draw pages
 * to images at a given dpi and read single pixels, converting millimetres to pixels.
 */
#include "core/util/scopedhook.h"
#include "ui/kit/report_preview.h"
#include "ui/kit/report_print.h"
#include "ui/kit/report_render.h"

#include <QBuffer>
#include <QComboBox>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace syt::printing;
using namespace syt::ui;

namespace {

// Six rows in a 100-high data band; the tests rely on this giving exactly three pages.
LaidOutReport threePages()
{
    ReportTemplate t;
    Band data;
    data.height = 100;
    ReportObject o;
    o.text = QStringLiteral("第[ROW]行");
    data.objects.push_back(o);
    t.bands.push_back(data);
    ReportData d({QStringLiteral("x")});
    for (int i = 0; i < 6; ++i)
        d.addRow({i});
    return LayoutWithFonts(t, d, {});
}

}  // namespace

TEST(ReportPreview, TurnsPagesZoomsAndPrints)
{
    ReportPreview p(threePages());
    p.resize(800, 600);
    p.show();
    ASSERT_EQ(p.pageCount(), 3);
    auto* next = p.findChild<QToolButton*>(QStringLiteral("btnNext"));
    auto* prev = p.findChild<QToolButton*>(QStringLiteral("btnPrev"));
    auto* last = p.findChild<QToolButton*>(QStringLiteral("btnLast"));
    auto* spin = p.findChild<QSpinBox*>(QStringLiteral("spnPage"));
    auto* zoom = p.findChild<QComboBox*>(QStringLiteral("cbZoom"));
    auto* view = p.findChild<QWidget*>(QStringLiteral("pageView"));
    EXPECT_FALSE(prev->isEnabled());
    // currentPage() counts from 0 while the spin box is 1-based, so one click on next gives page 1
    // and the box shows 2.
    next->click();
    EXPECT_EQ(p.currentPage(), 1);
    EXPECT_EQ(spin->value(), 2);
    last->click();
    EXPECT_EQ(p.currentPage(), 2);
    EXPECT_FALSE(next->isEnabled());
    spin->setValue(1);
    EXPECT_EQ(p.currentPage(), 0);
    QTest::keyClick(&p, Qt::Key_PageDown);
    EXPECT_EQ(p.currentPage(), 1);
    // Enter on a focused tool button presses it.
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_EQ(p.currentPage(), 2);
    // Return pressed the button without closing the preview.
    EXPECT_TRUE(p.isVisible());
    spin->setValue(2);

    zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice, so
    // the test emits the signal by hand.
    Q_EMIT zoom->activated(zoom->currentIndex());
    const int w100 = view->width();
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    Q_EMIT zoom->activated(zoom->currentIndex());
    EXPECT_DOUBLE_EQ(p.zoom(), 2.0);
    // Doubling the zoom must widen the view by more than half, which leaves room for a border that
    // does not scale.
    EXPECT_GT(view->width(), w100 * 3 / 2);
    p.fitPage();
    EXPECT_LT(view->height(), 600);

    int asked = 0;
    {
        // Returning false acts as a cancelled dialog, so nothing prints. The count proves the
        // print button asks exactly once.
        const syt::ScopedHook dialog(&SetPrintDialogHook, [&](QPrinter&) {
            ++asked;
            return false;
        });
        p.findChild<QToolButton*>(QStringLiteral("btnPrint"))->click();
    }
    EXPECT_EQ(asked, 1);
}

// The preview opens at "页宽": the page fills the width of the scroll area as the window
// stands when it shows, not the size the scroll area had before it was laid out.
TEST(ReportPreview, OpensFittedToTheWidthOfItsWindow)
{
    // Two window sizes show that the fit follows the size at show time.
    for (const QSize size : {QSize(900, 700), QSize(1200, 800)}) {
        ReportPreview p(threePages());
        p.resize(size);
        p.show();
        auto* zoom = p.findChild<QComboBox*>(QStringLiteral("cbZoom"));
        auto* scroll = p.findChild<QScrollArea*>(QStringLiteral("scrPage"));
        auto* view = p.findChild<QWidget*>(QStringLiteral("pageView"));
        EXPECT_EQ(zoom->currentText(), QStringLiteral("页宽"));
        // The page and its grey border take the visible width, less the desk's margins.
        const int room = scroll->viewport()->width();
        EXPECT_LE(view->width(), room) << size.width();
        EXPECT_GE(view->width(), room - 40) << size.width();
        // A4's 210 mm in pixels at the widget's dpi; at 96 dpi this is 793.7.
        const double pageWidthPx = 210 * p.logicalDpiX() / 25.4;
        EXPECT_GT(p.zoom(), 0.5) << size.width();
        // The view is 24 px wider than the zoomed page, within 2 px.
        EXPECT_NEAR(p.zoom() * pageWidthPx, view->width() - 24, 2) << size.width();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << size.width();
    }
}

TEST(ReportPreview, PagesRenderWhatTheLayoutPlaced)
{
    const LaidOutReport laid = threePages();
    // A blank page stays white; a page with text has dark pixels where the text sits.
    const QImage img = RenderReportPage(laid, 0, 96);
    // 210 by 297 mm at 96 dpi is 793.7 by 1122.5 px, rounded to 794 by 1123.
    EXPECT_EQ(img.size(), QSize(794, 1123));  // A4 at 96 dpi
    int dark = 0;
    // Counts pixels with grey below 128 in the top 150 rows of the image.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
    // Index 7 is past the three pages; the renderer still returns an image, white where it is
    // checked.
    const QImage none = RenderReportPage(laid, 7, 96);
    EXPECT_EQ(none.pixel(400, 100), qRgb(255, 255, 255));
}

TEST(ReportPreview, LinesRectanglesAndPicturesReachThePage)
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    red.save(&buf, "PNG");

    ReportTemplate t;
    // A 100 by 100 page with zero left and top margins makes page positions equal object
    // positions.
    t.page.paper = Paper::Custom;
    t.page.width = t.page.height = 100;
    t.page.marginLeft = t.page.marginTop = 0;
    Band b;
    b.kind = BandKind::ReportTitle;
    b.height = 60;
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.x = 0, line.y = 5, line.w = 80, line.h = 0, line.lineWidth = 0.5;
    ReportObject box;
    box.kind = ObjectKind::Rect;
    box.x = 10, box.y = 10, box.w = 30, box.h = 20, box.lineWidth = 0.5;
    ReportObject pic;
    pic.kind = ObjectKind::Image;
    pic.image = png;
    pic.x = 50, pic.y = 10, pic.w = 40, pic.h = 40;  // a 2:1 picture keeps its shape: 40 x 20, centred
    b.objects = {line, box, pic};
    t.bands.push_back(b);
    const LaidOutReport laid = LayoutWithFonts(t, ReportData(), {});
    // About 7.87 pixels per millimetre, so px(40, 5) reads pixel (314, 39).
    const double dpmm = 200 / 25.4;
    const QImage img = RenderReportPage(laid, 0, 200);
    auto px = [&](double xMm, double yMm) { return img.pixel(int(xMm * dpmm), int(yMm * dpmm)); };
    EXPECT_LT(qGray(px(40, 5)), 100);          // the line
    EXPECT_LT(qGray(px(10, 20)), 100);         // the rectangle's left edge
    EXPECT_EQ(px(25, 20), qRgb(255, 255, 255));  // and its empty inside
    // Fitted into 40 by 40, the 2:1 picture becomes 40 by 20 spanning y 20 to 40, so y 30 is red
    // and y 15 is white.
    EXPECT_EQ(px(70, 30), qRgb(255, 0, 0));    // the picture's middle
    EXPECT_EQ(px(70, 15), qRgb(255, 255, 255));  // above the kept-aspect picture
}
