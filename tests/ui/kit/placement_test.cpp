// Every window opens inside the screen's free area, its frame and title bar included.
#include "ui/kit/f_base_1.h"
#include "ui/kit/placement.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

using namespace syt::ui;

namespace {

std::string show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

}  // namespace

TEST(WindowPlacement, FitsTheFrameIntoTheFreeArea)
{
    // A 1366 x 768 screen with a 40-pixel panel at the bottom, a second one to its right,
    // and a window manager's frame of a 30-pixel title bar and 4-pixel borders.
    const QRect laptop(0, 0, 1366, 728);
    const QRect second(1366, 0, 1920, 1040);
    const QMargins frame(4, 30, 4, 4);
    const struct {
        const char* what;
        QRect geometry;
        QSize minimum;
        QRect available;
        QRect fitted;
    } cases[] = {
        {"inside already", {100, 80, 812, 526}, {}, laptop, {100, 80, 812, 526}},
        {"till centred over a taller window: title bar above the top", {171, 10, 1024, 680}, {}, laptop,
         {171, 30, 1024, 680}},
        {"taller than the free area", {171, 20, 1024, 760}, {}, laptop, {171, 30, 1024, 694}},
        {"wider and taller than the screen", {-100, -50, 1500, 900}, {}, laptop, {4, 30, 1358, 694}},
        {"past the right and bottom edges", {900, 500, 600, 300}, {}, laptop, {762, 424, 600, 300}},
        {"its minimum does not fit: the title bar stays on", {50, 50, 1400, 800}, {1380, 760}, laptop,
         {4, 30, 1380, 760}},
        {"on the second screen", {3100, 900, 400, 300}, {}, second, {2882, 736, 400, 300}},
        {"left of the second screen", {1300, 100, 400, 300}, {}, second, {1370, 100, 400, 300}},
    };
    for (const auto& c : cases) {
        const QRect fitted = FitInside(c.geometry, frame, c.minimum, c.available);
        EXPECT_EQ(fitted, c.fitted) << c.what << ": " << show(fitted);
    }
}

TEST(WindowPlacement, AFramelessWindowHasNoFrameAndOthersAtLeastATitleBar)
{
    QDialog plain;
    plain.show();
    const QMargins own = plain.windowHandle()->frameMargins();
    EXPECT_EQ(FrameOf(plain), own.isNull() ? QMargins(6, 32, 6, 6) : own);
    QDialog frameless(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    EXPECT_EQ(FrameOf(frameless), QMargins());
    // Before the window system knows a window's frame: a typical one, or larger as shown.
    QDialog unshown;
    EXPECT_GE(FrameOf(unshown).top(), 32);
}

TEST(WindowPlacement, WindowsTooLargeOrOutsideOpenInsideTheScreen)
{
    WindowPlacement placement;
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();

    // A screen larger than the free area, a dialog placed above and left of the screen, one
    // whose layout asks for more than the screen, and one of a fixed size larger than it.
    Tt_base_1 large;
    large.resize(free.width() + 200, free.height() + 100);
    QDialog outside;
    outside.resize(300, 200);
    outside.move(free.left() - 150, free.top() - 120);
    Tt_base_1 rigid;
    rigid.setFixedSize(free.width() + 50, 100);
    rigid.move(free.left() + 40, free.top() + 40);
    Tt_base_1 crowded;
    auto* row = new QHBoxLayout(&crowded);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("按钮"), &crowded);
        button->setMinimumSize(free.width() / 2, free.height() / 2);
        row->addWidget(button);
    }

    for (QWidget* w : std::initializer_list<QWidget*>{&large, &outside, &crowded}) {
        w->show();
        EXPECT_TRUE(free.contains(w->frameGeometry())) << show(w->frameGeometry()) << " in " << show(free);
        EXPECT_LT(w->frameGeometry().top(), w->geometry().top()) << "the frame was left out";
        w->hide();
        // Shown again after it was moved off the screen.
        w->move(free.right() - 10, free.bottom() - 10);
        w->show();
        EXPECT_TRUE(free.contains(w->frameGeometry())) << show(w->frameGeometry()) << " in " << show(free);
    }
    EXPECT_EQ(outside.size(), QSize(300, 200)) << "a window that fits keeps its size";
    rigid.show();
    EXPECT_EQ(rigid.frameGeometry().left(), free.left()) << "a fixed size: its title bar starts on the screen";
    EXPECT_GE(rigid.frameGeometry().top(), free.top());
    EXPECT_EQ(rigid.width(), free.width() + 50);
}
