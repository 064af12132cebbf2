/*
 * A label drawn as a link: black at rest, blue while the mouse is over it, and a mouse release on
 * it opens m_url through OpenDocument.
 */
#include "ui/kit/linklabel.h"

#include "ui/kit/shellrun.h"

#include <QEnterEvent>

namespace syt::ui {

LinkLabel::LinkLabel(const QString& text, QString url, QWidget* parent) : QLabel(text, parent), m_url(std::move(url))
{
    setCursor(Qt::PointingHandCursor);
    setColor(Qt::black);
}

void LinkLabel::enterEvent(QEnterEvent* e)
{
    setColor(Qt::blue);
    QLabel::enterEvent(e);
}

void LinkLabel::leaveEvent(QEvent* e)
{
    setColor(Qt::black);
    QLabel::leaveEvent(e);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    OpenDocument(m_url);
    QLabel::mouseReleaseEvent(e);
}

// The colour goes into the palette's WindowText role, the role a QLabel draws its text in, so that
// only this label's copy of the palette changes.
void LinkLabel::setColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

}  // namespace syt::ui
