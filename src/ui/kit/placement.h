#pragma once
// Every window the program opens lies inside its screen's free area (the screen without its
// panels), frame and title bar included: a window larger than the area is made smaller, below
// the minimum its layout asks for if need be, and one that sticks out is moved in. Only a
// window of fixed size that is larger than the area keeps its size, with its title bar on the
// screen so that it can be moved.
//
//     WindowPlacement placement;   // main: every top-level window is fitted when it shows
//
// Windows shown maximized or full screen are the window manager's. Tests put a placement in
// their fixture (it removes itself again) or call FitInside with a given area.

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace syt::ui {

// The client geometry (QWidget::geometry) a window of that geometry, frame and minimum size
// gets so that geometry plus frame lies inside available (where its minimum allows).
QRect FitInside(const QRect& geometry, const QMargins& frame, const QSize& minimum, const QRect& available);

// The window's frame: the window system's when it knows it, else the frame of the windows
// already shown (a window manager tells its frame only once a window is on the screen), at
// least a typical title bar and border; none for a window without a frame.
QMargins FrameOf(const QWidget& window);

// Fits a top-level window into the free area of its screen now.
void FitOnScreen(QWidget& window);

// While it lives, every top-level window is fitted each time it shows: after its own show
// handling (a dialog centres itself on its opener) and before it reaches the screen.
class WindowPlacement : public QObject {
public:
    WindowPlacement();
    ~WindowPlacement() override;
    WindowPlacement(const WindowPlacement&) = delete;
    WindowPlacement& operator=(const WindowPlacement&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace syt::ui
