// How long a test waits for a sign of another process (a line, its end, a row) before it
// calls it hung. A test ends by what it has done, never by the clock: this guard only turns a
// hang into a failure that says what it waited for, so it is minutes, far more than a
// machine loaded by other builds needs between two signs.
#pragma once

namespace syt::test {

constexpr int kHangGuardMs = 5 * 60 * 1000;

}  // namespace syt::test
