/*
 * A report template designer: a canvas draws the template's bands and objects to millimetre scale
 * and turns mouse drags into moves, resizes and band-height changes, while side panels edit page,
 * band and object properties. Every edit goes through the ReportDesignDoc held by the designer and
 * ends in afterEdit, which checks the selection again, recomputes expression issues, lays out the
 * canvas and reloads the panel. The canvas keeps only a pointer back to the designer and reads the
 * document and selection through it on each paint and hit test. Panel widgets write back through
 * applyObject and applyPage; m_loading stops reloads from echoing as edits, and stepFor merges
 * repeated edits of one field into one undo step.
 */
#include "ui/kit/designer/report_designer.h"

#include "core/printing/layout.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_preview.h"
#include "ui/kit/report_render.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace syt::printing;

namespace {

// Caption for every warning and question box this dialog shows. It is stored as UTF-16 and turned
// into a QString by caption().
const char16_t* const kCaption = u"温馨提示";

QString caption()
{
    return QString::fromUtf16(kCaption);
}

// A group header or footer also shows its group expression after a full-width colon, so the
// caption for a group on a column reads as the kind caption, then "：", then the column expression.
QString bandTitle(const Band& b)
{
    QString t = BandKindCaption(b.kind);
    if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter)
        t += QStringLiteral("：") + b.group;
    return t;
}

// Length spin box in millimetres, with one decimal and steps of 0.5. Keyboard tracking is off, so
// valueChanged fires when typing is finished or an arrow is used, not on every digit. Without
// this, typing "125" would make three document edits.
QDoubleSpinBox* mmBox(const QString& name, double lo, double hi, QWidget* parent)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    s->setKeyboardTracking(false);
    return s;
}

QCheckBox* check(const QString& name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

}  // namespace

// ------------------------------------------------------------------ canvas

