#include "ui/kit/opener.h"

#include <QGuiApplication>
#include <QMetaClassInfo>
#include <QMetaObject>

namespace syt::ui {

namespace {

OpenerHook& hook()
{
    static OpenerHook h;
    return h;
}

}  // namespace

QString ScreenClassName(const QObject& screen)
{
    const QMetaObject* meta = screen.metaObject();
    const int given = meta->indexOfClassInfo("screen");
    if (given >= 0)
        return QString::fromLatin1(meta->classInfo(given).value());
    QString name = QString::fromLatin1(meta->className());
    const int colon = int(name.lastIndexOf(u':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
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
