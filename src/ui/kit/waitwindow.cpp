/*
 * Implements the single wait window and two ways of running long work while it shows. TFrmWait is
 * a frameless, always-on-top dialog held in a QPointer; ensure() creates it, and it is deleted
 * when the application quits. SetWaitText shows, centres and at once repaints it, or hides it on
 * empty text, and records each non-empty text. RunBesideWindow and RunInSteps pair a ClosedToInput
 * scope, which disables the given widgets, with a WaitGuard, so both are undone on return or on a
 * throw.
 */
#include "ui/kit/waitwindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include <memory>

namespace syt::ui {

namespace {

QPointer<TFrmWait>& theInstance()
{
    static QPointer<TFrmWait> w;
    return w;
}

QStringList& textHistory()
{
    static QStringList h;
    return h;
}

// The main form: the largest visible top-level window that is not the wait window.
QWidget* mainForm(const QWidget* self)
{
    // A window named Tt_main wins outright. Otherwise the largest by area wins, e.g. a 1000x700
    // window (700000) over an 800x600 one (480000). Menus and hidden windows are skipped.
    QWidget* best = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == self || !w->isVisible() || w->inherits("QMenu"))
            continue;
        if (w->objectName() == QLatin1String("Tt_main"))
            return w;
        if (!best || w->width() * w->height() > best->width() * best->height())
            best = w;
    }
    return best;
}

// The widgets closed to input for as long as it lives, opened again after (those still there).
class ClosedToInput {
public:
    explicit ClosedToInput(const QList<QWidget*>& closed) : m_focused(QApplication::focusWidget())
    {
        for (QWidget* w : closed) {
            // Only widgets enabled now are disabled and remembered, so one that was already
            // disabled stays disabled afterwards.
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                m_closed << w;
            }
        }
    }
    ~ClosedToInput()
    {
        for (const QPointer<QWidget>& w : std::as_const(m_closed))
            if (w)
                w->setEnabled(true);
        // A widget closed to input loses its focus: the box that had it gets it back.
        if (m_focused && m_focused->isEnabled() && !m_focused->hasFocus())
            m_focused->setFocus();
    }
    ClosedToInput(const ClosedToInput&) = delete;
    ClosedToInput& operator=(const ClosedToInput&) = delete;

private:
    QPointer<QWidget> m_focused;
    QList<QPointer<QWidget>> m_closed;
};

}  // namespace

void RunBesideWindow(const QList<QWidget*>& closed, const QString& text, const std::function<void()>& work)
{
    const ClosedToInput closing(closed);
    // Declared after closing, so it is destroyed first and the window hides before the widgets are
    // enabled again.
    WaitGuard wait(text);
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create(work));
    // Queued from the thread: also when it ends before the loop runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // Waits until work has fully returned, because the QThread owned by the unique_ptr must not be
    // destroyed while it is still running.
    thread->wait();
}

void RunInSteps(const QList<QWidget*>& closed, const QString& text, const std::function<bool(QString& text)>& step)
{
    const ClosedToInput closing(closed);
    WaitGuard wait(text);
    QString shown = text;
    for (;;) {
        // Each step starts from the text now shown and may change it. Only a change updates the
        // window, so steps that leave the text alone cause no repaint.
        QString next = shown;
        if (!step(next))
            break;
        if (next != shown) {
            ShowWait(next);
            shown = next;
        }
        QCoreApplication::processEvents();
    }
}

TFrmWait::TFrmWait() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TFrmWait"));
    setFixedSize(520, 44);
    setModal(false);
    // Showing does not activate it, so keyboard focus stays in the caller's window.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("bvl1"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Raised);
    bevel->setGeometry(0, 0, 520, 44);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("ani1"));
    m_icon->setGeometry(8, 7, 33, 33);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lbl1"));
    m_text->setGeometry(48, 13, 459, 20);
    m_text->setWordWrap(true);
    QFont f = m_text->font();
    f.setPixelSize(16);
    m_text->setFont(f);
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    m_text->setPalette(p);

    // Lives until the program ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

TFrmWait* TFrmWait::instance()
{
    return theInstance().data();
}

TFrmWait* TFrmWait::ensure()
{
    if (!theInstance())
        theInstance() = new TFrmWait;
    return theInstance().data();
}

const QStringList& TFrmWait::history()
{
    return textHistory();
}

QString TFrmWait::text() const
{
    return m_text->text();
}

void TFrmWait::SetWaitText(const QString& t)
{
    m_text->setText(t);
    // Empty text hides the window and is not added to the history.
    if (t.isEmpty()) {
        hide();
        return;
    }
    textHistory() << t;
    if (!isVisible()) {
        const QWidget* owner = mainForm(this);
        // The window is centred on the main form, else on its screen's free area, else on a
        // 1024x768 area. For that last case, QRect centres (511,383) minus (259,21) place it at
        // (252,362).
        const QRect area = owner ? owner->frameGeometry()
                                 : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
        move(area.center() - rect().center());
        show();
        raise();
    }
    // Paint now: the caller keeps the UI thread busy until it hides the window again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void ShowWait(const QString& text)
{
    TFrmWait::ensure()->SetWaitText(text);
}

}  // namespace syt::ui