class ReportDesignCanvas : public QWidget {
public:
    // relayout runs at once so the canvas has a size inside the scroll area before the first
    // paint. Mouse tracking lets updateCursor change the cursor while hovering with no button
    // held.
    ReportDesignCanvas(ReportDesigner* designer, QWidget* parent) : QWidget(parent), m_d(designer)
    {
        setObjectName(QStringLiteral("canvas"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        relayout();
    }

    // Pixels per millimetre from the horizontal logical DPI, using at least 48 DPI. At 96 DPI this
    // is 96/25.4 ≈ 3.78 px per mm. All canvas geometry multiplies model millimetres by this value.
    double ppm() const { return std::max(48, logicalDpiX()) / 25.4; }

    // Band caption and area rectangles, in widget pixels.
    struct BandRects {
        QRectF caption, area;
    };

    // Stacks the bands from the top. Each band gets a caption strip kCaptionH high, then its area
    // band.height mm tall, then kGap before the next band. The width is the page content width, at
    // least 20 mm. Example at 3.78 px/mm: the first caption spans y 20 to 38, a 10 mm area spans
    // 38 to 75.8, and the next caption starts at 81.8. Index i always matches t.bands[i].
    std::vector<BandRects> bandRects() const
    {
        std::vector<BandRects> out;
        const ReportTemplate& t = m_d->doc().report();
        const double w = std::max(20.0, t.page.contentWidth()) * ppm();
        double y = kPad;
        for (const Band& b : t.bands) {
            BandRects r;
            r.caption = QRectF(kPad, y, w, kCaptionH);
            y += kCaptionH;
            r.area = QRectF(kPad, y, w, b.height * ppm());
            y += r.area.height() + kGap;
            out.push_back(r);
        }
        return out;
    }

    // Scales the object's millimetre position and size and offsets them from its band area's
    // top-left corner in pixels.
    QRectF objectRect(const QRectF& area, const ReportObject& o) const
    {
        const double k = ppm();
        return QRectF(area.x() + o.x * k, area.y() + o.y * k, o.w * k, o.h * k);
    }

    // The scroll area does not resize the canvas (widgetResizable is false), so the canvas sets
    // both its minimum and its actual size to fit all bands plus padding. With no bands the height
    // is 2 * kPad = 40 px. Called after every edit through afterEdit.
    void relayout()
    {
        const auto rects = bandRects();
        const double w = std::max(20.0, m_d->doc().report().page.contentWidth()) * ppm() + 2 * kPad;
        const double h = (rects.empty() ? kPad : rects.back().area.bottom() + kGap) + kPad;
        setMinimumSize(int(w), int(h));
        resize(int(w), int(h));
        update();
    }

    // Band under a point (caption or area), or the nearest one above or below; -1 when none.
    int bandAt(const QPointF& p, bool nearest = false) const
    {
        const auto rects = bandRects();
        // A band's hit zone is its caption plus its area, extended down by the gap. A point
        // between two bands therefore belongs to the band above.
        for (size_t i = 0; i < rects.size(); ++i)
            if (rects[i].caption.united(rects[i].area).adjusted(0, 0, 0, kGap).contains(p))
                return int(i);
        // Misses return -1 unless nearest is asked for and bands exist. Then a point above the
        // first caption picks band 0, and any other miss picks the last band, including a point
        // beside the stack.
        if (!nearest || rects.empty())
            return -1;
        return p.y() < rects.front().caption.top() ? 0 : int(rects.size()) - 1;
    }

    // Returns (band, object) under a point, or (-1, -1). Band areas and object rectangles are both
    // grown by 3 px on each side, so a line object of height 0 can still be clicked.
    std::pair<int, int> objectAt(const QPointF& p) const
    {
        const auto rects = bandRects();
        const ReportTemplate& t = m_d->doc().report();
        for (size_t b = 0; b < rects.size(); ++b) {
            if (!rects[b].area.adjusted(-3, -3, 3, 3).contains(p))
                continue;
            const auto& objs = t.bands[b].objects;
            // Searched from last to first, so where objects overlap the one painted later, which
            // lies on top, is hit.
            for (int o = int(objs.size()) - 1; o >= 0; --o)
                if (objectRect(rects[b].area, objs[size_t(o)]).adjusted(-3, -3, 3, 3).contains(p))
                    return {int(b), o};
        }
        return {-1, -1};
    }

protected:
    // Paints each band's caption and white area, then its objects clipped to the area plus 2 px so
    // frame lines on the edge stay visible. After that it draws the selection outline and handle,
    // then the dashed ghost of a drag in progress. The selection is read from the designer on
    // every paint.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xd8, 0xd8, 0xd8));
        const ReportTemplate& t = m_d->doc().report();
        const auto rects = bandRects();
        for (size_t b = 0; b < rects.size(); ++b) {
            const Band& band = t.bands[b];
            const bool bandSelected = m_d->selectedBand() == int(b);
            p.fillRect(rects[b].caption, bandSelected ? QColor(0x9c, 0xc3, 0xe6) : QColor(0xc8, 0xdc, 0xf0));
            p.setPen(Qt::black);
            p.setFont(QFont(DefaultFontFamily(), 9));
            p.drawText(rects[b].caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandTitle(band));
            p.fillRect(rects[b].area, Qt::white);
            p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DotLine));
            p.drawRect(rects[b].area);
            p.save();
            p.setClipRect(rects[b].area.adjusted(-2, -2, 2, 2));
            for (size_t o = 0; o < band.objects.size(); ++o)
                paintObject(p, objectRect(rects[b].area, band.objects[o]), band.objects[o],
                            m_d->objectHasIssue(int(b), int(o)));
            p.restore();
        }
        // Selection and what a drag would do.
        if (m_d->doc().validObject(m_d->selectedBand(), m_d->selectedObject())) {
            const int b = m_d->selectedBand();
            const QRectF r = objectRect(rects[size_t(b)].area, m_d->doc().object(b, m_d->selectedObject()));
            p.setPen(QPen(QColor(0x00, 0x66, 0xcc), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(-1, -1, 1, 1));
            p.fillRect(handle(r), QColor(0x00, 0x66, 0xcc));
        }
        // The ghost appears only once the pointer has passed the drag threshold. A band-height
        // drag shows a line at the new height. A move or resize shows the ghost rectangle inside
        // the target band's area.
        if (m_drag != Drag::None && m_dragged) {
            p.setPen(QPen(QColor(0x00, 0x66, 0xcc), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            if (m_drag == Drag::BandHeight) {
                const QRectF a = rects[size_t(m_dragBand)].area;
                p.drawLine(QPointF(a.left(), a.top() + m_ghost.height() * ppm()),
                           QPointF(a.right(), a.top() + m_ghost.height() * ppm()));
            } else if (m_target >= 0 && m_target < int(rects.size())) {
                const QRectF a = rects[size_t(m_target)].area;
                p.drawRect(QRectF(a.x() + m_ghost.x() * ppm(), a.y() + m_ghost.y() * ppm(), m_ghost.width() * ppm(),
                                  m_ghost.height() * ppm()));
            }
        }
    }

    // A press chooses which drag may follow, in this order: the selected object's resize handle,
    // then any object (selected and moved), then a band's lower edge within 3 px (band height).
    // Otherwise it selects the band under the point, and a miss gives select(-1, -1), which clears
    // the selection. The document changes only on release.
    void mousePressEvent(QMouseEvent* e) override
    {
        setFocus();
        if (e->button() != Qt::LeftButton)
            return;
        const QPointF pos = e->position();
        const auto rects = bandRects();
        // The press point is kept for the drag threshold and for the deltas in mouseMoveEvent.
        m_start = pos;
        m_dragged = false;
        m_drag = Drag::None;
        // The handle of the selected object comes first, then a band's lower edge.
        const ReportDesignDoc& doc = m_d->doc();
        if (doc.validObject(m_d->selectedBand(), m_d->selectedObject())) {
            const int b = m_d->selectedBand();
            const ReportObject& o = doc.object(b, m_d->selectedObject());
            if (handle(objectRect(rects[size_t(b)].area, o)).adjusted(-2, -2, 2, 2).contains(pos)) {
                beginDrag(Drag::Resize, b, m_d->selectedObject(), QRectF(o.x, o.y, o.w, o.h));
                return;
            }
        }
        const auto [b, o] = objectAt(pos);
        if (b >= 0) {
            m_d->select(b, o);
            const ReportObject& ob = doc.object(b, o);
            beginDrag(Drag::Move, b, o, QRectF(ob.x, ob.y, ob.w, ob.h));
            // Pixel offset from the object's top-left to the press point, so the ghost keeps the
            // grabbed spot under the pointer while moving.
            m_grab = pos - objectRect(rects[size_t(b)].area, ob).topLeft();
            return;
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            const QRectF& a = rects[i].area;
            if (std::abs(pos.y() - a.bottom()) <= 3 && pos.x() >= a.left() && pos.x() <= a.right()) {
                m_d->select(int(i));
                // For a band-height drag, m_orig holds the area width in mm and the band height.
                // Only the height changes during the drag.
                beginDrag(Drag::BandHeight, int(i), -1, QRectF(0, 0, a.width() / ppm(), doc.band(int(i)).height));
                return;
            }
        }
        m_d->select(bandAt(pos), -1);
    }

    // With no drag, only the cursor shape is updated. A drag starts to count once the pointer has
    // moved 3 px or more in Manhattan distance from the press, so a plain click never edits. d is
    // the pointer delta in millimetres.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPointF pos = e->position();
        if (m_drag == Drag::None) {
            updateCursor(pos);
            return;
        }
        if (!m_dragged && (pos - m_start).manhattanLength() < 3)
            return;
        m_dragged = true;
        const QPointF d = (pos - m_start) / ppm();
        const auto rects = bandRects();
        switch (m_drag) {
        case Drag::Move: {
            // The drop band is the one under the pointer, or the nearest one. The ghost's top-left
            // is measured from that band's area and clamped at 0, and its size stays the original.
            // Example: a pointer 100 px right of the area's left edge with a 20 px grab gives x =
            // 80 / 3.78 ≈ 21.2 mm.
            m_target = bandAt(pos, true);
            const QPointF topLeft = (pos - m_grab - rects[size_t(m_target)].area.topLeft()) / ppm();
            m_ghost = QRectF(std::max(0.0, topLeft.x()), std::max(0.0, topLeft.y()), m_orig.width(), m_orig.height());
            break;
        }
        case Drag::Resize:
            // A resize keeps the top-left corner and adds the delta to width and height, never
            // going below 0.
            m_target = m_dragBand;
            m_ghost = QRectF(m_orig.topLeft(), QSizeF(std::max(0.0, m_orig.width() + d.x()), std::max(0.0, m_orig.height() + d.y())));
            break;
        case Drag::BandHeight:
            // The band height follows the vertical delta and is clamped at 0.
            m_ghost = QRectF(0, 0, m_orig.width(), std::max(0.0, m_orig.height() + d.y()));
            break;
        case Drag::None: break;
        }
        update();
    }

    // The drag mode is cleared before committing, so the repaint that afterEdit triggers draws no
    // ghost. A press and release without movement only repaints. A real drag hands the ghost to
    // the designer, which makes it one undo step.
    void mouseReleaseEvent(QMouseEvent*) override
    {
        const Drag drag = m_drag;
        m_drag = Drag::None;
        if (!m_dragged) {
            update();
            return;
        }
        m_dragged = false;
        switch (drag) {
        case Drag::Move: m_d->commitMove(m_dragBand, m_dragObject, m_target, m_ghost.topLeft()); break;
        case Drag::Resize: m_d->commitGeometry(m_dragBand, m_dragObject, m_ghost); break;
        case Drag::BandHeight: m_d->commitBandHeight(m_dragBand, m_ghost.height()); break;
        case Drag::None: break;
        }
    }

    // Selects the object under the pointer and moves focus to the object panel's text box, found
    // by its object name, so typing right away edits that object's content.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const auto [b, o] = objectAt(e->position());
        if (b >= 0)
            m_d->select(b, o);
        if (auto* text = m_d->findChild<QPlainTextEdit*>(QStringLiteral("edText")); text && b >= 0)
            text->setFocus();
    }

private:
    enum class Drag { None, Move, Resize, BandHeight };
    // Canvas spacing in pixels: padding around the stack, caption strip height, and gap between
    // bands.
    static constexpr double kPad = 20;
    static constexpr double kCaptionH = 18;
    static constexpr double kGap = 6;

