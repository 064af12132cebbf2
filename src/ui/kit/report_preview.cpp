/*
 * A print preview dialog over a laid-out report: a tool bar for printing, paging and zoom sits
 * above a scroll area that holds a ReportPageView, which shows one rendered page image on a grey
 * desk with a shadow. Every change of page, zoom or fit mode goes through refresh. refresh
 * recomputes the zoom while fitting, renders the current page at screen dpi times zoom, and brings
 * the spin box, the page count and the buttons in line. An event filter on the scroll area reruns
 * refresh on each resize while a fit mode is active.
 */
#include "ui/kit/report_preview.h"

#include "ui/kit/f_base_1.h"
#include "ui/kit/report_print.h"
#include "ui/kit/report_render.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace syt::ui {

// The page on a grey desk, rendered once per page and zoom.
class ReportPageView : public QWidget {
public:
    explicit ReportPageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("pageView")); }

    void setImage(const QImage& img)
    {
        m_image = img;
        // The widget is the image plus a desk margin on every side, so the scroll area scrolls
        // over page and margin; a 600x800 image gives 624x824.
        setFixedSize(img.size() + QSize(2 * kDesk, 2 * kDesk));
        update();
    }
    const QImage& image() const { return m_image; }
    static constexpr int kDesk = 12;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        // The shadow is the page rectangle moved 3 pixels right and down and is drawn first, so
        // the page covers all of it except a 3-pixel strip.
        p.fillRect(QRect(QPoint(kDesk + 3, kDesk + 3), m_image.size()), QColor(0x50, 0x50, 0x50));
        p.drawImage(QPoint(kDesk, kDesk), m_image);
    }

private:
    QImage m_image;
};

namespace {

// The entries' order is the order of the combo box items, which zoomChosen relies on to map an
// index back to its zoom.
const struct {
    const char16_t* caption;
    double zoom;  // 0: fit width, -1: whole page
} kZooms[] = {
    {u"页宽", 0}, {u"整页", -1}, {u"50%", 0.5}, {u"75%", 0.75}, {u"100%", 1.0}, {u"150%", 1.5}, {u"200%", 2.0},
};

QToolButton* toolButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

ReportPreview::ReportPreview(printing::LaidOutReport laid, QWidget* parent) : QDialog(parent), m_laid(std::move(laid))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览") +
                   (m_laid.report && !m_laid.report->title.isEmpty() ? QStringLiteral(" - ") + m_laid.report->title
                                                                     : QString()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(900, 700);

    auto* bar = new QWidget(this);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 2, 4, 2);
    auto* print = toolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), bar);
    m_first = toolButton(QStringLiteral("btnFirst"), QStringLiteral("首页"), bar);
    m_prev = toolButton(QStringLiteral("btnPrev"), QStringLiteral("上一页"), bar);
    m_spin = new QSpinBox(bar);
    m_spin->setObjectName(QStringLiteral("spnPage"));
    // The upper bound is at least 1, so the range is never inverted when the report has no pages.
    m_spin->setRange(1, std::max(1, pageCount()));
    m_pages = new QLabel(bar);
    m_pages->setObjectName(QStringLiteral("lblPages"));
    m_next = toolButton(QStringLiteral("btnNext"), QStringLiteral("下一页"), bar);
    m_last = toolButton(QStringLiteral("btnLast"), QStringLiteral("末页"), bar);
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    for (const auto& z : kZooms)
        m_zoomBox->addItem(QString::fromUtf16(z.caption));
    auto* close = toolButton(QStringLiteral("btnClose"), QStringLiteral("关闭"), bar);
    h->addWidget(print);
    h->addSpacing(12);
    h->addWidget(m_first);
    h->addWidget(m_prev);
    h->addWidget(new QLabel(QStringLiteral("第"), bar));
    h->addWidget(m_spin);
    h->addWidget(m_pages);
    h->addWidget(m_next);
    h->addWidget(m_last);
    h->addSpacing(12);
    h->addWidget(new QLabel(QStringLiteral("显示比例"), bar));
    h->addWidget(m_zoomBox);
    h->addStretch();
    h->addWidget(close);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new ReportPageView(m_scroll);
    m_scroll->setWidget(m_view);
    // The fit follows the scroll area's own size: it gets its final size only when the
    // window shows, after the window's resize, so a fit computed then would be a thumbnail.
    m_scroll->installEventFilter(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(bar);
    v->addWidget(m_scroll, 1);

    connect(print, &QToolButton::clicked, this, [this] { printReport(); });
    connect(m_first, &QToolButton::clicked, this, [this] { setPage(0); });
    connect(m_prev, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setPage(pageCount() - 1); });
    // valueChanged also fires when the value is set in code; refresh blocks the spin box's
    // signals, so its own setValue does not come back into setPage.
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int value) { setPage(value - 1); });
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { zoomChosen(i); });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    refresh();
}

