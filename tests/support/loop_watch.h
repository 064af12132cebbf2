#pragma once
// The event loop of a test's thread, as a program's window lives on it: run until something
// has happened, and how long it ever went without being serviced meanwhile.

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace syt::test {

// Runs this thread's events until done() holds; false when it does not within the hang
// guard (support/waits.h).
bool RunEventsUntil(const std::function<bool()>& done);

// While it lives, a timer of this thread every few milliseconds (kLookAgainMs) notes the
// longest time between two of its calls: how long the thread's events once waited for whatever held the thread.
class LoopWatch {
public:
    LoopWatch();
    qint64 longestGapMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

}  // namespace syt::test