    // Resize handle: a 7 px square around the object's bottom-right corner, reaching 3 px inside
    // and 4 px outside.
    static QRectF handle(const QRectF& r) { return QRectF(r.right() - 3, r.bottom() - 3, 7, 7); }

    // m_orig and m_ghost are in millimetres and start equal. The target starts as the object's own
    // band, so a resize or a move that never leaves the band commits to that band.
    void beginDrag(Drag d, int band, int object, const QRectF& orig)
    {
        m_drag = d;
        m_dragBand = band;
        m_dragObject = object;
        m_target = band;
        m_orig = orig;
        m_ghost = orig;
    }

    // Cursor shapes follow the press priorities: diagonal over the selected object's handle,
    // vertical over a band's lower edge, move cross over any object, arrow elsewhere.
    void updateCursor(const QPointF& pos)
    {
        const auto rects = bandRects();
        const ReportDesignDoc& doc = m_d->doc();
        if (doc.validObject(m_d->selectedBand(), m_d->selectedObject())) {
            const int b = m_d->selectedBand();
            if (handle(objectRect(rects[size_t(b)].area, doc.object(b, m_d->selectedObject()))).adjusted(-2, -2, 2, 2).contains(pos)) {
                setCursor(Qt::SizeFDiagCursor);
                return;
            }
        }
        for (const auto& r : rects)
            if (std::abs(pos.y() - r.area.bottom()) <= 3 && pos.x() >= r.area.left() && pos.x() <= r.area.right()) {
                setCursor(Qt::SizeVerCursor);
                return;
            }
        setCursor(objectAt(pos).first >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }

    // Draws one object scaled by ppm. Line and frame widths under 1 px are raised to 1 px so thin
    // strokes stay visible at any zoom. An object listed in the designer's issues gets a red
    // dashed outline drawn over it.
    void paintObject(QPainter& p, const QRectF& r, const ReportObject& o, bool issue)
    {
        const double k = ppm();
        QPen pen(Qt::black);
        switch (o.kind) {
        case ObjectKind::Text: {
            // A text object with no frame side gets a light dotted outline, so its bounds stay
            // visible while designing.
            if (!o.frame.any()) {
                p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            p.setPen(Qt::black);
            p.setFont(ReportFont(o.font));
            // Vertical alignment defaults to centre. Horizontal alignment maps Left, Center and
            // anything else (Right) to the matching Qt flag.
            int flags = Qt::AlignVCenter;
            if (o.valign == VAlign::Top)
                flags = Qt::AlignTop;
            else if (o.valign == VAlign::Bottom)
                flags = Qt::AlignBottom;
            flags |= o.halign == HAlign::Left ? Qt::AlignLeft : o.halign == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight;
            if (o.wordWrap)
                flags |= Qt::TextWordWrap;
            p.save();
            p.setClipRect(r);
            // The text is inset by TextPadX and TextPadY millimetres on each side and clipped to
            // the object rectangle.
            p.drawText(r.adjusted(TextPadX * k, TextPadY * k, -TextPadX * k, -TextPadY * k), flags, o.text);
            p.restore();
            pen.setWidthF(std::max(1.0, o.frame.width * k));
            p.setPen(pen);
            if (o.frame.left)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frame.top)
                p.drawLine(r.topLeft(), r.topRight());
            if (o.frame.right)
                p.drawLine(r.topRight(), r.bottomRight());
            if (o.frame.bottom)
                p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        }
        case ObjectKind::Line:
            pen.setWidthF(std::max(1.0, o.lineWidth * k));
            p.setPen(pen);
            // A line runs from the top-left to the bottom-right corner. A new line object has
            // height 0, so it draws horizontally.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Rect:
            pen.setWidthF(std::max(1.0, o.lineWidth * k));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case ObjectKind::Image: {
            QImage img;
            if (!o.image.isEmpty() && img.loadFromData(o.image)) {
                // With keepAspect the image is fitted inside the rectangle at its own ratio and
                // centred. Otherwise it fills the rectangle. Example: a 200x100 image in a 40x40
                // px rectangle becomes 40x20, with 10 px free above and below.
                const QSizeF s = o.keepAspect ? QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio) : r.size();
                p.drawImage(QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2,
                                   s.width(), s.height()),
                            img);
            } else {
                // No bytes, or bytes QImage cannot read, show a dashed placeholder box with a
                // label.
                p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, QStringLiteral("图片"));
            }
            break;
        }
        }
        if (issue) {
            p.setPen(QPen(Qt::red, 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(-1, -1, 1, 1));
        }
    }

    // The designer that holds the document and the selection. The canvas is created by it and
    // never owns it.
    ReportDesigner* m_d;
    Drag m_drag = Drag::None;
    bool m_dragged = false;
    // Both in widget pixels: the press point and the grab offset inside the moved object.
    QPointF m_start, m_grab;
    // Band and object being dragged, and the band a move would drop into.
    int m_dragBand = -1, m_dragObject = -1, m_target = -1;
    QRectF m_orig, m_ghost;  // mm
};

// ------------------------------------------------------------------ designer

ReportDesigner::ReportDesigner(const QString& path, ReportTemplate tmpl, ReportData rows, ReportValues values,
                               QWidget* parent)
    : QDialog(parent),
      m_doc(std::move(tmpl)),
      m_path(path),
      m_rows(std::move(rows)),
      m_values(std::move(values)),
      m_scope(m_rows.columns(), m_values)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(path).fileName()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1100, 720);
    // buildUi must run before afterEdit, which uses m_undo, m_delete, m_canvas, m_status and the
    // property panels.
    buildUi();
    afterEdit();
}

ReportDesigner::~ReportDesigner() = default;

