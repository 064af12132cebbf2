#include "support/loop_watch.h"

#include "support/waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace syt::test {

bool RunEventsUntil(const std::function<bool()>& done)
{
    QDeadlineTimer guard(kHangGuardMs);
    // Wakes the loop now and then for what changes without an event (another thread's doing).
    QTimer tick;
    tick.start(kLookAgainMs);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

LoopWatch::LoopWatch()
{
    m_timer.setInterval(kLookAgainMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        m_longest = std::max(m_longest, m_since.restart());
    });
    m_since.start();
    m_timer.start();
}

}  // namespace syt::test
