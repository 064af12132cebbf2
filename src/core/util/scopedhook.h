#pragma once
// Tests replace a process-wide hook (the print dialog, the clock, a program starter) only for
// the life of a scope, so that no test can leave one set for the next:
//
//     ScopedHook clock(&SetClock, [] { return QDateTime(...); });
//
// The setter takes the new hook and returns the one it replaces.

#include <utility>

namespace syt {

template <class Hook>
class ScopedHook {
public:
    using Setter = Hook (*)(Hook);
    ScopedHook(Setter set, Hook hook) : m_set(set), m_previous(set(std::move(hook))) {}
    ~ScopedHook() { m_set(std::move(m_previous)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Setter m_set;
    Hook m_previous;
};

template <class Hook, class Fn>
ScopedHook(Hook (*)(Hook), Fn) -> ScopedHook<Hook>;

}  // namespace syt