// Lays out the toolbar on top, then a splitter with the field list, the scrollable canvas and the
// stacked property panels, and a status line at the bottom.
void ReportDesigner::buildUi()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a toolbar action. A shortcut is limited to this dialog and its children, so Save and
    // Undo fire only while focus is inside the designer.
    auto act = [&](const QString& name, const QString& text, auto fn, const QKeySequence& key = {}) {
        auto* a = bar->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    act(QStringLiteral("actSave"), QStringLiteral("保存"), [this] { save(); }, QKeySequence::Save);
    act(QStringLiteral("actPreview"), QStringLiteral("预览"), [this] { preview(); });
    bar->addSeparator();
    m_undo = act(QStringLiteral("actUndo"), QStringLiteral("撤销"), [this] { undo(); }, QKeySequence::Undo);
    m_delete = act(QStringLiteral("actDelete"), QStringLiteral("删除"), [this] { deleteSelection(); });
    bar->addSeparator();

    auto* bandMenu = new QMenu(this);
    bandMenu->setObjectName(QStringLiteral("mnuBands"));
    // One menu entry per band kind except group footer. The group header entry calls addGroup with
    // an expression, and every other entry calls addBand.
    for (int k = 0; k < BandKindCount; ++k) {
        const auto kind = BandKind(k);
        if (kind == BandKind::GroupFooter)
            continue;
        auto* a = bandMenu->addAction(kind == BandKind::GroupHeader ? QStringLiteral("分组（头和尾）") : BandKindCaption(kind));
        a->setObjectName(QStringLiteral("band_") + BandKindKey(kind));
        connect(a, &QAction::triggered, this, [this, kind] {
            if (kind != BandKind::GroupHeader) {
                addBand(kind);
                return;
            }
            // Groups on the field chosen in the list, else on the first column.
            QString expr;
            // UserRole + 1 is set only on column items, so named values and special entries never
            // become group expressions. With no column selected the first column is used, and with
            // no columns the expression is empty.
            if (m_fields->currentItem() && m_fields->currentItem()->data(Qt::UserRole + 1).toBool())
                expr = m_fields->currentItem()->text();
            else if (!m_rows.columns().isEmpty())
                expr = m_rows.columns().first();
            addGroup(expr);
        });
    }
    auto* bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("btnBand"));
    bandButton->setText(QStringLiteral("添加区域"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    act(QStringLiteral("actText"), QStringLiteral("文本"), [this] { addObject(ObjectKind::Text); });
    act(QStringLiteral("actLine"), QStringLiteral("直线"), [this] { addObject(ObjectKind::Line); });
    act(QStringLiteral("actRect"), QStringLiteral("矩形"), [this] { addObject(ObjectKind::Rect); });
    act(QStringLiteral("actImage"), QStringLiteral("图片"), [this] {
        FileDialogRequest r;
        r.kind = FileDialogRequest::Open;
        r.title = QStringLiteral("选择图片");
        r.filter = QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)|*.png;*.jpg;*.jpeg;*.bmp");
        // An empty file name from the dialog adds nothing. Otherwise addImageFromFile reads the
        // file and places a new image object.
        const QString f = RunFileDialog(r, this);
        if (!f.isEmpty())
            addImageFromFile(f);
    });
    bar->addSeparator();
    act(QStringLiteral("actClose"), QStringLiteral("退出"), [this] { close(); });

    // Field list.
    auto* left = new QWidget(this);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(new QLabel(QStringLiteral("字段（双击插入）"), left));
    m_fields = new QListWidget(left);
    m_fields->setObjectName(QStringLiteral("lstFields"));
    // Each item keeps in UserRole the text that a double click inserts: a column name in brackets.
    // Column items are also flagged in UserRole + 1 for grouping.
    for (const QString& c : m_rows.columns()) {
        auto* it = new QListWidgetItem(c, m_fields);
        it->setData(Qt::UserRole, QStringLiteral("[%1]").arg(c));
        it->setData(Qt::UserRole + 1, true);
    }
    // Fixed entries, each pairing a label shown in the list with the template text that is
    // inserted, written with bracketed placeholders.
    const std::pair<const char16_t*, const char16_t*> specials[] = {
        {u"页码 第N页 共M页", u"第[PAGE]页 共[PAGES]页"}, {u"日期", u"[DATE]"}, {u"时间", u"[TIME]"},
        {u"行号", u"[ROW]"}, {u"记录数", u"[COUNT()|记录:0]"},
    };
    for (const QString& name : m_scope.valueNames()) {
        auto* it = new QListWidgetItem(QStringLiteral("值：%1").arg(name), m_fields);
        it->setData(Qt::UserRole, QStringLiteral("[%1]").arg(name));
    }
    for (const auto& [label, text] : specials) {
        auto* it = new QListWidgetItem(QString::fromUtf16(label), m_fields);
        it->setData(Qt::UserRole, QString::fromUtf16(text));
    }
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { insertField(it->data(Qt::UserRole).toString()); });
    lv->addWidget(m_fields);

    // Canvas.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrCanvas"));
    scroll->setBackgroundRole(QPalette::Mid);
    // The canvas is parented to the scroll area and then set as its widget. With widgetResizable
    // false it keeps the size relayout gives it, and scroll bars appear when it is larger than the
    // view.
    m_canvas = new ReportDesignCanvas(this, scroll);
    scroll->setWidget(m_canvas);
    scroll->setWidgetResizable(false);

    // Properties.
    auto* right = new QWidget(this);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    // Panel order matters: page is index 0, band 1 and object 2, and loadProperties switches
    // between them by these indices.
    m_props = new QStackedWidget(right);
    m_props->setObjectName(QStringLiteral("stkProps"));
    m_props->addWidget(buildPagePanel());
    m_props->addWidget(buildBandPanel());
    m_props->addWidget(buildObjectPanel());
    rv->addWidget(m_props, 1);
    m_issue = new QLabel(right);
    m_issue->setObjectName(QStringLiteral("lblIssue"));
    m_issue->setWordWrap(true);
    m_issue->setStyleSheet(QStringLiteral("color: #c00000;"));
    rv->addWidget(m_issue);

    // Only the canvas pane gets stretch, so extra dialog width goes to it. The field list and
    // panels keep their starting widths.
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(scroll);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({170, 650, 280});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(bar);
    v->addWidget(split, 1);
    v->addWidget(m_status);
}

// Page panel for the title, paper, orientation, size and margins. The title is committed on
// editingFinished. The other widgets go through applyPage, each with its own edit key.
QWidget* ReportDesigner::buildPagePanel()
{
    auto* w = new QGroupBox(QStringLiteral("报表与页面"), this);
    w->setObjectName(QStringLiteral("pnlPage"));
    auto* f = new QFormLayout(w);
    m_title = new QLineEdit(w);
    m_title->setObjectName(QStringLiteral("edTitle"));
    m_paper = new QComboBox(w);
    m_paper->setObjectName(QStringLiteral("cbPaper"));
    // Each item carries its Paper value as data. applyPage reads it back, and loadProperties finds
    // the item with findData.
    for (Paper p : {Paper::A4, Paper::A5, Paper::B5, Paper::Letter, Paper::Custom})
        m_paper->addItem(p == Paper::Custom ? QStringLiteral("自定义") : PaperKey(p), int(p));
    m_landscape = check(QStringLiteral("chkLandscape"), QStringLiteral("横向"), w);
    m_pageW = mmBox(QStringLiteral("spnPageW"), 10, MaxLength, w);
    m_pageH = mmBox(QStringLiteral("spnPageH"), 10, MaxLength, w);
    m_ml = mmBox(QStringLiteral("spnMarginL"), 0, 200, w);
    m_mt = mmBox(QStringLiteral("spnMarginT"), 0, 200, w);
    m_mr = mmBox(QStringLiteral("spnMarginR"), 0, 200, w);
    m_mb = mmBox(QStringLiteral("spnMarginB"), 0, 200, w);
    f->addRow(QStringLiteral("标题"), m_title);
    f->addRow(QStringLiteral("纸张"), m_paper);
    f->addRow(QString(), m_landscape);
    f->addRow(QStringLiteral("宽"), m_pageW);
    f->addRow(QStringLiteral("高"), m_pageH);
    f->addRow(QStringLiteral("左边距"), m_ml);
    f->addRow(QStringLiteral("上边距"), m_mt);
    f->addRow(QStringLiteral("右边距"), m_mr);
    f->addRow(QStringLiteral("下边距"), m_mb);
    // Skipped while loadProperties fills the widgets, so that loading never becomes an edit.
    connect(m_title, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading) {
            m_doc.setTitle(m_title->text(), stepFor(QStringLiteral("title")));
            afterEdit();
        }
    });
    connect(m_paper, &QComboBox::activated, this, [this] { applyPage(QStringLiteral("paper")); });
    connect(m_landscape, &QCheckBox::toggled, this, [this] { applyPage(QStringLiteral("landscape")); });
    // Each spin box uses its object name as the edit key, so stepping one box repeatedly merges
    // into one undo step.
    for (auto* s : {m_pageW, m_pageH, m_ml, m_mt, m_mr, m_mb})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, s] { applyPage(s->objectName()); });
    return w;
}

