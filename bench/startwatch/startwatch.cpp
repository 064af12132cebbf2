// A generic Qt plugin for bench_startup: loaded into a program through
// QT_QPA_GENERIC_PLUGINS=startwatch:<name>, it ends the program as soon as the window whose
// object name is <name> has been painted for the first time, so that the time from starting
// the program to its exit is the time to that window on screen.
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QString window) : m_window(std::move(window)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!m_seen && e->type() == QEvent::Paint && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window()->objectName() == m_window) {
            m_seen = true;
            // Once this paint and the rest of its round of events are done.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fflush(stdout);
                    ::_exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString m_window;
    bool m_seen = false;
};

}  // namespace

class StartWatchPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startwatch.json")
public:
    QObject* create(const QString& key, const QString& windowName) override
    {
        if (key.compare(QLatin1String("startwatch"), Qt::CaseInsensitive) != 0)
            return nullptr;
        auto* watch = new FirstPaint(windowName);
        QCoreApplication::instance()->installEventFilter(watch);
        return watch;
    }
};

#include "startwatch.moc"
