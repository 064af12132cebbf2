#include "support/probe_clock.h"

#include "support/waits.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

namespace syt::test {

// Shared with the pauses under way: a probe's thread may pause on it after the test is done.
struct ProbeClock::State {
    std::mutex mutex;
    std::condition_variable changed;
    qint64 now = 0;
    std::vector<Pause> pauses;  // under way

    void pause(std::unique_lock<std::mutex>& lock, std::condition_variable& probeChanged, int ms, const std::function<bool()>& woken)
    {
        Pause p;
        {
            const std::lock_guard g(mutex);
            p = {now, now + ms};
            pauses.push_back(p);
        }
        changed.notify_all();
        for (;;) {
            if (woken())
                break;
            {
                const std::lock_guard g(mutex);
                if (now >= p.ends)
                    break;
            }
            // The probe's own wake (its end, a try asked for) or the test's step, whichever
            // comes: the step has no way to wake the probe's condition.
            probeChanged.wait_for(lock, std::chrono::milliseconds(kLookAgainMs));
        }
        {
            const std::lock_guard g(mutex);
            const auto it =
                std::find_if(pauses.begin(), pauses.end(), [&](const Pause& q) { return q.begins == p.begins && q.ends == p.ends; });
            if (it != pauses.end())
                pauses.erase(it);
        }
        changed.notify_all();
    }
};

namespace {

// The hook keeps the state for the pauses under way.
ProbePause pausesOf(const std::shared_ptr<ProbeClock::State>& s)
{
    return [s](std::unique_lock<std::mutex>& lock, std::condition_variable& changed, int ms, const std::function<bool()>& woken) {
        s->pause(lock, changed, ms, woken);
    };
}

}  // namespace

ProbeClock::ProbeClock() : m_state(std::make_shared<State>()), m_hook(&SetProbePause, pausesOf(m_state))
{
}

ProbeClock::~ProbeClock()
{
    // Every pause under way ends, whatever it was waiting for.
    {
        const std::lock_guard g(m_state->mutex);
        m_state->now = std::numeric_limits<qint64>::max() / 2;
    }
    m_state->changed.notify_all();
}

qint64 ProbeClock::nowMs() const
{
    const std::lock_guard g(m_state->mutex);
    return m_state->now;
}

ProbeClock::Pause ProbeClock::nextPause()
{
    std::unique_lock lock(m_state->mutex);
    Pause found;
    m_state->changed.wait_for(lock, std::chrono::milliseconds(kHangGuardMs), [&] {
        for (const Pause& p : m_state->pauses)
            if (p.ends > m_state->now && (found.ends < 0 || p.ends < found.ends))
                found = p;
        return found.ends >= 0;
    });
    return found;
}

void ProbeClock::advanceTo(qint64 ms)
{
    {
        const std::lock_guard g(m_state->mutex);
        m_state->now = std::max(m_state->now, ms);
    }
    m_state->changed.notify_all();
}

}  // namespace syt::test