QWidget* ReportDesigner::buildBandPanel()
{
    auto* w = new QGroupBox(QStringLiteral("区域"), this);
    w->setObjectName(QStringLiteral("pnlBand"));
    auto* f = new QFormLayout(w);
    m_bandKind = new QLabel(w);
    m_bandKind->setObjectName(QStringLiteral("lblBandKind"));
    m_bandHeight = mmBox(QStringLiteral("spnBandHeight"), 0, MaxLength, w);
    m_bandGroup = new QLineEdit(w);
    m_bandGroup->setObjectName(QStringLiteral("edGroup"));
    f->addRow(QStringLiteral("类型"), m_bandKind);
    f->addRow(QStringLiteral("高度"), m_bandHeight);
    f->addRow(QStringLiteral("分组条件"), m_bandGroup);
    // A run of height changes on the same band merges into one undo step through the "bandHeight"
    // key.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_loading || !m_doc.validBand(m_band))
            return;
        m_doc.setBandHeight(m_band, v, stepFor(QStringLiteral("bandHeight")));
        afterEdit();
    });
    // Nothing happens when the text equals the stored expression. The group change takes no step
    // flag, and m_lastEdit is cleared so the next edit starts a new step. The band is then
    // searched again by kind and expression, and if several bands match, the last one becomes
    // selected.
    connect(m_bandGroup, &QLineEdit::editingFinished, this, [this] {
        if (m_loading || !m_doc.validBand(m_band) || m_doc.band(m_band).group == m_bandGroup->text())
            return;
        const BandKind kind = m_doc.band(m_band).kind;
        const QString expr = m_bandGroup->text();
        m_doc.setBandGroup(m_band, expr);
        m_lastEdit.clear();
        // Sorting may have moved the band.
        for (int b = 0; b < m_doc.bandCount(); ++b)
            if (m_doc.band(b).kind == kind && m_doc.band(b).group == expr)
                m_band = b;
        afterEdit();
    });
    return w;
}

// One panel for all object kinds. loadProperties enables only the widgets that apply to the
// selected kind.
QWidget* ReportDesigner::buildObjectPanel()
{
    auto* w = new QGroupBox(QStringLiteral("对象"), this);
    w->setObjectName(QStringLiteral("pnlObject"));
    auto* f = new QFormLayout(w);
    m_text = new QPlainTextEdit(w);
    m_text->setObjectName(QStringLiteral("edText"));
    m_text->setFixedHeight(70);
    m_format = new QComboBox(w);
    m_format->setObjectName(QStringLiteral("cbFormat"));
    m_format->setEditable(true);
    // Format presets, starting with an empty entry for no format. The combo is editable, so any
    // format text can be typed.
    m_format->addItems({QString(), QStringLiteral("0.00"), QStringLiteral("#,##0.00"), QStringLiteral("0"),
                        QStringLiteral("0.000000"), QStringLiteral("0.00%"), QStringLiteral("记录:0"),
                        QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("hh:mm:ss")});
    m_x = mmBox(QStringLiteral("spnX"), 0, MaxLength, w);
    m_y = mmBox(QStringLiteral("spnY"), 0, MaxLength, w);
    m_w = mmBox(QStringLiteral("spnW"), 0, MaxLength, w);
    m_h = mmBox(QStringLiteral("spnH"), 0, MaxLength, w);
    m_font = new QFontComboBox(w);
    m_font->setObjectName(QStringLiteral("cbFont"));
    m_fontSize = new QDoubleSpinBox(w);
    m_fontSize->setObjectName(QStringLiteral("spnFontSize"));
    m_fontSize->setRange(1, MaxFontSize);
    m_fontSize->setDecimals(1);
    m_fontSize->setKeyboardTracking(false);
    m_bold = check(QStringLiteral("chkBold"), QStringLiteral("粗体"), w);
    m_italic = check(QStringLiteral("chkItalic"), QStringLiteral("斜体"), w);
    m_underline = check(QStringLiteral("chkUnderline"), QStringLiteral("下划线"), w);
    m_halign = new QComboBox(w);
    m_halign->setObjectName(QStringLiteral("cbHAlign"));
    m_halign->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    m_valign = new QComboBox(w);
    m_valign->setObjectName(QStringLiteral("cbVAlign"));
    m_valign->addItems({QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")});
    m_fl = check(QStringLiteral("chkFrameL"), QStringLiteral("左"), w);
    m_ft = check(QStringLiteral("chkFrameT"), QStringLiteral("上"), w);
    m_fr = check(QStringLiteral("chkFrameR"), QStringLiteral("右"), w);
    m_fb = check(QStringLiteral("chkFrameB"), QStringLiteral("下"), w);
    m_frameWidth = mmBox(QStringLiteral("spnFrameWidth"), 0, 20, w);
    m_frameWidth->setDecimals(2);
    m_frameWidth->setSingleStep(0.1);
    m_wrap = check(QStringLiteral("chkWrap"), QStringLiteral("自动换行"), w);
    m_stretch = check(QStringLiteral("chkStretch"), QStringLiteral("随内容伸展"), w);
    m_shrink = check(QStringLiteral("chkShrink"), QStringLiteral("放不下时缩小字体"), w);
    m_hideEmpty = check(QStringLiteral("chkHideEmpty"), QStringLiteral("字段为空时不打印"), w);
    m_keepAspect = check(QStringLiteral("chkKeepAspect"), QStringLiteral("保持比例"), w);
    m_lineWidth = mmBox(QStringLiteral("spnLineWidth"), 0, 20, w);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    m_pickImage = new QPushButton(QStringLiteral("选择图片..."), w);
    m_pickImage->setObjectName(QStringLiteral("btnPickImage"));

    auto row = [&](std::initializer_list<QWidget*> ws) {
        auto* box = new QWidget(w);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget* x : ws)
            h->addWidget(x);
        h->addStretch();
        return box;
    };
    f->addRow(QStringLiteral("内容"), m_text);
    f->addRow(QStringLiteral("格式"), m_format);
    f->addRow(QStringLiteral("左/上"), row({m_x, m_y}));
    f->addRow(QStringLiteral("宽/高"), row({m_w, m_h}));
    f->addRow(QStringLiteral("字体"), m_font);
    f->addRow(QStringLiteral("字号"), row({m_fontSize, m_bold, m_italic, m_underline}));
    f->addRow(QStringLiteral("对齐"), row({m_halign, m_valign}));
    f->addRow(QStringLiteral("边框"), row({m_fl, m_ft, m_fr, m_fb}));
    f->addRow(QStringLiteral("边框线宽"), m_frameWidth);
    f->addRow(QString(), row({m_wrap, m_stretch}));
    f->addRow(QString(), row({m_shrink, m_hideEmpty}));
    f->addRow(QStringLiteral("线宽"), m_lineWidth);
    f->addRow(QString(), row({m_keepAspect, m_pickImage}));

    // Every widget change goes to applyObject with an edit key. Spin boxes, checkboxes and
    // alignment combos use their object names.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { applyObject(QStringLiteral("text")); });
    connect(m_format, &QComboBox::currentTextChanged, this, [this] { applyObject(QStringLiteral("format")); });
    for (auto* s : {m_x, m_y, m_w, m_h, m_fontSize, m_frameWidth, m_lineWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, s] { applyObject(s->objectName()); });
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this] { applyObject(QStringLiteral("font")); });
    for (auto* c : {m_bold, m_italic, m_underline, m_fl, m_ft, m_fr, m_fb, m_wrap, m_stretch, m_shrink,
                    m_hideEmpty, m_keepAspect})
        connect(c, &QCheckBox::toggled, this, [this, c] { applyObject(c->objectName()); });
    for (auto* c : {m_halign, m_valign})
        connect(c, &QComboBox::activated, this, [this, c] { applyObject(c->objectName()); });
    // Replaces the selected object's image bytes, always as a fresh undo step because of the empty
    // key. It returns without change when there is no file, no valid object or the read fails, and
    // readImage shows its own warning in that last case.
    connect(m_pickImage, &QPushButton::clicked, this, [this] {
        FileDialogRequest r;
        r.kind = FileDialogRequest::Open;
        r.title = QStringLiteral("选择图片");
        r.filter = QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)|*.png;*.jpg;*.jpeg;*.bmp");
        const QString file = RunFileDialog(r, this);
        QByteArray png;
        if (file.isEmpty() || !m_doc.validObject(m_band, m_object) || !readImage(file, &png, nullptr))
            return;
        ReportObject o = m_doc.object(m_band, m_object);
        o.image = png;
        m_doc.setObject(m_band, m_object, o, stepFor(QString()));
        afterEdit();
    });
    return w;
}

