#include "ui/kit/placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace syt::ui {

namespace {

// A title bar and border of the usual window managers, for a window whose frame nobody
// knows yet.
constexpr QMargins kTypicalFrame(6, 32, 6, 6);

QMargins knownFrame(const QWidget& w)
{
    if (const QWindow* h = w.windowHandle())
        return h->frameMargins();
    return {};
}

QMargins largest(const QMargins& a, const QMargins& b)
{
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

bool placed(const QWidget& w)
{
    if (!w.isWindow() || w.isMaximized() || w.isFullScreen() || w.isMinimized())
        return false;
    switch (w.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen: return true;
    default: return false;  // menus, tool tips and the like place themselves
    }
}

QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

}  // namespace

QRect FitInside(const QRect& geometry, const QMargins& frame, const QSize& minimum, const QRect& available)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QSize size(std::max(std::min(geometry.width(), available.width() - frameWidth), minimum.width()),
                     std::max(std::min(geometry.height(), available.height() - frameHeight), minimum.height()));
    QRect outer(geometry.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    if (outer.right() > available.right())
        outer.moveRight(available.right());
    if (outer.bottom() > available.bottom())
        outer.moveBottom(available.bottom());
    // Where it cannot fit whole, the top left (title bar, system menu) stays on the screen.
    if (outer.left() < available.left())
        outer.moveLeft(available.left());
    if (outer.top() < available.top())
        outer.moveTop(available.top());
    return {outer.topLeft() + QPoint(frame.left(), frame.top()), size};
}

QMargins FrameOf(const QWidget& window)
{
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QMargins own = knownFrame(window);
    if (!own.isNull())
        return own;
    QMargins seen = kTypicalFrame;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint))
            seen = largest(seen, knownFrame(*w));
    return seen;
}

void FitOnScreen(QWidget& window)
{
    if (!placed(window))
        return;
    const QMargins frame = FrameOf(window);
    const QRect geometry = window.geometry();
    QScreen* screen = QGuiApplication::screenAt(geometry.center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    // A window of fixed size keeps it; any other gives up what its layout asks beyond the
    // screen, its controls then sitting closer, rather than reach past the screen.
    const bool fixed = window.minimumSize() == window.maximumSize();
    const QRect fitted = FitInside(geometry, frame, fixed ? geometry.size() : QSize(), screen->availableGeometry());
    const QSize minimum = window.minimumSize();
    if (!fixed && (fitted.width() < minimum.width() || fitted.height() < minimum.height()))
        window.setMinimumSize(minimum.boundedTo(fitted.size()));
    // By the client area: the window system puts the frame around it, whatever it knew of
    // the frame before.
    if (fitted != geometry)
        window.setGeometry(fitted);
}

WindowPlacement::WindowPlacement()
{
    qApp->installEventFilter(this);
}

WindowPlacement::~WindowPlacement()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // A widget's window is told of its show after the widget (a dialog has centred itself on
    // its opener by then) and before the window system shows it.
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        if (QWidget* w = widgetOf(static_cast<QWindow*>(watched)))
            FitOnScreen(*w);
    }
    return false;
}

}  // namespace syt::ui
