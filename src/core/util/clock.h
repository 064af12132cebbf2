#pragma once
// The program's one "now": the day screens open on and the entry time postings stamp.
// Tests fix it for a scope, and so fix both at once:
//
//     ScopedHook clock(&SetClock, [] { return QDateTime(QDate(2025, 3, 2), QTime(10, 0)); });

#include <QDateTime>
#include <functional>

namespace syt {

using ClockHook = std::function<QDateTime()>;
// Replaces the clock (an empty one is the system's) and returns the one it replaces.
ClockHook SetClock(ClockHook clock);
QDateTime Now();

}  // namespace syt
