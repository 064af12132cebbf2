/*
 * Shows a frameless 512×260 splash window whose only child is a label. The label holds
 * images/splash.png from the program directory, or, if that fails to load, a picture drawn in code
 * with the product name, version text and a starting message. showNow() displays the window and
 * paints it before returning to the caller.
 */
#include "ui/shell/f_flash.h"

#include "core/data/apppaths.h"
#include "ui/shell/f_main.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace syt::ui {

namespace {

// images/splash.png beside the program, or a drawn picture.
QPixmap splashPicture()
{
    QPixmap file(AppPaths::programDir() + QStringLiteral("images/splash.png"));
    // A null pixmap means the file was missing or could not be read, so the drawn picture is used
    // instead.
    if (!file.isNull())
        return file;
    QPixmap pm(512, 260);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 512, 260);
    g.setColorAt(0, QColor(0x2C, 0x4A, 0x6E));
    g.setColorAt(1, QColor(0x8F, 0xB3, 0xD9));
    p.fillRect(pm.rect(), g);
    // Tiles along the bottom.
    for (int x = 0; x < 512; x += 64) {
        // Eight tiles, 64 pixels apart with a 2-pixel gap on each side. Even tiles get alpha 100
        // and odd ones 60; for example, x=64 is tile 1 with alpha 60.
        p.fillRect(QRect(x + 2, 200, 60, 58), QColor(255, 255, 255, (x / 64) % 2 ? 60 : 100));
    }
    p.setPen(Qt::white);
    QFont f = Tt_base_1::screenFont();
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 50, 512, 70), Qt::AlignCenter, QStringLiteral("石韵通"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 125, 512, 30), Qt::AlignCenter,
               QStringLiteral("建材瓷砖进销存管理系统") + Tt_main::AppVersionText());
    p.drawText(QRect(0, 160, 512, 24), Qt::AlignCenter, QStringLiteral("正在启动，请稍候..."));
    return pm;
}

}  // namespace

Tt_flash::Tt_flash(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("Tt_flash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(512, 260);
    auto* img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setScaledContents(true);
    // The label is scaled to the full window, so a splash file of any size fills it.
    img1->setGeometry(0, 0, 512, 260);
    img1->setPixmap(splashPicture());
}

void Tt_flash::showNow()
{
    show();
    raise();
    // Only non-input events are handled here, so clicks and keys wait in the queue while the
    // splash first shows.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // repaint() paints immediately instead of scheduling a paint, so the picture is on screen
    // before showNow returns.
    repaint();
}

}  // namespace syt::ui