// Tells whether an edit should start a new undo step. The key joins band, object and field.
// Example: two arrow clicks on spnX for object 2 of band 0 both give "0/2/spnX", so the first
// returns true and the second false. An empty key always returns true and resets the memory, so
// the next keyed edit is fresh as well.
bool ReportDesigner::stepFor(const QString& editKey)
{
    // Typing into one field, or stepping one spin box, is one step until something else happens.
    const QString key = QStringLiteral("%1/%2/%3").arg(m_band).arg(m_object).arg(editKey);
    const bool fresh = editKey.isEmpty() || key != m_lastEdit;
    m_lastEdit = editKey.isEmpty() ? QString() : key;
    return fresh;
}

// Rebuilds the selected object from every widget and writes it back whole, so each field must show
// the current object. The font family is taken only when the font combo itself changed, so other
// edits keep the stored family rather than the combo's. Alignment combo indices map directly to
// the HAlign and VAlign orders.
void ReportDesigner::applyObject(const QString& editKey)
{
    if (m_loading || !m_doc.validObject(m_band, m_object))
        return;
    ReportObject o = m_doc.object(m_band, m_object);
    o.text = m_text->toPlainText();
    o.format = m_format->currentText();
    o.x = m_x->value();
    o.y = m_y->value();
    o.w = m_w->value();
    o.h = m_h->value();
    if (editKey == QLatin1String("font"))
        o.font.family = m_font->currentFont().family();
    o.font.size = m_fontSize->value();
    o.font.bold = m_bold->isChecked();
    o.font.italic = m_italic->isChecked();
    o.font.underline = m_underline->isChecked();
    o.halign = HAlign(m_halign->currentIndex());
    o.valign = VAlign(m_valign->currentIndex());
    o.frame.left = m_fl->isChecked();
    o.frame.top = m_ft->isChecked();
    o.frame.right = m_fr->isChecked();
    o.frame.bottom = m_fb->isChecked();
    o.frame.width = m_frameWidth->value();
    o.wordWrap = m_wrap->isChecked();
    o.stretch = m_stretch->isChecked();
    o.shrink = m_shrink->isChecked();
    o.hideEmpty = m_hideEmpty->isChecked();
    o.keepAspect = m_keepAspect->isChecked();
    o.lineWidth = m_lineWidth->value();
    m_doc.setObject(m_band, m_object, o, stepFor(editKey));
    afterEdit();
}

// Paper width and height come from the spin boxes only for Custom paper. If CheckPage returns a
// reason, the edit is refused, the warning is shown and the panel is reloaded, so the widgets show
// the stored page again.
void ReportDesigner::applyPage(const QString& editKey)
{
    if (m_loading)
        return;
    PageSetup p = m_doc.report().page;
    p.paper = Paper(m_paper->currentData().toInt());
    p.landscape = m_landscape->isChecked();
    if (p.paper == Paper::Custom) {
        p.width = m_pageW->value();
        p.height = m_pageH->value();
    }
    p.marginLeft = m_ml->value();
    p.marginTop = m_mt->value();
    p.marginRight = m_mr->value();
    p.marginBottom = m_mb->value();
    const QString why = CheckPage(p);
    if (!why.isEmpty()) {
        Msg(why, caption(), QMessageBox::Warning, QMessageBox::Ok, this);
        loadProperties();
        return;
    }
    m_doc.setPage(p, stepFor(editKey));
    afterEdit();
}

// An invalid band clears the whole selection, and an invalid object keeps just the band. Selecting
// the current item returns early and keeps the merge memory. Any real change clears it, so edits
// on different objects never merge.
void ReportDesigner::select(int band, int object)
{
    if (!m_doc.validBand(band))
        band = object = -1;
    else if (!m_doc.validObject(band, object))
        object = -1;
    if (band == m_band && object == m_object)
        return;
    m_band = band;
    m_object = object;
    m_lastEdit.clear();
    loadProperties();
    m_canvas->update();
}

// Central refresh after any change. It first pulls the selection back into range, since a removal
// or an undo may have taken the selected band or object away. It then recomputes issues, updates
// the Undo and Delete actions, lays out the canvas, reloads the panel, writes the status with the
// issue count, and emits changed.
void ReportDesigner::afterEdit()
{
    if (!m_doc.validBand(m_band))
        m_band = m_object = -1;
    else if (!m_doc.validObject(m_band, m_object))
        m_object = -1;
    m_issues = m_doc.issues(m_scope);
    m_undo->setEnabled(m_doc.canUndo());
    m_delete->setEnabled(m_band >= 0);
    m_canvas->relayout();
    loadProperties();
    QString status = m_doc.modified() ? QStringLiteral("已修改") : QStringLiteral("未修改");
    if (!m_issues.empty())
        status += QStringLiteral("；%1 处表达式有错，打印时为空").arg(m_issues.size());
    m_status->setText(status);
    Q_EMIT changed();
}

