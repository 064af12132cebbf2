#include "ui/kit/f_base_1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <utility>

namespace syt::ui {

namespace {

Tt_base_1::HelpHook& helpHook()
{
    static Tt_base_1::HelpHook h;
    return h;
}

}  // namespace

bool PressFocusedButton(QWidget* window, const QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* b = qobject_cast<QAbstractButton*>(window->focusWidget());
    if (!b || !(qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)))
        return false;
    if (!b->isEnabled() || !b->isVisible())
        return false;
    if (!e->isAutoRepeat())
        b->click();
    return true;
}

Tt_base_1::Tt_base_1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setFont(screenFont());
    resize(812, 526);
}

Tt_base_1::~Tt_base_1()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

QFont Tt_base_1::screenFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(12);
    return f;
}

Tt_base_1::HelpHook Tt_base_1::SetHelpHook(HelpHook hook)
{
    return std::exchange(helpHook(), std::move(hook));
}

QString Tt_base_1::helpKey() const
{
    return QString::fromLatin1(metaObject()->className()).section(u':', -1);
}

bool Tt_base_1::FormKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_escCloses) {
        close();
        return true;
    }
    return false;
}

bool Tt_base_1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        m_lastKey = nullptr;
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() == this && isVisible()) {
            // A key its receiver leaves unused climbs to the parents as the same event:
            // preview it once, at its first receiver.
            if (event == m_lastKey && m_lastReceiver && m_lastReceiver != w && w->isAncestorOf(m_lastReceiver))
                return false;
            m_lastKey = event;
            m_lastReceiver = w;
            return FormKeyDown(static_cast<QKeyEvent*>(event));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tt_base_1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    if (!e->spontaneous()) {
        // The screen's tips in the main window while it is open (core/shell/helpboxes.h).
        // Once until it closes, however often it is shown again meanwhile.
        if (helpHook() && !m_helpShown) {
            helpHook()(helpKey(), true);
            m_helpShown = true;
        }
        FormShow();
    }
}

void Tt_base_1::hideEvent(QHideEvent* e)
{
    if (m_filtering && !e->spontaneous()) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    QDialog::hideEvent(e);
}

void Tt_base_1::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // The preview decides; a screen that keeps Esc stays open.
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No default button: Enter belongs to the screen's own controls, and on a button
        // that left it unused it presses that button.
        if (PressFocusedButton(this, e)) {
            e->accept();
            return;
        }
        e->ignore();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void Tt_base_1::done(int r)
{
    FormClose();
    if (m_helpShown && helpHook())
        helpHook()(helpKey(), false);
    m_helpShown = false;
    QDialog::done(r);
}

}  // namespace syt::ui
