/*
 * One process-wide hook: SetClock swaps it and returns the old one, and Now calls it when it is
 * set, else reads the system time.
 */
#include "core/util/clock.h"

namespace syt {

namespace {

ClockHook& current()
{
    static ClockHook c;
    return c;
}

}  // namespace

ClockHook SetClock(ClockHook clock)
{
    ClockHook previous = std::move(current());
    current() = std::move(clock);
    return previous;
}

QDateTime Now()
{
    return current() ? current()() : QDateTime::currentDateTime();
}

}  // namespace syt