// m_loading stays true while the widgets are filled, so their change signals are ignored. The
// panel follows the selection: object panel, band panel, or page panel when nothing is selected.
// When several issues match, the last one's message is shown.
void ReportDesigner::loadProperties()
{
    m_loading = true;
    const ReportTemplate& t = m_doc.report();
    QString issue;
    if (m_doc.validObject(m_band, m_object)) {
        m_props->setCurrentIndex(2);
        const ReportObject& o = m_doc.object(m_band, m_object);
        const bool text = o.kind == ObjectKind::Text;
        // setPlainText moves the text cursor, so unchanged text is left alone. The reload after
        // each typed character therefore does not disturb typing.
        if (m_text->toPlainText() != o.text)
            m_text->setPlainText(o.text);
        m_format->setCurrentText(o.format);
        m_x->setValue(o.x);
        m_y->setValue(o.y);
        m_w->setValue(o.w);
        m_h->setValue(o.h);
        m_font->setCurrentFont(QFont(o.font.family));
        m_fontSize->setValue(o.font.size);
        m_bold->setChecked(o.font.bold);
        m_italic->setChecked(o.font.italic);
        m_underline->setChecked(o.font.underline);
        m_halign->setCurrentIndex(int(o.halign));
        m_valign->setCurrentIndex(int(o.valign));
        m_fl->setChecked(o.frame.left);
        m_ft->setChecked(o.frame.top);
        m_fr->setChecked(o.frame.right);
        m_fb->setChecked(o.frame.bottom);
        m_frameWidth->setValue(o.frame.width);
        m_wrap->setChecked(o.wordWrap);
        m_stretch->setChecked(o.stretch);
        m_shrink->setChecked(o.shrink);
        m_hideEmpty->setChecked(o.hideEmpty);
        m_keepAspect->setChecked(o.keepAspect);
        m_lineWidth->setValue(o.lineWidth);
        // Content, font, alignment and layout flags apply only to text. Frame settings apply to
        // text and images, line width to lines and rectangles, and aspect and picking to images.
        for (QWidget* wd : std::initializer_list<QWidget*>{m_text, m_format, m_font, m_fontSize, m_bold, m_italic,
                                                           m_underline, m_halign, m_valign, m_wrap, m_stretch,
                                                           m_shrink, m_hideEmpty})
            wd->setEnabled(text);
        for (QWidget* wd : std::initializer_list<QWidget*>{m_fl, m_ft, m_fr, m_fb, m_frameWidth})
            wd->setEnabled(text || o.kind == ObjectKind::Image);
        m_lineWidth->setEnabled(o.kind == ObjectKind::Line || o.kind == ObjectKind::Rect);
        m_keepAspect->setEnabled(o.kind == ObjectKind::Image);
        m_pickImage->setEnabled(o.kind == ObjectKind::Image);
        for (const DesignIssue& i : m_issues)
            if (i.band == m_band && i.object == m_object)
                issue = QStringLiteral("表达式有错，打印时为空：%1").arg(i.message);
    } else if (m_doc.validBand(m_band)) {
        m_props->setCurrentIndex(1);
        const Band& b = m_doc.band(m_band);
        m_bandKind->setText(BandKindCaption(b.kind));
        m_bandHeight->setValue(b.height);
        const bool group = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter;
        m_bandGroup->setEnabled(group);
        m_bandGroup->setText(b.group);
        for (const DesignIssue& i : m_issues)
            if (i.band == m_band && i.object < 0)
                issue = QStringLiteral("分组条件有错：%1").arg(i.message);
    } else {
        m_props->setCurrentIndex(0);
        m_title->setText(t.title);
        m_paper->setCurrentIndex(m_paper->findData(int(t.page.paper)));
        m_landscape->setChecked(t.page.landscape);
        // The size boxes always show paperSize(), so a standard paper shows its real size while
        // the boxes are disabled.
        const QSizeF s = t.page.paperSize();
        m_pageW->setValue(s.width());
        m_pageH->setValue(s.height());
        m_pageW->setEnabled(t.page.paper == Paper::Custom);
        m_pageH->setEnabled(t.page.paper == Paper::Custom);
        m_ml->setValue(t.page.marginLeft);
        m_mt->setValue(t.page.marginTop);
        m_mr->setValue(t.page.marginRight);
        m_mb->setValue(t.page.marginBottom);
    }
    m_issue->setText(issue);
    m_loading = false;
}

// The new band becomes the selection. The index returned is the one the document reports.
int ReportDesigner::addBand(BandKind kind)
{
    m_lastEdit.clear();
    const int b = m_doc.addBand(kind);
    m_band = b;
    m_object = -1;
    afterEdit();
    return b;
}

int ReportDesigner::addGroup(const QString& expression)
{
    m_lastEdit.clear();
    const int b = m_doc.addGroup(expression);
    m_band = b;
    m_object = -1;
    afterEdit();
    return b;
}

// New objects go to the selected band, else the first MasterData band. If there is none, a
// MasterData band is added.
int ReportDesigner::targetBand()
{
    if (m_doc.validBand(m_band))
        return m_band;
    for (int b = 0; b < m_doc.bandCount(); ++b)
        if (m_doc.band(b).kind == BandKind::MasterData)
            return b;
    return m_doc.addBand(BandKind::MasterData);
}

// A new object goes to the right of the band's rightmost object edge, at y = 0, then is pulled
// left so it ends within the content width, never below x = 0. Example: content width 190 mm,
// objects ending at 180 mm, width 25 mm gives x = min(180, 165) = 165. The new object becomes the
// selection.
int ReportDesigner::placeNew(ReportObject o)
{
    m_lastEdit.clear();
    const int b = targetBand();
    double x = 0;
    for (const ReportObject& other : m_doc.band(b).objects)
        x = std::max(x, other.x + other.w);
    o.x = std::min(x, std::max(0.0, m_doc.report().page.contentWidth() - o.w));
    o.y = 0;
    const int i = m_doc.addObject(b, o);
    m_band = b;
    m_object = i;
    afterEdit();
    return i;
}

// Default contents per kind. A text object keeps ReportObject's default size and gets placeholder
// text, and a line has height 0.
int ReportDesigner::addObject(ObjectKind kind)
{
    ReportObject o;
    o.kind = kind;
    switch (kind) {
    case ObjectKind::Text: o.text = QStringLiteral("文本"); break;
    case ObjectKind::Line: o.w = 50; o.h = 0; break;
    case ObjectKind::Rect: o.w = 30; o.h = 10; break;
    case ObjectKind::Image: o.w = 20; o.h = 20; break;
    }
    return placeNew(o);
}

// A double-clicked field becomes a text object holding its placeholder text. The page-number entry
// gets 40 mm of width and all others get 25 mm.
int ReportDesigner::insertField(const QString& text)
{
    ReportObject o;
    o.text = text;
    o.w = text.startsWith(QStringLiteral("第[PAGE]")) ? 40 : 25;
    return placeNew(o);
}

