#pragma once
// The pauses of the probe that tries to reach a lost server (core/data/serverprobe.h), stepped
// by a clock of the test's: a probe that pauses waits until the test moves this clock past
// the pause's end. A test so counts the tries a program makes over a minute without waiting a
// minute, and sees each pause begin (after a try has ended) as an event.

#include "core/data/serverprobe.h"
#include "core/util/scopedhook.h"

#include <memory>

namespace syt::test {

class ProbeClock {
public:
    // Steps every probe's pauses for its life.
    ProbeClock();
    ~ProbeClock();
    ProbeClock(const ProbeClock&) = delete;
    ProbeClock& operator=(const ProbeClock&) = delete;

    // A pause's begin and end on this clock, in milliseconds; -1 when none began within the
    // hang guard.
    struct Pause {
        qint64 begins = -1;
        qint64 ends = -1;
    };
    // This clock's time since it was made.
    qint64 nowMs() const;
    // A pause that ends after now, once one has begun: the probe's try before it has ended.
    Pause nextPause();
    // Moves the clock to ms: every pause that ends by then ends.
    void advanceTo(qint64 ms);

    struct State;

private:
    std::shared_ptr<State> m_state;
    ScopedHook<ProbePause> m_hook;
};

}  // namespace syt::test
