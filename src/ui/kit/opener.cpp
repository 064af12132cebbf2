/*
 * Routes every modal open through one process-wide hook: with a hook set the hook alone decides
 * the result, otherwise a real application-modal loop runs unless the platform is offscreen.
 * OpenCapture installs a recording hook for its lifetime and puts the previous hook back when
 * destroyed, so captures made inside one another unwind in reverse order. A screen's name comes
 * from a property set on it, then a "screen" class info, then its class name after the last colon.
 */
#include "ui/kit/opener.h"

#include <QGuiApplication>
#include <QMetaClassInfo>
#include <QMetaObject>
#include <QVariant>

namespace syt::ui {

namespace {

OpenerHook& hook()
{
    // A function-local static, so the hook exists on first use whatever order statics are set up
    // in.
    static OpenerHook h;
    return h;
}

}  // namespace

namespace {
constexpr const char* kScreenClass = "sytScreenClass";
}  // namespace

QString ScreenClassName(const QObject& screen)
{
    const QVariant given = screen.property(kScreenClass);
    if (given.isValid())
        return given.toString();
    const QMetaObject* meta = screen.metaObject();
    const int info = meta->indexOfClassInfo("screen");
    if (info >= 0)
        return QString::fromLatin1(meta->classInfo(info).value());
    QString name = QString::fromLatin1(meta->className());
    const int colon = int(name.lastIndexOf(u':'));
    // For "syt::ui::Tt_bfhf" the last colon is the second of the final "::", so the result is
    // "Tt_bfhf"; a name without colons comes back whole.
    return colon >= 0 ? name.mid(colon + 1) : name;
}

void SetScreenClassName(QObject& screen, const QString& name)
{
    screen.setProperty(kScreenClass, name);
}

OpenerHook SetOpenerHook(OpenerHook h)
{
    OpenerHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

int OpenModal(QDialog& screen)
{
    if (hook())
        return hook()(screen);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Nobody could close a modal loop here; a test must install a hook.
        qWarning("OpenModal without a hook: %s not shown", qPrintable(ScreenClassName(screen)));
        return QDialog::Rejected;
    }
    screen.setWindowModality(Qt::ApplicationModal);
    return screen.exec();
}

OpenCapture::OpenCapture(OpenerHook handler) : m_handler(std::move(handler))
{
    // The hook captures this, so the OpenCapture must outlive every OpenModal made while it is
    // installed.
    m_previous = SetOpenerHook([this](QDialog& screen) {
        m_opened << ScreenClassName(screen);
        if (m_handler)
            return m_handler(screen);
        return int(QDialog::Rejected);
    });
}

OpenCapture::~OpenCapture()
{
    SetOpenerHook(std::move(m_previous));
}

}  // namespace syt::ui