// Reads any image QImage can load and writes it as PNG into png. size is optional. An unreadable
// or unopenable file shows a warning and returns false.
bool ReportDesigner::readImage(const QString& file, QByteArray* png, QSize* size)
{
    QFile in(file);
    QImage img;
    if (!in.open(QIODevice::ReadOnly) || !img.loadFromData(in.readAll())) {
        Msg(QStringLiteral("无法读取图片“%1”").arg(QFileInfo(file).fileName()), caption(), QMessageBox::Warning,
            QMessageBox::Ok, this);
        return false;
    }
    // Kept as PNG whatever came in, so every printer path can read it.
    QBuffer buf(png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    if (size)
        *size = img.size();
    return true;
}

bool ReportDesigner::addImageFromFile(const QString& file)
{
    ReportObject o;
    QSize size;
    if (!readImage(file, &o.image, &size))
        return false;
    o.kind = ObjectKind::Image;
    o.w = 30;
    // The width is fixed at 30 mm and the height follows the image ratio, clamped to 2–100 mm.
    // Example: 400x300 gives 22.5 mm, and 100x1000 gives 300 clamped to 100. A zero-width image
    // gets 20 mm.
    o.h = size.width() > 0 ? std::clamp(30.0 * size.height() / size.width(), 2.0, 100.0) : 20;
    placeNew(o);
    return true;
}

// Deletes the selected object if one is selected, otherwise the selected band. With nothing
// selected it does nothing and skips afterEdit.
void ReportDesigner::deleteSelection()
{
    m_lastEdit.clear();
    if (m_doc.validObject(m_band, m_object)) {
        m_doc.removeObject(m_band, m_object);
        m_object = -1;
    } else if (m_doc.validBand(m_band)) {
        m_doc.removeBand(m_band);
        m_band = -1;
    } else {
        return;
    }
    afterEdit();
}

// afterEdit runs only when the document reports that something was undone.
void ReportDesigner::undo()
{
    m_lastEdit.clear();
    if (m_doc.undo())
        afterEdit();
}

// Commits from canvas drags clear the merge memory, so each drag is its own edit.
void ReportDesigner::commitGeometry(int band, int object, const QRectF& rect)
{
    m_lastEdit.clear();
    m_doc.setGeometry(band, object, rect);
    afterEdit();
}

// moveToBand returns the object's index in the target band. The selection follows it there only
// for a non-negative index.
void ReportDesigner::commitMove(int band, int object, int targetBand, const QPointF& topLeft)
{
    m_lastEdit.clear();
    const int i = m_doc.moveToBand(band, object, targetBand, topLeft.x(), topLeft.y());
    if (i >= 0) {
        m_band = targetBand;
        m_object = i;
    }
    afterEdit();
}

void ReportDesigner::commitBandHeight(int band, double height)
{
    m_lastEdit.clear();
    m_doc.setBandHeight(band, height);
    afterEdit();
}

bool ReportDesigner::objectHasIssue(int band, int object) const
{
    for (const DesignIssue& i : m_issues)
        if (i.band == band && i.object == object)
            return true;
    return false;
}

// Object numbers are shown starting at 1. An issue without an object is shown against its band
// kind alone.
QStringList ReportDesigner::issueTexts() const
{
    QStringList out;
    for (const DesignIssue& i : m_issues) {
        const QString where = BandKindCaption(m_doc.band(i.band).kind);
        out << (i.object >= 0 ? QStringLiteral("%1 第%2个对象：%3").arg(where).arg(i.object + 1).arg(i.message)
                              : QStringLiteral("%1：%2").arg(where, i.message));
    }
    return out;
}

// While m_keepOld is set, an existing file is first renamed to .bak, replacing an older .bak, and
// a failed rename aborts the save. m_keepOld is cleared before writing, so later saves overwrite
// the file directly even if this write fails. Only a successful write marks the document saved.
bool ReportDesigner::save()
{
    m_lastEdit.clear();
    if (m_keepOld && QFileInfo::exists(m_path)) {
        const QString bak = m_path + QStringLiteral(".bak");
        QFile::remove(bak);
        if (!QFile::rename(m_path, bak)) {
            Msg(QStringLiteral("无法把原报表模板另存为“%1”，没有保存。").arg(QFileInfo(bak).fileName()), caption(),
                QMessageBox::Warning, QMessageBox::Ok, this);
            return false;
        }
    }
    m_keepOld = false;
    QString error;
    if (!SaveTemplateFile(m_path, m_doc.report(), &error)) {
        Msg(error, caption(), QMessageBox::Warning, QMessageBox::Ok, this);
        return false;
    }
    m_doc.markSaved();
    afterEdit();
    return true;
}

void ReportDesigner::preview()
{
    // The preview lays out the current template with the rows and values given to the designer. A
    // layout error is shown instead of a preview.
    LaidOutReport laid = LayoutWithFonts(m_doc.report(), m_rows, m_values);
    if (!laid.error.isEmpty()) {
        Msg(laid.error, caption(), QMessageBox::Warning, QMessageBox::Ok, this);
        return;
    }
    ReportPreview p(std::move(laid), this);
    OpenModal(p);
}

// Unmodified closes at once. No discards the changes, Cancel keeps the dialog open, and Yes closes
// only if the save succeeds.
bool ReportDesigner::confirmClose()
{
    if (!m_doc.modified())
        return true;
    const MsgButton b = Msg(QStringLiteral("报表模板已修改，是否保存？"), caption(), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    if (b == QMessageBox::Cancel)
        return false;
    if (b == QMessageBox::Yes)
        return save();
    return true;
}

void ReportDesigner::closeEvent(QCloseEvent* e)
{
    // m_closing skips the question when this close comes from reject, which has already asked.
    if (!m_closing && !confirmClose()) {
        e->ignore();
        return;
    }
    // QDialog's own close handling calls reject(); it must not ask again.
    m_closing = true;
    QDialog::closeEvent(e);
    m_closing = false;
}

void ReportDesigner::reject()
{
    // Escape and other rejects ask about unsaved changes too, unless a close already in progress
    // has asked.
    if (!m_closing && !confirmClose())
        return;
    m_closing = true;
    QDialog::reject();
    m_closing = false;
}

void ReportDesigner::keyPressEvent(QKeyEvent* e)
{
    // Keys for the canvas; text boxes keep theirs.
    if (m_canvas->hasFocus() && m_doc.validObject(m_band, m_object)) {
        // Arrow keys nudge the selected object by 1 mm, or 0.1 mm with Shift. The shared "nudge"
        // key merges a run of nudges into one undo step.
        const double step = (e->modifiers() & Qt::ShiftModifier) ? 0.1 : 1.0;
        double dx = 0, dy = 0;
        switch (e->key()) {
        case Qt::Key_Delete: deleteSelection(); return;
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = -step; break;
        case Qt::Key_Down: dy = step; break;
        default: break;
        }
        if (dx != 0 || dy != 0) {
            m_doc.moveObject(m_band, m_object, dx, dy, stepFor(QStringLiteral("nudge")));
            afterEdit();
            return;
        }
    } else if (m_canvas->hasFocus() && e->key() == Qt::Key_Delete) {
        deleteSelection();
        return;
    }
    // Enter presses the focused button and must not close the designer.
    if (PressFocusedButton(this, e) || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

}  // namespace syt::ui