ReportPreview::~ReportPreview() = default;

double ReportPreview::screenDpi() const
{
    // The floor of 48 keeps the rendered page from shrinking toward nothing where the logical dpi
    // reported is very small.
    return std::max(48, logicalDpiX());
}

void ReportPreview::setPage(int page)
{
    // With no pages the clamp gives 0. An unchanged page returns without rendering again.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    refresh();
    // A new page is shown from its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(double zoom)
{
    m_fit = Fit::None;
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void ReportPreview::fitWidth()
{
    m_fit = Fit::Width;
    refresh();
}

void ReportPreview::fitPage()
{
    m_fit = Fit::Page;
    refresh();
}

void ReportPreview::zoomChosen(int index)
{
    if (index < 0 || index >= int(std::size(kZooms)))
        return;
    const double z = kZooms[index].zoom;
    // 0 and -1 mark the two fit modes in kZooms; any positive value is a fixed zoom.
    if (z == 0)
        fitWidth();
    else if (z < 0)
        fitPage();
    else
        setZoom(z);
}

void ReportPreview::refresh()
{
    // Without a valid page size, an A4 sheet in millimetres is assumed.
    const QSizeF mm = m_laid.pageSize.isValid() ? m_laid.pageSize : QSizeF(210, 297);
    const double dpi = screenDpi();
    // The room without scroll bars; the width fit leaves space for the vertical bar that a
    // long page brings, so showing that bar never changes the fit again.
    QSize room = m_scroll->maximumViewportSize() - QSize(2 * ReportPageView::kDesk + 4, 2 * ReportPageView::kDesk + 4);
    if (m_fit == Fit::Width)
        room.rwidth() -= m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll->verticalScrollBar());
    // The zoom is the room in pixels over the page width at 100%, which is mm * dpi / 25.4. For
    // example, 210 mm at 96 dpi is about 794 px, so a 700 px room gives about 0.88. A room of 50
    // px or less keeps the previous zoom.
    if (m_fit == Fit::Width && room.width() > 50)
        m_zoom = room.width() / (mm.width() * dpi / 25.4);
    else if (m_fit == Fit::Page && room.width() > 50 && room.height() > 50)
        m_zoom = std::min(room.width() / (mm.width() * dpi / 25.4), room.height() / (mm.height() * dpi / 25.4));
    m_zoom = std::clamp(m_zoom, 0.1, 8.0);

    m_view->setImage(RenderReportPage(m_laid, m_page, dpi * m_zoom));
    // The blocker lasts until the end of the function and covers both setRange and setValue.
    const QSignalBlocker block(m_spin);
    m_spin->setRange(1, std::max(1, pageCount()));
    m_spin->setValue(m_page + 1);
    m_pages->setText(QStringLiteral("页 共 %1 页").arg(pageCount()));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pageCount());
    m_last->setEnabled(m_page + 1 < pageCount());
}

bool ReportPreview::printReport()
{
    return PrintWithDialog(m_laid, this);
}

void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    // When PressFocusedButton reports the key as taken, nothing else handles it.
    if (PressFocusedButton(this, e))
        return;
    switch (e->key()) {
    case Qt::Key_PageDown: setPage(m_page + 1); return;
    case Qt::Key_PageUp: setPage(m_page - 1); return;
    // Home and End change the page only with Ctrl; without it they fall through to QDialog.
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) {
            setPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) {
            setPage(pageCount() - 1);
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* e)
{
    // Only while fitting, since a fixed zoom does not depend on the viewport size. The base result
    // is returned, so the scroll area still handles its own resize.
    if (watched == m_scroll && e->type() == QEvent::Resize && m_fit != Fit::None)
        refresh();
    return QDialog::eventFilter(watched, e);
}

}  // namespace syt::ui
