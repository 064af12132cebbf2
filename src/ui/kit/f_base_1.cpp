#include "ui/kit/f_base_1.h"

#include "ui/kit/opener.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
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

// 1 for Tab, -1 for Shift+Tab, 0 for any other key (Ctrl+Tab included).
int TabStep(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier)))
        return -1;
    return e->key() == Qt::Key_Tab ? 1 : 0;
}

}  // namespace

QWidget* NextTabStop(QWidget* window, bool forward)
{
    QWidget* from = window->focusWidget() ? window->focusWidget() : window;
    const Qt::FocusPolicy needed =
        QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls ? Qt::TabFocus : Qt::StrongFocus;
    for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w->isWindow() || w->window() != window || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        QWidget* target = w;
        while (target->focusProxy())
            target = target->focusProxy();
        // The inner part of a compound control (a combo box's text box) is no stop of its
        // own: the control is, at its own place in the chain, in either direction.
        if (target == from || (target != w && target->isAncestorOf(w)) || !target->isEnabled()
            || (target->focusPolicy() & needed) != needed)
            continue;
        return w;
    }
    return nullptr;
}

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
    return ScreenClassName(*this);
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
            auto* key = static_cast<QKeyEvent*>(event);
            // Tab and Shift+Tab always go to the next or previous control: no grid, picker
            // box or text box of a screen keeps them.
            if (const int step = TabStep(key)) {
                if (QWidget* stop = NextTabStop(this, step > 0))
                    stop->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
            return FormKeyDown(key);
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
